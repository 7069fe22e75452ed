// The controls of the main window: menus, toolbars, the left panel, the tab
// row, the error pane and the status bar.
#include "fMain.h"

#include "fError.h"
#include "fMainIcons.h"
#include "Themes.h"
#include "mnuHdrItm.h"

#include <QAction>
#include <QCursor>
#include <QActionGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include "SyntaxTreeView.h"
#include <QTreeWidget>
#include <QVBoxLayout>

#include "SyntaxMemo.h"

namespace {

// A menu command. A command whose work is not available in this window is
// shown but disabled.
QAction *makeAction(QObject *owner, const QString &name, const QString &caption,
                    const QString &glyph = QString(), const QKeySequence &key = QKeySequence(),
                    bool enabled = true)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    if (!glyph.isEmpty()) {
        a->setIcon(MainIcon(glyph));
        SetGlyph(a, glyph);
    }
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setEnabled(enabled);
    return a;
}

QMenu *makeMenu(QWidget *parent, const QString &name, const QString &caption)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(name);
    return m;
}

QToolButton *makeButton(QToolBar *bar, const QString &name, const QString &caption,
                        const QString &glyph, const QString &hint, bool enabled)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(MainIcon(glyph));
    SetGlyph(b, glyph);
    b->setToolTip(hint);
    b->setEnabled(enabled);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

QToolButton *actionButton(QToolBar *bar, const QString &name, QAction *action, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setText(caption);
    b->setAutoRaise(true);
    // The button's caption is shorter than the menu's: keep it when the action changes.
    QObject::connect(action, &QAction::changed, b, [b, caption] { b->setText(caption); });
    bar->addWidget(b);
    return b;
}

QToolButton *dropButton(QToolBar *bar, const QString &name, const QString &caption,
                        const QString &glyph, const QString &hint, QMenu *menu)
{
    auto *b = makeButton(bar, name, caption, glyph, hint, true);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    Themes::trackHoverAfterMenu(b);
    return b;
}

} // namespace

