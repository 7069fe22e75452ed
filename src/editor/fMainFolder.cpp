// The Folder, Favorites, Imports and Packages menus: which folder is the active folder, the
// packages folder that other commands read, the favourites, the import links of the active
// folder's files, and the list of the matches of every installed package.
#include "fMain.h"

#include "CaseFold.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "EspansoTool.h"
#include "Favorites.h"
#include "FavoritesEditorForm.h"
#include "FilePaths.h"
#include "IniFile.h"
#include "PackageList.h"
#include "SyntaxMemo.h"
#include "SysRoutines.h"
#include "fEdit.h"
#include "fError.h"
#include "fMatches.h"
#include "fProps.h"
#include "fMainIcons.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// Chooses and saves the active folder and the packages folder, and builds the Imports and Packages
// menus from them. Settings live in the CP section of the file at FIniPath, and each folder
// command follows the same pattern: set ActiveFlr, refill the file list and status bar through
// NewFlr, then save the packages folder and the portable flag in a second IniFile. The packages
// folder is kept in emDirMnu.Directory, and emDirMnu.Tag marks it as the portable one.
// FPkgGeneration is a counter that lets a choice made by the user outrank the answer of the
// packages search started at launch. The recent, favourite and import menus show paths through
// MenuCaption and keep the raw path in each action's data.
const QString CP = QStringLiteral("ComponentProps");
const QString KeyPkg = QStringLiteral("PkgFolder");
const QString KeyPortable = QStringLiteral("PortableFolder");
const QString KeyActive = QStringLiteral("ActiveFolder");

QString appData()
{
    // The install paths are built from this folder: with appData "A", the match folder is
    // "A/espanso/match", the config folder is "A/espanso/config" and the packages folder is
    // "A/espanso/match/packages".
    return GetShellFolderPath(CSIDL_APPDATA);
}
QString installMatch()
{
    return appData() + QStringLiteral("/espanso/match");
}
QString installConfig()
{
    return appData() + QStringLiteral("/espanso/config");
}
QString installPackages()
{
    return installMatch() + QStringLiteral("/packages");
}

