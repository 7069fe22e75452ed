#include "fmMain.h"
#include "CaseFold.h"
#include "DesktopOpen.h"
#include "EspansoShells.h"
#include "FileNameDelegate.h"
#include "FilePaths.h"

#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "EditorHandOver.h"
#include "Favorites.h"
#include "FavoritesEditorForm.h"
#include "Glyphs.h"
#include "IniFile.h"
#include "Links.h"
#include "MdPaths.h"
#include "SysRoutines.h"
#include "Themes.h"
#include "VersionInfo.h"
#include "WindowState.h"
#include "fError.h"
#include "fmChgOpts.h"
#include "fmUsrAdv.h"
#include "fmVerChk.h"

#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

using namespace Orvane::YAML;

QStringList RecentFolders;

namespace {

const QString SecProps = QStringLiteral("ComponentProps");
const QString SecMRU = QStringLiteral("MRUFolders");

template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QAction *namedAction(QObject *parent, const QString &text, const char *name)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

QLabel *webLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = named(new QLabel(parent), name);
    l->setTextFormat(Qt::RichText);
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    l->setProperty("caption", caption);
    l->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()));
    QObject::connect(l, &QLabel::linkActivated, l, [l](const QString &) {
        const QString url = l->property("url").toString();
        if (!url.isEmpty())
            DesktopOpen::openUrl(QUrl(url));
    });
    return l;
}

void setWebLabel(QLabel *l, const QString &caption, const QString &url)
{
    l->setProperty("caption", caption);
    l->setProperty("url", url);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), caption.toHtmlEscaped()));
    l->setToolTip(url);
}

void setLinkUrl(QLabel *l, const QString &url)
{
    setWebLabel(l, l->property("caption").toString(), url);
}

} // namespace

// Shows a modal dialog centred on the main window, then frees it.
int ShowModalCentred(QDialog *dlg, QWidget *owner)
{
    dlg->adjustSize();
    if (owner && owner->isVisible()) {
        const QRect g = owner->frameGeometry();
        dlg->move(g.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
    }
    const int result = dlg->exec();
    delete dlg;
    return result;
}


QStringList FilterCategories()
{
    return {QStringLiteral("All matches"),
            QStringLiteral("Matches with plain triggers"),
            QStringLiteral("Matches with Regex triggers"),
            QStringLiteral("Matches with multi triggers"),
            QStringLiteral("Matches with form output"),
            QStringLiteral("Matches with script output"),
            QStringLiteral("Matches with shell output")};
}

// ---------------------------------------------------------------------------------------------
// construction

TfMain::TfMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("fMain"));
    // A dialog the window manager minimises takes the window with it, never leaving it stuck.
    Dialogs::keepModalDialogsReachable();
    // Its tool bar buttons are drawn hot only under the pointer once a menu or dialog closes.
    Themes::trackToolBarHover();
    // Before anything reads or writes the settings file: a file that cannot be
    // read is kept aside, values out of range fall back to their defaults.
    FStartSettingsNote
        = SettingsCheck::CheckAtStart(SettingsPath(), QStringLiteral("Matchdash"), SettingRanges(),
                                      WindowStatePath() == SettingsPath())
              .message;
    setWindowTitle(QStringLiteral("Matchdash"));
    // fits a 1366x768 screen; the panel scrolls, so every control stays reachable
    setMinimumSize(800, 600);
    {
        // until a stored placement is restored; never taller or wider than the screen's work area
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
        resize(qMin(1200, area.width() - 40), qMin(800, area.height() - 60));
    }
    WriteBytes = [](const QString &path, const QByteArray &bytes) { matchfile::WriteFileBytes(path, bytes); };
    WriteSleep = [](int ms) {
        // The windows are disabled meanwhile; painting (the splash's bar) goes on.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            QThread::msleep(5);
        }
    };
    BuildUi();

    // 1. + 2.
    FNotificationFired = false;
    fMRUFlrItems = {iFlrMRU1, iFlrMRU2, iFlrMRU3, iFlrMRU4, iFlrMRU5,
                    iFlrMRU6, iFlrMRU7, iFlrMRU8, iFlrMRU9};

    // 3. active folder with its fallbacks
    const QString defaultFlr = GetShellFolderPath(CSIDL_APPDATA) + QStringLiteral("/espanso/match");
    {
        IniFile ini(SettingsPath());
        ActiveFlr = QDir::cleanPath(ini.readString(SecProps, QStringLiteral("ActiveFolder"), defaultFlr));
    }
    if (ActiveFlr.isEmpty() || !QFileInfo(ActiveFlr).isDir()) {
        if (QFileInfo(defaultFlr).isDir())
            ActiveFlr = QDir::cleanPath(defaultFlr);
        else
            ActiveFlr = QDir::cleanPath(mdpaths::ProgramFolder());
    }

    // 4. favourites from the section "Favorites" of the settings file, listed under smFav
    emFav = new Favorites(this);
    emFav->storage().setFileName(SettingsPath());
    emFav->storage().setSection(QStringLiteral("Favorites"));
    emFav->setIcons(Glyphs::icon(QStringLiteral("fa-folder"), Themes::currentIsDark()),
                    Glyphs::icon(QStringLiteral("fa-file-text-o"), Themes::currentIsDark()));
    emFav->setMenu(smFav);
    emFav->load();
    emFavEd = new FavoritesEditor(emFav, CreateFavoritesEditorForm, this);
    BindFolderMenus();
    ConnectSortAndSearch();
    ConnectConvertCommands();
    ConnectSettingsAndHelp();

    // 5. + 6. file list
    LVInsFiles(ActiveFlr + QLatin1Char('/'), LVFile);

    // 7.
    PgCtrlFile->setCurrentIndex(0);
    ShowNoFilePage();

    // The create handler follows the constructor's own body.
    FormCreate();
}

TfMain::~TfMain()
{
    FormDestroy();
}

QString TfMain::SettingsPath() const
{
    return mdpaths::SettingsFile();
}

QList<SettingsCheck::TRange> TfMain::SettingRanges()
{
    const QString S = QStringLiteral("Sort");
    return {
        {SecProps, QStringLiteral("AppTheme"), 0, 18, {}},
        {QStringLiteral("Update"), QStringLiteral("CheckInterval"), 0, 0, {0, 3, 7, 28}},
        {S, QStringLiteral("SortPlain"), 0, 5, {}},
        {S, QStringLiteral("SortRegex"), 0, 5, {}},
        {S, QStringLiteral("SortMulti"), 0, 5, {}},
        {S, QStringLiteral("SortForm"), 0, 5, {}},
        {S, QStringLiteral("SortScript"), 0, 5, {}},
        {S, QStringLiteral("SortShell"), 0, 5, {}},
    };
}

void TfMain::BuildUi()
{
    BuildMainBar();

    Splitter = named(new QSplitter(Qt::Horizontal, this), "Splitter");
    PnlLt = BuildLeft();
    PnlRt = BuildRight();
    Splitter->addWidget(PnlLt);
    Splitter->addWidget(PnlRt);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setChildrenCollapsible(false);
    Splitter->setSizes({340, 860});
    setCentralWidget(Splitter);

    auto *bar = named(new QStatusBar(this), "StatusBar");
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(i == 0 ? 480 : 160);
        if (i > 0)
            StatusPanel[i]->setAlignment(Qt::AlignCenter);
        bar->addWidget(StatusPanel[i], i == 0 ? 3 : 1);
    }
    setStatusBar(bar);
}

