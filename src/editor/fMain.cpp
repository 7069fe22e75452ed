// The life of the main window: construction, start, settings file, close.
#include "fMain.h"

#include "DM.h"
#include "Clock.h"
#include "Dialogs.h"
#include "ReadableFile.h"
#include "DirectoryWatch.h"
#include "Favorites.h"
#include "EspansoTool.h"
#include "FileNameDelegate.h"
#include "FilePaths.h"
#include "FindFile.h"
#include "IniFile.h"
#include "SyntaxMemo.h"
#include "SysRoutines.h"
#include "Themes.h"
#include "WindowState.h"
#include "fEdit.h"
#include "fMainIcons.h"
#include "mnuHdrItm.h"

#include <Qsci/qsciprinter.h>

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

TfMain *fMain = nullptr;

namespace {

const QString CP = QStringLiteral("ComponentProps");
const QString CRLF = QStringLiteral("\r\n");

QString appData()
{
    return GetShellFolderPath(CSIDL_APPDATA);
}

QString nativePath(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

} // namespace

TfMain::TfMain(const QString &iniPath, const QStringList &arguments, QWidget *parent)
    : QMainWindow(parent)
{
    if (!fMain)
        fMain = this;
    setObjectName(QStringLiteral("fMain"));
    // A dialog the window manager minimises takes the window with it, never leaving it stuck.
    Dialogs::keepModalDialogsReachable();
    // Its tool bar buttons are drawn hot only under the pointer once a menu or dialog closes.
    Themes::trackToolBarHover();
    FIniPath = iniPath.isEmpty() ? IniFile::settingsFilePath() : iniPath;
    // Before anything reads or writes the settings file: a file that cannot be
    // read is kept aside, values out of range fall back to their defaults.
    FStartSettingsNote = SettingsCheck::CheckAtStart(FIniPath, QStringLiteral("Matchsmith"), SettingRanges(),
                                                     WindowStatePath() == FIniPath)
                             .message;
    FArgs = arguments.isEmpty() ? QCoreApplication::arguments() : arguments;
    setWindowTitle(QStringLiteral("Matchsmith"));
    setMinimumSize(824, 618);
    resize(1200, 760);

    // The theme's style and colours before any widget exists: set later, the style would polish
    // every widget of the window once more. LoadSettings applies the rest of it.
    {
        const int theme = IniFile(FIniPath).readInteger(CP, QStringLiteral("AppTheme"), 0);
        FEarlyTheme = Themes::isValidIndex(theme) ? theme : 0;
        Themes::apply(FEarlyTheme);
    }

    BuildActions();
    BuildPopups();
    BuildMenus();
    BuildToolbars();
    SplMain = new QSplitter(Qt::Horizontal, this);
    SplMain->setObjectName(QStringLiteral("SplMain"));
    SplMain->setChildrenCollapsible(false);
    BuildLeftPanel();
    BuildRightPanel();
    SplMain->setStretchFactor(0, 0);
    SplMain->setStretchFactor(1, 1);
    setCentralWidget(SplMain);
    BuildStatusBar();

    // 1. state of the folder-watch reaction
    FNotificationFired = false;

    // 2. the file list
    LVFile->setFont(Glyphs::font(QStringLiteral("Consolas"), 11));
    LVFile->setItemDelegate(new FileNameDelegate(LVFile));
    LVFile->setIconSize(QSize(16, 16));

    // 3. the active folder
    {
        IniFile ini(FIniPath);
        const QString def = appData() + QStringLiteral("/espanso/match");
        ActiveFlr = FilePaths::withoutTrailingSeparator(ini.readString(CP, QStringLiteral("ActiveFolder"), def));
        if (ActiveFlr.isEmpty() || !QFileInfo(ActiveFlr).isDir())
            ActiveFlr = QFileInfo(def).isDir() ? def : FilePaths::executableFolder();

        // 4. the file list of the active folder
        RefreshFileList();

        // 5. zoom
        int zoom = 2;
        if (ini.readBool(CP, QStringLiteral("SaveZoom"), false))
            zoom = ini.readInteger(CP, QStringLiteral("ZoomLevel"), 2);
        if (zoom < 0 || zoom >= int(iZoom.size()))
            zoom = 2;
        iZoom[zoom]->setChecked(true);
        PopZoomTag = zoom;

        // 6. favourites: read by the favourites component (ConnectFolderCommands)
    }

    // 7. the headings of the new-match submenu
    HdrInsert = new THeaderMenuItem(QStringLiteral("Insert from cursor"), this);
    HdrInsert->setObjectName(QStringLiteral("HdrInsert"));
    HdrAdd = new THeaderMenuItem(QStringLiteral("Add at end of file"), this);
    HdrAdd->setObjectName(QStringLiteral("HdrAdd"));
    smNewMatch->insertAction(smNewMatch->actions().value(0), HdrInsert);
    smNewMatch->insertAction(smNewMatch->actions().value(11), HdrAdd);

    // 8. lists are read-only (built so); the label option of the match list
    RadLblAll->setChecked(true);

    ConnectEditActions();
    ConnectDocCommands();
    ConnectToolCommands();
    ConnectBuilderCommands();
    ConnectConvertCommands();
    ConnectTemplateCommands();
    ConnectYamlTools();
    ConnectSearchCommands();
    ConnectHelpCommands();
    ConnectViewCommands();
    ConnectHandOverCommands();
    ConnectReportCommands();
    FFocusChangedConnection = connect(qApp, &QApplication::focusChanged, this, [this] { EditActionsUpdate(); });

    FormCreate();
}

QList<SettingsCheck::TRange> TfMain::SettingRanges()
{
    const QString Y = QStringLiteral("Yaml");
    return {
        {CP, QStringLiteral("FilePanelWidth"), 256, 512, {}},
        {CP, QStringLiteral("AppTheme"), 0, 18, {}},
        {CP, QStringLiteral("ZoomLevel"), 0, 7, {}},
        {CP, QStringLiteral("EditorFontSize"), 6, 72, {}},
        {CP, QStringLiteral("RtMarginPos"), 18, 126, {}},
        {CP, QStringLiteral("TabSize"), 2, 8, {}},
        {CP, QStringLiteral("IndentSize"), 2, 8, {}},
        {QStringLiteral("Update"), QStringLiteral("CheckInterval"), 0, 0, {0, 3, 7, 28}},
        {Y, QStringLiteral("SortSingle"), 0, 3, {}},
        {Y, QStringLiteral("SortBasic"), 0, 3, {}},
        {Y, QStringLiteral("SortMulti"), 0, 3, {}},
        {Y, QStringLiteral("SortRegex"), 0, 3, {}},
    };
}

TfMain::~TfMain()
{
    // Deleting the children moves the focus; the handler must not run on a
    // window whose own part is gone.
    disconnect(FFocusChangedConnection);
    FormDestroy();
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::FormCreate()
{
    // 1. the package commands
    miPkgSel = new QAction(QStringLiteral("Select root folder for packages"), this);
    miPkgSel->setObjectName(QStringLiteral("miPkgSel"));
    miPkgReload = new QAction(QStringLiteral("Reload packages"), this);
    miPkgReload->setObjectName(QStringLiteral("miPkgReload"));
    miPkgList = new QAction(QStringLiteral("List matches in packages"), this);
    miPkgList->setObjectName(QStringLiteral("miPkgList"));
    miPkgMatch = new QAction(QStringLiteral("Browse matches in packages folder"), this);
    miPkgMatch->setObjectName(QStringLiteral("miPkgMatch"));
    miPkgHub = new QAction(QStringLiteral("Visit packages hub"), this);
    miPkgHub->setObjectName(QStringLiteral("miPkgHub"));
    for (QAction *a : {miPkgSel, miPkgReload, miPkgList, miPkgMatch, miPkgHub})
        mPkg->addAction(a);
    miPkgSel->setIcon(MainIcon(QStringLiteral("fa-cube")));
    SetGlyph(miPkgSel, QStringLiteral("fa-cube"));
    mPkg->addSeparator();
    ConnectFolderCommands();

    // 2. lists
    MRUFileList.clear();
    MRUFlrList.clear();
    UntitledNumbers.clear();

    // 3. settings
    LoadSettings();

    // 4. the folder watch
    FDirectoryWatch = new DirectoryWatch(this);
    FDirectoryWatch->setObjectName(QStringLiteral("FDirectoryWatch"));
    FDirectoryWatch->setDirectory(ActiveFlr + QLatin1Char('/'));
    FDirectoryWatch->setWatchSubTree(false);
    // The old name of a rename too: an open file renamed away is warned about like a removal.
    FDirectoryWatch->setWatchActions(DirectoryWatch::Actions(DirectoryWatch::Added | DirectoryWatch::Removed
                                                             | DirectoryWatch::Modified
                                                             | DirectoryWatch::RenamedNew
                                                             | DirectoryWatch::RenamedOld));
    connect(FDirectoryWatch, &DirectoryWatch::notify, this,
            [this](DirectoryWatch::Action a, const QString &f) { OnNotify(int(a), f); });
    connect(FDirectoryWatch, &DirectoryWatch::error, this, &TfMain::OnError);
    connect(FDirectoryWatch, &DirectoryWatch::folderReturned, this, &TfMain::OnFolderReturned);
    FDirectoryWatch->start();

    // 5. read-only run
    FReadOnly = FArgs.size() >= 3 && FArgs.at(2).compare(QLatin1String("r"), Qt::CaseInsensitive) == 0;

    // 6. untitled counter
    miNewTag = 1;

    // The file search of the find box.
    FFindFile = new FindFile(this);
    FFindFile->setObjectName(QStringLiteral("FindFile"));
    // The search runs on a thread of its own: a large file does not hold the window up.
    FFindFile->setWindow(this);
    // The hits are collected while the search runs and the list is filled and laid out once at
    // its end: a list laid out again after every hit makes the search quadratic in its hits.
    connect(FFindFile, &FindFile::searchBegin, this, [this] {
        LVFind->clear();
        FFindHits.clear();
        BtnFind->setEnabled(false);
    });
    connect(FFindFile, &FindFile::fileMatch, this, [this](const QString &folder, const QString &name) {
        FFindHits << (LVFindTag == 1 ? folder + name : name);
    });
    connect(FFindFile, &FindFile::searchFinish, this, [this] {
        if (!FFindHits.isEmpty()) {
            LVFind->setFont(Glyphs::font(QStringLiteral("Consolas"), 11));
            LVFind->setItemDelegate(new FileNameDelegate(LVFind));
            LVFind->setUniformItemSizes(true);
            const QIcon icon = Glyphs::ILMain()->icon(0);
            LVFind->setUpdatesEnabled(false);
            for (const QString &hit : std::as_const(FFindHits))
                LVFind->addItem(new QListWidgetItem(icon, hit));
            LVFind->setUpdatesEnabled(true);
            FFindHits.clear();
        }
        // Files left unread (a named pipe, a file above the size limit) are named, not passed over.
        if (FFindFile->cancelled())
            StatusBar->showMessage(QStringLiteral("Find cancelled"));
        else if (const QString note = FFindFile->skippedNote(); !note.isEmpty())
            StatusBar->showMessage(note);
        BtnFind->setEnabled(true);
    });

    EditActionsUpdate();
}

void TfMain::DeleteIniKeyIfExists(IniFile &Ini, const QString &Section, const QString &Key)
{
    if (Ini.valueExists(Section, Key))
        Ini.deleteKey(Section, Key);
}

void TfMain::LoadSettings()
{
    IniFile ini(FIniPath);
    bool changed = false;

    // 1. recent lists, key 1 ending on top
    for (int n = 9; n >= 1; --n) {
        const QString f = ini.readString(QStringLiteral("MRUFiles"), QStringLiteral("MRUFile%1").arg(n));
        if (!f.isEmpty())
            AddMRUFileEntry(f);
    }
    for (int n = 9; n >= 1; --n) {
        const QString f = ini.readString(QStringLiteral("MRUFolders"), QStringLiteral("MRUFolder%1").arg(n));
        if (!f.isEmpty())
            AddMRUFlrEntry(f);
    }

    // 2. width of the left panel
    const int width = qBound(256, ini.readInteger(CP, QStringLiteral("FilePanelWidth"), 256), 512);
    SplMain->setSizes({width, qMax(400, this->width() - width)});

    // 3. theme
    int theme = ini.readInteger(CP, QStringLiteral("AppTheme"), 0);
    if (!Themes::isValidIndex(theme))
        theme = 0;
    ApplyTheme(theme);

    // 4. toolbar captions and icons
    const bool captions = ini.readBool(CP, QStringLiteral("TBCaptions"), true);
    iShow->setChecked(captions);
    iHide->setChecked(!captions);
    const bool stdIcons = ini.readBool(CP, QStringLiteral("TBStdIcons"), true);
    iStd->setChecked(stdIcons);
    iSml->setChecked(!stdIcons);

    // 5. portable layout
    emDirMnu.Tag = ini.readBool(CP, QStringLiteral("PortableFolder"), false) ? 1 : 0;

    // 6. packages folder
    const QString pkgBefore = ini.readString(CP, QStringLiteral("PkgFolder"));
    const bool pkgExisted = ini.valueExists(CP, QStringLiteral("PkgFolder"));
    FindPackagesFolder(ini);
    if (ini.readString(CP, QStringLiteral("PkgFolder")) != pkgBefore
        || ini.valueExists(CP, QStringLiteral("PkgFolder")) != pkgExisted)
        changed = true;

    // 7. wrap
    if (!ini.readBool(CP, QStringLiteral("WordWrapLines"), true))
        iWrapNo->setChecked(true);
    else if (ini.readBool(CP, QStringLiteral("WrapToWindow"), true))
        iWrapWin->setChecked(true);
    else
        iWrapRt->setChecked(true);

    // 8. keys of earlier versions
    const QList<QPair<QString, QString>> obsolete = {
        {CP, QStringLiteral("ActiveFlr")},          {CP, QStringLiteral("BgColor")},
        {CP, QStringLiteral("SingleInstance")},     {QStringLiteral("Yaml"), QStringLiteral("Indent")},
        {QStringLiteral("Yaml"), QStringLiteral("ShowNote")}};
    for (const auto &k : obsolete) {
        if (ini.valueExists(k.first, k.second)) {
            DeleteIniKeyIfExists(ini, k.first, k.second);
            changed = true;
        }
    }
    if (changed)
        ini.updateFile();

    // 9. "Reload packages" only with a stored packages folder
    miPkgReload->setVisible(!ini.readString(CP, QStringLiteral("PkgFolder")).isEmpty());

    // 10. toolbar looks
    ApplyToolbarLooks();

    // 11. status panel 0
    StatusPanels[0]->setText(QStringLiteral("Active folder = ") + nativePath(ActiveFlr));

    // The window placement.
    if (WindowStatePath() == FIniPath)
        WindowState::restore(this, ini);
    else
        WindowState::restore(this, WindowStatePath());
}

QString TfMain::WindowStatePath() const
{
    // The placement lives in "Matchsmith.ini" beside the settings file (the
    // settings file itself while the program keeps its name).
    return QFileInfo(FIniPath).absolutePath() + QStringLiteral("/Matchsmith.ini");
}

void TfMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

QString TfMain::CommandLineFileReason(const QString &path)
{
    // By the name's bytes: a name that is not UTF-8 is looked at too.
    if (FilePaths::isFolder(path))
        return QStringLiteral("It is a folder, not a file");
    struct stat st;
    if (FilePaths::entryExists(path) && ::stat(FilePaths::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("It is a link to a file that does not exist");
    return ReadableFile::textRefusal(path);
}

QString TfMain::CommandLineFileProblem(const QString &path)
{
    // In the words of the open itself.
    const QString why = CommandLineFileReason(path);
    return why.isEmpty() ? QString()
                         : QStringLiteral("Cannot open file \"%1\": %2").arg(FilePaths::displayPath(path), why);
}

void TfMain::FormShow()
{
    // What the start found wrong in the settings file, once.
    if (!FStartSettingsNote.isEmpty()) {
        const QString note = FStartSettingsNote;
        FStartSettingsNote.clear();
        Dialogs::messageBox(QStringLiteral("Matchsmith"), note, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
    }

    // 1. the file list page; files may be dropped on the window from now on
    PgCtrlFile->setCurrentIndex(0);
    setAcceptDrops(true);

    // 2. the command line
    if (FArgs.size() >= 2) {
        bool fem = false;
        for (int i = 1; i < FArgs.size(); ++i) {
            const QString a = FArgs.at(i);
            if ((a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('/')))
                && a.mid(1).compare(QLatin1String("fem"), Qt::CaseInsensitive) == 0)
                fem = true;
        }
        if (fem)
            RunFemSearch(FArgs.value(2));
        else if (const QString problem = CommandLineFileProblem(FArgs.at(1)); !problem.isEmpty())
            Dialogs::messageBox(QStringLiteral("Matchsmith"), problem, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
        else
            OpenFile(FArgs.at(1));
    }

    // 3.
    if (FrameCount() > 0) {
        if (AFrame())
            AFrame()->Memo1->setFocus();
    } else {
        EnableYamlCommands(false);
        StatusPanels[2]->setText(QStringLiteral("Version ") + ProductVersion());
    }

    // 4. hints
    TBtnLog->setToolTip(QStringLiteral("Open Espanso log as read-only"));
    PnlUp->hide();

    IniFile ini(FIniPath);
    // 5. the last set of files, in the order of their tabs at the last exit; the first of them
    // is the active tab
    const int n = ini.sectionKeys(QStringLiteral("LastFileSet")).size();
    if (ini.readBool(CP, QStringLiteral("LoadLastSet"), false)) {
        QPointer<TfEdit> first;
        for (int k = 1; k <= n; ++k) {
            const QString f = ini.readString(QStringLiteral("LastFileSet"), QStringLiteral("LastFile%1").arg(k));
            if (f.isEmpty())
                continue;
            // A file of the set that no longer opens is named and passed over; the rest open.
            TfEdit *frame = nullptr;
            try {
                frame = OpenFile(f);
            } catch (const std::exception &e) {
                Dialogs::messageBox(QStringLiteral("Matchsmith"), QString::fromStdString(e.what()),
                                    Dialogs::Kind::Error, Dialogs::Buttons::OK);
            }
            if (!first)
                first = frame;
        }
        if (first && first != AFrame()) {
            SetAFrame(first);
            PgCtrlEditChange(PgCtrlEdit->currentIndex());
        }
    }

    // 6. the automatic update check
    if (ini.sectionExists(QStringLiteral("Update"))) {
        const QDate today = Clock::today();
        const QDate last = ini.readDate(QStringLiteral("Update"), QStringLiteral("LastDate"), today);
        const int interval = ini.readInteger(QStringLiteral("Update"), QStringLiteral("CheckInterval"), 0);
        if (UpdateCheckDue(interval, last, today))
            UpdateAutoCheck();
    }

    // 7. the error pane
    TBError->setFixedHeight(28);
    TBError->setIconSize(QSize(16, 16));
    TBError->hide();
    Glyphs::ILExtra()->setHeight(16);
}

bool TfMain::UpdateCheckDue(int checkInterval, const QDate &lastDate, const QDate &today)
{
    const qint64 days = lastDate.isValid() ? lastDate.daysTo(today) : 0;
    switch (checkInterval) {
    case 3:
        return days > 2;
    case 7:
        return days > 6;
    case 28:
        return days > 27;
    default:
        return false;
    }
}

void TfMain::RunFemSearch(const QString &phrase)
{
    if (FFindFile->isBusy() || phrase.isEmpty())
        return;
    EditFind->setText(phrase);
    SetUpFileSearch(phrase, false, false);
    FFindFile->execute();
}

void TfMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent *event)
{
    // Each dropped file opens in a tab; one that cannot be opened is skipped.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    DropFiles(paths);
    event->acceptProposedAction();
}

void TfMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TfMain::FormCloseQuery()
{
    const int modified = ModifiedFrameCount();
    if (modified == 0)
        return true;
    bool all = false;
    for (int i = 0; i < FrameCount(); ++i) {
        TfEdit *frame = Frames(i);
        if (!frame->Modified())
            continue;
        SetAFrame(frame);
        if (!all) {
            const SaveAnswer answer = ConfirmSave(frame, modified > 1);
            if (answer == SaveAnswer::Cancel)
                return false;
            if (answer == SaveAnswer::No)
                continue;
            all = answer == SaveAnswer::All;
        }
        // A save that wrote nothing (dialog cancelled, overwrite declined) or
        // failed keeps the window open: the text exists only here.
        try {
            if (!SaveFrame(frame, false))
                return false;
        } catch (const std::exception &e) {
            Dialogs::messageBox(QStringLiteral("Matchsmith"), QString::fromStdString(e.what()),
                                Dialogs::Kind::Error, Dialogs::Buttons::OK);
            return false;
        }
    }
    return true;
}

void TfMain::FormClose()
{
    SetCurrentEditor(nullptr);
    SaveSettings();
}

void TfMain::SaveSettings()
{
    IniFile ini(FIniPath);
    ini.writeString(CP, QStringLiteral("ActiveFolder"), ActiveFlr);
    for (int i = 0; i < 9; ++i) {
        const QString f = GetMRUFileEntry(i);
        const QString key = QStringLiteral("MRUFile%1").arg(i + 1);
        if (f.isEmpty())
            DeleteIniKeyIfExists(ini, QStringLiteral("MRUFiles"), key);
        else
            ini.writeString(QStringLiteral("MRUFiles"), key, f);
    }
    for (int i = 0; i < 9; ++i) {
        const QString f = GetMRUFlrEntry(i);
        const QString key = QStringLiteral("MRUFolder%1").arg(i + 1);
        if (f.isEmpty())
            DeleteIniKeyIfExists(ini, QStringLiteral("MRUFolders"), key);
        else
            ini.writeString(QStringLiteral("MRUFolders"), key, f);
    }
    ini.writeInteger(CP, QStringLiteral("FilePanelWidth"), PnlLt->width());
    if (ini.readBool(CP, QStringLiteral("LoadLastSet"), false)) {
        ini.eraseSection(QStringLiteral("LastFileSet"));
        for (int i = 0; i < FrameCount(); ++i)
            ini.writeString(QStringLiteral("LastFileSet"), QStringLiteral("LastFile%1").arg(i + 1),
                            Frames(i)->FileName());
    }
    if (ini.readBool(CP, QStringLiteral("SaveZoom"), false))
        ini.writeInteger(CP, QStringLiteral("ZoomLevel"), PopZoomTag);
    // The favourites are written by this same ini object.
    ini.eraseSection(QStringLiteral("Favorites"));
    if (emFav)
        IniMenuStorage::write(ini, QStringLiteral("Favorites"), emFav->items());
    if (WindowStatePath() == FIniPath)
        WindowState::save(this, ini);
    else
        WindowState::save(this, WindowStatePath());
    WriteSettings(ini);
}

void TfMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    if (QProcess *p = FPathRun) {
        FPathRun = nullptr;
        p->disconnect(this);
        EspansoTool::stop(*p);
        delete p;
    }
    if (DirectoryWatch *w = FDirectoryWatch) {
        FDirectoryWatch = nullptr;
        w->disconnect(this);
        w->stop();
        delete w;
    }
    // The frames go before the window's own members.
    FCurrentEditor = nullptr;
    while (PgCtrlEdit && PgCtrlEdit->count() > 0) {
        QWidget *page = PgCtrlEdit->widget(0);
        PgCtrlEdit->removeTab(0);
        delete page;
    }
    MRUFileList.clear();
    MRUFlrList.clear();
    UntitledNumbers.clear();
    delete ecPrinter;
    ecPrinter = nullptr;
}

bool TfMain::ShowPath() const
{
    return Ini::readBool(FIniPath, CP, QStringLiteral("ShowPath"), true);
}

QString TfMain::ProductVersion() const
{
    if (DM)
        return DM->ProductVersion();
    const VersionInfo::Record &r = VersionInfo::self();
    return r.ok() ? r.productVersion() : QString();
}

QString TfMain::StatusPanelText(int index) const
{
    return index >= 0 && index < int(StatusPanels.size()) ? StatusPanels[index]->text() : QString();
}

void TfMain::UpdateStatusBar(SyntaxMemo *Sender)
{
    if (!Sender)
        return;
    StatusPanels[2]->setText(QStringLiteral("Caret at %1:%2 %3")
                                 .arg(Sender->caretLine() + 1)
                                 .arg(Sender->caretColumn() + 1)
                                 .arg(Sender->isReadOnly()      ? QStringLiteral("Read only")
                                      : Sender->overwriteMode() ? QStringLiteral("Ovr")
                                                                : QStringLiteral("Ins")));
}

void TfMain::ShowNoYmlFilesNote()
{
    if (LVFile->count() > 0)
        return;
    for (const QString &t : {QStringLiteral("There are no YML files"), QStringLiteral("in the active folder!")}) {
        auto *row = new QListWidgetItem(t, LVFile);
        row->setData(Qt::UserRole, true); // a placeholder, not a file
    }
}

void TfMain::LVInsFiles(const QString &strPath)
{
    LVFile->setUpdatesEnabled(false);
    QDir dir(strPath);
    // By the names' bytes: a name that is not UTF-8 is listed (shown with U+FFFD) and opened.
    QStringList names;
    for (const QString &n : FilePaths::entryNames(strPath)) {
        if (n.endsWith(QLatin1String(".yml"), Qt::CaseInsensitive) && n.size() > 4
            && FilePaths::isRegularFile(FilePaths::withTrailingSeparator(strPath) + n))
            names << n;
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) {
                  const int c = QString::localeAwareCompare(a, b);
                  return c != 0 ? c < 0 : a < b; // stable for names equal to the locale
              });
    for (const QString &n : names)
        LVFile->addItem(new QListWidgetItem(Glyphs::ILExtra()->icon(12), n));
    LVFile->setUpdatesEnabled(true);
}

void TfMain::RefreshFileList()
{
    // The selection stays on its file while the file is there.
    const QListWidgetItem *selected = SelectedFileItem();
    const QString kept = selected && !selected->data(Qt::UserRole).toBool() ? selected->text() : QString();
    LVFile->clear();
    LVInsFiles(ActiveFlr + QLatin1Char('/'));
    StatusPanels[1]->setText(QStringLiteral("YML file count = %1").arg(LVFile->count()));
    ShowNoYmlFilesNote();
    SelectFileRow(kept);
    emit FileListRefreshed();
}

QListWidgetItem *TfMain::SelectedFileItem() const
{
    const QList<QListWidgetItem *> rows = LVFile->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TfMain::SelectFileRow(const QString &caption)
{
    if (caption.isEmpty())
        return;
    for (int i = 0; i < LVFile->count(); ++i) {
        QListWidgetItem *row = LVFile->item(i);
        if (!row->data(Qt::UserRole).toBool() && row->text() == caption) {
            LVFile->setCurrentItem(row);
            row->setSelected(true);
            return;
        }
    }
}

void TfMain::LVFileDblClick()
{
    QListWidgetItem *row = SelectedFileItem();
    if (!row || row->data(Qt::UserRole).toBool())
        return;
    OpenFile(ActiveFlr + QLatin1Char('/') + row->text());
}

// ---- recent lists -----------------------------------------------------------

void TfMain::AddMRUFileEntry(const QString &AFileName)
{
    if (AFileName.isEmpty())
        return;
    RemoveMRUFileEntry(AFileName);
    MRUFileList.prepend(AFileName);
    while (MRUFileList.size() > 9)
        MRUFileList.removeLast();
}

void TfMain::RemoveMRUFileEntry(const QString &AFileName)
{
    for (int i = MRUFileList.size() - 1; i >= 0; --i)
        if (FilePaths::isSameFile(MRUFileList.at(i), AFileName))
            MRUFileList.removeAt(i);
}

QString TfMain::GetMRUFileEntry(int index) const
{
    return MRUFileList.value(index);
}

void TfMain::AddMRUFlrEntry(const QString &AFlrName)
{
    if (AFlrName.isEmpty())
        return;
    RemoveMRUFlrEntry(AFlrName);
    MRUFlrList.prepend(AFlrName);
    while (MRUFlrList.size() > 9)
        MRUFlrList.removeLast();
}

void TfMain::RemoveMRUFlrEntry(const QString &AFlrName)
{
    for (int i = MRUFlrList.size() - 1; i >= 0; --i)
        if (FilePaths::isSameFile(MRUFlrList.at(i), AFlrName))
            MRUFlrList.removeAt(i);
}

QString TfMain::GetMRUFlrEntry(int index) const
{
    return MRUFlrList.value(index);
}