bool isDir(const QString &path)
{
    // An empty path fails before QFileInfo is asked, so an unset setting or a cleared
    // emDirMnu.Directory never counts as a folder.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString cleanFolder(const QString &folder)
{
    // cleanPath folds "." and ".." parts and doubled separators, and this is the form stored as
    // ActiveFlr and in the settings.
    return FilePaths::withoutTrailingSeparator(QDir::cleanPath(folder));
}

void warn(const QString &caption, const QString &text)
{
    // warn and fail differ only in the dialog kind; both show a single OK button.
    Dialogs::messageBox(caption, text, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
}

void fail(const QString &caption, const QString &text)
{
    Dialogs::messageBox(caption, text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
}

void folderNotWriteable()
{
    fail(QStringLiteral("Folder not writeable"),
         QStringLiteral("Selected folder is not writeable\r\nPlease select a different folder"));
}

} // namespace

// A path as a menu item's caption: a "&" of a file or folder name is no mnemonic.
QString TfMain::MenuCaption(const QString &path)
{
    // U+FFFD for the bytes of a name that are not UTF-8; the action's data keeps the name itself.
    QString text = QDir::toNativeSeparators(FilePaths::displayName(path));
    // Menus read "&" as a mnemonic marker, so each one is doubled: "R&D" becomes "R&&D" and is
    // shown as "R&D".
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

// Wires the Folder, Favorites, Imports and Packages menus to their handlers and enables their
// items. It also creates the favourites list and its editor over the Favorites section of the
// settings file.
void TfMain::ConnectFolderCommands()
{
    // The favourites of the section "Favorites", listed behind miFav.
    emFav = new Favorites(this);
    emFav->setObjectName(QStringLiteral("emFav"));
    // The storage's file and section must be set before load(), which reads from them.
    emFav->storage().setFileName(FIniPath);
    emFav->storage().setSection(QStringLiteral("Favorites"));
    emFav->setIcons(MainIcon(QStringLiteral("fa-folder")), MainIcon(QStringLiteral("fa-file-text-o")));
    emFav->setMenu(mFav);
    emFav->load();
    emFavEd = new FavoritesEditor(emFav, CreateFavoritesEditorForm, this);
    emFavEd->setObjectName(QStringLiteral("emFavEd"));
    connect(emFav, &Favorites::favoriteClicked, this, &TfMain::emFavFavoritesItemClick);
    connect(miFav, &QAction::triggered, this, &TfMain::miFavClick);

    // The layout items are checked by the commands alone, never by the click itself.
    FlrGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // When an action in the group is clicked, the group toggles its check first. Reapplying
    // FCheckedLayout after the handler undoes that toggle, so a handler that fails and returns
    // early leaves the previous layout checked.
    auto layoutCommand = [this](QAction *item, auto handler) {
        connect(item, &QAction::triggered, this, [this, handler] {
            handler();
            LayoutChecked(FCheckedLayout);
        });
    };
    layoutCommand(miFlrDef, [this] { miFlrDefClick(); });
    layoutCommand(miFlrCfg, [this] { miFlrCfgClick(); });
    // Both portable items run one handler, which uses the item it is given to choose between the
    // config folder and the match folder.
    layoutCommand(miFlrPorDef, [this] { miFlrPorClick(miFlrPorDef); });
    layoutCommand(miFlrPorCfg, [this] { miFlrPorClick(miFlrPorCfg); });
    layoutCommand(miFlrSel, [this] { miFlrSelClick(); });
    // The recent submenus fill their items just before they open, so they always show the current
    // lists.
    connect(miMRUFlr, &QMenu::aboutToShow, this, &TfMain::miMRUFlrClick);
    connect(miMRUFile, &QMenu::aboutToShow, this, &TfMain::miMRUFileClick);
    connect(miActivOpen, &QAction::triggered, this, &TfMain::miActivOpenClick);
    connect(miPkgOpen, &QAction::triggered, this, &TfMain::miPkgOpenClick);

    connect(miPkgSel, &QAction::triggered, this, &TfMain::miFlrPkgSelClick);
    connect(miPkgReload, &QAction::triggered, this, &TfMain::miPkgReloadClick);
    connect(miPkgList, &QAction::triggered, this, &TfMain::miPkgListClick);
    connect(miPkgHub, &QAction::triggered, this, &TfMain::miPkgHubClick);

    connect(mImp, &QMenu::aboutToShow, this, &TfMain::mImpClick);
    connect(miImpHlp, &QAction::triggered, this, &TfMain::miImpHlpClick);

    for (QAction *a : {miFlrDef, miFlrCfg, miFlrPorDef, miFlrPorCfg, miFlrSel, miActivOpen, miPkgOpen, miFav,
                       miImpHlp, miPkgSel, miPkgReload, miPkgList, miPkgHub})
        a->setEnabled(true);
    miMRUFlr->menuAction()->setEnabled(true);
    smImp->setEnabled(true);
    smImp->menuAction()->setEnabled(true);
    connect(miPkgMatch, &QAction::triggered, this, &TfMain::miPkgMatchClick);
    connect(miImpMatch, &QAction::triggered, this, &TfMain::miImpMatchClick);
    miPkgMatch->setEnabled(true);
    connect(miFlrPath, &QAction::triggered, this, &TfMain::miFlrPathClick);
    miFlrPath->setEnabled(true);
}

void TfMain::LayoutChecked(QAction *item)
{
    // Passing nullptr unchecks all five layout items; the any-folder and favourite commands do
    // this because their folder is not one of the fixed layouts.
    FCheckedLayout = item;
    for (QAction *a : {miFlrDef, miFlrCfg, miFlrPorDef, miFlrPorCfg, miFlrSel})
        a->setChecked(a == item);
}

QString TfMain::StoredPkgFolder() const
{
    // Reads the key straight from the settings file rather than from emDirMnu.Directory.
    return Ini::readString(FIniPath, CP, KeyPkg);
}

// Changes the ini only in memory, so the caller must still write it. An empty folder removes the
// key and hides the reload item.
void TfMain::ApplyPackagesFolder(IniFile &ini, const QString &folder)
{
    // The user's choice outdates the answer of a search still running from the start.
    ++FPkgGeneration;
    emDirMnu.Directory = folder;
    if (folder.isEmpty())
        DeleteIniKeyIfExists(ini, CP, KeyPkg);
    else
        ini.writeString(CP, KeyPkg, folder);
    miPkgReload->setVisible(!folder.isEmpty());
}

// ---- A. the stored folder becomes the active folder ----------------------------------------

bool TfMain::NewFlr()
{
    // Makes ActiveFlr the active folder. It refills the file list, drops the find results, saves
    // the active-folder key, updates both status panels and moves the folder watch. It returns
    // whether the settings write succeeded, and the callers pass that result on as the tell flag
    // of their own later write.
    bool written = true;
    LVFile->clear();
    // The find results name files of the folder they were found in.
    LVFind->clear();
    LVInsFiles(ActiveFlr + QLatin1Char('/'));
    {
        // The IniFile lives only inside this block, so a caller that opens its own IniFile
        // afterwards starts from the file as written here.
        IniFile ini(FIniPath);
        ini.writeString(CP, KeyActive, ActiveFlr);
        written = WriteSettings(ini);
        StatusPanels[1]->setText(QStringLiteral("YML file count = %1").arg(LVFile->count()));
        // The panel reads the folder back from the ini, with the install match folder as the
        // default.
        StatusPanels[0]->setText(QStringLiteral("Active folder = ")
                                 + QDir::toNativeSeparators(ini.readString(CP, KeyActive, installMatch())));
    }
    ShowNoYmlFilesNote();
    MoveWatch();
    return written;
}

bool TfMain::WriteSettings(IniFile &ini, bool tell)
{
    // With tell set, the write goes through UpdateSettingsFile under the program's name; without
    // it, the ini is written quietly with updateFile.
    return tell ? UpdateSettingsFile(ini, QStringLiteral("Matchsmith")) : ini.updateFile();
}

bool TfMain::WriteSetting(const QString &key, const QString &value)
{
    // Writes a single key of the CP section and saves the file at once.
    IniFile ini(FIniPath);
    ini.writeString(CP, key, value);
    return WriteSettings(ini);
}

// ---- B, C. the install layout ---------------------------------------------------------------

void TfMain::miFlrDefClick()
{
    // ActiveFlr is set first because NewFlr, the error pane and the recent list all read it.
    ActiveFlr = cleanFolder(installMatch());
    ErrorPaneFolderChanged(); // its errors were of the folder before
    const bool written = NewFlr();
    LayoutChecked(miFlrDef);
    IniFile ini(FIniPath);
    emDirMnu.Tag = 0;
    ini.writeBool(CP, KeyPortable, false);
    // Uses the install packages folder when it exists; otherwise the packages folder is cleared
    // and the user is warned once the settings are saved.
    const bool packages = isDir(installPackages());
    ApplyPackagesFolder(ini, packages ? installPackages() : QString());
    WriteSettings(ini, written);
    if (!packages)
        warn(QStringLiteral("Subfolder not found"),
             QStringLiteral("Default folder set as active folder\r\nMatching packages folder not found"));
    AddMRUFlrEntry(ActiveFlr);
}

void TfMain::miFlrCfgClick()
{
    // Creates only the last folder level, so when the espanso parent is missing the config folder
    // stays missing and NewFlr then lists an empty folder.
    if (!isDir(installConfig()))
        QDir().mkdir(installConfig());
    ActiveFlr = cleanFolder(installConfig());
    ErrorPaneFolderChanged(); // its errors were of the folder before
    const bool written = NewFlr();
    LayoutChecked(miFlrCfg);
    IniFile ini(FIniPath);
    emDirMnu.Tag = 0;
    ini.writeBool(CP, KeyPortable, false);
    const bool packages = isDir(installPackages());
    ApplyPackagesFolder(ini, packages ? installPackages() : QString());
    WriteSettings(ini, written);
    if (!packages)
        warn(QStringLiteral("Subfolder not found"),
             QStringLiteral("Config folder set as active folder\r\nMatching packages folder not found"));
    AddMRUFlrEntry(ActiveFlr);
}

// ---- D. the portable layout beside the running tool -----------------------------------------

void TfMain::miFlrPorClick(QAction *Sender)
{
    // FindProcessId returns 0 when no process of that name is running, and then nothing changes.
    const qint64 pid = FindProcessId(QStringLiteral("espanso"));
    if (pid == 0) {
        fail(QStringLiteral("Portable check error"),
             QStringLiteral("Portable Espanso is not running\r\nCannot check for portable folder"));
        return;
    }
    const QString image = GetProcessImagePath(pid);
    // toolDir ends with a slash so the paths below can be joined to it. For an image at
    // "D:/t/espanso.exe", toolDir is "D:/t/" and match is "D:/t/.espanso/match".
    const QString toolDir = image.isEmpty() ? QString() : QFileInfo(image).absolutePath() + QLatin1Char('/');
    const QString match = toolDir + QStringLiteral(".espanso/match");
    // The match folder is required even when the config item was chosen; the config folder itself
    // is not checked.
    if (toolDir.isEmpty() || !isDir(match)) {
        fail(QStringLiteral("Portable check error"),
             QStringLiteral("Unable to find the portable folder .espanso\r\nPlease start portable Espanso and try again"));
        return;
    }
    ActiveFlr = cleanFolder(Sender == miFlrPorCfg ? toolDir + QStringLiteral(".espanso/config") : match);
    ErrorPaneFolderChanged(); // its errors were of the folder before
    const bool written = NewFlr();
    LayoutChecked(Sender);
    const QString packages = toolDir + QStringLiteral(".espanso/match/packages");
    IniFile ini(FIniPath);
    // Only a packages folder found beside the running tool sets Tag and the saved flag to
    // portable.
    if (isDir(packages)) {
        if (isDir(installPackages()))
            warn(QStringLiteral("Duplicate packages folder"),
                 QStringLiteral("Packages menu set to portable folder .espanso\\match\\packages\r\n"
                                "NB Another packages folder exists in the default install location\r\n"
                                "Packages installed with this configuration may not be portable"));
        emDirMnu.Tag = 1;
        ini.writeBool(CP, KeyPortable, true);
        ApplyPackagesFolder(ini, cleanFolder(packages));
    } else {
        // The flag says that the packages folder in use is the portable one: with none, it is not.
        emDirMnu.Tag = 0;
        ini.writeBool(CP, KeyPortable, false);
        ApplyPackagesFolder(ini, QString());
        warn(QStringLiteral("Subfolder not found"),
             QStringLiteral("Portable Espanso folder set active\r\nMatching packages folder not found"));
    }
    WriteSettings(ini, written);
    AddMRUFlrEntry(ActiveFlr);
}

// ---- E. any folder, or a recent folder handed over ------------------------------------------

void TfMain::miFlrSelClick()
{
    QString folder;
    // A miMRUFlrTag of 1 means a recent-folder entry has placed its path in FHandedFolder. Both
    // are cleared here so the next click opens the folder dialog.
    if (miMRUFlrTag == 1) {
        miMRUFlrTag = 0;
        folder = FHandedFolder;
        FHandedFolder.clear();
    } else {
        folder = Dialogs::selectFolder(QStringLiteral("Select folder to use as active folder"), ActiveFlr);
        // Cancel changes nothing: no setting, no flag, no recent entry.
        if (folder.isEmpty())
            return;
    }
    // Every folder, whether handed over or chosen, must exist and be writeable before anything is
    // changed.
    if (!isDir(folder) || !IsFolderWriteable(folder)) {
        folderNotWriteable();
        return;
    }
    ActiveFlr = cleanFolder(folder);
    ErrorPaneFolderChanged(); // its errors were of the folder before
    // Repeats the steps of NewFlr, but writes the active-folder key, the packages folder and the
    // flag in a single save.
    LVFile->clear();
    LVFind->clear(); // its rows name files of the folder they were found in
    LVInsFiles(ActiveFlr + QLatin1Char('/'));
    {
        IniFile ini(FIniPath);
        ini.writeString(CP, KeyActive, ActiveFlr);
        StatusPanels[0]->setText(QStringLiteral("Active folder = ")
                                 + QDir::toNativeSeparators(ini.readString(CP, KeyActive, installMatch())));
        emDirMnu.Tag = 0;
        ini.writeBool(CP, KeyPortable, false);
        ApplyPackagesFolder(ini, isDir(installPackages()) ? installPackages() : QString());
        WriteSettings(ini);
    }
    LayoutChecked(nullptr);
    StatusPanels[1]->setText(QStringLiteral("YML file count = %1").arg(LVFile->count()));
    ShowNoYmlFilesNote();
    MoveWatch();
    AddMRUFlrEntry(ActiveFlr);
}

// ---- F. the packages folder at start ---------------------------------------------------------

void TfMain::FindPackagesFolder(IniFile &ini)
{
    // Runs at start on the caller's ini and does not save it. A stored packages folder that still
    // exists wins, and it keeps its portable flag.
    emDirMnu.Tag = ini.readBool(CP, KeyPortable, false) ? 1 : 0;
    const QString stored = ini.readString(CP, KeyPkg);
    if (isDir(stored)) {
        emDirMnu.Directory = stored;
        return;
    }
    // A packages folder found anew is the install one (or the tool's): not the portable one.
    if (emDirMnu.Tag == 1) {
        emDirMnu.Tag = 0;
        ini.writeBool(CP, KeyPortable, false);
    }
    if (isDir(installPackages())) {
        emDirMnu.Directory = installPackages();
        ini.writeString(CP, KeyPkg, installPackages());
        return;
    }
    // With no folder found, the key is removed and the tool is asked only if it can be located.
    emDirMnu.Directory.clear();
    DeleteIniKeyIfExists(ini, CP, KeyPkg);
    // The tool is asked once the window is there; its answer comes when it comes.
    if (!espansoTool().isEmpty())
        QMetaObject::invokeMethod(this, &TfMain::StartPackagesSearch, Qt::QueuedConnection);
}

void TfMain::StartPackagesSearch()
{
    // Only one search runs at a time, and none starts once the window is being destroyed.
    if (FPathRun || FDestroyed)
        return;
    const QString tool = espansoTool();
    if (tool.isEmpty())
        return;
    // The generation is captured now; any folder choice made while the tool runs raises the
    // counter and makes this answer stale.
    const int generation = FPkgGeneration;
    FPathRun = new QProcess(this);
    FPathRun->setObjectName(QStringLiteral("FPathRun"));
    FPathTimer = new QTimer(this);
    FPathTimer->setSingleShot(true);
    // The first of finished, failed start or timeout ends the search. Setting FPathRun to null
    // first makes any later call return at once.
    auto end = [this, generation](bool answered) {
        if (!FPathRun)
            return;
        QProcess *p = FPathRun;
        FPathRun = nullptr;
        FPathTimer->stop();
        FPathTimer->deleteLater();
        FPathTimer = nullptr;
        // Disconnecting keeps signals still queued from this process from reaching the lambdas
        // again.
        p->disconnect(this);
        QString found;
        if (answered) {
            const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
            for (const QString &raw : lines) {
                // Carriage returns are removed from each line. For "Packages: C:/p", mid(10) skips
                // "Packages:" and the character after it, and trimmed() then leaves "C:/p".
                const QString line = QString(raw).remove(QLatin1Char('\r'));
                if (line.startsWith(QLatin1String("Packages:"))) {
                    found = line.mid(10).trimmed();
                    break;
                }
            }
        } else {
            // On a timeout or a failed start, the process is stopped instead of being read.
            EspansoTool::stop(*p);
        }
        p->deleteLater();
        // A packages folder the user chose meanwhile stays.
        if (generation == FPkgGeneration)
            PackagesSearchDone(found);
    };
    connect(FPathRun, &QProcess::finished, this, [end] { end(true); });
    connect(FPathRun, &QProcess::errorOccurred, this, [end](QProcess::ProcessError e) {
        // Other errors end nothing here; finished or the timer ends the search later.
        if (e == QProcess::FailedToStart)
            end(false);
    });
    connect(FPathTimer, &QTimer::timeout, this, [end] { end(false); });
    FPathTimer->start(EspansoPathTimeoutMs);
    EspansoTool::start(*FPathRun, tool, {QStringLiteral("path")});
}

void TfMain::PackagesSearchDone(const QString &found)
{
    IniFile ini(FIniPath);
    // ApplyPackagesFolder raises the counter, so the old value is restored afterwards; a search
    // answer must not count as a user choice. An empty answer removes the key.
    const int generation = FPkgGeneration;
    ApplyPackagesFolder(ini, found);
    FPkgGeneration = generation; // an answer of the start is no choice of the user
    ini.updateFile();
}

// ---- G, H. the packages folder chosen by the user -------------------------------------------

void TfMain::miFlrPkgSelClick()
{
    QString start;
    // The dialog starts at the install packages path whenever the install match folder exists,
    // even if packages does not; otherwise it starts at the stored folder when a key exists.
    if (isDir(installMatch()))
        start = installPackages();
    else if (Ini::valueExists(FIniPath, CP, KeyPkg))
        start = StoredPkgFolder();
    const QString chosen = Dialogs::selectFolder(QStringLiteral("Select root folder for packages"), start);
    if (chosen.isEmpty())
        return;
    if (!isDir(chosen) || !IsFolderWriteable(chosen)) {
        folderNotWriteable();
        return;
    }
    const QString folder = cleanFolder(chosen);
    IniFile ini(FIniPath);
    // Compares the last eight characters while ignoring case, so "D:/x/Packages" is accepted.
    if (!CaseFold::equal(QStringView(folder).right(8), u"packages")) {
        fail(QStringLiteral("Folder selection error"),
             QStringLiteral("Selected folder is not named packages\r\nEspanso expects package folders to be\r\n"
                            "located in root folder named packages"));
        // A folder with the wrong name clears the packages folder and the portable flag, and both
        // are saved.
        ApplyPackagesFolder(ini, QString());
        emDirMnu.Tag = 0;
        ini.writeBool(CP, KeyPortable, false);
    } else {
        // The portable flag stays only while the folder is the one it was set for.
        if (!FilePaths::isSameFile(folder, emDirMnu.Directory) && emDirMnu.Tag == 1) {
            emDirMnu.Tag = 0;
            ini.writeBool(CP, KeyPortable, false);
        }
        ApplyPackagesFolder(ini, folder);
    }
    WriteSettings(ini);
}

void TfMain::miPkgReloadClick()
{
    // The packages folder is read afresh by every command that uses it; a folder that is gone
    // is said so here.
    if (!isDir(emDirMnu.Directory))
        fail(QStringLiteral("Packages folder error"),
             QStringLiteral("The packages folder was not detected\r\nSelect manually from Packages menu"));
}

// ---- I. the import links ----------------------------------------------------------------------

void TfMain::mImpClick()
{
    // The submenu is rebuilt each time it opens. The old actions are removed and then deleted
    // later rather than at once.
    HideErrorPane();
    for (QAction *a : smImp->actions()) {
        smImp->removeAction(a);
        a->deleteLater();
    }
    const TImportLinks links = CollectImportLinks(ActiveFlr);
    for (const QString &link : links.Links) {
        QAction *a = smImp->addAction(MenuCaption(link));
        // The action's data keeps the link itself; the caption is only its displayed form.
        a->setData(link);
        connect(a, &QAction::triggered, this, [this, a] { miImpFileClick(a); });
    }
    if (links.Links.isEmpty()) {
        QAction *none = smImp->addAction(QStringLiteral("No links found"));
        none->setEnabled(false);
    }
    miImpMatch->setEnabled(!links.Links.isEmpty());
    // The error pane opens when Publish reports errors from collecting the links.
    if (links.Errors.Publish())
        ShowErrorPane();
    if (links.FolderMissing)
        QMetaObject::invokeMethod(this, [] {
            fail(QStringLiteral("Active folder error"), QStringLiteral("Active folder not found\r\nPlease reset the folder"));
        }, Qt::QueuedConnection);
}

void TfMain::miImpFileClick(QAction *item)
{
    if (!item)
        return;
    const QString path = item->data().toString();
    // The file is checked when the item is clicked, because it may have gone since the menu was
    // built.
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("Imported file not found"), QStringLiteral("File not found at:\r\n") + FilePaths::displayPath(path));
        return;
    }
    OpenFile(path);
}

void TfMain::miImpMatchClick()
{
    TfImpMatches::Execute(this);
}

void TfMain::miImpHlpClick()
{
    DesktopOpen::openUrl(QUrl(ImportsHelpUrl()));
}

QString TfMain::ImportsHelpUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The host comes from fError when that object exists and names one; otherwise the program's
    // default host is used. The path is always "/usage/imports".
    url.setHost(fError && !fError->HelpHost().isEmpty() ? fError->HelpHost()
                                                        : DefaultHelpHost(TErrorViewerProgram::Matchsmith));
    url.setPath(QStringLiteral("/usage/imports"));
    return url.toString();
}