void TfMain::BuildMainBar()
{
    BBMain = named(new QToolBar(QStringLiteral("Main"), this), "BBMain");
    BBMain->setMovable(false);
    BBMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BBMain->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, BBMain);
    Glyphs::ImageList *il = Glyphs::ILBtn();

    auto dropDown = [&](const QString &caption, int image, QMenu *menu, const char *name,
                        const QString &hint = QString()) {
        auto *b = named(new QToolButton(BBMain), name);
        b->setText(caption);
        b->setIcon(il->icon(image));
        b->setToolTip(hint.isEmpty() ? caption : hint);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        Themes::trackHoverAfterMenu(b);
        BBMain->addWidget(b);
        return b;
    };

    // Theme
    PopApp = named(new QMenu(this), "PopApp");
    auto *themeGroup = new QActionGroup(this);
    themeGroup->setExclusive(true);
    for (int i = 0; i < Themes::Count; ++i) {
        iApp[i] = new QAction(Themes::info(i).caption, this);
        iApp[i]->setObjectName(QStringLiteral("iApp%1").arg(i));
        iApp[i]->setCheckable(true);
        iApp[i]->setData(i);
        themeGroup->addAction(iApp[i]);
        PopApp->addAction(iApp[i]);
        connect(iApp[i], &QAction::triggered, this, &TfMain::iAppClick);
    }
    dropDown(QStringLiteral("Theme"), 0, PopApp, "BBMainTheme", QStringLiteral("App theme"));
    BBMain->addSeparator();

    // Folder (its commands come with the folder handling)
    PopFlr = named(new QMenu(this), "PopFlr");
    iFlrDef = PopFlr->addAction(QStringLiteral("Use default install folder"));
    iFlrDef->setObjectName(QStringLiteral("iFlrDef"));
    PopFlr->addSeparator();
    smFlrMRU = named(PopFlr->addMenu(QStringLiteral("Use a recent folder")), "smFlrMRU");
    iFlrMRUClr = smFlrMRU->addAction(QStringLiteral("Clear recent folders list"));
    iFlrMRUClr->setObjectName(QStringLiteral("iFlrMRUClr"));
    QAction **mru[9] = {&iFlrMRU1, &iFlrMRU2, &iFlrMRU3, &iFlrMRU4, &iFlrMRU5,
                        &iFlrMRU6, &iFlrMRU7, &iFlrMRU8, &iFlrMRU9};
    for (int i = 0; i < 9; ++i) {
        *mru[i] = smFlrMRU->addAction(QString());
        (*mru[i])->setObjectName(QStringLiteral("iFlrMRU%1").arg(i + 1));
        (*mru[i])->setVisible(false);
    }
    iFlrAny = PopFlr->addAction(QStringLiteral("Use any folder"));
    iFlrAny->setObjectName(QStringLiteral("iFlrAny"));
    for (QAction *a : {iFlrDef, iFlrMRUClr, iFlrAny})
        a->setEnabled(false);
    smFlrMRU->setEnabled(false);
    dropDown(QStringLiteral("Folder"), 1, PopFlr, "BBMainFolder", QStringLiteral("Manage folders"));

    // Favorites
    PopFav = named(new QMenu(this), "PopFav");
    smFav = named(PopFav->addMenu(QStringLiteral("Files and folders")), "smFav");
    iFavEdit = smFav->addAction(QStringLiteral("Edit favorites"));
    iFavEdit->setObjectName(QStringLiteral("iFavEdit"));
    iFavEdit->setEnabled(false);
    dropDown(QStringLiteral("Favorites"), 2, PopFav, "BBMainFav");

    // Tools
    PopTools = named(new QMenu(this), "PopTools");
    iActivBak = PopTools->addAction(QStringLiteral("Backup active folder"));
    iActivBak->setObjectName(QStringLiteral("iActivBak"));
    iActivBak->setEnabled(false);
    dropDown(QStringLiteral("Tools"), 3, PopTools, "BBMainTools");

    // Sort
    PopSort = named(new QMenu(this), "PopSort");
    iSortFile = PopSort->addAction(QStringLiteral("Sort matches"));
    iSortFile->setObjectName(QStringLiteral("iSortFile"));
    iSortSet = PopSort->addAction(QStringLiteral("Sort settings"));
    iSortSet->setObjectName(QStringLiteral("iSortSet"));
    iSortFile->setEnabled(false);
    iSortSet->setEnabled(false);
    dropDown(QStringLiteral("Sort"), 4, PopSort, "BBMainSort");

    // Convert
    PopCv = named(new QMenu(this), "PopCv");
    const std::pair<const char *, QString> cv[] = {
        {"iCvAbv", QStringLiteral("From  aBreevy8")}, {"iCvAtx", QStringLiteral("From aText")},
        {"iCvAhk", QStringLiteral("From AutoHotKey")}, {"iCvBtx", QStringLiteral("From Beeftext")},
        {"iCvPxp", QStringLiteral("From PhraseExpander")}, {"iCvTxb", QStringLiteral("From TextBlaze")},
        {"iCvTxp", QStringLiteral("From TextExpander")}, {"iCvSep1", QString()},
        {"iCvCsv", QStringLiteral("Match file to CSV")}, {"iCvSep2", QString()},
        {"iCvSet", QStringLiteral("Convert settings")}, {"iCvHlp", QStringLiteral("Help on conversion")}};
    for (const auto &[name, caption] : cv) {
        QAction *a = caption.isEmpty() ? PopCv->addSeparator() : PopCv->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(caption.isEmpty());
    }
    dropDown(QStringLiteral("Convert"), 5, PopCv, "BtnCv");

    BBMain5Set = namedAction(this, QStringLiteral("Settings"), "BBMain5Set");
    BBMain5Set->setIcon(il->icon(6));
    BBMain5Set->setEnabled(false);
    BBMain->addAction(BBMain5Set);
    BBMain->addSeparator();

    PopHlp = named(new QMenu(this), "PopHlp");
    iHlpDocs = namedAction(this, QStringLiteral("Espanso docs"), "iHlpDocs");
    iHlpTips = namedAction(this, QStringLiteral("Matchdash tips"), "iHlpTips");
    iHlpTrouble = namedAction(this, QStringLiteral("Troubleshooting"), "iHlpTrouble");
    iHlpAdv = namedAction(this, QStringLiteral("User advice"), "iHlpAdv");
    iHlpChgLog = namedAction(this, QStringLiteral("Changelog"), "iHlpChgLog");
    iHlpLic = namedAction(this, QStringLiteral("License"), "iHlpLic");
    iHlpUp = namedAction(this, QStringLiteral("Check for update"), "iHlpUp");
    PopHlp->addActions({iHlpDocs, iHlpTips, iHlpTrouble, iHlpAdv});
    PopHlp->addSeparator();
    PopHlp->addActions({iHlpChgLog, iHlpLic});
    PopHlp->addSeparator();
    PopHlp->addAction(iHlpUp);
    for (QAction *a : {iHlpDocs, iHlpTips, iHlpTrouble, iHlpChgLog, iHlpLic, iHlpUp})
        a->setEnabled(false);
    connect(iHlpAdv, &QAction::triggered, this, &TfMain::iHlpAdvClick);
    dropDown(QStringLiteral("Help"), 7, PopHlp, "BBMainHelp");

    BBMain8Abt = namedAction(this, QStringLiteral("About"), "BBMain8Abt");
    BBMain8Abt->setIcon(il->icon(8));
    BBMain8Abt->setEnabled(false);
    BBMain->addAction(BBMain8Abt);
    BBMain->addSeparator();
    BBMain10Exit = namedAction(this, QStringLiteral("Exit"), "BBMain10Exit");
    BBMain10Exit->setIcon(il->icon(9));
    connect(BBMain10Exit, &QAction::triggered, this, &TfMain::BBMain10ExitClick);
    BBMain->addAction(BBMain10Exit);
}