void TfMain::BuildActions()
{
    // File
    miNew = makeAction(this, QStringLiteral("miNew"), tr("&New"), QStringLiteral("fa-file-o"),
                       QKeySequence(Qt::CTRL | Qt::Key_N));
    actOpen = makeAction(this, QStringLiteral("actOpen"), tr("&Open..."), QStringLiteral("fa-folder-open-o"),
                         QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave = makeAction(this, QStringLiteral("actSave"), tr("&Save"), QStringLiteral("fa-floppy-o"),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveAs = makeAction(this, QStringLiteral("actSaveAs"), tr("Save &as..."), QString(),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actSaveAll = makeAction(this, QStringLiteral("actSaveAll"), tr("Save A&ll"), QStringLiteral("fa-files-o"));
    actClose = makeAction(this, QStringLiteral("actClose"), tr("&Close"), QStringLiteral("fa-times"),
                          QKeySequence(Qt::CTRL | Qt::Key_F4));
    actCloseAll = makeAction(this, QStringLiteral("actCloseAll"), tr("Close All"));
    ecPrnSetup = makeAction(this, QStringLiteral("ecPrnSetup"), tr("Page set&up..."), QString(), {}, false);
    ecPrnPre = makeAction(this, QStringLiteral("ecPrnPre"), tr("Print pre&view"), QStringLiteral("fa-search-plus"),
                          {}, false);
    ecPrint = makeAction(this, QStringLiteral("ecPrint"), tr("&Print..."), QStringLiteral("fa-print"),
                         QKeySequence(Qt::CTRL | Qt::Key_P), false);
    actExit = makeAction(this, QStringLiteral("actExit"), tr("E&xit"), QStringLiteral("fa-sign-out"),
                         QKeySequence(Qt::ALT | Qt::Key_F4));
    miFileMRUFileClr = makeAction(this, QStringLiteral("miFileMRUFileClr"), tr("Clear recent files list"));
    for (int i = 0; i < 9; ++i) {
        fMRUFileItems[i] = makeAction(this, QStringLiteral("miFileMRUFile%1").arg(i + 1), QString());
        fMRUFileItems[i]->setVisible(false);
        fMRUFlrItems[i] = makeAction(this, QStringLiteral("miFlrMRUFlr%1").arg(i + 1), QString());
        fMRUFlrItems[i]->setVisible(false);
    }
    miFlrMRUFlrClr = makeAction(this, QStringLiteral("miFlrMRUFlrClr"), tr("Clear recent folders list"));

    // Edit
    ecUndo = makeAction(this, QStringLiteral("ecUndo"), tr("&Undo"), QStringLiteral("fa-undo"), QKeySequence::Undo);
    ecRedo = makeAction(this, QStringLiteral("ecRedo"), tr("&Redo"), QStringLiteral("fa-repeat"), QKeySequence::Redo);
    ecCut = makeAction(this, QStringLiteral("ecCut"), tr("Cu&t"), QStringLiteral("fa-scissors"), QKeySequence::Cut);
    ecCopy = makeAction(this, QStringLiteral("ecCopy"), tr("&Copy"), QStringLiteral("fa-clipboard"), QKeySequence::Copy);
    ecPaste = makeAction(this, QStringLiteral("ecPaste"), tr("&Paste"), QStringLiteral("fa-paste"), QKeySequence::Paste);
    ecClear = makeAction(this, QStringLiteral("ecClear"), tr("&Delete selected"), QStringLiteral("fa-eraser"));
    ecSelAll = makeAction(this, QStringLiteral("ecSelAll"), tr("Select &all"), QString(), QKeySequence::SelectAll);
    ecFind = makeAction(this, QStringLiteral("ecFind"), tr("&Find..."), QStringLiteral("fa-search"),
                        QKeySequence(Qt::CTRL | Qt::Key_F), false);
    ecReplace = makeAction(this, QStringLiteral("ecReplace"), tr("R&eplace..."), QStringLiteral("fa-exchange"),
                           QKeySequence(Qt::CTRL | Qt::Key_R), false);
    ecGoTo = makeAction(this, QStringLiteral("ecGoTo"), tr("&Go to line..."), QString(),
                        QKeySequence(Qt::CTRL | Qt::Key_G), false);
    actUnTabSel = makeAction(this, QStringLiteral("actUnTabSel"), tr("T&abs into spaces"), QString(), {}, false);
    // The edit commands work on whichever memo has the focus.
    for (QAction *a : {ecUndo, ecRedo, ecCut, ecCopy, ecPaste, ecClear, ecSelAll})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Folder
    miFlrDef = makeAction(this, QStringLiteral("miFlrDef"), tr("Use install default folder"), {}, {}, false);
    miFlrCfg = makeAction(this, QStringLiteral("miFlrCfg"), tr("Use install config folder"), {}, {}, false);
    miFlrPorDef = makeAction(this, QStringLiteral("miFlrPorDef"), tr("Use portable default folder"), {}, {}, false);
    miFlrPorCfg = makeAction(this, QStringLiteral("miFlrPorCfg"), tr("Use portable config folder"), {}, {}, false);
    miFlrSel = makeAction(this, QStringLiteral("miFlrSel"), tr("Use any folder"), {}, {}, false);
    FlrGroup = new QActionGroup(this);
    FlrGroup->setObjectName(QStringLiteral("FlrGroup"));
    for (QAction *a : {miFlrDef, miFlrCfg, miFlrPorDef, miFlrPorCfg, miFlrSel}) {
        a->setCheckable(true);
        FlrGroup->addAction(a);
    }
    miActivOpen = makeAction(this, QStringLiteral("miActivOpen"), tr("Open active folder"), {}, {}, false);
    miPkgOpen = makeAction(this, QStringLiteral("miPkgOpen"), tr("Open packages folder"), {}, {}, false);
    miFlrPath = makeAction(this, QStringLiteral("miFlrPath"), tr("Check folder paths"), {}, {}, false);

    // Favorites, imports
    miFav = makeAction(this, QStringLiteral("miFav"), tr("Organize favorites"), QStringLiteral("fa-star"), {}, false);
    miImpMatch = makeAction(this, QStringLiteral("miImpMatch"), tr("Browse imported matches"), {}, {}, false);
    miImpHlp = makeAction(this, QStringLiteral("miImpHlp"), tr("Help on imports"), QStringLiteral("fa-question-circle"),
                          {}, false);

    // Tools
    miActivBak = makeAction(this, QStringLiteral("miActivBak"), tr("Backup active folder"), QStringLiteral("fa-file-archive-o"),
                            {}, false);
    miYmlChk = makeAction(this, QStringLiteral("miYmlChk"), tr("Check for YAML parser errors"), {}, {}, false);
    miDupChk = makeAction(this, QStringLiteral("miDupChk"), tr("Check for duplicate triggers"), {}, {}, false);
    miActivCopy = makeAction(this, QStringLiteral("miActivCopy"), tr("Copy list of files in active folder"), {}, {}, false);
    miListMatch = makeAction(this, QStringLiteral("miListMatch"), tr("List matches"), {}, {}, false);
    miListPkg = makeAction(this, QStringLiteral("miListPkg"), tr("List packages"), {}, {}, false);
    miListPath = makeAction(this, QStringLiteral("miListPath"), tr("List paths"), {}, {}, false);
    miHexUni = makeAction(this, QStringLiteral("miHexUni"), tr("Hex and Unicode converter"), {}, {}, false);
    miProps = makeAction(this, QStringLiteral("miProps"), tr("Settings"), QStringLiteral("fa-cog"), {}, false);

    // Convert
    miCvAbv = makeAction(this, QStringLiteral("miCvAbv"), tr("From aBreevy8"), {}, {}, false);
    miCvAtx = makeAction(this, QStringLiteral("miCvAtx"), tr("From aText"), {}, {}, false);
    miCvAhk = makeAction(this, QStringLiteral("miCvAhk"), tr("From AutoHotKey"), {}, {}, false);
    miCvBtx = makeAction(this, QStringLiteral("miCvBtx"), tr("From Beeftext"), {}, {}, false);
    miCvPxp = makeAction(this, QStringLiteral("miCvPxp"), tr("From PhraseExpander"), {}, {}, false);
    miCvTxb = makeAction(this, QStringLiteral("miCvTxb"), tr("From TextBlaze"), {}, {}, false);
    miCvTxp = makeAction(this, QStringLiteral("miCvTxp"), tr("From TextExpander"), {}, {}, false);
    miCvCsv = makeAction(this, QStringLiteral("miCvCsv"), tr("Current file to CSV"), {}, {}, false);
    miCvSet = makeAction(this, QStringLiteral("miCvSet"), tr("Convert settings"), {}, {}, false);
    miCvHlp = makeAction(this, QStringLiteral("miCvHlp"), tr("Help on conversion"), QStringLiteral("fa-question-circle"),
                         {}, false);

    // Help
    miDocs = makeAction(this, QStringLiteral("miDocs"), tr("Espanso docs"), QStringLiteral("fa-book"), {}, false);
    miTips = makeAction(this, QStringLiteral("miTips"), tr("Matchsmith tips"), QStringLiteral("fa-lightbulb-o"), {}, false);
    miSync = makeAction(this, QStringLiteral("miSync"), tr("SyncEdit guide"), {}, {}, false);
    miShortcuts = makeAction(this, QStringLiteral("miShortcuts"), tr("Keyboard shortcuts"), QStringLiteral("fa-keyboard-o"),
                             {}, false);
    miUpdate = makeAction(this, QStringLiteral("miUpdate"), tr("Check for update"), QStringLiteral("fa-refresh"), {}, false);
    miChgLog = makeAction(this, QStringLiteral("miChgLog"), tr("Changelog"), {}, {}, false);
    miLicense = makeAction(this, QStringLiteral("miLicense"), tr("License"), {}, {}, false);
    miStats = makeAction(this, QStringLiteral("miStats"), tr("Stats"), QStringLiteral("fa-bar-chart"), {}, false);
    miUses = makeAction(this, QStringLiteral("miUses"), tr("Uses"), {}, {}, false);
    miAbt = makeAction(this, QStringLiteral("miAbt"), tr("About"), QStringLiteral("fa-info-circle"), {}, false);

    // The new-match action of the toolbar.
    NewMatch = makeAction(this, QStringLiteral("NewMatch"), tr("AddMatch"), QStringLiteral("fa-plus-square"),
                          QKeySequence(Qt::CTRL | Qt::Key_J), false);

    for (QAction *a : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        addAction(a); // shortcuts work wherever the focus is in the window

    connect(miNew, &QAction::triggered, this, &TfMain::actNewFileExecute);
    connect(actOpen, &QAction::triggered, this, &TfMain::actOpenExecute);
    connect(actSave, &QAction::triggered, this, &TfMain::actSaveExecute);
    connect(actSaveAs, &QAction::triggered, this, &TfMain::actSaveAsExecute);
    connect(actSaveAll, &QAction::triggered, this, &TfMain::actSaveAllExecute);
    connect(actClose, &QAction::triggered, this, &TfMain::actCloseExecute);
    connect(actCloseAll, &QAction::triggered, this, &TfMain::actCloseAllExecute);
    connect(actExit, &QAction::triggered, this, &TfMain::actExitExecute);
    // The recent lists' items: fMainHandOver.cpp.
}

void TfMain::BuildMenus()
{
    MnuMain = menuBar();
    MnuMain->setObjectName(QStringLiteral("MnuMain"));

    mFile = makeMenu(this, QStringLiteral("mFile"), tr("&File"));
    mFile->addAction(miNew);
    mFile->addAction(actOpen);
    miMRUFile = makeMenu(this, QStringLiteral("miMRUFile"), tr("Reopen recent"));
    miMRUFile->setIcon(MainIcon(QStringLiteral("fa-history")));
    SetGlyph(miMRUFile->menuAction(), QStringLiteral("fa-history"));
    miMRUFile->addAction(miFileMRUFileClr);
    miMRUFile->addSeparator();
    for (QAction *a : fMRUFileItems)
        miMRUFile->addAction(a);
    mFile->addMenu(miMRUFile);
    mFile->addSeparator();
    mFile->addAction(actSave);
    mFile->addAction(actSaveAs);
    mFile->addAction(actSaveAll);
    mFile->addSeparator();
    mFile->addAction(actClose);
    mFile->addAction(actCloseAll);
    mFile->addSeparator();
    mFile->addAction(ecPrnSetup);
    mFile->addAction(ecPrnPre);
    mFile->addAction(ecPrint);
    mFile->addSeparator();
    mFile->addAction(actExit);

    mEdit = makeMenu(this, QStringLiteral("mEdit"), tr("&Edit"));
    mEdit->addAction(ecUndo);
    mEdit->addAction(ecRedo);
    mEdit->addSeparator();
    mEdit->addAction(ecCut);
    mEdit->addAction(ecCopy);
    mEdit->addAction(ecPaste);
    mEdit->addAction(ecClear);
    mEdit->addSeparator();
    mEdit->addAction(ecSelAll);
    mEdit->addSeparator();
    mEdit->addAction(ecFind);
    mEdit->addAction(ecReplace);
    mEdit->addAction(ecGoTo);
    mEdit->addSeparator();
    mEdit->addAction(actUnTabSel);
    connect(mEdit, &QMenu::aboutToShow, this, &TfMain::EditActionsUpdate);

    mFolder = makeMenu(this, QStringLiteral("mFolder"), tr("F&older"));
    mFolder->addAction(miFlrDef);
    mFolder->addAction(miFlrCfg);
    mFolder->addSeparator();
    mFolder->addAction(miFlrPorDef);
    mFolder->addAction(miFlrPorCfg);
    mFolder->addSeparator();
    miMRUFlr = makeMenu(this, QStringLiteral("miMRUFlr"), tr("Use a recent folder"));
    miMRUFlr->addAction(miFlrMRUFlrClr);
    miMRUFlr->addSeparator();
    for (QAction *a : fMRUFlrItems)
        miMRUFlr->addAction(a);
    mFolder->addMenu(miMRUFlr);
    mFolder->addAction(miFlrSel);
    mFolder->addSeparator();
    mFolder->addAction(miActivOpen);
    mFolder->addAction(miPkgOpen);
    mFolder->addSeparator();
    mFolder->addAction(miFlrPath);

    mFav = makeMenu(this, QStringLiteral("mFav"), tr("Fa&vorites"));
    mFav->addAction(miFav);

    mImp = makeMenu(this, QStringLiteral("mImp"), tr("&Imports"));
    smImp = makeMenu(this, QStringLiteral("smImp"), tr("Links from active folder"));
    smImp->setEnabled(false);
    mImp->addMenu(smImp);
    mImp->addAction(miImpMatch);
    mImp->addSeparator();
    mImp->addAction(miImpHlp);

    mPkg = makeMenu(this, QStringLiteral("mPkg"), tr("&Packages")); // filled by FormCreate

    mTools = makeMenu(this, QStringLiteral("mTools"), tr("&Tools"));
    mTools->addAction(miActivBak);
    mTools->addSeparator();
    mTools->addAction(miYmlChk);
    mTools->addAction(miDupChk);
    mTools->addSeparator();
    mTools->addAction(miActivCopy);
    smCmd = makeMenu(this, QStringLiteral("smCmd"), tr("Espanso commands"));
    smCmd->setIcon(MainIcon(QStringLiteral("fa-terminal")));
    SetGlyph(smCmd->menuAction(), QStringLiteral("fa-terminal"));
    smCmd->addAction(miListMatch);
    smCmd->addAction(miListPkg);
    smCmd->addAction(miListPath);
    mTools->addMenu(smCmd);
    mTools->addSeparator();
    mTools->addAction(miHexUni);
    mTools->addSeparator();
    mTools->addAction(miProps);

    mConvert = makeMenu(this, QStringLiteral("mConvert"), tr("&Convert"));
    for (QAction *a : {miCvAbv, miCvAtx, miCvAhk, miCvBtx, miCvPxp, miCvTxb, miCvTxp})
        mConvert->addAction(a);
    mConvert->addSeparator();
    mConvert->addAction(miCvCsv);
    mConvert->addSeparator();
    mConvert->addAction(miCvSet);
    mConvert->addAction(miCvHlp);

    mHelp = makeMenu(this, QStringLiteral("mHelp"), tr("&Help"));
    for (QAction *a : {miDocs, miTips, miSync, miShortcuts})
        mHelp->addAction(a);
    mHelp->addSeparator();
    mHelp->addAction(miUpdate);
    mHelp->addAction(miChgLog);
    mHelp->addSeparator();
    for (QAction *a : {miLicense, miStats, miUses, miAbt})
        mHelp->addAction(a);

    for (QMenu *m : {mFile, mEdit, mFolder, mFav, mImp, mPkg, mTools, mConvert, mHelp})
        MnuMain->addMenu(m);
}

void TfMain::BuildPopups()
{
    // Toolbar looks
    PopTB = makeMenu(this, QStringLiteral("PopTB"), QString());
    iHide = makeAction(this, QStringLiteral("iHide"), tr("Hide captions"));
    iShow = makeAction(this, QStringLiteral("iShow"), tr("Show captions"));
    iSml = makeAction(this, QStringLiteral("iSml"), tr("Small icons"));
    iStd = makeAction(this, QStringLiteral("iStd"), tr("Standard icons"));
    auto *capGroup = new QActionGroup(this);
    auto *icoGroup = new QActionGroup(this);
    for (QAction *a : {iHide, iShow}) {
        a->setCheckable(true);
        capGroup->addAction(a);
    }
    for (QAction *a : {iSml, iStd}) {
        a->setCheckable(true);
        icoGroup->addAction(a);
    }
    iShow->setChecked(true);
    iStd->setChecked(true);
    PopTB->addAction(iHide);
    PopTB->addAction(iShow);
    PopTB->addSeparator();
    PopTB->addAction(iSml);
    PopTB->addAction(iStd);
    connect(iHide, &QAction::triggered, this, &TfMain::iHideClick);
    connect(iShow, &QAction::triggered, this, &TfMain::iShowClick);
    connect(iSml, &QAction::triggered, this, &TfMain::iSmlClick);
    connect(iStd, &QAction::triggered, this, &TfMain::iStdClick);

    // Themes
    PopTheme = makeMenu(this, QStringLiteral("PopTheme"), QString());
    auto *themeGroup = new QActionGroup(this);
    const QStringList themeCaptions = ThemeCaptions();
    for (int i = 0; i < int(iTheme.size()); ++i) {
        iTheme[i] = makeAction(this, QStringLiteral("iTheme%1").arg(i), themeCaptions.value(i));
        iTheme[i]->setCheckable(true);
        themeGroup->addAction(iTheme[i]);
        PopTheme->addAction(iTheme[i]);
        connect(iTheme[i], &QAction::triggered, this, [this, i] { iThemeClick(i); });
    }

    // Zoom
    PopZoom = makeMenu(this, QStringLiteral("PopZoom"), QString());
    auto *zoomGroup = new QActionGroup(this);
    const char *zooms[] = {"50%", "75%", "100%", "125%", "150%", "175%", "200%", "400%"};
    for (int i = 0; i < int(iZoom.size()); ++i) {
        iZoom[i] = makeAction(this, QStringLiteral("iZoom%1").arg(i), QString::fromLatin1(zooms[i]));
        iZoom[i]->setCheckable(true);
        zoomGroup->addAction(iZoom[i]);
        PopZoom->addAction(iZoom[i]);
        connect(iZoom[i], &QAction::triggered, this, [this, i] { iZoomClick(i); });
    }

    // Wrap
    PopWrap = makeMenu(this, QStringLiteral("PopWrap"), QString());
    iWrapNo = makeAction(this, QStringLiteral("iWrapNo"), tr("Do not wrap lines"));
    iWrapRt = makeAction(this, QStringLiteral("iWrapRt"), tr("Wrap at right margin"));
    iWrapWin = makeAction(this, QStringLiteral("iWrapWin"), tr("Wrap at window edge"));
    auto *wrapGroup = new QActionGroup(this);
    for (QAction *a : {iWrapNo, iWrapRt, iWrapWin}) {
        a->setCheckable(true);
        wrapGroup->addAction(a);
        PopWrap->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { iWrapClick(a); });
    }

    // YAML tools
    PopYaml = makeMenu(this, QStringLiteral("PopYaml"), QString());
    iSortFile = makeAction(this, QStringLiteral("iSortFile"), tr("Sort matches from current file"), {}, {}, false);
    iYamlSet = makeAction(this, QStringLiteral("iYamlSet"), tr("Edit match sort settings"), {}, {}, false);
    iAllWord = makeAction(this, QStringLiteral("iAllWord"), tr("Add word trigger to all matches"), {}, {}, false);
    iAllCase = makeAction(this, QStringLiteral("iAllCase"), tr("Apply case propagation to all matches"), {}, {}, false);
    iReOrder = makeAction(this, QStringLiteral("iReOrder"), tr("Reorder keys in all matches"), {}, {}, false);
    iIndentStd = makeAction(this, QStringLiteral("iIndentStd"), tr("Indent current file with 2 spaces"), {}, {}, false);
    iIndentMax = makeAction(this, QStringLiteral("iIndentMax"), tr("Flatten current file - no spaces"), {}, {}, false);
    PopYaml->addAction(iSortFile);
    PopYaml->addAction(iYamlSet);
    PopYaml->addSeparator()->setObjectName(QStringLiteral("SepYml1"));
    PopYaml->addAction(iAllWord);
    PopYaml->addAction(iAllCase);
    PopYaml->addAction(iReOrder);
    PopYaml->addSeparator()->setObjectName(QStringLiteral("SepYml2"));
    PopYaml->addAction(iIndentStd);
    PopYaml->addAction(iIndentMax);

    // Editor pop-up with the new-match submenu
    PopEdit = makeMenu(this, QStringLiteral("PopEdit"), QString());
    for (QAction *a : {ecUndo, ecRedo})
        PopEdit->addAction(a);
    PopEdit->addSeparator();
    for (QAction *a : {ecCut, ecCopy, ecPaste, ecClear})
        PopEdit->addAction(a);
    PopEdit->addSeparator();
    PopEdit->addAction(ecSelAll);
    PopEdit->addSeparator();
    smNewMatch = makeMenu(this, QStringLiteral("smNewMatch"), tr("New Espanso match"));
    smNewMatch->setIcon(MainIcon(QStringLiteral("fa-plus-square")));
    SetGlyph(smNewMatch->menuAction(), QStringLiteral("fa-plus-square"));
    const char *kinds[] = {"Basic", "Clip", "Date", "Choice", "ListBox", "Regex", "Script", "Shell", "Var", "Word"};
    const QStringList captions = {tr("Basic trigger"), tr("Clipboard trigger"), tr("Date trigger"),
                                  tr("Form with choice box"), tr("Form with list box"), tr("Regex trigger"),
                                  tr("Script trigger"), tr("Shell trigger"), tr("Variable trigger"),
                                  tr("Word trigger")};
    for (int i = 0; i < 10; ++i) {
        iIns[i] = makeAction(this, QStringLiteral("iIns%1").arg(QLatin1String(kinds[i])), captions[i], {}, {}, false);
        iAdd[i] = makeAction(this, QStringLiteral("iAdd%1").arg(QLatin1String(kinds[i])), captions[i], {}, {}, false);
        smNewMatch->addAction(iIns[i]);
    }
    for (QAction *a : iAdd)
        smNewMatch->addAction(a);
    PopEdit->addMenu(smNewMatch);
    PopEdit->addSeparator();
    PopEdit->addAction(actUnTabSel);
    connect(PopEdit, &QMenu::aboutToShow, this, &TfMain::EditActionsUpdate);

    // Tab row
    PopTab = makeMenu(this, QStringLiteral("PopTab"), QString());
    iTabCloseOther = makeAction(this, QStringLiteral("iTabCloseOther"), tr("Close other tabs"), {}, {}, false);
    iTabCloseLt = makeAction(this, QStringLiteral("iTabCloseLt"), tr("Close tabs to left"), {}, {}, false);
    iTabCloseRt = makeAction(this, QStringLiteral("iTabCloseRt"), tr("Close tabs to right"), {}, {}, false);
    iTabReload = makeAction(this, QStringLiteral("iTabReload"), tr("Reload file"), {}, {}, false);
    iTabPath = makeAction(this, QStringLiteral("iTabPath"), tr("Copy file path"), {}, {}, false);
    iTabFileInfo = makeAction(this, QStringLiteral("iTabFileInfo"), tr("YML file info"), {}, {}, false);
    iTabFlr = makeAction(this, QStringLiteral("iTabFlr"), tr("Show in folder"), {}, {}, false);
    iTabSort = makeAction(this, QStringLiteral("iTabSort"), tr("Sort tabs by caption"), {}, {}, false);
    PopTab->addAction(actClose);
    for (QAction *a : {iTabCloseOther, iTabCloseLt, iTabCloseRt})
        PopTab->addAction(a);
    PopTab->addAction(actCloseAll);
    PopTab->addSeparator();
    for (QAction *a : {actSave, actSaveAs, actSaveAll})
        PopTab->addAction(a);
    PopTab->addSeparator();
    for (QAction *a : {iTabReload, iTabPath, iTabFileInfo, iTabFlr})
        PopTab->addAction(a);
    PopTab->addSeparator();
    PopTab->addAction(iTabSort);

    // File list
    PopFile = makeMenu(this, QStringLiteral("PopFile"), QString());
    iFileTgl = makeAction(this, QStringLiteral("iFileTgl"), tr("Disable file"), {}, {}, false);
    iFileDel = makeAction(this, QStringLiteral("iFileDel"), tr("Delete file"), QStringLiteral("fa-trash-o"), {}, false);
    iFileRen = makeAction(this, QStringLiteral("iFileRen"), tr("Rename file"), {}, {}, false);
    iFilePath = makeAction(this, QStringLiteral("iFilePath"), tr("Copy file path"), {}, {}, false);
    iFileInfo = makeAction(this, QStringLiteral("iFileInfo"), tr("YML file info"), {}, {}, false);
    iFileFlr = makeAction(this, QStringLiteral("iFileFlr"), tr("Show in folder"), {}, {}, false);
    iFileList = makeAction(this, QStringLiteral("iFileList"), tr("Copy file list"), {}, {}, false);
    PopFile->addAction(iFileTgl);
    PopFile->addSeparator();
    PopFile->addAction(iFileDel);
    PopFile->addAction(iFileRen);
    PopFile->addSeparator();
    for (QAction *a : {iFilePath, iFileInfo, iFileFlr})
        PopFile->addAction(a);
    PopFile->addSeparator();
    PopFile->addAction(iFileList);

    // Trigger tree
    PopTV = makeMenu(this, QStringLiteral("PopTV"), QString());
    iTVText = makeAction(this, QStringLiteral("iTVText"), tr("Sort by name"));
    iTVNone = makeAction(this, QStringLiteral("iTVNone"), tr("Sort per file"));
    connect(iTVText, &QAction::triggered, this, &TfMain::iTVTextClick);
    connect(iTVNone, &QAction::triggered, this, &TfMain::iTVNoneClick);
    auto *tvGroup = new QActionGroup(this);
    for (QAction *a : {iTVText, iTVNone}) {
        a->setCheckable(true);
        tvGroup->addAction(a);
        PopTV->addAction(a);
    }
    iTVNone->setChecked(true);

    // Gutter
    PopGutter = makeMenu(this, QStringLiteral("PopGutter"), QString());
    iGutFold = makeAction(this, QStringLiteral("iGutFold"), tr("Fold all"), {}, {}, false);
    iGutUnfold = makeAction(this, QStringLiteral("iGutUnfold"), tr("Unfold all"), {}, {}, false);
    for (QAction *a : {iGutFold, iGutUnfold}) {
        a->setCheckable(true);
        PopGutter->addAction(a);
    }
    iGutUnfold->setChecked(true);
}

void TfMain::BuildToolbars()
{
    TBMain = new QToolBar(tr("Main toolbar"), this);
    TBMain->setObjectName(QStringLiteral("TBMain"));
    TBSub = new QToolBar(tr("Editor toolbar"), this);
    TBSub->setObjectName(QStringLiteral("TBSub"));
    for (QToolBar *bar : {TBMain, TBSub}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint &p) { PopTB->popup(bar->mapToGlobal(p)); });
    }

    TBtnNew = actionButton(TBMain, QStringLiteral("TBtnNew"), miNew, tr("New"));
    TBtnOpen = actionButton(TBMain, QStringLiteral("TBtnOpen"), actOpen, tr("Open"));
    TBtnSave = actionButton(TBMain, QStringLiteral("TBtnSave"), actSave, tr("Save"));
    TBtnSaveAll = actionButton(TBMain, QStringLiteral("TBtnSaveAll"), actSaveAll, tr("Save All"));
    TBtnClose = actionButton(TBMain, QStringLiteral("TBtnClose"), actClose, tr("Close"));
    TBMain->addSeparator();
    TBtnUndo = actionButton(TBMain, QStringLiteral("TBtnUndo"), ecUndo, tr("Undo"));
    TBtnRedo = actionButton(TBMain, QStringLiteral("TBtnRedo"), ecRedo, tr("Redo"));
    TBMain->addSeparator();
    TBtnFind = actionButton(TBMain, QStringLiteral("TBtnFind"), ecFind, tr("Find"));
    TBtnRepl = actionButton(TBMain, QStringLiteral("TBtnRepl"), ecReplace, tr("Replace"));
    TBtnPrint = actionButton(TBMain, QStringLiteral("TBtnPrint"), ecPrint, tr("Print"));

    TBtnUp = makeButton(TBSub, QStringLiteral("TBtnUp"), tr("Up"), QStringLiteral("fa-arrow-up"),
                        tr("Move lines up"), false);
    TBtnDn = makeButton(TBSub, QStringLiteral("TBtnDn"), tr("Down"), QStringLiteral("fa-arrow-down"),
                        tr("Move lines down"), false);
    TBtnFold = makeButton(TBSub, QStringLiteral("TBtnFold"), tr("Fold"), QStringLiteral("fa-compress"),
                          tr("Toggle code folding"), false);
    TBSub->addSeparator();
    TBtnMatch = actionButton(TBSub, QStringLiteral("TBtnMatch"), NewMatch, tr("New"));
    TBtnMatch->setToolTip(tr("Insert new match at cursor (Ctrl+J)"));
    TBtnBuild = makeButton(TBSub, QStringLiteral("TBtnBuild"), tr("Builder"), QStringLiteral("fa-wrench"),
                           tr("Open match builder"), false);
    TBtnDate = makeButton(TBSub, QStringLiteral("TBtnDate"), tr("Date"), QStringLiteral("fa-calendar"),
                          tr("Date and time string builder"), false);
    BtnMatches = makeButton(TBSub, QStringLiteral("BtnMatches"), tr("Matches"), QStringLiteral("fa-list-alt"),
                            tr("Browse matches by location"), false);
    TBtnLog = makeButton(TBSub, QStringLiteral("TBtnLog"), tr("Log"), QStringLiteral("fa-file-text-o"),
                         tr("Open Espanso log"), false);
    TBSub->addSeparator();
    BtnTheme = dropButton(TBSub, QStringLiteral("BtnTheme"), tr("Theme"), QStringLiteral("fa-paint-brush"),
                          tr("Select app theme"), PopTheme);
    BtnZoom = dropButton(TBSub, QStringLiteral("BtnZoom"), tr("Zoom"), QStringLiteral("fa-search-plus"),
                         tr("Set editor zoom"), PopZoom);
    BtnWrap = dropButton(TBSub, QStringLiteral("BtnWrap"), tr("Wrap"), QStringLiteral("fa-align-left"),
                         tr("Set word wrap variant"), PopWrap);
    BtnYaml = dropButton(TBSub, QStringLiteral("BtnYaml"), tr("Yaml"), QStringLiteral("fa-code"),
                         QString(), PopYaml);
    BtnYaml->setEnabled(false);

    addToolBar(Qt::TopToolBarArea, TBMain);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, TBSub);
}

