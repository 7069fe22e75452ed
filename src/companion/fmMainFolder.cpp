// The active folder: the Folder menu, the recent folders, the favourites, and the folder watch's
// reaction to changes that other programs make in the active folder.
#include "fmMain.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "Favorites.h"
#include "FilePaths.h"
#include "IniFile.h"
#include "Metadata.h"
#include "OutsideChange.h"
#include "SysRoutines.h"
#include "WidgetText.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>

using namespace Orvane::YAML;

namespace {

const QString SecProps = QStringLiteral("ComponentProps");

QString menuText(const QString &path)
{
    // A "&" of a folder name is no mnemonic.
    QString text = QDir::toNativeSeparators(path);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

QString cleanFolder(const QString &folder)
{
    return FilePaths::withoutTrailingSeparator(QDir::cleanPath(folder));
}

void folderNotWriteable()
{
    Dialogs::messageBox(QStringLiteral("Folder not writeable"),
                        QStringLiteral("Selected folder is not writeable\r\nPlease select a different folder"),
                        Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// menus

void TfMain::BindFolderMenus()
{
    for (QAction *a : {iFlrDef, iFlrMRUClr, iFlrAny, iFavEdit})
        a->setEnabled(true);
    smFlrMRU->setEnabled(true);
    connect(iFlrAny, &QAction::triggered, this, [this] { iFlrSelClick(iFlrAny); });
    connect(iFlrDef, &QAction::triggered, this, [this] { iFlrDefClick(iFlrDef); });
    connect(smFlrMRU, &QMenu::aboutToShow, this, [this] { smFlrMRUClick(smFlrMRU); });
    connect(iFlrMRUClr, &QAction::triggered, this, [this] { iFlrMRUClrClick(iFlrMRUClr); });
    for (QAction *item : {iFlrMRU1, iFlrMRU2, iFlrMRU3, iFlrMRU4, iFlrMRU5, iFlrMRU6, iFlrMRU7, iFlrMRU8, iFlrMRU9})
        connect(item, &QAction::triggered, this, [this, item] { OnOpenFlrMRU(item); });
    connect(iFavEdit, &QAction::triggered, this, [this] { BBMain3FavClick(iFavEdit); });
    connect(emFav, &Favorites::favoriteClicked, this,
            [this](const QString &path) { emFavFavoritesItemClick(emFav, path); });
}

// ---------------------------------------------------------------------------------------------
// shared steps

bool TfMain::FolderChangeStep()
{
    if (!FMtchNotSaved)
        return true;
    // Yes saves the shown match (a refused panel or a failed write keeps the user on it), No
    // puts the stored match back; either way the tree goes with the folder command.
    if (!ConfirmLeaveMatch())
        return false;
    PgCtrlFile->setCurrentWidget(TabFile);
    ClearTree();
    return true;
}

void TfMain::FillFileListAfresh()
{
    {
        const QSignalBlocker block(LVFile);
        LVFile->clear();
        LVInsFiles(ActiveFlr + QLatin1Char('/'), LVFile);
    }
    SetStatusText(1, QStringLiteral("YML file count: ") + QString::number(LVFile->count()));
    ClearSearchHitsOfOtherFolder();
}

void TfMain::MoveWatch()
{
    if (!FDirectoryWatch)
        return;
    FDirectoryWatch->stop();
    FDirectoryWatch->setDirectory(ActiveFlr);
    FDirectoryWatch->start();
}

void TfMain::ClearSearchHitsOfOtherFolder()
{
    // hits name files of the folder they were found in
    if (LVSrch->count() == 0 || FilePaths::isSameFile(FSrchFolder, ActiveFlr))
        return;
    const QSignalBlocker block(LVSrch);
    LVSrch->clear();
    FSrchPhrase.clear();
}

void TfMain::ForgetLoadedFile()
{
    // The tree and the panel belong to a file of the old folder (or to a file that is gone): a
    // later save must not write that document into another file.
    ClearTree();
    ClearTreeFind();
    FFindFile.clear();
    FLoaded.Clear();
    FLoadedFile.clear();
    FMtchNotSaved = false;
    FMtchChg = false;
    FMtchNewMode = false;
    setWindowTitle(QStringLiteral("Matchdash"));
    SetStatusText(2, QString());
    TBError->hide();
}

void TfMain::ShowSelectFilePage()
{
    ShowPageAlone(TabSel, QStringLiteral("Select a file"));
    PnlTip->setText(QStringLiteral("< Double click a file from the YML files tab"));
}

// ---------------------------------------------------------------------------------------------
// "Use any folder"

void TfMain::iFlrSelClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    const bool fromRecent = smFlrMRUTag == 1;
    const QString before = fromRecent ? FPrevActiveFlr : ActiveFlr;
    // 1.
    if (!FolderChangeStep()) {
        if (fromRecent) {
            smFlrMRUTag = 0;
            ActiveFlr = before;
        }
        return;
    }
    // 2. a recent folder already put into ActiveFlr
    if (fromRecent) {
        smFlrMRUTag = 0;
        if (!IsFolderWriteable(ActiveFlr)) {
            ActiveFlr = before;
            folderNotWriteable();
            return;
        }
    } else {
        // 3.
        const QString chosen = Dialogs::selectFolder(QStringLiteral("Select folder to use as active folder"), ActiveFlr);
        if (!chosen.isEmpty()) {
            if (!IsFolderWriteable(chosen)) {
                folderNotWriteable();
                return;
            }
            ActiveFlr = cleanFolder(chosen);
        }
    }
    if (!FilePaths::isSameFile(before, ActiveFlr)) {
        ForgetLoadedFile();
        PgCtrlFile->setCurrentWidget(TabFile);
    }
    // 4. + 6.
    FillFileListAfresh();
    // 5.
    {
        IniFile ini(SettingsPath());
        ini.writeString(SecProps, QStringLiteral("ActiveFolder"), ActiveFlr);
        SetStatusText(0, QStringLiteral("Active folder: ") + QDir::toNativeSeparators(ActiveFlr));
        const QString packages = GetShellFolderPath(CSIDL_APPDATA) + QStringLiteral("/espanso/match/packages");
        if (QFileInfo(packages).isDir()) {
            emDirMnuDirectory = packages;
            ini.writeString(SecProps, QStringLiteral("PkgFolder"), packages);
        } else {
            emDirMnuDirectory.clear();
            ini.deleteKey(SecProps, QStringLiteral("PkgFolder"));
        }
        UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
    }
    // 7.
    MoveWatch();
    // 8.
    AddMRUFlrEntry(ActiveFlr);
    PgCtrlFile->setCurrentWidget(TabFile);
    ShowNoFilePage();
}

// ---------------------------------------------------------------------------------------------
// "Use default install folder" and the refresh after a change of ActiveFlr

void TfMain::NewFlr(QObject *Sender)
{
    Q_UNUSED(Sender)
    // 1.
    FillFileListAfresh();
    // 2.
    {
        IniFile ini(SettingsPath());
        ini.writeString(SecProps, QStringLiteral("ActiveFolder"), ActiveFlr);
        SetStatusText(0, QStringLiteral("Active folder: ") + QDir::toNativeSeparators(ActiveFlr));
        UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
    }
    // 3.
    ShowNoFilePage();
    MoveWatch();
}

void TfMain::iFlrDefClick(QObject *Sender)
{
    if (!FolderChangeStep())
        return;
    const QString folder = cleanFolder(GetShellFolderPath(CSIDL_APPDATA) + QStringLiteral("/espanso/match"));
    // A folder that is not there would leave Matchdash on a folder it cannot list or watch.
    if (!QFileInfo(folder).isDir()) {
        Dialogs::messageBox(QStringLiteral("Folder not found"),
                            QStringLiteral("The default install folder was not found:\r\n") + QDir::toNativeSeparators(folder)
                                + QStringLiteral("\r\nThe active folder has not been changed"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    const QString before = ActiveFlr;
    ActiveFlr = folder;
    if (!FilePaths::isSameFile(before, ActiveFlr)) {
        ForgetLoadedFile();
        PgCtrlFile->setCurrentWidget(TabFile);
    }
    NewFlr(Sender);
    AddMRUFlrEntry(ActiveFlr);
}

// ---------------------------------------------------------------------------------------------
// recent folders

void TfMain::RemoveMRUFlrEntry(const QString &folder)
{
    for (qsizetype i = RecentFolders.size() - 1; i >= 0; --i) {
        if (FilePaths::isSameFile(RecentFolders.at(i), folder)) // exact on Linux: "Work" and "work" are two
            RecentFolders.removeAt(i);
    }
}

void TfMain::smFlrMRUClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    iFlrMRUClr->setEnabled(!RecentFolders.isEmpty());
    for (int i = 0; i < int(fMRUFlrItems.size()); ++i) {
        const QString folder = GetRecentFolder(i);
        fMRUFlrItems[i]->setVisible(!folder.isEmpty());
        fMRUFlrItems[i]->setText(menuText(folder));
    }
}

void TfMain::OnOpenFlrMRU(QObject *Sender)
{
    // 1.
    if (!FolderChangeStep())
        return;
    // 2.
    int index = -1;
    for (int i = 0; i < int(fMRUFlrItems.size()); ++i) {
        if (fMRUFlrItems[i] == Sender)
            index = i;
    }
    const QString folder = GetRecentFolder(index);
    if (folder.isEmpty())
        return;
    // 3.
    if (!QFileInfo(folder).isDir()) {
        RemoveMRUFlrEntry(folder);
        Dialogs::messageBox(QStringLiteral("Recent folder not found"),
                            QStringLiteral("Folder not found at saved location\r\nFolder has been moved or deleted\r\n"
                                           "Folder removed from MRU folders list"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return;
    }
    // 4. "Use any folder" checks it instead of asking for a folder
    FPrevActiveFlr = ActiveFlr;
    ActiveFlr = cleanFolder(folder);
    smFlrMRUTag = 1;
    iFlrSelClick(Sender);
}

void TfMain::iFlrMRUClrClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    RecentFolders.clear();
}

// ---------------------------------------------------------------------------------------------
// favourites

void TfMain::BBMain3FavClick(QObject *Sender)
{
    Q_UNUSED(Sender)
    if (emFavEd)
        emFavEd->edit(this);
}

void TfMain::emFavFavoritesItemClick(QObject *Sender, const QString &Favorite)
{
    if (!FolderChangeStep())
        return;
    const QFileInfo info(Favorite);
    const QString before = ActiveFlr;
    if (info.isFile()) {
        // 1.
        if (QString::compare(info.suffix(), QLatin1String("yml"), Qt::CaseInsensitive) != 0) {
            Dialogs::messageBox(QStringLiteral("File type error"), QStringLiteral("Only YML files can be opened from Favorites"),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            return;
        }
        ActiveFlr = cleanFolder(info.absolutePath());
        if (!FilePaths::isSameFile(before, ActiveFlr))
            ForgetLoadedFile();
        NewFlr(Sender);
        AddMRUFlrEntry(ActiveFlr);
        for (int i = 0; i < LVFile->count(); ++i) {
            QListWidgetItem *item = LVFile->item(i);
            if (item->text() == info.fileName()) { // exact: "Work.yml" and "work.yml" are two
                LVFile->setCurrentItem(item);
                item->setSelected(true);
                LVFile->scrollToItem(item);
                LVFileDblClick();
                break;
            }
        }
    } else if (info.isDir()) {
        // 2.
        ActiveFlr = cleanFolder(Favorite);
        if (!FilePaths::isSameFile(before, ActiveFlr))
            ForgetLoadedFile();
        NewFlr(Sender);
        AddMRUFlrEntry(ActiveFlr);
        PgCtrlFile->setCurrentWidget(TabFile);
    } else {
        // 3.
        if (emFav)
            emFav->removeFavorite(Favorite);
        Dialogs::messageBox(QStringLiteral("Favorite not found"),
                            QStringLiteral("Favorite not found at saved location\r\nItem removed from Favorites list"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
    }
}

// ---------------------------------------------------------------------------------------------
// folder watch

void TfMain::OnNotify(int action, const QString &fileName)
{
    // 1.
    if (FIntMod)
        return;
    // a report that comes while a file is read is handled once the read has ended
    if (FLoadRunning) {
        FReportsAfterLoad.append({action, fileName});
        return;
    }
    // 2.
    ChangeReport report;
    report.Action = action;
    const QString selected = SelectedCaption();
    report.cPath = selected.isEmpty() ? QString() : QDir(ActiveFlr).filePath(selected);
    report.fName = QFileInfo(fileName).fileName();
    report.fPath = QDir(ActiveFlr).filePath(report.fName);
    report.lvIdx = -1;
    // 3. the first report of a path Matchdash wrote itself
    bool recorded = false;
    for (qsizetype i = 0; i < FModifiedFiles.size(); ++i) {
        if (FilePaths::isSameFile(FModifiedFiles.at(i), report.fPath)) {
            FModifiedFiles.removeAt(i);
            if (action != DirectoryWatch::Removed)
                return;
            recorded = true;
            break;
        }
    }
    // 4.
    if (!recorded) {
        for (int i = 0; i < LVFile->count(); ++i) {
            if (LVFile->item(i)->text() == report.fName) {
                report.lvIdx = i;
                break;
            }
        }
    }
    // 5. (reports arrive on the GUI thread already)
    HandleFolderChange(report);
}

QString TfMain::EditedMatchName() const
{
    QString text = EditTgr->text();
    bool multi = FMtchNewMode && LblTgr->text() == QLatin1String("triggers");
    if (!FMtchNewMode) {
        if (const QTreeWidgetItem *item = FShownNode >= 0 ? TVTgr->topLevelItem(FShownNode) : nullptr) {
            text = item->text(0);
            multi = text.startsWith(QLatin1String("[multi] "));
            const qsizetype close = text.indexOf(QLatin1String("] "));
            if (close >= 0)
                text = text.mid(close + 2);
        }
    }
    // a match of several triggers is named by its triggers, each in quotes
    const QStringList triggers = multi ? commatext::Split(text) : QStringList{text};
    QStringList quoted;
    for (const QString &t : triggers)
        quoted << QLatin1Char('"') + t + QLatin1Char('"');
    return quoted.isEmpty() ? QStringLiteral("\"\"") : quoted.join(QStringLiteral(", "));
}

void TfMain::HandleFolderChange(const ChangeReport &report)
{
    // 1. While a question about an earlier report is open, this one is not asked about; the list
    // still shows what the folder holds now.
    if (FNotificationFired) {
        RefillFileListSoon();
        return;
    }
    FNotificationFired = true;
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{FNotificationFired};
    try {
        // 2. The selected file stays selected while it is there, so that the watch goes on
        // following it after changes of other files. The reports of other files in a burst
        // (many files changed at once) refill it once; one of the selected file refills it at
        // once, before what it shows is answered.
        const bool current = !report.cPath.isEmpty() && FilePaths::isSameFile(report.fPath, report.cPath);
        if (current) {
            if (FListTimer)
                FListTimer->stop();
            RefillFileList();
        } else {
            RefillFileListSoon();
        }
        switch (report.Action) {
        case DirectoryWatch::Removed:
        case DirectoryWatch::RenamedOld:
            FFirstSeen.remove(report.fPath);
            // 4. A rename away from the shown name counts as a removal: a later save must not
            // write the old name again beside the renamed file.
            // (a folder put in the file's place counts as its removal)
            if (current && !QFileInfo(report.fPath).isFile()) {
                const bool renamed = report.Action == DirectoryWatch::RenamedOld;
                const QString caption = renamed ? QStringLiteral("File renamed") : QStringLiteral("File deleted");
                const QString text = renamed ? QStringLiteral("The current file has been renamed or moved externally")
                                             : QStringLiteral("The current file has been deleted externally");
                // Edits in the panel are not lost with the file: the user may write the file
                // again, under its name or another.
                if (FMtchNotSaved && KeepEditsOfLostFile(caption, text, report.fPath))
                    break;
                if (!FMtchNotSaved)
                    Dialogs::messageBox(caption, text, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
                ForgetLoadedFile();
                PgCtrlFile->setCurrentWidget(TabFile);
                ShowSelectFilePage();
            }
            break;
        case DirectoryWatch::Modified: {
            // 5.
            if (!current || !QFileInfo::exists(report.fPath))
                break;
            ChangeReport r = report;
            // A file moved over the shown one is born now, but its name is not new: the name's
            // time as the list first saw it counts. Both are on the steady clock, so that a wall
            // clock set back does not make the file look new.
            const auto seen = FFirstSeen.constFind(report.fPath);
            r.fCreateTime = seen != FFirstSeen.constEnd() ? *seen : outsidechange::CreatedStamp(report.fPath);
            if (outsidechange::CreatedJustNow(r.fCreateTime))
                break;
            if (FMtchNotSaved) {
                // The panel holds edits: the user chooses which of the two is kept.
                const Dialogs::Answer answer = Dialogs::messageBox(
                    QStringLiteral("File modified"),
                    QStringLiteral("The current file has been modified externally\r\n"
                                   "The match %1 has unsaved changes\r\n\r\n"
                                   "Yes: reload the file and drop the changes\r\n"
                                   "No: keep the changes; saving them writes over the outside change")
                        .arg(EditedMatchName()),
                    Dialogs::Kind::Confirmation, Dialogs::Buttons::YesNo);
                if (answer != Dialogs::Answer::Yes) {
                    // the user chose to write over this change: the save does not ask again
                    if (FilePaths::isSameFile(report.fPath, FLoaded.DiskPath))
                        FLoaded.Disk = FileWriter::ReadDiskState(report.fPath);
                    break;
                }
                FMtchNotSaved = false;
                FMtchChg = false;
                SetEditMark(false);
            } else {
                Dialogs::messageBox(QStringLiteral("File modified"),
                                    QStringLiteral("The current file has been modified externally\r\n"
                                                   "The file will be reloaded to reflect changes"),
                                    Dialogs::Kind::Warning, Dialogs::Buttons::OK);
            }
            if (r.lvIdx < 0)
                break;
            // The item is looked up again by name: the refill may have moved it.
            for (int i = 0; i < LVFile->count(); ++i) {
                QListWidgetItem *item = LVFile->item(i);
                if (item->text() == r.fName) {
                    {
                        const QSignalBlocker block(LVFile);
                        LVFile->setCurrentItem(item);
                        item->setSelected(true);
                    }
                    // The file shown is reloaded without asking again whether to open a file
                    // Matchdash did not write: the user chose so when it was opened, and has
                    // just been told of the reload.
                    if (FLoadedFile == r.fName) {
                        {
                            const QSignalBlocker block(CboBoxFltr);
                            CboBoxFltr->setCurrentIndex(0);
                        }
                        LVFileDblClickToNode(LVFile, 0, true);
                    } else {
                        LVFileDblClick();
                    }
                    break;
                }
            }
            break;
        }
        default:
            // 3. added, renamed: the refill is all
            break;
        }
    } catch (...) {
        // A failed refresh is not reported: the next report refreshes again.
    }
}

bool TfMain::KeepEditsOfLostFile(const QString &caption, const QString &text, const QString &path)
{
    const QString name = EditedMatchName();
    // Edits that cannot be saved are told, and go with the file.
    const QString problem = PanelProblem();
    if (!problem.isEmpty() || !FLoaded.Doc || (!FMtchNewMode && ShownMatchIndex() < 0)) {
        Dialogs::messageBox(caption,
                            text + QStringLiteral("\r\nThe unsaved changes of the match %1 cannot be saved: %2")
                                       .arg(name, problem.isEmpty() ? QStringLiteral("the match is not in the file") : problem),
                            Dialogs::Kind::Warning, Dialogs::Buttons::OK);
        return false;
    }
    // The edits go into the document in memory once; each answer below only writes it.
    int matchIndex = -1;
    try {
        matchIndex = FLoaded.PutMatch(PanelValues(), FMtchNewMode ? -1 : ShownMatchIndex(),
                                      FMtchNewMode ? nullptr : &FShownValues);
    } catch (const std::exception &e) {
        Dialogs::messageBox(caption,
                            text + QStringLiteral("\r\nThe unsaved changes of the match %1 cannot be saved: %2")
                                       .arg(name, QString::fromUtf8(e.what())),
                            Dialogs::Kind::Warning, Dialogs::Buttons::OK);
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    while (true) {
        const Dialogs::Answer answer = Dialogs::messageBox(
            caption,
            text + QStringLiteral("\r\nThe match %1 has unsaved changes\r\n\r\n"
                                 "Yes: save the file with the changes as %2 again\r\n"
                                 "No: save the file with the changes under another name\r\n"
                                 "Cancel: close the file and drop the changes")
                       .arg(name, fileName),
            Dialogs::Kind::Warning, Dialogs::Buttons::YesNoCancel);
        QString target;
        if (answer == Dialogs::Answer::Yes)
            target = path;
        else if (answer == Dialogs::Answer::No)
            target = Dialogs::saveFile(QStringLiteral("Save as YML match file"), ActiveFlr, fileName,
                                       QStringLiteral("YML files (*.yml);;All files (*)"), QStringLiteral("yml"));
        else
            return false;
        if (target.isEmpty())
            continue; // the name dialog was cancelled: the question comes again
        if (QFileInfo(target).isDir()) {
            Dialogs::messageBox(QStringLiteral("Error saving"),
                                QStringLiteral("Error saving: \"%1\" is a folder").arg(FilePaths::displayPath(target)),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            continue;
        }
        const QString folder = QFileInfo(target).absolutePath();
        const bool here = FilePaths::isSameFile(folder, QFileInfo(ActiveFlr).absoluteFilePath());
        try {
            // the user has chosen where the file is written again: nothing more is asked
            FLoaded.DiskPath = target;
            FLoaded.Disk = FileWriter::ReadDiskState(target);
            SaveYamlDocument(target, here);
        } catch (const std::exception &e) {
            Dialogs::messageBox(QStringLiteral("Error saving"), QStringLiteral("Error saving: ") + QString::fromUtf8(e.what()),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            continue;
        }
        FMtchNotSaved = false;
        FMtchNewMode = false;
        FMtchChg = false;
        if (!here) {
            // written into another folder: the name goes into that folder's metadata file, and
            // this window lets the file go
            try {
                metadata::AddName(QFileInfo(target).fileName(), metadata::PathInFolder(folder));
            } catch (...) {
            }
            return false;
        }
        // The file written is the one shown from now on.
        const QString written = QFileInfo(target).fileName();
        RefillFileList();
        for (int i = 0; i < LVFile->count(); ++i) {
            if (LVFile->item(i)->text() == written) {
                const QSignalBlocker block(LVFile);
                LVFile->setCurrentRow(i);
                LVFile->item(i)->setSelected(true);
                break;
            }
        }
        FLoadedFile = written;
        setWindowTitle(QStringLiteral("Matchdash - ") + written);
        PgCtrlMtch->setTabText(PgCtrlMtch->indexOf(TabEdit), WidgetText::Literal(written));
        {
            const QSignalBlocker block(CboBoxFltr);
            CboBoxFltr->setCurrentIndex(0);
            FFltrIndex = 0;
        }
        {
            const QSignalBlocker block(PgCtrlFile);
            PgCtrlFile->setCurrentWidget(TabTV);
            FFilePage = PgCtrlFile->currentIndex();
        }
        FJustWritten = FLoaded.Doc;
        FJustWrittenPath = target;
        ReloadAndSelectMatch(matchIndex);
        return true;
    }
}

void TfMain::OnError(int code, const QString &message)
{
    // A watch that is not running (a start that failed, a watch that ended) leaves the folder
    // unwatched: the message says which folder and what that means, once for the same failure
    // however often the watch is restarted (around every write).
    const bool notWatched = FDirectoryWatch && FDirectoryWatch->lastStartFailed();
    if (notWatched && FDirectoryWatch->failedAsBefore())
        return;
    const QString text = notWatched ? DirectoryWatch::notWatchedText(FDirectoryWatch->directory(), code, message)
                                    : QStringLiteral("Error with code %1 and description:\r\n%2").arg(code).arg(message);
    QMetaObject::invokeMethod(this, [this, text] { ShowWatcherError(text); }, Qt::QueuedConnection);
    if (!notWatched && (code == DirectoryWatch::ErrorFolderGone || code == DirectoryWatch::ErrorUnmounted))
        WatchEnded();
}

void TfMain::WatchEnded()
{
    // The folder was removed or moved, or its file system unmounted: no report will come for
    // its files; or another folder stands at the path (made anew, mounted over it) and is
    // watched now. The list shows what the path holds now; a shown file that is gone there is
    // gone as if it had been removed. A watch that ended waits for a folder at the path and
    // starts on it by itself, which runs this again.
    if (FIntMod)
        return;
    if (!FLoadedFile.isEmpty() && !QFileInfo(QDir(ActiveFlr).filePath(FLoadedFile)).isFile()) {
        ChangeReport report;
        report.Action = DirectoryWatch::Removed;
        report.cPath = SelectedPath();
        report.fName = FLoadedFile;
        report.fPath = QDir(ActiveFlr).filePath(FLoadedFile);
        HandleFolderChange(report);
    }
    try {
        RefillFileList();
    } catch (...) {
    }
    if (FLoadedFile.isEmpty())
        ShowNoFilePage();
}

void TfMain::ShowWatcherError(const QString &text)
{
    // The start-up advice waits while the box is open (UsrAdv), so that neither hides the other.
    FWatcherErrorOpen = true;
    Dialogs::messageBox(QStringLiteral("Error"), text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    FWatcherErrorOpen = false;
    if (FAdviceWaiting) {
        FAdviceWaiting = false;
        UsrAdv();
    }
}