QWidget *TfMain::BuildLeft()
{
    auto *pnl = named(new QWidget(this), "PnlLt");
    pnl->setMinimumWidth(256);
    pnl->setMaximumWidth(512);
    auto *layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(2, 2, 2, 2);

    PgCtrlFile = named(new QTabWidget(pnl), "PgCtrlFile");

    // "YML files"
    TabFile = named(new QWidget, "TabFile");
    auto *fileLayout = new QVBoxLayout(TabFile);
    fileLayout->setContentsMargins(2, 2, 2, 2);
    BBFile = named(new QToolBar(TabFile), "BBFile");
    BBFile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BBFile->setIconSize(QSize(18, 18)); // six buttons fit the panel's usual width
    Glyphs::ImageList *il = Glyphs::ILBtn();
    auto fileBtn = [&](const QString &caption, const QString &hint, const QIcon &icon, const char *name) {
        QAction *a = namedAction(this, caption, name);
        a->setToolTip(hint);
        a->setIcon(icon);
        BBFile->addAction(a);
        return a;
    };
    const bool dark = Themes::currentIsDark();
    BBFile0New = fileBtn(QStringLiteral("New"), QStringLiteral("New file"), il->icon(10), "BBFile0New");
    BBFile1Ren = fileBtn(QStringLiteral("Rename"), QStringLiteral("Rename selected file"), il->icon(11), "BBFile1Ren");
    BBFile2Del = fileBtn(QStringLiteral("Delete"), QStringLiteral("Delete selected file"), il->icon(12), "BBFile2Del");
    BBFile3Edit = fileBtn(QStringLiteral("Edit"), QStringLiteral("Edit selected file in Matchsmith"), il->icon(17), "BBFile3Edit");
    BBFile4Show = fileBtn(QStringLiteral("Show"), QStringLiteral("Show selected file in folder"),
                          Glyphs::icon(QStringLiteral("fa-folder-open"), dark), "BBFile4Show");
    BBFile5Info = fileBtn(QStringLiteral("Info"), QStringLiteral("Show file information"),
                          Glyphs::icon(QStringLiteral("fa-info-circle"), dark), "BBFile5Info");
    BBFile5Info->setEnabled(false); // file information comes with its own step
    connect(BBFile0New, &QAction::triggered, this, &TfMain::BBFile0NewClick);
    connect(BBFile1Ren, &QAction::triggered, this, &TfMain::BBFile1RenClick);
    connect(BBFile2Del, &QAction::triggered, this, &TfMain::BBFile2DelClick);
    connect(BBFile3Edit, &QAction::triggered, this, &TfMain::BBFile3EditClick);
    connect(BBFile4Show, &QAction::triggered, this, &TfMain::BBFile4ShowClick);

    LVFile = named(new QListWidget(TabFile), "LVFile");
    LVFile->setToolTip(QStringLiteral("Double click file to edit matches"));
    LVFile->setSelectionMode(QAbstractItemView::SingleSelection);
    LVFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVFile->setIconSize(QSize(16, 16));
    LVFile->setItemDelegate(new FileNameDelegate(LVFile));
    connect(LVFile, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { LVFileDblClick(); });
    connect(LVFile, &QListWidget::itemClicked, this, [this](QListWidgetItem *) { LVFileClick(); });
    fileLayout->addWidget(BBFile);
    fileLayout->addWidget(LVFile);
    PgCtrlFile->addTab(TabFile, QStringLiteral("YML files"));

    // "Triggers"
    TabTV = named(new QWidget, "TabTV");
    auto *tvLayout = new QVBoxLayout(TabTV);
    tvLayout->setContentsMargins(2, 2, 2, 2);
    CboBoxFltr = named(new QComboBox(TabTV), "CboBoxFltr");
    EditTVFind = named(new QLineEdit(TabTV), "EditTVFind");
    EditTVFind->setPlaceholderText(QStringLiteral("Find trigger"));
    EditTVFind->setClearButtonEnabled(true);
    TVTgr = named(new QTreeWidget(TabTV), "TVTgr");
    TVTgr->setHeaderHidden(true);
    TVTgr->setColumnCount(1);
    TVTgr->setRootIsDecorated(false);
    TVTgr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVTgr->setSelectionMode(QAbstractItemView::SingleSelection);
    TVTgr->setUniformRowHeights(true);
    TVTgr->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TVTgr->header()->setStretchLastSection(false);
    tvLayout->addWidget(CboBoxFltr);
    tvLayout->addWidget(EditTVFind);
    tvLayout->addWidget(TVTgr);
    PgCtrlFile->addTab(TabTV, QStringLiteral("Triggers"));
    connect(TVTgr, &QTreeWidget::currentItemChanged, this, &TfMain::TVTgrChange);
    ColourTree(Themes::currentIsDark());
    connect(Themes::notifier(), &Themes::Notifier::themeApplied, this, [this](int, bool dark) { ColourTree(dark); });
    connect(PgCtrlFile, &QTabWidget::currentChanged, this, &TfMain::PgCtrlFileChange);
    connect(EditTVFind, &QLineEdit::textChanged, this, &TfMain::EditTVFindChange);
    layout->addWidget(PgCtrlFile, 1);

    // search panel (its search comes with its own step)
    PnlSrch = named(new QWidget(pnl), "PnlSrch");
    auto *srch = new QGridLayout(PnlSrch);
    srch->setContentsMargins(2, 2, 2, 2);
    LblTextSrch = named(new QLabel(QStringLiteral("Search for trigger containing:"), PnlSrch), "LblTextSrch");
    EditSrch = named(new QLineEdit(PnlSrch), "EditSrch");
    EditSrch->setToolTip(QStringLiteral("Enter text for find"));
    ChkBoxCase = named(new QCheckBox(QStringLiteral("Case sensitive"), PnlSrch), "ChkBoxCase");
    ChkBoxWord = named(new QCheckBox(QStringLiteral("Whole word "), PnlSrch), "ChkBoxWord");
    BtnSrch = named(new QPushButton(QStringLiteral("Search"), PnlSrch), "BtnSrch");
    BtnSrch->setToolTip(QStringLiteral("Find files containing trigger"));
    BtnClr = named(new QPushButton(QStringLiteral("Clear"), PnlSrch), "BtnClr");
    BtnClr->setToolTip(QStringLiteral("Clear find results"));
    LVSrch = named(new QListWidget(PnlSrch), "LVSrch");
    LVSrch->setToolTip(QStringLiteral("Double-click file to edit"));
    LVSrch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVSrch->setItemDelegate(new FileNameDelegate(LVSrch));
    LVSrch->setMaximumHeight(120);
    srch->addWidget(LblTextSrch, 0, 0, 1, 2);
    srch->addWidget(EditSrch, 1, 0, 1, 2);
    srch->addWidget(ChkBoxCase, 2, 0);
    srch->addWidget(ChkBoxWord, 2, 1);
    srch->addWidget(BtnSrch, 3, 0);
    srch->addWidget(BtnClr, 3, 1);
    srch->addWidget(LVSrch, 4, 0, 1, 2);
    PnlSrch->setEnabled(false);
    layout->addWidget(PnlSrch);

    PnlUp = named(new QWidget(pnl), "PnlUp");
    PnlUp->hide();
    layout->addWidget(PnlUp);
    return pnl;
}