// ---- J. the package match list ----------------------------------------------------------------

void TfMain::miPkgListClick()
{
    HideErrorPane();
    // The list is built from the packages folder as it stands now, so a folder removed since it
    // was chosen is reported here.
    const TPackageMatchList list = BuildPackageMatchList(emDirMnu.Directory);
    if (list.FolderMissing) {
        fail(QStringLiteral("Packages folder error"),
             QStringLiteral("The packages folder was not detected\r\nSelect manually from Packages menu"));
        return;
    }
    const bool errors = list.Errors.Publish();
    if (errors)
        ShowErrorPane();
    if (list.Text.isEmpty()) {
        // Nothing found is no failure: what failed is in the error pane.
        Dialogs::messageBox(QStringLiteral("No matches found"),
                            QStringLiteral("Using the currently selected options\r\nno matches found in package folders"),
                            Dialogs::Kind::Information, Dialogs::Buttons::OK);
        return;
    }
    // The list goes into a new untitled tab with the caret at its start; if no tab is made, the
    // text is dropped.
    if (TfEdit *frame = actNewFileExecute()) {
        frame->Memo1->setText(list.Text);
        frame->Memo1->setCaret(0, 0);
    }
    if (errors)
        ShowErrorPane();
}

void TfMain::miPkgMatchClick()
{
    TfPkgMatches::Execute(this);
}

