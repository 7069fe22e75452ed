// The main button bar's settings, about and help commands, and the zip backup of the active folder.
#include "fmMain.h"

#include "DesktopOpen.h"
#include "Application.h"
#include "Clock.h"
#include "Dialogs.h"
#include "FolderBackup.h"
#include "Glyphs.h"
#include "Links.h"
#include "SysRoutines.h"
#include "Metadata.h"
#include "Zipper.h"
#include "fmAbout.h"
#include "fmFileInfo.h"
#include "fmProps.h"
#include "fmUsrAdv.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>
#include <QUrl>

// Enables and connects every settings, about, help, backup and file-info action in one place;
// iHlpAdvClick is not in the table, so it gets no connection here.
void TfMain::ConnectSettingsAndHelp()
{
    // Each pair ties an action to the member handler that its triggered signal runs; adding a
    // command means adding a pair here.
    const std::pair<QAction *, void (TfMain::*)()> commands[] = {
        {BBMain5Set, &TfMain::BBMain5SetClick}, {BBMain8Abt, &TfMain::BBMain8AbtClick},
        {iActivBak, &TfMain::iActivBakClick},   {iSortSet, &TfMain::iSortSetClick},
        {iHlpDocs, &TfMain::iHlpDocsClick},     {iHlpTips, &TfMain::iHlpTipsClick},
        {iHlpTrouble, &TfMain::iHlpTroubleClick}, {iHlpChgLog, &TfMain::iHlpChgLogClick},
        {iHlpLic, &TfMain::iHlpLicClick},       {iHlpUp, &TfMain::iHlpUpClick},
        {iCvSet, &TfMain::iCvSetClick},          {BBFile5Info, &TfMain::BBFile5InfoClick}};
    for (const auto &[action, handler] : commands) {
        // Actions are enabled here, before being connected, so none can fire before it has a
        // handler.
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, handler);
    }
}

// ---------------------------------------------------------------------------------------------
// settings and about

void TfMain::ShowProps(int page)
{
    // The dialog is made without a parent. Setting one tab tag to 1 picks the page it opens on:
    // page 0 is the update tab, 1 is the sort tab and any other value is the cv tab.
    auto *dlg = new TfProps(nullptr);
    (page == 0 ? dlg->TabUpdateTag : page == 1 ? dlg->TabSortTag : dlg->TabCvTag) = 1;
    ShowModalCentred(dlg, this);
}

// The settings button and the update help item both open the update tab.
void TfMain::BBMain5SetClick() { ShowProps(0); }
void TfMain::iHlpUpClick() { ShowProps(0); }
void TfMain::iSortSetClick() { ShowProps(1); }
void TfMain::iCvSetClick() { ShowProps(2); }

void TfMain::BBMain8AbtClick()
{
    // The about dialog always opens on its first page.
    auto *dlg = new TfAbt(nullptr);
    dlg->PgCtrlAbt->setCurrentIndex(0);
    ShowModalCentred(dlg, this);
}

void TfMain::BBFile5InfoClick()
{
    auto *dlg = new TfFileInfo(nullptr);
    // An empty caption means no file is selected, so the dialog gets an empty path instead of the
    // bare folder.
    const QString caption = SelectedCaption();
    dlg->SetFile(caption, caption.isEmpty() ? QString() : QDir(ActiveFlr).filePath(caption));
    ShowModalCentred(dlg, this);
}

// ---------------------------------------------------------------------------------------------
// help

namespace {

// Every help item opens its page through DesktopOpen, which is given the link as a QUrl.
void openPage(const QString &url)
{
    DesktopOpen::openUrl(QUrl(url));
}

} // namespace

// The docs link is built by links::Docs, while the other help pages are built by links::Program.
void TfMain::iHlpDocsClick() { openPage(links::Docs(QStringLiteral("/docs/"))); }
void TfMain::iHlpTipsClick() { openPage(links::Program(QStringLiteral("/usage/tips/"))); }
void TfMain::iHlpTroubleClick() { openPage(links::Program(QStringLiteral("/support/troubleshoot/"))); }
void TfMain::iHlpChgLogClick() { openPage(links::Program(QStringLiteral("/setup/changelog/"))); }
void TfMain::iHlpLicClick() { openPage(links::Program(QStringLiteral("/support/license/"))); }

// The checkbox is hidden and the height is fixed, so the dialog keeps one size when opened from
// help.
void TfMain::iHlpAdvClick()
{
    auto *dlg = new TfUsrAdv(nullptr);
    dlg->setWindowIcon(Glyphs::ILExtraDash()->icon(8));
    dlg->ChkHide->hide();
    dlg->resize(dlg->width(), 332);
    dlg->setFixedHeight(332);
    ShowModalCentred(dlg, this);
}