QWidget *TfMain::BuildRight()
{
    auto *pnl = named(new QWidget(this), "PnlRt");
    auto *layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(2, 2, 2, 2);
    PgCtrlMtch = named(new QTabWidget(pnl), "PgCtrlMtch");

    // page 0: the match panel
    TabEdit = named(new QWidget, "TabEdit");
    auto *editLayout = new QVBoxLayout(TabEdit);
    editLayout->setContentsMargins(2, 2, 2, 2);
    BBMtch = named(new QToolBar(TabEdit), "BBMtch");
    BBMtch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    BBMtch->setIconSize(QSize(24, 24));
    Glyphs::ImageList *il = Glyphs::ILBtn();
    PopNew = named(new QMenu(this), "PopNew");
    QMenu *plain = PopNew->addMenu(QStringLiteral("New match with plain trigger"));
    QMenu *regex = PopNew->addMenu(QStringLiteral("New match with regex trigger"));
    QMenu *multi = PopNew->addMenu(QStringLiteral("New match with multi trigger"));
    const QString kinds[4] = {QStringLiteral("Replace type plain text"), QStringLiteral("Replace type HTML"),
                              QStringLiteral("Replace type image"), QStringLiteral("Replace type Markdown")};
    QAction **plainItems[4] = {&iPlainPlain, &iPlainHtml, &iPlainImg, &IPlainMkdwn};
    QAction **regexItems[4] = {&iRegexPlain, &iRegexHtml, &iRegexImg, &iRegexMkdwn};
    QAction **multiItems[4] = {&iMultiPlain, &iMultiHtml, &iMultiImg, &iMultiMkdwn};
    const char *plainNames[4] = {"iPlainPlain", "iPlainHtml", "iPlainImg", "IPlainMkdwn"};
    const char *regexNames[4] = {"iRegexPlain", "iRegexHtml", "iRegexImg", "iRegexMkdwn"};
    const char *multiNames[4] = {"iMultiPlain", "iMultiHtml", "iMultiImg", "iMultiMkdwn"};
    for (int i = 0; i < 4; ++i) {
        *plainItems[i] = namedAction(this, kinds[i], plainNames[i]);
        *regexItems[i] = namedAction(this, kinds[i], regexNames[i]);
        *multiItems[i] = namedAction(this, kinds[i], multiNames[i]);
        plain->addAction(*plainItems[i]);
        regex->addAction(*regexItems[i]);
        multi->addAction(*multiItems[i]);
    }
    iPlainShl = namedAction(this, QStringLiteral("Replace type shell output"), "iPlainShl");
    iPlainScript = namedAction(this, QStringLiteral("Replace type script output"), "iPlainScript");
    iPlainForm = namedAction(this, QStringLiteral("Replace type form output"), "iPlainForm");
    plain->addActions({iPlainShl, iPlainScript, iPlainForm});

    BBMtch0New = namedAction(this, QStringLiteral("New"), "BBMtch0New");
    BBMtch0New->setToolTip(QStringLiteral("Add new match"));
    BBMtch0New->setIcon(il->icon(14));
    BBMtch0New->setMenu(PopNew);
    BBMtch1Del = namedAction(this, QStringLiteral("Delete"), "BBMtch1Del");
    BBMtch1Del->setToolTip(QStringLiteral("Delete current match"));
    BBMtch1Del->setIcon(il->icon(12));
    BBMtch2Clone = namedAction(this, QStringLiteral("Clone"), "BBMtch2Clone");
    BBMtch2Clone->setToolTip(QStringLiteral("Clone current match"));
    BBMtch2Clone->setIcon(Glyphs::icon(QStringLiteral("fa-clone"), Themes::currentIsDark()));
    BBMtch3Save = namedAction(this, QStringLiteral("Save"), "BBMtch3Save");
    BBMtch3Save->setIcon(il->icon(13));
    BBMtch->addActions({BBMtch0New, BBMtch1Del, BBMtch2Clone, BBMtch3Save});
    if (auto *b = qobject_cast<QToolButton *>(BBMtch->widgetForAction(BBMtch0New))) {
        b->setPopupMode(QToolButton::InstantPopup);
        Themes::trackHoverAfterMenu(b);
    }
    editLayout->addWidget(BBMtch);

    ScrollBox = named(new QScrollArea(TabEdit), "ScrollBox");
    ScrollBox->setWidgetResizable(true);
    PnlMain = BuildPanel();
    ScrollBox->setWidget(PnlMain);
    editLayout->addWidget(ScrollBox, 1);
    PgCtrlMtch->addTab(TabEdit, QStringLiteral("GUI edit"));

    // page 1: empty match file
    TabNil = named(new QWidget, "TabNil");
    auto *nilLayout = new QVBoxLayout(TabNil);
    auto *nilTip = new QLabel(QStringLiteral("The file holds no matches"), TabNil);
    nilTip->setObjectName(QStringLiteral("LblNilTip"));
    nilTip->setAlignment(Qt::AlignCenter);
    BtnNilNew = named(new QPushButton(QStringLiteral("New"), TabNil), "BtnNilNew");
    BtnNilNew->setIcon(il->icon(14));
    BtnNilNew->setMenu(PopNew);
    // its menu offers the kinds of new match
    nilLayout->addStretch();
    nilLayout->addWidget(nilTip);
    nilLayout->addWidget(BtnNilNew, 0, Qt::AlignCenter);
    nilLayout->addStretch();
    PgCtrlMtch->addTab(TabNil, QStringLiteral("Empty match file"));

    // page 2: select a file
    TabSel = named(new QWidget, "TabSel");
    auto *selLayout = new QVBoxLayout(TabSel);
    PnlTip = named(new QLabel(TabSel), "PnlTip");
    PnlTip->setAlignment(Qt::AlignCenter);
    PnlTip->setWordWrap(true);
    selLayout->addWidget(PnlTip);
    // shown under the reason a file was refused: hands that file to Matchsmith
    BtnTipEdit = named(new QPushButton(QStringLiteral("&Edit in Matchsmith"), TabSel), "BtnTipEdit");
    BtnTipEdit->hide();
    connect(BtnTipEdit, &QPushButton::clicked, this, &TfMain::BtnTipEditClick);
    selLayout->addWidget(BtnTipEdit, 0, Qt::AlignHCenter | Qt::AlignTop);
    selLayout->addStretch();
    PgCtrlMtch->addTab(TabSel, QStringLiteral("Select a file"));
    layout->addWidget(PgCtrlMtch, 1);

    // the error pane
    TBError = named(new QToolBar(pnl), "TBError");
    TBError->setIconSize(QSize(20, 20));
    TBtnHide = named(new QToolButton(TBError), "TBtnHide");
    TBtnHide->setToolTip(QStringLiteral("Close error message pane"));
    TBtnHide->setIcon(Glyphs::icon(QStringLiteral("fa-times"), Themes::currentIsDark()));
    connect(TBtnHide, &QToolButton::clicked, this, &TfMain::TBtnHideClick);
    PopError = named(new TPopError(TBError), "PopError");
    TBError->addWidget(TBtnHide);
    TBError->addWidget(PopError);
    TBError->hide();
    layout->addWidget(TBError);
    return pnl;
}

