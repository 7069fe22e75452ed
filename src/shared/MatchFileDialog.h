// The frame of the dialogs of both programs that read one match file and act on it ("Convert to
// CSV", "YML file information"): a read-only text, an action button and Close beside the error
// pop-up, a status bar; the load failure reported through the error viewer, and the two actions
// themselves (write the CSV of a file, show the report on a file). Each program gives its own
// reading of the file's matches.
#pragma once

#include "FileInfoReport.h"
#include "MatchRecord.h"

#include <QDialog>
#include <QIcon>
#include <QSize>
#include <QString>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QWidget;
class TPopError;

// Reads the matches of the file at path (from bytes when given: the file as the caller read it);
// raises a std::exception whose what() is the error message when the file cannot be read or is
// no YAML, and EMatchShapeError when its matches are not of the shape the reader requires.
using TMatchRecordReader = std::function<TMatchRecords(const QString &path, const QByteArray *bytes)>;
// Reads the bytes of the file at path for an action; when the file is not read it tells the user
// why and returns false, and the action stops.
using TFileBytesReader = std::function<bool(const QString &path, QByteArray &bytes)>;
// The match facts of the file at path, whose bytes are given; may raise as a record reader does.
using TMatchFactsReader = std::function<FileInfoReport::TMatchFacts(const QString &path, const QByteArray &bytes)>;

// The text of the "Convert to CSV" dialogs: the fields the CSV holds.
QString CsvDialogText();

class TMatchFileDialog : public QDialog {
  Q_OBJECT
public:
  struct TFrame {
    QString ObjectName, Title;
    QIcon Icon;
    Qt::WindowFlags Flags;
    bool Modal = false;
    QString MemoName;
    QString ActionName, ActionCaption, ActionTip;
    QSize Size;
    // The viewer's text ends with a line break after the entry (as an error report of several
    // entries writes it).
    bool EntryEndsWithBreak = false;
  };

  QPlainTextEdit *Memo;
  QPushButton *BtnAction, *BtnClose;
  QStatusBar *StatusBar;
  QWidget *PnlError;
  TPopError *PopError;

protected:
  TMatchFileDialog(QWidget *parent, const TFrame &frame);

  // "Current file: <name>" in the status bar.
  void ShowCurrentFile(const QString &name);
  // A file that did not load: its entry (named name) in the error viewer, the error status, the
  // pop-up shown.
  void ReportLoadError(const QString &name, const QString &message);

  // The CSV export of file: read it (a load failure is reported in the error viewer, a shape
  // error in the application's error box, and the dialog stays), then hide, ask
  // the folder, ask before replacing a CSV there, write it, and offer to show it. Returns the
  // path written ("" when none); *shown tells whether the folder was shown. readFile, when given,
  // reads the file in place of a plain read (which tells a missing file by its name).
  QString ExportCsv(const QString &file, const TMatchRecordReader &read, bool *shown = nullptr,
                    const TFileBytesReader &readFile = {});

  // The report on the file at path (shown as name) in the text; noFileText when path is empty. A
  // missing file is said so in the text (and its name shown in the status bar when
  // statusOnMissing); a file whose facts cannot be read is reported. flow tells which lines count
  // as flow-style matches.
  void ShowFileInfo(const QString &name, const QString &path, const TMatchFactsReader &read,
                    const QString &noFileText, bool statusOnMissing,
                    FileInfoReport::FlowSpelling flow = FileInfoReport::FlowSpelling::WithBlank);
  // Copies the text to the clipboard.
  void CopyText();

private:
  bool FEntryEndsWithBreak;
};
