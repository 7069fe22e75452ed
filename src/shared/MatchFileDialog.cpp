// The frame of the one-file dialogs; see the header.
#include "MatchFileDialog.h"
#include "FilePaths.h"

#include "Application.h"
#include "BackgroundTask.h"
#include "CsvExport.h"
#include "Dialogs.h"
#include "FileInfoReport.h"
#include "FileWriter.h"
#include "ReadableFile.h"
#include "SysRoutines.h"
#include "fError.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kStatusError = QStringLiteral("YAML parser error encountered in current file");
}  // namespace

QString CsvDialogText() {
  return QStringList{QStringLiteral("This function will create a standard CSV"),
                     QStringLiteral("file with the following fields:"), QStringLiteral("* Trigger"),
                     QStringLiteral("* Replacement text"), QStringLiteral("* Label"), QStringLiteral("* Word trigger"),
                     QStringLiteral("* Case propagation")}
      .join(QLatin1Char('\n'));
}

TMatchFileDialog::TMatchFileDialog(QWidget *parent, const TFrame &frame)
    : QDialog(parent, frame.Flags), FEntryEndsWithBreak(frame.EntryEndsWithBreak) {
  setObjectName(frame.ObjectName);
  setWindowTitle(frame.Title);
  setWindowIcon(frame.Icon);
  if (frame.Modal)
    setModal(true);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(frame.MemoName);
  Memo->setReadOnly(true);

  BtnAction = new QPushButton(frame.ActionCaption, this);
  BtnAction->setObjectName(frame.ActionName);
  if (!frame.ActionTip.isEmpty())
    BtnAction->setToolTip(frame.ActionTip);
  BtnClose = new QPushButton(QStringLiteral("Cl&ose"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnAction->setAutoDefault(false);
  BtnClose->setAutoDefault(false);

  QHBoxLayout *pnl = nullptr;
  PopError = MakeErrorStrip(this, PnlError, pnl);
  pnl->addWidget(BtnAction);
  pnl->addWidget(BtnClose);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);

  // The status bar lies along the whole bottom edge, the rest within the usual margins.
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *body = new QVBoxLayout;
  const int m = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
  body->setContentsMargins(m, m, m, m);
  body->addWidget(Memo, 1);
  body->addWidget(PnlError);
  layout->addLayout(body, 1);
  layout->addWidget(StatusBar);
  setFixedSize(frame.Size);
}

void TMatchFileDialog::ShowCurrentFile(const QString &name) {
  StatusBar->showMessage(QStringLiteral("Current file: ") + name);
}

void TMatchFileDialog::ReportLoadError(const QString &name, const QString &message) {
  if (TfError *viewer = PopError->PopupForm()) {
    const QString entry = YamlErrorEntry(TYamlErrorHeading::Loading, name, message, false);
    viewer->SetErrorText(FEntryEndsWithBreak ? entry + kCrLf : entry);
    viewer->SetStatusMsg(kStatusError);
  }
  StatusBar->showMessage(kStatusError);
  PopError->show();
}

QString TMatchFileDialog::ExportCsv(const QString &file, const TMatchRecordReader &read, bool *shown,
                                   const TFileBytesReader &readFile) {
  if (shown)
    *shown = false;
  PopError->hide();
  // The file is read first: one that went away or cannot be read is told so, by its name; it is
  // no parser error.
  // Read by the one rule of which files are read: a named pipe, a device or a file above the
  // limit is refused with the reason.
  QByteArray text;
  if (readFile) {
    if (!readFile(file, text))
      return QString();
  } else {
    QString why;
    if (!ReadableFile::readAll(file, &text, &why)) {
      const QString path = QDir::toNativeSeparators(file);
      if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        Dialogs::messageBox(QStringLiteral("File not found"), QStringLiteral("File not found:") + kCrLf + path,
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
      else
        Dialogs::messageBox(QStringLiteral("File not read"),
                            QStringLiteral("This file could not be read:") + kCrLf + path + kCrLf + why,
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
      return QString();
    }
  }
  QByteArray bytes;
  QString skipped;
  try {
    const TMatchRecords records = read(file, &text);
    bytes = CsvExport::CsvBytes(records);
    skipped = CsvExport::SkippedNote(records);
  } catch (const EMatchShapeError &e) {
    // The file loaded: the error is the library's on the shape of `matches`, not a parse error.
    Application::showError(QString::fromUtf8(e.what()));
    return QString();
  } catch (const std::exception &e) {
    ReportLoadError(FilePaths::displayPath(file), QString::fromUtf8(e.what()));
    return QString();
  }
  hide();
  // Starts in the folder of the file (the active folder), else at home.
  const QString folder = Dialogs::selectFolder(QStringLiteral("Select destination folder for CSV file"),
                                               QFileInfo(file).absolutePath());
  if (folder.isEmpty()) {
    reject();
    return QString();
  }
  const QString csv = QDir::toNativeSeparators(CsvExport::CsvPath(folder, file));
  if (QFileInfo::exists(csv) &&
      Dialogs::messageBox(QStringLiteral("Confirm replace"),
                          QStringLiteral("A CSV file of this name exists:") + kCrLf + csv + kCrLf +
                              QStringLiteral("Do you want to replace it?"),
                          Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes) {
    reject();
    return QString();
  }
  const QString error = FileWriter::TryWriteFile(csv, bytes);
  if (!error.isEmpty()) {
    Dialogs::messageBox(QStringLiteral("CSV file not created"), error, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    reject();
    return QString();
  }
  accept();
  if (Dialogs::messageBox(QStringLiteral("CSV file created"),
                          QStringLiteral("CSV file created from match file:") + kCrLf + csv + kCrLf +
                              (skipped.isEmpty() ? QString() : skipped + kCrLf) +
                              QStringLiteral("Do you want to open the folder now?"),
                          Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
    const bool ok = ShowInFolder(csv);
    if (shown)
      *shown = ok;
  }
  return csv;
}

namespace {
// Above this size a file's report is gathered on a thread of its own (some 100 ms of work).
constexpr qint64 LargeFileInfoBytes = 8 * 1024 * 1024;
} // namespace

void TMatchFileDialog::ShowFileInfo(const QString &name, const QString &path, const TMatchFactsReader &read,
                                    const QString &noFileText, bool statusOnMissing,
                                    FileInfoReport::FlowSpelling flow) {
  PopError->hide();
  Memo->clear();
  if (path.isEmpty()) {
    Memo->setPlainText(noFileText);
    return;
  }
  // A file that went away since its name was listed is said so, and one that the one rule of
  // which files are read refuses (a named pipe, a device, a file above the limit) with the
  // reason.
  const QFileInfo info(path);
  // The file is read and its facts gathered on a thread of its own, the window answering
  // meanwhile; after a moment a dialog shows how far the reading has come, and its Cancel closes
  // this dialog with nothing shown.
  struct TInfoWork {
    bool Read = false;
    QString Why;
    FileInfoReport::TMatchFacts Matches;
    FileInfoReport::TTextFacts Text;
    std::exception_ptr Error;
  };
  auto work = std::make_shared<TInfoWork>();
  const BackgroundTask::TOptions run =
      BackgroundTask::CancellableWork(QStringLiteral("File information"),
                                      QStringLiteral("Reading %1...").arg(FilePaths::displayName(name)),
                                      QStringLiteral("FileInfoProgress"), false);
  const auto gather = [work, path, read, flow](const BackgroundTask::TProgress &progress) {
    QByteArray bytes;
    if (!progress(0))
      return;
    // the reading is most of the way, the counting the rest
    if (!ReadableFile::readAll(path, &bytes, &work->Why, [&progress](int p) { return progress(p * 8 / 10); }))
      return; // not read, or cancelled
    work->Read = true;
    try {
      work->Matches = read(path, bytes);
    } catch (...) {
      work->Error = std::current_exception();
      return;
    }
    if (!progress(90))
      return;
    work->Text = FileInfoReport::TextFacts(bytes, flow);
  };
  // A small file is read at once, before the dialog's first paint; a large one on its thread.
  const bool large = info.size() > LargeFileInfoBytes;
  const bool done = large ? BackgroundTask::Run(this, run, gather) : (gather([](int) { return true; }), true);
  if (!done) {
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  const QString why = work->Why;
  if (!work->Read) {
    const QString native = QDir::toNativeSeparators(path);
    const bool gone = !info.exists() && !info.isSymLink();
    Memo->setPlainText(QStringLiteral("Error - unable to get file information") + QLatin1Char('\n') +
                       (gone || info.isDir() ? QStringLiteral("File not found: ") + native
                                             : QStringLiteral("File not read: ") + native + QLatin1Char('\n') + why));
    if (statusOnMissing)
      ShowCurrentFile(name);
    return;
  }
  FileInfoReport::TFileFacts facts;
  facts.Name = name;
  facts.Path = QDir::toNativeSeparators(path);
  facts.Created = info.birthTime();
  facts.Modified = info.lastModified();
  facts.Size = info.size();
  if (work->Error) {
    try {
      std::rethrow_exception(work->Error);
    } catch (const std::exception &e) {
      ReportLoadError(name, QString::fromUtf8(e.what()));
      return;
    }
  }
  const QStringList lines = FileInfoReport::ReportLines(facts, work->Text, work->Matches);
  Memo->setPlainText(lines.join(QLatin1Char('\n')));
  ShowCurrentFile(name);
}

void TMatchFileDialog::CopyText() { QGuiApplication::clipboard()->setText(Memo->toPlainText()); }