QWidget *TfMain::BuildPanel()
{
    auto *pnl = named(new QWidget, "PnlMain");
    auto *grid = new QGridLayout(pnl);
    int row = 0;
    auto label = [&](const QString &text) { return new QLabel(text, pnl); };

    LblTgr = named(label(QStringLiteral("triggers")), "LblTgr");
    EditTgr = named(new QLineEdit(pnl), "EditTgr");
    EditTgr->setFixedWidth(390);
    BtnTgrs = named(new QPushButton(QStringLiteral("Triggers"), pnl), "BtnTgrs");
    BtnTgrs->hide();
    auto *tgrRow = new QHBoxLayout;
    tgrRow->addWidget(EditTgr);
    tgrRow->addWidget(BtnTgrs);
    tgrRow->addStretch();
    grid->addWidget(LblTgr, row, 0);
    grid->addLayout(tgrRow, row++, 1);

    LblRepl = named(label(QStringLiteral("image_path")), "LblRepl");
    MemoRepl = named(new QPlainTextEdit(pnl), "MemoRepl");
    MemoRepl->setMinimumHeight(110);
    grid->addWidget(LblRepl, row, 0, Qt::AlignTop);
    grid->addWidget(MemoRepl, row++, 1);

    EditLbl = named(new QLineEdit(pnl), "EditLbl");
    grid->addWidget(label(QStringLiteral("label")), row, 0);
    grid->addWidget(EditLbl, row++, 1);

    EditST = named(new QLineEdit(pnl), "EditST");
    EditST->setReadOnly(true);
    EditST->setToolTip(QStringLiteral("Edited through the Terms button"));
    // it looks like what it is: a read-only field, filled through its dialog
    EditST->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    BtnST = named(new QPushButton(QStringLiteral("Terms"), pnl), "BtnST");
    auto *stRow = new QHBoxLayout;
    stRow->addWidget(EditST, 1);
    stRow->addWidget(BtnST);
    grid->addWidget(label(QStringLiteral("search_terms")), row, 0);
    grid->addLayout(stRow, row++, 1);

    EditCmt = named(new QLineEdit(pnl), "EditCmt");
    grid->addWidget(label(QStringLiteral("comment")), row, 0);
    grid->addWidget(EditCmt, row++, 1);

    auto group = [&](const QString &title, const char *name, QCheckBox *&sw, const char *swName,
                     std::initializer_list<QWidget *> items) {
        auto *g = named(new QGroupBox(title, pnl), name);
        auto *h = new QHBoxLayout(g);
        sw = named(new QCheckBox(g), swName);
        sw->setToolTip(title);
        h->addWidget(sw);
        for (QWidget *w : items) {
            w->setParent(g);
            h->addWidget(w);
        }
        h->addStretch();
        return g;
    };
    auto radio = [&](const QString &text, const char *name) {
        auto *r = named(new QRadioButton(text), name);
        r->setAutoExclusive(false);
        return r;
    };
    RadWdAll = radio(QStringLiteral("word "), "RadWdAll");
    RadWdLt = radio(QStringLiteral("left_word "), "RadWdLt");
    RadWdRt = radio(QStringLiteral("right_word "), "RadWdRt");
    GrpWord = group(QStringLiteral("Word trigger"), "GrpWord", SldrWord, "SldrWord", {RadWdAll, RadWdLt, RadWdRt});
    RadClip = radio(QStringLiteral("clipboard "), "RadClip");
    RadKeys = radio(QStringLiteral("keys "), "RadKeys");
    GrpForce = group(QStringLiteral("Force mode"), "GrpForce", SldrForce, "SldrForce", {RadClip, RadKeys});
    // The radio buttons are not auto-exclusive, so that the switches can uncheck them all; a
    // click picks one of its group as a radio button does (and a second click keeps it).
    auto exclusive = [this](std::initializer_list<QRadioButton *> radios) {
        const QList<QRadioButton *> all(radios);
        for (QRadioButton *r : all)
            connect(r, &QRadioButton::clicked, this, [r, all] {
                r->setChecked(true);
                for (QRadioButton *other : all)
                    if (other != r)
                        other->setChecked(false);
            });
    };
    exclusive({RadWdAll, RadWdLt, RadWdRt});
    exclusive({RadClip, RadKeys});
    ChkCaps = named(new QCheckBox(QStringLiteral("capitalize_words")), "ChkCaps");
    GrpCase = group(QStringLiteral("Propagate case"), "GrpCase", SldrCase, "SldrCase", {ChkCaps});
    auto *groups = new QHBoxLayout;
    groups->addWidget(GrpWord);
    groups->addWidget(GrpForce);
    groups->addWidget(GrpCase);
    grid->addLayout(groups, row++, 0, 1, 2);

    PgCtrlVar = named(new QTabWidget(pnl), "PgCtrlVar");
    auto varTab = [&](const char *name, const QString &caption) {
        auto *w = named(new QWidget, name);
        new QGridLayout(w);
        PgCtrlVar->addTab(w, caption);
        return w;
    };
    auto addRow = [](QWidget *tab, const QString &text, QWidget *w, QWidget *extra = nullptr) {
        auto *g = static_cast<QGridLayout *>(tab->layout());
        const int r = g->rowCount();
        g->addWidget(new QLabel(text, tab), r, 0, Qt::AlignTop);
        w->setParent(tab);
        g->addWidget(w, r, 1);
        if (extra) {
            extra->setParent(tab);
            g->addWidget(extra, r, 2, Qt::AlignTop);
        }
    };
    auto sw = [](QWidget *tab, const char *name) {
        auto *s = named(new QCheckBox(QStringLiteral("Use variable"), tab), name);
        static_cast<QGridLayout *>(tab->layout())->addWidget(s, 0, 0, 1, 2);
        return s;
    };
    auto edit = [](const char *name) { return named(new QLineEdit, name); };
    auto memo = [](const char *name) {
        auto *m = named(new QPlainTextEdit, name);
        m->setReadOnly(true);
        m->setMaximumHeight(90);
        return m;
    };

    TabClip = varTab("TabClip", QStringLiteral("clipboard"));
    SldrClip = sw(TabClip, "SldrClip");
    EditClip = edit("EditClip");
    addRow(TabClip, QStringLiteral("name"), EditClip);
    UrlClip = webLabel(TabClip, "UrlClip", QStringLiteral("Help on clipboard"));
    addRow(TabClip, QString(), UrlClip);

    TabDate = varTab("TabDate", QStringLiteral("date"));
    SldrDate = sw(TabDate, "SldrDate");
    EditDate = edit("EditDate");
    EditFmt = edit("EditFmt");
    EditFmt->setReadOnly(true);
    BtnFmt = named(new QPushButton(QStringLiteral("Format")), "BtnFmt");
    EditOff = edit("EditOff");
    EditLoc = edit("EditLoc");
    EditTz = edit("EditTz");
    addRow(TabDate, QStringLiteral("name"), EditDate);
    addRow(TabDate, QStringLiteral("format"), EditFmt, BtnFmt);
    addRow(TabDate, QStringLiteral("offset"), EditOff);
    addRow(TabDate, QStringLiteral("locale"), EditLoc);
    addRow(TabDate, QStringLiteral("tz"), EditTz);
    UrlDate = webLabel(TabDate, "UrlDate", QStringLiteral("Help on date"));
    UrlChrono = webLabel(TabDate, "UrlChrono", QStringLiteral("Date format reference"));
    addRow(TabDate, QString(), UrlDate, UrlChrono);

    TabChoice = varTab("TabChoice", QStringLiteral("choice"));
    SldrChoice = sw(TabChoice, "SldrChoice");
    EditChoice = edit("EditChoice");
    MemoChoice = memo("MemoChoice");
    BtnChoice = named(new QPushButton(QStringLiteral("Values")), "BtnChoice");
    addRow(TabChoice, QStringLiteral("name"), EditChoice);
    addRow(TabChoice, QStringLiteral("values"), MemoChoice, BtnChoice);
    UrlChoice = webLabel(TabChoice, "UrlChoice", QStringLiteral("Help on choice"));
    addRow(TabChoice, QString(), UrlChoice);

    TabRnd = varTab("TabRnd", QStringLiteral("random"));
    SldrRnd = sw(TabRnd, "SldrRnd");
    EditRnd = edit("EditRnd");
    MemoRnd = memo("MemoRnd");
    BtnRnd = named(new QPushButton(QStringLiteral("Choices")), "BtnRnd");
    addRow(TabRnd, QStringLiteral("name"), EditRnd);
    addRow(TabRnd, QStringLiteral("choices"), MemoRnd, BtnRnd);
    UrlRnd = webLabel(TabRnd, "UrlRnd", QStringLiteral("Help on random"));
    addRow(TabRnd, QString(), UrlRnd);

    TabEcho = varTab("TabEcho", QStringLiteral("echo"));
    SldrEcho = sw(TabEcho, "SldrEcho");
    EditNameEcho = edit("EditNameEcho");
    EditParamsEcho = edit("EditParamsEcho");
    addRow(TabEcho, QStringLiteral("name"), EditNameEcho);
    addRow(TabEcho, QStringLiteral("params"), EditParamsEcho);
    UrlEcho = webLabel(TabEcho, "UrlEcho", QStringLiteral("Help on echo"));
    addRow(TabEcho, QString(), UrlEcho);

    TabForm = varTab("TabForm", QStringLiteral("form"));
    MemoForm = memo("MemoForm");
    BtnForm = named(new QPushButton(QStringLiteral("Edit")), "BtnForm");
    addRow(TabForm, QStringLiteral("form"), MemoForm, BtnForm);
    UrlForm = webLabel(TabForm, "UrlForm", QStringLiteral("Help on forms"));
    addRow(TabForm, QString(), UrlForm);

    TabScript = varTab("TabScript", QStringLiteral("script"));
    EditLang = edit("EditLang");
    EditPath = edit("EditPath");
    addRow(TabScript, QStringLiteral("language"), EditLang);
    addRow(TabScript, QStringLiteral("path"), EditPath);
    addRow(TabScript, QString(), new QLabel(QStringLiteral("Set trigger name, script language and path to script")));
    UrlScript = webLabel(TabScript, "UrlScript", QStringLiteral("Help on script"));
    addRow(TabScript, QString(), UrlScript);

    TabShl = varTab("TabShl", QStringLiteral("shell"));
    EditCmd = edit("EditCmd");
    addRow(TabShl, QStringLiteral("cmd"), EditCmd);
    CboBoxShl = named(new QComboBox, "CboBoxShl");
    CboBoxShl->setEditable(false);
    CboBoxShl->addItems(EspansoLinuxShells());
    CboBoxShl->setPlaceholderText(EspansoLinuxShells().first() + QStringLiteral(" (Espanso's default)"));
    CboBoxShl->setCurrentIndex(-1);
    addRow(TabShl, QStringLiteral("shell"), CboBoxShl);
    addRow(TabShl, QString(), new QLabel(QStringLiteral("Set trigger name and shell cmd")));
    UrlShl = webLabel(TabShl, "UrlShl", QStringLiteral("Help on shell"));
    addRow(TabShl, QString(), UrlShl);

    for (QWidget *tab : {TabClip, TabDate, TabChoice, TabRnd, TabEcho, TabForm, TabScript, TabShl})
        static_cast<QGridLayout *>(tab->layout())->setRowStretch(static_cast<QGridLayout *>(tab->layout())->rowCount(), 1);
    grid->addWidget(PgCtrlVar, row++, 0, 1, 2);

    UrlHlp = webLabel(pnl, "UrlHlp", QStringLiteral("Help on match basics"));
    grid->addWidget(UrlHlp, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);

    connect(SldrWord, &QCheckBox::toggled, this, &TfMain::SldrWordSliderChange);
    connect(SldrForce, &QCheckBox::toggled, this, &TfMain::SldrForceSliderChange);
    connect(SldrCase, &QCheckBox::toggled, this, &TfMain::SldrCaseSliderChange);
    // propagate_case follows the switch itself, not a control it empties or checks: turning it by
    // hand is a change of the match
    connect(SldrCase, &QCheckBox::clicked, this, &TfMain::EditMtchChange);
    connect(SldrClip, &QCheckBox::toggled, this, &TfMain::SldrClipSliderChange);
    connect(SldrDate, &QCheckBox::toggled, this, &TfMain::SldrDateSliderChange);
    connect(SldrChoice, &QCheckBox::toggled, this, &TfMain::SldrChoiceSliderChange);
    connect(SldrRnd, &QCheckBox::toggled, this, &TfMain::SldrRndSliderChange);
    connect(SldrEcho, &QCheckBox::toggled, this, &TfMain::SldrEchoSliderChange);
    AttachPanelHandlers();

    return pnl;
}