QString TfMain::PackagesHubUrl()
{
    return QStringLiteral("https://hub.espanso.org/");
}

void TfMain::miPkgHubClick()
{
    DesktopOpen::openUrl(QUrl(PackagesHubUrl()));
}

// ---- K. favourites ----------------------------------------------------------------------------

void TfMain::miFavClick()
{
    if (emFavEd)
        emFavEd->edit(this);
}

void TfMain::emFavFavoritesItemClick(const QString &Favorite)
{
    // A file favourite opens in a tab. A folder favourite becomes the active folder without
    // touching the packages folder or the portable flag. Any other path is removed from the
    // favourites and reported.
    const QFileInfo info(Favorite);
    if (info.isFile()) {
        OpenFile(Favorite);
        return;
    }
    if (info.isDir()) {
        ActiveFlr = cleanFolder(Favorite);
        ErrorPaneFolderChanged(); // its errors were of the folder before
        NewFlr();
        LayoutChecked(nullptr);
        AddMRUFlrEntry(ActiveFlr);
        return;
    }
    if (emFav)
        emFav->removeFavorite(Favorite);
    fail(QStringLiteral("Favorite not found"),
         QStringLiteral("Favorite not found at saved location\r\nItem removed from Favorites list"));
}

// ---- L. the recent submenus ---------------------------------------------------------------------