void TfMain::BuildLeftPanel()
{
    PnlLt = new QWidget(SplMain);
    PnlLt->setObjectName(QStringLiteral("PnlLt"));
    PnlLt->setMinimumWidth(256);
    PnlLt->setMaximumWidth(512);
    auto *lt = new QVBoxLayout(PnlLt);
    lt->setContentsMargins(4, 4, 0, 4);
    lt->setSpacing(4);

    // Update notice (shown only when an update is available; its text box is made then)
    PnlUp = new QWidget(PnlLt);
    PnlUp->setObjectName(QStringLiteral("PnlUp"));
    auto *up = new QVBoxLayout(PnlUp);
    up->setContentsMargins(0, 0, 0, 0);
    BtnUpHide = new QPushButton(tr("Dismiss"), PnlUp);
    BtnUpHide->setObjectName(QStringLiteral("BtnUpHide"));
    BtnUpHide->setToolTip(tr("Dismiss update"));
    up->addWidget(BtnUpHide, 0, Qt::AlignRight);
    PnlUp->hide();
    connect(BtnUpHide, &QPushButton::clicked, this, &TfMain::BtnUpHideClick);
    lt->addWidget(PnlUp);

    PgCtrlFile = new QTabWidget(PnlLt);
    PgCtrlFile->setObjectName(QStringLiteral("PgCtrlFile"));
    PgCtrlFile->setDocumentMode(false);
    PgCtrlFile->setUsesScrollButtons(false);
    PgCtrlFile->tabBar()->setExpanding(true);
    // Four pages in the narrowest panel: keep the tabs compact.
    PgCtrlFile->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 7px; min-width: 0px; }"));
    lt->addWidget(PgCtrlFile, 1);

    // Page 0: find panel and the YML file list. Each page joins the tabs before its widgets are
    // made: a page added with its widgets would have every one of them restyled on the move.
    TabFiles = new QWidget(PgCtrlFile);
    TabFiles->setObjectName(QStringLiteral("TabFiles"));
    PgCtrlFile->addTab(TabFiles, tr("Files"));
    auto *files = new QVBoxLayout(TabFiles);
    files->setContentsMargins(4, 6, 4, 4);
    files->setSpacing(4);
    PnlFind = new QWidget(TabFiles);
    PnlFind->setObjectName(QStringLiteral("PnlFind"));
    auto *find = new QVBoxLayout(PnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    find->setSpacing(4);
    LblFind = new QLabel(tr("Find &YML files in active folder containing:"), PnlFind);
    LblFind->setObjectName(QStringLiteral("LblFind"));
    LblFind->setWordWrap(true);
    EditFind = new QLineEdit(PnlFind);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setToolTip(tr("Enter text for find"));
    EditFind->setPlaceholderText(tr("Enter text for find"));
    EditFind->setClearButtonEnabled(true);
    LblFind->setBuddy(EditFind);
    ChkBoxCase = new QCheckBox(tr("Case sensitive"), PnlFind);
    ChkBoxCase->setObjectName(QStringLiteral("ChkBoxCase"));
    ChkBoxWord = new QCheckBox(tr("Whole word "), PnlFind);
    ChkBoxWord->setObjectName(QStringLiteral("ChkBoxWord"));
    BtnFind = new QPushButton(MainIcon(QStringLiteral("fa-search")), tr("Find"), PnlFind);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setToolTip(tr("Find files containing text"));
    BtnClr = new QPushButton(MainIcon(QStringLiteral("fa-eraser")), tr("Clear"), PnlFind);
    BtnClr->setObjectName(QStringLiteral("BtnClr"));
    BtnClr->setToolTip(tr("Clear find results"));
    auto *opts = new QHBoxLayout;
    opts->addWidget(ChkBoxCase);
    opts->addWidget(ChkBoxWord);
    opts->addStretch(1);
    auto *btns = new QHBoxLayout;
    btns->addStretch(1);
    btns->addWidget(BtnFind);
    btns->addWidget(BtnClr);
    LVFind = new QListWidget(PnlFind);
    LVFind->setObjectName(QStringLiteral("LVFind"));
    LVFind->setToolTip(tr("Double-click file to edit"));
    LVFind->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVFind->setMaximumHeight(110);
    find->addWidget(LblFind);
    find->addWidget(EditFind);
    find->addLayout(opts);
    find->addLayout(btns);
    find->addWidget(LVFind);
    files->addWidget(PnlFind);
    connect(BtnFind, &QPushButton::clicked, this, &TfMain::BtnFindClick);
    connect(BtnClr, &QPushButton::clicked, this, &TfMain::BtnClrClick);
    connect(EditFind, &QLineEdit::returnPressed, this, &TfMain::BtnFindClick);
    connect(EditFind, &QLineEdit::textEdited, LVFind, &QListWidget::clear);
    connect(LVFind, &QListWidget::itemDoubleClicked, this, &TfMain::LVFindDblClick);
    LVFile = new QListWidget(TabFiles);
    LVFile->setObjectName(QStringLiteral("LVFile"));
    LVFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LVFile, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // Without a selected row the menu does not open: the current row alone (after a
        // deletion, or when the list takes the focus) is no choice of the user's.
        if (SelectedFileItem())
            PopFile->popup(LVFile->viewport()->mapToGlobal(p));
    });
    connect(LVFile, &QListWidget::itemDoubleClicked, this, &TfMain::LVFileDblClick);
    files->addWidget(LVFile, 1);

    // Page 1: trigger tree
    TabTriggers = new QWidget(PgCtrlFile);
    TabTriggers->setObjectName(QStringLiteral("TabTriggers"));
    PgCtrlFile->addTab(TabTriggers, tr("Triggers"));
    auto *trig = new QVBoxLayout(TabTriggers);
    trig->setContentsMargins(4, 6, 4, 4);
    TVFile = new SyntaxTreeView(TabTriggers);
    TVFile->setObjectName(QStringLiteral("TVFile"));
    TVFile->setToolTip(tr("Double click to show trigger"));
    TVFile->setEmptyText(tr("No triggers in current file"));
    TVFile->setPlainOnlyText(tr("Triggers not listed: the file is too large"));
    TVFile->showPlaceholder(tr("Open a YML file to see triggers"));
    TVFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TVFile, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // A placeholder has nothing to sort.
        if (FTreePopup && !TVFile->showsPlaceholder())
            PopTV->popup(TVFile->viewport()->mapToGlobal(p));
    });
    trig->addWidget(TVFile, 1);
    auto *tvFind = new QHBoxLayout;
    auto *lblTV = new QLabel(tr("Find"), TabTriggers);
    lblTV->setObjectName(QStringLiteral("LblTVFind"));
    EditTVFind = new QLineEdit(TabTriggers);
    EditTVFind->setObjectName(QStringLiteral("EditTVFind"));
    EditTVFind->setClearButtonEnabled(true);
    connect(EditTVFind, &QLineEdit::textChanged, this, &TfMain::EditTVFindChange);
    lblTV->setBuddy(EditTVFind);
    tvFind->addWidget(lblTV);
    tvFind->addWidget(EditTVFind, 1);
    trig->addLayout(tvFind);

    // Page 2: cookbook groups (their sample frames come with the cookbook)
    TabCookbook = new QWidget(PgCtrlFile);
    TabCookbook->setObjectName(QStringLiteral("TabCookbook"));
    PgCtrlFile->addTab(TabCookbook, tr("Cookbook"));
    auto *cook = new QVBoxLayout(TabCookbook);
    cook->setContentsMargins(4, 6, 4, 4);
    FrameBar = new QToolBox(TabCookbook);
    FrameBar->setObjectName(QStringLiteral("FrameBar"));
    const QStringList groups = {tr("1 - Essentials"), tr("2 - Extensions"), tr("3 - Web related"),
                                tr("4 - Script and Shell")};
    // Each group's content is made the first time the group opens.
    for (int i = 0; i < groups.size(); ++i) {
        auto *page = new QWidget(FrameBar);
        page->setObjectName(QStringLiteral("FrameBarItems%1").arg(i));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        FrameBar->addItem(page, MainIcon(QStringLiteral("fa-book")), groups[i]);
    }
    auto makeFrame = [this](int index) {
        QWidget *page = FrameBar->widget(index);
        if (!page || page->property("frameCreated").toBool())
            return;
        if (QWidget *frame = FrameBarItemsCreateFrame(index)) {
            frame->setParent(page);
            page->layout()->addWidget(frame);
            page->setProperty("frameCreated", true);
        }
    };
    connect(FrameBar, &QToolBox::currentChanged, this, makeFrame);
    // The tool box opens its first group at once: that group's frame is made now.
    makeFrame(FrameBar->currentIndex());
    cook->addWidget(FrameBar, 1);

    // Page 3: match list
    TabList = new QWidget(PgCtrlFile);
    TabList->setObjectName(QStringLiteral("TabList"));
    PgCtrlFile->addTab(TabList, tr("List"));
    auto *list = new QVBoxLayout(TabList);
    // Narrow margins: the longest option ("...with filenames") fits the narrowest left panel.
    list->setContentsMargins(2, 6, 2, 4);
    MemoList = new QPlainTextEdit(TabList);
    MemoList->setObjectName(QStringLiteral("MemoList"));
    MemoList->setReadOnly(true);
    MemoList->setPlainText(tr("Click the List button to get a match list in a new editor tab."));
    MemoList->setMaximumHeight(64);
    list->addWidget(MemoList);
    GpBoxList = new QGroupBox(tr(" Options "), TabList);
    GpBoxList->setObjectName(QStringLiteral("GpBoxList"));
    auto *gp = new QVBoxLayout(GpBoxList);
    gp->setContentsMargins(6, 8, 2, 8);
    ChkListImp = new QCheckBox(tr("Include imported matches"), GpBoxList);
    ChkListImp->setObjectName(QStringLiteral("ChkListImp"));
    ChkListStd = new QCheckBox(tr("Include standard triggers"), GpBoxList);
    ChkListStd->setObjectName(QStringLiteral("ChkListStd"));
    ChkListMulti = new QCheckBox(tr("Include multi triggers"), GpBoxList);
    ChkListMulti->setObjectName(QStringLiteral("ChkListMulti"));
    ChkListRegex = new QCheckBox(tr("Include regex triggers"), GpBoxList);
    ChkListRegex->setObjectName(QStringLiteral("ChkListRegex"));
    ChkListFile = new QCheckBox(tr("List matches by file with filenames"), GpBoxList);
    ChkListFile->setObjectName(QStringLiteral("ChkListFile"));
    RadLblWith = new QRadioButton(tr("Only matches with labels"), GpBoxList);
    RadLblWith->setObjectName(QStringLiteral("RadLblWith"));
    RadLblWo = new QRadioButton(tr("Only matches without labels"), GpBoxList);
    RadLblWo->setObjectName(QStringLiteral("RadLblWo"));
    RadLblAll = new QRadioButton(tr("Include with or without labels"), GpBoxList);
    RadLblAll->setObjectName(QStringLiteral("RadLblAll"));
    for (QCheckBox *c : {ChkListImp, ChkListStd, ChkListMulti, ChkListRegex, ChkListFile}) {
        c->setChecked(true);
        gp->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TfMain::ChkListClick);
    }
    gp->addSpacing(6);
    for (QRadioButton *r : {RadLblWith, RadLblWo, RadLblAll}) {
        gp->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TfMain::ChkListClick);
    }
    list->addWidget(GpBoxList);
    BtnListAll = new QPushButton(tr("Select all"), TabList);
    BtnListAll->setObjectName(QStringLiteral("BtnListAll"));
    BtnListAll->setEnabled(false);
    connect(BtnListAll, &QPushButton::clicked, this, &TfMain::BtnListAllClick);
    BtnList = new QPushButton(MainIcon(QStringLiteral("fa-list")), tr("List"), TabList);
    BtnList->setObjectName(QStringLiteral("BtnList"));
    BtnList->setToolTip(tr("List the matches of the active folder in a new editor tab"));
    connect(BtnList, &QPushButton::clicked, this, &TfMain::BtnListClick);
    auto *lb = new QHBoxLayout;
    lb->addWidget(BtnListAll);
    lb->addStretch(1);
    lb->addWidget(BtnList);
    list->addLayout(lb);
    list->addStretch(1);
    connect(PgCtrlFile, &QTabWidget::currentChanged, this, &TfMain::PgCtrlFileChange);
}