// ---------------------------------------------------------------------------------------------
// status bar

QString TfMain::StatusText(int panel) const
{
    return (panel >= 0 && panel < 3) ? StatusPanel[panel]->text() : QString();
}

void TfMain::SetStatusText(int panel, const QString &text)
{
    if (panel >= 0 && panel < 3)
        StatusPanel[panel]->setText(text);
}

void TfMain::ReszKitExitResize()
{
    if (!FFormReady)
        return;
    const int w = width();
    const int p0 = qRound(w * 0.6);
    const int p1 = qRound(w * 0.2);
    StatusPanel[0]->setMinimumWidth(qMax(0, p0 - 8));
    StatusPanel[1]->setMinimumWidth(qMax(0, p1 - 8));
    StatusPanel[2]->setMinimumWidth(qMax(0, w - p0 - p1 - 24));
    update();
}

void TfMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ReszKitExitResize();
}

// ---------------------------------------------------------------------------------------------
// life cycle

void TfMain::FormCreate()
{
    // 1.
    FFormReady = false;
    // 2. posts the outcome only; the start goes on in every case
    CheckEditorVersion();
    // 3.
    RecentFolders.clear();
    LoadSettings();
    // 4. folder watch
    FDirectoryWatch = new DirectoryWatch(this);
    FDirectoryWatch->setWatchSubTree(false);
    FDirectoryWatch->setDirectory(ActiveFlr + QLatin1Char('/'));
    // a rename of the shown file away from its name is a removal for it
    FDirectoryWatch->setWatchActions(FDirectoryWatch->watchActions() | DirectoryWatch::RenamedOld);
    connect(FDirectoryWatch, &DirectoryWatch::notify, this,
            [this](DirectoryWatch::Action action, const QString &name) { OnNotify(int(action), name); });
    connect(FDirectoryWatch, &DirectoryWatch::error, this, &TfMain::OnError);
    connect(FDirectoryWatch, &DirectoryWatch::folderReturned, this, &TfMain::WatchEnded);
    FDirectoryWatch->start();
    FModifiedFiles.clear();
    // 5. filter box
    {
        const QSignalBlocker block(CboBoxFltr);
        CboBoxFltr->clear();
        CboBoxFltr->addItems(FilterCategories());
        CboBoxFltr->setCurrentIndex(0);
    }
    connect(CboBoxFltr, &QComboBox::currentIndexChanged, this, &TfMain::CboBoxFltrChange);
    // 6. kinds of the new-match items (their command comes with the match commands)
    const std::pair<QAction *, int> tags[] = {
        {iPlainPlain, 1}, {iPlainHtml, 2}, {iPlainImg, 3}, {IPlainMkdwn, 4}, {iRegexPlain, 5},
        {iRegexHtml, 6}, {iRegexImg, 7}, {iRegexMkdwn, 8}, {iMultiPlain, 9}, {iMultiHtml, 10},
        {iMultiImg, 11}, {iMultiMkdwn, 12}, {iPlainShl, 13}, {iPlainScript, 14}, {iPlainForm, 15}};
    for (const auto &[item, tag] : tags) {
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { BBMtch0NewClick(item); });
    }
    // 7. Delete, Clone and Save wait for a shown match
    for (QAction *a : {BBMtch1Del, BBMtch2Clone, BBMtch3Save})
        a->setEnabled(false);
    // 8. help labels
    setWebLabel(UrlHlp, QStringLiteral("Help on match basics"), links::Docs(QStringLiteral("/docs/matches/basics/")));
    setLinkUrl(UrlClip, links::Docs(QStringLiteral("/docs/matches/extensions/#clipboard-extension")));
    setLinkUrl(UrlDate, links::Docs(QStringLiteral("/docs/matches/extensions/#date-extension")));
    setLinkUrl(UrlChoice, links::Docs(QStringLiteral("/docs/matches/extensions/#choice-extension")));
    setLinkUrl(UrlEcho, links::Docs(QStringLiteral("/docs/matches/extensions/#echo-extension")));
    setLinkUrl(UrlRnd, links::Docs(QStringLiteral("/docs/matches/extensions/#random-extension")));
    setLinkUrl(UrlShl, links::Docs(QStringLiteral("/docs/matches/extensions/#shell-extension")));
    setLinkUrl(UrlScript, links::Docs(QStringLiteral("/docs/matches/extensions/#script-extension")));
    setLinkUrl(UrlForm, links::Docs(QStringLiteral("/docs/matches/forms/")));
    setLinkUrl(UrlChrono, links::ChronoFormat);
    // 9. (the option switches too: their controls start disabled like those of a match without
    // the option)
    SldrWordSliderChange();
    SldrForceSliderChange();
    SldrCaseSliderChange();
    SldrClipSliderChange();
    SldrDateSliderChange();
    SldrChoiceSliderChange();
    SldrRndSliderChange();
    SldrEchoSliderChange();
    // 10. status bar
    SetStatusText(0, QStringLiteral("Active folder: ") + QDir::toNativeSeparators(ActiveFlr));
    SetStatusText(1, QStringLiteral("YML file count: ") + QString::number(LVFile->count()));

    WindowState::restore(this, WindowStatePath());
}

void TfMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfMain::FormShow()
{
    FFormReady = true;
    // What the start found wrong in the settings file, once.
    if (!FStartSettingsNote.isEmpty()) {
        const QString note = FStartSettingsNote;
        FStartSettingsNote.clear();
        Dialogs::messageBox(QStringLiteral("Matchdash"), note, Dialogs::Kind::Warning, Dialogs::Buttons::OK);
    }
    // The advice waits for a passed version check: the version dialog shows alone.
    const bool advice = !FVersionFailed && IniFile(SettingsPath()).readBool(SecProps, QStringLiteral("ShowStartAdvice"), true);
    // A metadata file the start found invalid is named over the window, once it is on screen
    // (not when the version dialog is on its way: it shows alone and ends the program); the
    // advice follows when that box is closed, never two boxes at once.
    if (!FMetadataToReport.isEmpty() && !FVersionFailed) {
        QMetaObject::invokeMethod(
            this,
            [this, advice] {
                const QString path = std::exchange(FMetadataToReport, QString());
                if (FDestroyed)
                    return;
                if (!path.isEmpty())
                    ReportInvalidMetadata(path);
                if (advice)
                    UsrAdv();
            },
            Qt::QueuedConnection);
    } else if (advice) {
        QMetaObject::invokeMethod(this, &TfMain::UsrAdv, Qt::QueuedConnection);
    }
    PnlUp->hide();
    TBError->hide();
    EnableAllExceptTabs(PnlMain, PgCtrlVar, TabForm, TabScript, TabShl);
    ReszKitExitResize();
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
    return ConfirmLeaveMatch();
}

void TfMain::FormClose()
{
    SaveSettings();
    if (WindowStatePath() != SettingsPath())
        WindowState::save(this, WindowStatePath());
}

QString TfMain::WindowStatePath() const
{
    return QDir(mdpaths::ProgramFolder()).filePath(QStringLiteral("Matchdash.ini"));
}

void TfMain::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    if (FHandOver && FHandOver->IsBusy())
        QApplication::restoreOverrideCursor(); // the hand-over ends with the window
    FModifiedFiles.clear();
    if (DirectoryWatch *watch = FDirectoryWatch) {
        FDirectoryWatch = nullptr;
        watch->stop();
        delete watch;
    }
    RecentFolders.clear();
    FLoaded.Clear();
}

void TfMain::BBMain10ExitClick()
{
    close();
}


// ---------------------------------------------------------------------------------------------
// settings

