// The YAML error viewer of both programs, the error entries that operations collect for it, and
// the orange-red box "YAML parser error !" from which the user drops the viewer down.
//
// Protocol of an operation that loads YAML files:
//   1. hide the error pane or box when the operation starts;
//   2. load each file inside an error trap; a failure adds one entry to a TYamlErrorReport and
//      the operation goes on with the next file (ScanYamlFiles does steps 2 for a list of files);
//   3. at the end, when the report holds entries, Publish() puts its text and status line into
//      the viewer and the caller shows its pane or box; an empty report leaves the viewer as it was;
//   4. a click on the box drops the viewer down under it; its status bar shows the status line.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>

class QPlainTextEdit;
class QStatusBar;
class QTimer;

enum class TErrorViewerProgram { Matchsmith, Matchdash };

// The program's YAML error viewer, caption "YAML parser error". It lives for the whole run; closing
// it hides it.
class TfError : public QDialog {
  Q_OBJECT
public:
  explicit TfError(TErrorViewerProgram program = TErrorViewerProgram::Matchsmith, QWidget *parent = nullptr);
  ~TfError() override;

  QPlainTextEdit *MemoError;
  QStatusBar *StatusBar;
  QPushButton *BtnCopy;
  QPushButton *BtnHlp;
  QPushButton *BtnClose;
  QTimer *Tmr;

  TErrorViewerProgram Program() const { return FProgram; }

  // The status line of the last failing operation, shown whenever the viewer is shown.
  QString StatusMsg() const { return FStatusMsg; }
  void SetStatusMsg(const QString &status) { FStatusMsg = status; }
  // The entries shown; lines are given and returned joined by CR LF.
  QString ErrorText() const;
  void SetErrorText(const QString &text);

  // The help site's host (a setting of each program) and the page on parser errors there.
  QString HelpHost() const { return FHelpHost; }
  void SetHelpHost(const QString &host) { FHelpHost = host; }
  QUrl HelpUrl() const;

  // Shows a notice in the status bar for duration milliseconds.
  void ShowCopyMsg(const QString &message, int duration);
  // Shows the viewer just below anchor (the box the user clicked), usable also while a modal
  // dialog is open.
  void DropDown(QWidget *anchor);

public slots:
  void FormShow();
  void TmrCopyClear();
  void BtnCopyClick();
  void BtnHlpClick();
  void BtnCloseClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void UpdateIcon();

  TErrorViewerProgram FProgram;
  QString FStatusMsg;
  QString FHelpHost;
};

// The program's viewer: the first TfError created registers itself here and clears it when it goes.
extern TfError *fError;

// Default help hosts of the two programs.
QString DefaultHelpHost(TErrorViewerProgram program);

// ---------------------------------------------------------------------------------------------
// Error entries

enum class TYamlErrorHeading {
  Loading,                  // "YAML parser error on loading file:"
  CheckingImports,          // "YAML parser error on checking for imports in file:"
  PackageNotLoaded,         // "Package not loaded due to YAML parser error in:"
  ApplyingWordTriggers,     // "YAML parser error on applying word triggers to file:"
  ApplyingCasePropagation,  // "YAML parser error on applying case propagation to file:"
};
QString YamlErrorHeadingText(TYamlErrorHeading heading);

// One entry: heading, path, "Error message with line and column number:", message and, in reports
// that can hold several files, "---"; the lines joined by CR LF.
QString YamlErrorEntry(TYamlErrorHeading heading, const QString &path, const QString &message, bool severalFiles);

// What the operation was, for its status line.
enum class TYamlErrorScope {
  MatchFiles,       // statistics, duplicate check, YAML check, browse matches
  ImportedFiles,    // imports menu, imported matches
  PackageFiles,     // packages menu
  PackageMatches,   // package matches
  MatchListTab,     // the match list tab
  CurrentFile,      // CSV export, file information, key re-order, Matchdash's file loading
  Indentation,      // indent and flatten
  WordTriggers,     // add word trigger to all matches
  CasePropagation,  // apply case propagation to all matches
};
// The status line for count failed files.
QString YamlErrorStatus(TYamlErrorScope scope, int count);
// The status line status (one of some scope's for oldCount files) said of newCount files; a line
// of no scope stays as it is.
QString YamlErrorStatusRecount(const QString &status, int oldCount, int newCount);

// The entries of a viewer text (lines joined by CR LF), each with the line break that ends it;
// an entry begins at a heading line. Text before the first heading belongs to no entry and is
// left out.
QStringList SplitYamlErrorText(const QString &text);
// The path an entry names (its second line).
QString YamlErrorEntryPath(const QString &entry);

// The entries one operation collects.
class TYamlErrorReport {
public:
  // severalFiles: the operation reads several files, so every entry ends with "---".
  explicit TYamlErrorReport(TYamlErrorScope scope, bool severalFiles = true);

  void Add(TYamlErrorHeading heading, const QString &path, const QString &message);
  int Count() const { return int(FEntries.size()); }
  bool IsEmpty() const { return FEntries.isEmpty(); }
  const QStringList &Entries() const { return FEntries; }
  // Every entry followed by CR LF.
  QString Text() const;
  QString Status() const {
    return YamlErrorStatus(FScope, Count());
  }
  // When entries were collected: the viewer gets the text and the status line, and true is
  // returned (the caller shows its pane or box). An empty report changes nothing.
  bool Publish(TfError *viewer = fError) const;

private:
  TYamlErrorScope FScope;
  bool FSeveralFiles;
  QStringList FEntries;
};

// Loads each file with load inside an error trap; a file whose load throws adds an entry with the
// exception's text and the scan goes on. Returns the files that loaded. A caller that tells a
// file not read from a parser error passes notRead: a failure for which it answers true is the
// caller's own (it has noted it) and adds no entry.
QStringList ScanYamlFiles(
    const QStringList &paths, TYamlErrorHeading heading, const std::function<void(const QString &path)> &load,
    TYamlErrorReport &report,
    const std::function<bool(const QString &path, const std::exception &error)> &notRead = {});

// ---------------------------------------------------------------------------------------------
// The box "YAML parser error !" (white bold on orange-red) of an error pane or a dialog; a click
// drops its viewer down under it.
class QHBoxLayout;

class TPopError : public QPushButton {
  Q_OBJECT
public:
  explicit TPopError(QWidget *parent = nullptr);
  // The viewer it drops down; nullptr (the default) means the program's viewer fError.
  TfError *PopupForm() const;
  void SetPopupForm(TfError *viewer) { FPopupForm = viewer; }

signals:
  // Just before the viewer drops down: the owner may put its own entries into it.
  void aboutToDropDown();

public slots:
  // Drops the viewer down; a viewer without entries is not shown.
  void DropDownViewer();

private:
  QPointer<TfError> FPopupForm;
};

// The strip of a dialog's bottom row that holds the box: a widget named "PnlError" (made as
// strip) with the box on its left and a stretch; a dialog adds its buttons to row after it.
// Answers the box.
TPopError *MakeErrorStrip(QWidget *parent, QWidget *&strip, QHBoxLayout *&row);