void TfMain::miMRUFlrClick()
{
    miFlrMRUFlrClr->setEnabled(!MRUFlrList.isEmpty());
    // Slot i shows entry i: its caption is for display, its data keeps the raw path, and a slot
    // with an empty entry is hidden.
    for (int i = 0; i < int(fMRUFlrItems.size()); ++i) {
        const QString f = GetMRUFlrEntry(i);
        fMRUFlrItems[i]->setText(MenuCaption(f));
        fMRUFlrItems[i]->setData(f);
        fMRUFlrItems[i]->setVisible(!f.isEmpty());
        fMRUFlrItems[i]->setEnabled(true);
    }
}

void TfMain::miMRUFileClick()
{
    miFileMRUFileClr->setEnabled(!MRUFileList.isEmpty());
    // The same as the folder list, except that the file items are never re-enabled here.
    for (int i = 0; i < int(fMRUFileItems.size()); ++i) {
        const QString f = GetMRUFileEntry(i);
        fMRUFileItems[i]->setText(MenuCaption(f));
        fMRUFileItems[i]->setData(f);
        fMRUFileItems[i]->setVisible(!f.isEmpty());
    }
}

// ---- M. opening folders and pages -----------------------------------------------------------------

void TfMain::miActivOpenClick()
{
    // The folder is checked first so the user gets this message instead of whatever the desktop
    // does with a missing path.
    if (!isDir(ActiveFlr)) {
        fail(QStringLiteral("Active folder error"), QStringLiteral("Active folder not found\r\nPlease reset the folder"));
        return;
    }
    DesktopOpen::openUrl(QUrl::fromLocalFile(ActiveFlr));
}

void TfMain::miPkgOpenClick()
{
    if (!isDir(emDirMnu.Directory)) {
        fail(QStringLiteral("Packages folder error"),
             QStringLiteral("The packages folder was not detected\r\nSelect manually from Packages menu"));
        return;
    }
    DesktopOpen::openUrl(QUrl::fromLocalFile(emDirMnu.Directory));
}

void TfMain::miFlrPathClick()
{
    // Opens the properties dialog at its Paths page.
    ShowProps(int(TfProps::Page::Paths));
}