bool TfMain::DeleteIniKeyIfExists(IniFile &ini, const QString &section, const QString &key)
{
    if (!ini.valueExists(section, key))
        return false;
    return ini.deleteKey(section, key);
}

void TfMain::LoadSettings()
{
    // 1. recent folders, the key of n = 1 ending on top
    {
        IniFile ini(SettingsPath());
        for (int n = 9; n >= 1; --n) {
            const QString folder = ini.readString(SecMRU, QStringLiteral("MRUFolder%1").arg(n));
            if (!folder.isEmpty())
                AddMRUFlrEntry(folder);
        }
    }
    // 2. theme
    int theme = IniFile(SettingsPath()).readInteger(SecProps, QStringLiteral("AppTheme"), 0);
    if (!Themes::isValidIndex(theme))
        theme = 0;
    ApplyTheme(theme);
    theme = IniFile(SettingsPath()).readInteger(SecProps, QStringLiteral("AppTheme"), 0);
    if (Themes::isValidIndex(theme))
        iApp[theme]->setChecked(true);
    // 3. legacy keys
    IniFile ini(SettingsPath());
    bool changed = false;
    for (const char *key : {"ShowUserAdvice", "HideUserAdvice", "TextTheme", "ShowRtMargin", "RtMarginPos",
                            "HighlightLine", "EditorFontSize", "ShowBackupAdvice", "ShowLineNum",
                            "LineNumEvery"})
        changed = DeleteIniKeyIfExists(ini, SecProps, QLatin1String(key)) || changed;
    if (changed)
        ini.updateFile();
}

void TfMain::SaveSettings()
{
    IniFile ini(SettingsPath());
    for (int i = 1; i <= 9; ++i) {
        const QString folder = GetRecentFolder(i - 1);
        const QString key = QStringLiteral("MRUFolder%1").arg(i);
        if (folder.isEmpty())
            ini.deleteKey(SecMRU, key);
        else
            ini.writeString(SecMRU, key, folder);
    }
    ini.writeString(SecProps, QStringLiteral("ActiveFolder"), ActiveFlr);
    ini.eraseSection(QStringLiteral("Favorites"));
    // The placement goes with the rest when it lives in this file, so that a
    // failed write names it among what was not kept.
    if (WindowStatePath() == SettingsPath())
        WindowState::save(this, ini);
    const bool written = UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
    // The favourites write their section themselves (a failure is told once).
    QString why;
    if (emFav && !emFav->save(&why) && written)
        TellSettingsUnwritten(QStringLiteral("Matchdash"), SettingsPath(), why);
}

void TfMain::iAppClick()
{
    auto *item = qobject_cast<QAction *>(sender());
    if (!item)
        return;
    ApplyTheme(item->data().toInt(), true);
}

void TfMain::ApplyTheme(int index, bool byUser)
{
    if (!Themes::isValidIndex(index))
        index = 0;
    iApp[index]->setChecked(true);
    Themes::apply(index);
    IniFile ini(SettingsPath());
    ini.writeInteger(SecProps, QStringLiteral("AppTheme"), index);
    // At the start a settings file that cannot be written is no news.
    if (byUser)
        UpdateSettingsFile(ini, QStringLiteral("Matchdash"));
    else
        ini.updateFile();
}

void TfMain::AddMRUFlrEntry(const QString &folder)
{
    if (folder.isEmpty())
        return;
    for (qsizetype i = RecentFolders.size() - 1; i >= 0; --i) {
        if (FilePaths::isSameFile(RecentFolders.at(i), folder)) // exact on Linux: "Work" and "work" are two
            RecentFolders.removeAt(i);
    }
    RecentFolders.prepend(folder);
    while (RecentFolders.size() > 9)
        RecentFolders.removeLast();
}

QString TfMain::GetRecentFolder(int index) const
{
    return (index >= 0 && index < RecentFolders.size()) ? RecentFolders.at(index) : QString();
}

// ---------------------------------------------------------------------------------------------
// version check and start-up advice

void TfMain::CheckEditorVersion()
{
    const QString path = mdpaths::EditorExecutable();
    const VersionInfo::Record rec = VersionInfo::readFile(path);
    int outcome = 0;
    quint32 packed = 0;
    switch (rec.status) {
    case VersionInfo::Status::NoFile:
        outcome = 1;
        break;
    case VersionInfo::Status::NoRecord:
        outcome = 2;
        break;
    case VersionInfo::Status::Malformed:
        // Present but unreadable: Matchdash runs on.
        return;
    case VersionInfo::Status::Ok: {
        const VersionInfo::FileVersion &v = rec.fileVersion;
        VersionInfo::FileVersion required;
        required.major = 2;
        if (v.compare(required) >= 0)
            return;
        outcome = 3;
        packed = (quint32(v.major & 0xFF) << 24) | (quint32(v.minor & 0xFF) << 16)
            | (quint32(v.release & 0xFF) << 8) | quint32(v.build & 0xFF);
        break;
    }
    }
    FVersionFailed = true;
    QMetaObject::invokeMethod(this, [this, outcome, packed] { VerChk(outcome, packed); }, Qt::QueuedConnection);
}

void TfMain::VerChk(int wParam, quint32 lParam)
{
    auto *dlg = new TfVerChk(nullptr);
    dlg->setWindowIcon(Glyphs::ILExtraDash()->icon(7));
    dlg->SetOutcome(wParam, lParam);
    ShowModalCentred(dlg, this);
}

void TfMain::UsrAdv()
{
    if (FWatcherErrorOpen) {
        FAdviceWaiting = true; // shown when the box closes
        return;
    }
    auto *dlg = new TfUsrAdv(nullptr);
    dlg->setWindowIcon(Glyphs::ILExtraDash()->icon(8));
    ShowModalCentred(dlg, this);
}

// ---------------------------------------------------------------------------------------------
// find box of the tree

void TfMain::EditTVFindChange()
{
    const bool focused = EditTVFind->hasFocus();
    const int selStart = EditTVFind->selectionStart();
    const int selLength = EditTVFind->selectionLength();
    const int cursor = EditTVFind->cursorPosition();

    const QString find = EditTVFind->text().trimmed();
    {
        // Clearing the selection is no change of the shown match: nothing is asked or shown.
        const QSignalBlocker block(TVTgr);
        TVTgr->clearSelection();
        TVTgr->setCurrentItem(nullptr);
    }
    if (!find.isEmpty()) {
        const QList<QTreeWidgetItem *> all = TVTgr->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
        for (QTreeWidgetItem *item : all) {
            const QString text = item->text(0);
            // The kind prefix ("[plain] " ...) is not searched.
            const int prefix = text.indexOf(QLatin1String("] "));
            const QStringView trigger =
                (text.startsWith(QLatin1Char('[')) && prefix >= 0) ? QStringView(text).mid(prefix + 2) : QStringView(text);
            if (CaseFold::contains(trigger, find)) {
                TVTgr->setCurrentItem(item);
                TVTgr->scrollToItem(item);
                break;
            }
        }
    }
    if (focused) {
        EditTVFind->setFocus();
        if (selLength > 0)
            EditTVFind->setSelection(selStart, selLength);
        else
            EditTVFind->setCursorPosition(cursor);
    }
}
