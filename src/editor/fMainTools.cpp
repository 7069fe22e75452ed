// The Tools menu's own commands: backup, file list copy, Espanso's commands and its log.
#include "fMain.h"

#include "FilePaths.h"
#include "ReadableFile.h"

#include "Application.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "Dialogs.h"
#include "EspansoTool.h"
#include "FolderBackup.h"
#include "SyntaxMemo.h"
#include "SysRoutines.h"
#include "TextCodec.h"
#include "Zipper.h"
#include "fEdit.h"
#include "fHexUni.h"
#include "WidgetText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Dates and times in the texts the commands write: English names whatever
// the user's locale.
QString dateText(const QDateTime &t)
{
    return QLocale::c().toString(t.date(), QStringLiteral("ddd d MMM yyyy"));
}

QString timeText(const QDateTime &t)
{
    return QLocale::c().toString(t.time(), QStringLiteral("hh:mm"));
}

QString espansoLogPath()
{
    return GetShellFolderPath(CSIDL_LOCAL_APPDATA) + QStringLiteral("/espanso/espanso.log");
}


bool askYesNo(const QString &caption, const QString &text)
{
    return Dialogs::messageBox(caption, text, Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
           == Dialogs::Answer::Yes;
}

void showError(const QString &caption, const QString &text)
{
    Dialogs::messageBox(caption, text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

} // namespace

void TfMain::ConnectToolCommands()
{
    for (QAction *a : {miActivBak, miActivCopy, miListMatch, miListPkg, miListPath, miHexUni})
        a->setEnabled(true);
    smCmd->setEnabled(true);
    smCmd->menuAction()->setEnabled(true);
    TBtnLog->setEnabled(true);
    connect(miActivBak, &QAction::triggered, this, &TfMain::miActivBakClick);
    connect(miActivCopy, &QAction::triggered, this, &TfMain::miActivCopyClick);
    connect(miListMatch, &QAction::triggered, this, &TfMain::miListMatchClick);
    connect(miListPkg, &QAction::triggered, this, &TfMain::miListPkgClick);
    connect(miListPath, &QAction::triggered, this, &TfMain::miListPathClick);
    connect(miHexUni, &QAction::triggered, this, &TfMain::miHexUniClick);
    connect(TBtnLog, &QToolButton::clicked, this, &TfMain::TBtnLogClick);
}

// ---- backup ------------------------------------------------------------------

void TfMain::miActivBakClick()
{
    const QString folder = Dialogs::selectFolder(QStringLiteral("Select destination folder for backup"), ActiveFlr);
    if (folder.isEmpty())
        return;
    const QDateTime now = Clock::now();
    // One archive per minute: a second backup in the same minute adds to it.
    const QString archive = QDir(folder).absoluteFilePath(
        QStringLiteral("espanso_backup_") + QLocale::c().toString(now, QStringLiteral("yyMMdd_hhmm"))
        + QStringLiteral(".zip"));
    Zipper zipper;
    FolderBackup::TOutcome outcome;
    try {
        zipper.setFileName(archive);
        zipper.setBaseDirectory(ActiveFlr);
        zipper.open();
        zipper.setStoreOptions(askYesNo(QStringLiteral("Confirm folder level"),
                                        QStringLiteral("Do you want to include subfolders?"))
                                   ? Zipper::StoreOptions::Recurse
                                   : Zipper::StoreOptions::None);
        // The files are read and the archive written off the window, with Cancel.
        outcome = FolderBackup::Run(this, zipper,
                                    {{QStringLiteral("*.yml")}, {},
                                     QStringLiteral("YML file backup from ") + FilePaths::displayPath(ActiveFlr)
                                         + QStringLiteral(" - created with Matchsmith on ") + dateText(now)
                                         + QStringLiteral(" at ") + timeText(now)});
    } catch (const ZipError &e) {
        Application::showError(QString::fromUtf8(e.what()));
        return;
    }
    if (outcome == FolderBackup::TOutcome::Cancelled)
        return;
    // An archive without a single member is not written: say so rather than
    // report a backup that is not there.
    if (!QFileInfo(archive).isFile()) {
        const QString notes = FolderBackup::ReportText(zipper.report());
        showError(QStringLiteral("Backup not created"),
                  QStringLiteral("No YML files found in ") + FilePaths::displayPath(ActiveFlr) + CRLF
                      + QStringLiteral("No backup file was written") + (notes.isEmpty() ? QString() : CRLF + CRLF + notes));
        return;
    }
    if (FolderBackup::AskToOpenFolder(zipper.report()) && ShowInFolder(archive))
        SetCurrentEditor(nullptr);
}

// ---- file list copy ----------------------------------------------------------

QString TfMain::ActiveFolderFileList(bool subfolders, bool placeholderRows) const
{
    const QDateTime now = Clock::now();
    QString text = QStringLiteral("List generated on:") + CRLF + dateText(now) + QStringLiteral(" at ") + timeText(now)
                   + CRLF;
    text += (subfolders ? QStringLiteral("Active folder plus subfolders from:") : QStringLiteral("Active folder:"))
            + CRLF + FilePaths::displayPath(ActiveFlr) + CRLF + QStringLiteral("YML files in folder:") + CRLF;
    QString list;
    if (!subfolders) {
        // The rows as the list shows them (placeholder rows carry the UserRole flag).
        for (int i = 0; i < LVFile->count(); ++i)
            if (placeholderRows || !LVFile->item(i)->data(Qt::UserRole).toBool())
                list += FilePaths::displayName(LVFile->item(i)->text()) + CRLF;
    } else if (!ActiveFlr.isEmpty()) {
        QStringList paths;
        // By the names' bytes: a name that is not UTF-8 is listed too, shown with U+FFFD.
        const QStringList files = FilePaths::filesIn(
            ActiveFlr, [](const QString &n) { return n.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive); }, true, true);
        for (const QString &f : files)
            paths.append(QDir::toNativeSeparators(FilePaths::displayName(f)));
        // Sorted, so that the list is the same from run to run.
        paths.sort();
        for (const QString &p : paths)
            list += p + CRLF;
    }
    return text + list.trimmed();
}

void TfMain::miActivCopyClick()
{
    const bool subfolders = askYesNo(QStringLiteral("Confirm folder level"),
                                     QStringLiteral("Do you want to include subfolders?"));
    QApplication::clipboard()->setText(ActiveFolderFileList(subfolders));
    Dialogs::messageBox(QStringLiteral("Clipboard updated"), QStringLiteral("File list copied to clipboard"),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}

// ---- Espanso's commands ------------------------------------------------------

bool TfMain::RunEspansoCommand(const QStringList &args, const QString &label, const QString &missingText,
                               bool refuseUnderWine)
{
    const QString caption = QStringLiteral("Command not run");
    QString exe = espansoTool();
    QStringList params = args;
    if (exe.isEmpty()) {
        if (!IsRunningOnWine()) {
            showError(caption, missingText);
            return false;
        }
        if (refuseUnderWine) {
            showError(caption, QStringLiteral("Matchsmith detected to be running in Wine\r\n"
                                              "Command execution not supported with Linux"));
            return false;
        }
        // Under Wine the tool at its install place is run through Wine.
        exe = QStringLiteral("wine");
        params.prepend(EspansoTool::installPath());
    }
    // The tool runs on a thread of its own: the window paints meanwhile, takes no input (so no
    // click lands later on the result's tab), and after a moment shows a busy bar with Cancel.
    EspansoTool::RunResult r;
    const int timeoutMs = EspansoCmdTimeoutMs;
    const bool ran = BackgroundTask::Run(
        this,
        {QStringLiteral("Espanso command"), QStringLiteral("Running '") + label + QStringLiteral("'..."),
         QStringLiteral("EspansoCmdProgress"), true, 300, false, true},
        [&r, &exe, &params, timeoutMs](const BackgroundTask::TProgress &progress) {
            r = EspansoTool::run(exe, params, timeoutMs, [&progress] { return progress(0); });
        });
    if (!ran)
        return false; // cancelled: the run was stopped, and nothing is shown
    const QString what = QStringLiteral("Espanso command '") + label + QLatin1Char('\'');
    using Status = EspansoTool::RunResult::Status;
    switch (r.status) {
    case Status::Cancelled:
        return false;
    case Status::NotStarted:
        showError(caption, what + QStringLiteral(" could not be started") + CRLF + r.errorString);
        return false;
    case Status::TimedOut:
        showError(QStringLiteral("Command failed"),
                  what + QStringLiteral(" did not end within %1 seconds and was stopped").arg(EspansoCmdTimeoutMs / 1000.0));
        return false;
    case Status::Crashed:
        showError(QStringLiteral("Command failed"), what + QStringLiteral(" ended abnormally") + CRLF + r.errorString);
        return false;
    case Status::Finished:
        break;
    }
    if (r.exitCode != 0) {
        QString text = what + QStringLiteral(" failed with exit code %1").arg(r.exitCode);
        const QString err = r.errorOutput.trimmed();
        if (!err.isEmpty())
            text += CRLF + err;
        showError(QStringLiteral("Command failed"), text);
        return false;
    }
    TfEdit *frame = actNewFileExecute();
    if (!frame)
        return false; // the tab limit said why
    QStringList lines = SplitTextLines(r.output);
    lines.prepend(QString());
    lines.prepend(QStringLiteral("Output of Espanso command '") + label + QLatin1Char('\''));
    frame->Memo1->setText(lines.join(QLatin1Char('\n')));
    return true;
}

void TfMain::miListMatchClick()
{
    RunEspansoCommand({QStringLiteral("match"), QStringLiteral("list")}, QStringLiteral("espanso match list"),
                      QStringLiteral("Cannot locate Espanso executable\r\nUnable to run match list command "), true);
}

void TfMain::miListPkgClick()
{
    RunEspansoCommand({QStringLiteral("package"), QStringLiteral("list")}, QStringLiteral("espanso package list"),
                      QStringLiteral("Cannot locate Espanso executable\r\nUnable to run package list command "), false);
}

void TfMain::miListPathClick()
{
    RunEspansoCommand({QStringLiteral("path")}, QStringLiteral("espanso path"),
                      QStringLiteral("Cannot locate Espanso executable\r\nUnable to run path list command "), false);
}

void TfMain::miHexUniClick()
{
    TfHexUni::Execute(this);
}

// ---- Espanso's log -----------------------------------------------------------

void TfMain::TBtnLogClick()
{
    const QString caption = LogTabCaption();
    if (AFrame() && WidgetText::Name(PgCtrlEdit->tabText(PgCtrlEdit->currentIndex())) == caption)
        TBtnLogTag = 1;
    // Each log tab once, whatever closing one does to the positions of the others.
    QList<TfEdit *> logTabs;
    for (int i = 0; i < FrameCount(); ++i)
        if (WidgetText::Name(PgCtrlEdit->tabText(i)) == caption)
            logTabs.append(Frames(i));
    for (qsizetype i = 0; i < logTabs.size(); ++i) {
        if (TBtnLogTag != 1
            && !askYesNo(QStringLiteral("Log already open"),
                         QStringLiteral("Espanso log is already loaded\r\nDo you want to reload it?"))) {
            TBtnLogTag = 0;
            return;
        }
    }

    // The log is read before any tab changes: a log that cannot be read is said so, and the
    // tabs stay as they were (no empty log tab, an open one keeps what it shows).
    const QString path = espansoLogPath();
    QStringList lines;
    {
        // Read-only and unlocked: Espanso goes on writing its log meanwhile.
        // By the one rule of which files are read: a named pipe or a log above the limit is
        // refused with the reason.
        QByteArray bytes;
        QString why;
        const bool read = ReadableFile::readAll(path, &bytes, &why);
        if (read)
            lines = SplitTextLines(DecodeText(bytes));
        if (!read) {
            TBtnLogTag = 0;
            showError(QStringLiteral("Log not read"), QStringLiteral("Cannot read Espanso log \"%1\": %2")
                                                          .arg(FilePaths::displayPath(path), why));
            return;
        }
    }

    for (TfEdit *log : logTabs) {
        if (PgCtrlEdit->indexOf(log) < 0)
            continue;
        SetAFrame(log);
        CloseFrame(log);
    }

    TfEdit *frame = CreateFrame();
    frame->SetFixedCaption(caption);
    setWindowTitle(ShowPath() ? QStringLiteral("Matchsmith - ") + caption : QStringLiteral("Matchsmith"));
    UnbindTriggerTree();
    EnableYamlCommands(false);

    SyntaxMemo *memo = frame->Memo1;
    memo->setText(lines.join(QLatin1Char('\n')));
    memo->setModified(false);
    memo->setCursorPosition(qMax(0, int(lines.size()) - 2), 0);
    memo->setReadOnly(true);
    TBtnLogTag = 0;
    EditActionsUpdate();
}