// ---------------------------------------------------------------------------------------------
// backup

QString BackupArchiveName(const QString &folder, const QDateTime &now)
{
    // The name carries the time down to the second, in yyMMdd_HHmmss form. Two backups made within
    // the same second in the same folder get the same name.
    return QDir(folder).filePath(QStringLiteral("espanso_backup_") + now.toString(QStringLiteral("yyMMdd_HHmmss"))
                                 + QStringLiteral(".zip"));
}

QString BackupComment(const QString &activeFolder, const QDateTime &now)
{
    // The English locale keeps the day and month names in the comment the same whatever the system
    // locale is.
    const QLocale english(QLocale::English);
    return QStringLiteral("YML file backup from ") + QDir::toNativeSeparators(activeFolder)
           + QStringLiteral(" - created with Matchdash on ") + english.toString(now.date(), QStringLiteral("ddd d MMM yyyy"))
           + QStringLiteral(" at ") + now.time().toString(QStringLiteral("HH:mm"));
}

// The numbered steps run in order: pick a folder, check for a name clash, ask about subfolders,
// write the zip, then offer to open the folder.
void TfMain::iActivBakClick()
{
    // 1.
    const QString folder = Dialogs::selectFolder(QStringLiteral("Select destination folder for backup"), ActiveFlr);
    // An empty result means the folder dialog was cancelled, and nothing is written.
    if (folder.isEmpty())
        return;
    // 2. The name carries the seconds; an archive of the same name is only replaced on a Yes.
    const QDateTime now = Clock::now();
    const QString archive = BackupArchiveName(folder, now);
    if (QFileInfo::exists(archive)) {
        // The default answer is No, so Escape or any answer other than Yes leaves the existing
        // archive alone.
        if (Dialogs::messageBox(QStringLiteral("Confirm overwrite"),
                                QStringLiteral("A backup of this name exists:\r\n") + QDir::toNativeSeparators(archive)
                                    + QStringLiteral("\r\nDo you want to replace it?"),
                                Dialogs::Kind::Warning, Dialogs::Buttons::YesNo, Dialogs::Answer::No)
            != Dialogs::Answer::Yes)
            return;
    }
    // 3.
    const bool recurse = Dialogs::messageBox(QStringLiteral("Confirm folder level"),
                                             QStringLiteral("Do you want to include subfolders?"),
                                             Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo)
                         == Dialogs::Answer::Yes;
    // zip and outcome are declared outside the try block because the report is read after it, for
    // the NothingStored notes and the open-folder question.
    Zipper zip;
    FolderBackup::TOutcome outcome;
    try {
        zip.setFileName(archive);
        zip.setBaseDirectory(ActiveFlr);
        zip.setStoreOptions(recurse ? Zipper::StoreOptions::Recurse : Zipper::StoreOptions::None);
        // Every match file, hidden ones too.
        zip.setIncludeHidden(true);
        // A new archive, not one added to the old: the old one is replaced only
        // once the new one is written whole.
        zip.open(Zipper::OpenMode::Replace);
        // 4., 5. The folder's metadata file goes with its match files, so that a restored folder
        // keeps the marks of the files Matchdash wrote. The files are read and the archive
        // written off the window, with Cancel.
        outcome = FolderBackup::Run(this, zip, {{QStringLiteral("*.yml")}, {metadata::FileName}, BackupComment(ActiveFlr, now)});
    } catch (...) {
        // Any failure while setting up or writing the archive is shown to the user, and the
        // open-folder question is skipped.
        Application::showException(std::current_exception());
        return;
    }
    // A cancelled run shows nothing more.
    if (outcome == FolderBackup::TOutcome::Cancelled)
        return;
    if (outcome == FolderBackup::TOutcome::NothingStored) {
        // The report's notes, such as files left out, are added below the message only when there
        // are any.
        const QString notes = FolderBackup::ReportText(zip.report());
        Dialogs::messageBox(QStringLiteral("No backup created"),
                            QStringLiteral("The active folder holds no YML files:\r\n") + QDir::toNativeSeparators(ActiveFlr)
                                + (notes.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + notes),
                            Dialogs::Kind::Information, Dialogs::Buttons::OK);
        return;
    }
    // 6.
    if (FolderBackup::AskToOpenFolder(zip.report()))
        ShowInFolder(archive);
}