void TfMain::BuildRightPanel()
{
    PnlRt = new QWidget(SplMain);
    PnlRt->setObjectName(QStringLiteral("PnlRt"));
    auto *rt = new QVBoxLayout(PnlRt);
    rt->setContentsMargins(0, 4, 4, 4);
    rt->setSpacing(2);

    TBError = new QToolBar(PnlRt);
    TBError->setObjectName(QStringLiteral("TBError"));
    TBtnHide = makeButton(TBError, QStringLiteral("TBtnHide"), QString(), QStringLiteral("fa-times"),
                          tr("Close error message pane"), true);
    TBtnHide->setIcon(ExtraIcon(13));
    connect(TBtnHide, &QToolButton::clicked, this, &TfMain::TBtnHideClick);
    PopError = new TPopError(TBError);
    PopError->setObjectName(QStringLiteral("PopError"));
    connect(PopError, &TPopError::aboutToDropDown, this, &TfMain::PopErrorAboutToDropDown);
    TBError->addWidget(PopError);
    TBError->hide();
    rt->addWidget(TBError);

    PgCtrlEdit = new QTabWidget(PnlRt);
    PgCtrlEdit->setObjectName(QStringLiteral("PgCtrlEdit"));
    PgCtrlEdit->setTabsClosable(true);
    PgCtrlEdit->setMovable(true);
    PgCtrlEdit->setDocumentMode(true);
    PgCtrlEdit->setUsesScrollButtons(true);
    PgCtrlEdit->setElideMode(Qt::ElideNone);
    PgCtrlEdit->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PgCtrlEdit->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int i = PgCtrlEdit->tabBar()->tabAt(p);
        if (i >= 0) {
            QSignalBlocker block(PgCtrlEdit);
            PgCtrlEdit->setCurrentIndex(i);
        }
        PopTab->popup(PgCtrlEdit->tabBar()->mapToGlobal(p));
    });
    connect(PgCtrlEdit, &QTabWidget::currentChanged, this, &TfMain::PgCtrlEditChange);
    connect(PgCtrlEdit, &QTabWidget::tabCloseRequested, this, &TfMain::PgCtrlEditCloseBtnClick);
    rt->addWidget(PgCtrlEdit, 1);
}

void TfMain::BuildStatusBar()
{
    StatusBar = statusBar();
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    const int widths[] = {480, 160, 160};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(StatusBar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The caret panel grows with its text ("Caret at 12345:67 Read only"), which would
        // otherwise be cut off at both ends.
        if (i == 2)
            l->setMinimumWidth(widths[i]);
        else
            l->setFixedWidth(widths[i]);
        l->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setContentsMargins(4, 0, 4, 0);
        StatusPanels[i] = l;
        StatusBar->addWidget(l);
    }
}
