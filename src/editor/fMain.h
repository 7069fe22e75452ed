// Matchsmith's main window: menus, toolbars, the left panel with the file list,
// the editor tabs and the status bar, the settings file and the start and close
// of the program.
#pragma once

#include "SettingsCheck.h"
#include "FileWriter.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QUrl;
class QWidget;

class DirectoryWatch;
class Favorites;
class FavoritesEditor;
class FindFile;
class IniFile;
class QProcess;
class QTimer;
class SingleInstance;
class SyntaxMemo;
class SyntaxTreeView;
class TfEdit;
class THeaderMenuItem;
class TPopError;

// The directory menu of the packages: only its folder and the portable flag are used.
struct TDirectoryMenu
{
    QString Directory; // the packages folder, empty when none is known
    int Tag = 0;       // 1 while the portable layout is active
};

class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    // iniPath: the settings file (default: beside the executable, see IniFile);
    // arguments: the command line with the program at index 0 (default: the
    // application's arguments).
    explicit TfMain(const QString &iniPath = QString(),
                    const QStringList &arguments = QStringList(),
                    QWidget *parent = nullptr);
    ~TfMain() override;

    // --- state other parts of the program use ---
    QString ActiveFlr;                     // the active folder, no trailing separator
    TDirectoryMenu emDirMnu;               // packages folder and portable flag
    int miNewTag = 1;                      // the next untitled number
    int PopZoomTag = 2;                    // the zoom step (index of the zoom item)
    int SADYTag = 0;                       // 1 while a dark theme is active
    QStringList UntitledNumbers;           // freed untitled numbers, natural order
    QStringList MRUFileList;               // recent files, newest first
    QStringList MRUFlrList;                // recent folders, newest first
    int LVFindTag = 0;                     // 1 while result rows carry full paths
    int ThemeIndex = 0;                    // the theme applied now

    QString IniPath() const { return FIniPath; }
    // The integer settings of the settings file and their ranges.
    static QList<SettingsCheck::TRange> SettingRanges();
    QStringList Arguments() const { return FArgs; }
    bool ReadOnlyRun() const { return FReadOnly; }
    bool ShowPath() const;                 // ComponentProps/ShowPath
    QString ProductVersion() const;
    QString StatusPanelText(int index) const;

    // Documents and tabs.
    TfEdit *OpenFile(const QString &AFileName);
    // Why a path given on the command line cannot be opened as a file (a
    // folder, a link to nothing); "" when it can be tried.
    static QString CommandLineFileProblem(const QString &path);
    // Its reason alone ("" when the file may be opened).
    static QString CommandLineFileReason(const QString &path);
    TfEdit *CreateFrame();
    TfEdit *AFrame() const;
    void SetAFrame(TfEdit *frame);
    TfEdit *Frames(int index) const;
    int FrameCount() const;
    int ModifiedFrameCount() const;
    SyntaxMemo *CurrentEditor() const { return FCurrentEditor; }
    void SetCurrentEditor(SyntaxMemo *memo);
    enum class SaveAnswer { Yes, No, Cancel, All };
    SaveAnswer ConfirmSave(TfEdit *frame, bool several);
    // Saves a frame; false when nothing was written (dialog cancelled,
    // overwrite declined).
    bool SaveFrame(TfEdit *frame, bool asNew);
    void CloseFrame(TfEdit *frame);
    bool CloseOneFrame(TfEdit *frame); // with the save question; false = cancelled
    static bool UTF8FileBOM(const QString &fileName);
    void UpdateTitle();
    // Closes the given tabs from the last to the first with the save questions;
    // false when the user cancelled (the tabs not yet closed stay open).
    bool CloseFrames(const QList<TfEdit *> &frames);
    // The number a new untitled tab takes: the smallest one no open untitled
    // tab holds.
    int NextUntitledNumber() const;
    // Asks whether a tab's file is to be read again: lead, then, when the tab holds unsaved
    // changes, that a reload discards them (No is then the default button), then "Do you want
    // to reload it?". True for Yes.
    bool AskReloadTab(TfEdit *frame, const QString &caption, const QString &lead);
    static QString ReloadDiscardsNote();

    // Recent lists.
    void AddMRUFileEntry(const QString &AFileName);
    void RemoveMRUFileEntry(const QString &AFileName);
    int GetMRUFileCount() const { return MRUFileList.size(); }
    QString GetMRUFileEntry(int index) const;
    void AddMRUFlrEntry(const QString &AFlrName);
    void RemoveMRUFlrEntry(const QString &AFlrName);
    QString GetMRUFlrEntry(int index) const;

    // Trigger tree: bind it to a memo with the pop-up menu PopTV, or unbind it and leave the
    // placeholder "Open a YML file to see triggers".
    void BindTriggerTree(SyntaxMemo *memo);
    void UnbindTriggerTree();
    int TriggerNodeCount() const;

    // The error pane above the editor tabs. It keeps the entries it was shown with: its box
    // drops them down even after another operation has filled the viewer, and it leaves when
    // none is left (the active folder changed, every failed file was saved so that it loads).
    void ShowErrorPane();
    void HideErrorPane();
    void ErrorPaneFolderChanged();
    void ErrorPaneFileSaved(const QString &path);
    void PopErrorAboutToDropDown();
    QString ErrorPaneText() const { return FErrorPaneText; }

    // File list.
    void LVInsFiles(const QString &strPath);
    void RefreshFileList();
    void ShowNoYmlFilesNote();
    // The selected row of the file list (a current row alone is no selection), nullptr when none.
    QListWidgetItem *SelectedFileItem() const;
    // Selects the row of that file name, when the list has one.
    void SelectFileRow(const QString &caption);

    // The days rule of the automatic update check: true when a check is due.
    static bool UpdateCheckDue(int checkInterval, const QDate &lastDate, const QDate &today);
    bool UpdateCheckStarted() const { return FUpdateCheckStarted; }

    static void DeleteIniKeyIfExists(IniFile &Ini, const QString &Section, const QString &Key);

    // Toolbar looks.
    int ToolbarHeight() const;
    int GlyphHeight() const { return FGlyphHeight; }

    // --- controls (named as they are known throughout the program) ---
    QMenuBar *MnuMain = nullptr;
    QMenu *mFile = nullptr, *mEdit = nullptr, *mFolder = nullptr, *mFav = nullptr, *mImp = nullptr,
          *mPkg = nullptr, *mTools = nullptr, *mConvert = nullptr, *mHelp = nullptr;
    QMenu *miMRUFile = nullptr, *miMRUFlr = nullptr, *smImp = nullptr, *smCmd = nullptr;
    QAction *miNew = nullptr, *actOpen = nullptr, *actSave = nullptr, *actSaveAs = nullptr,
            *actSaveAll = nullptr, *actClose = nullptr, *actCloseAll = nullptr, *actExit = nullptr,
            *ecPrnSetup = nullptr, *ecPrnPre = nullptr, *ecPrint = nullptr;
    QAction *miFileMRUFileClr = nullptr, *miFlrMRUFlrClr = nullptr;
    std::array<QAction *, 9> fMRUFileItems{};
    std::array<QAction *, 9> fMRUFlrItems{};
    QAction *ecUndo = nullptr, *ecRedo = nullptr, *ecCut = nullptr, *ecCopy = nullptr,
            *ecPaste = nullptr, *ecClear = nullptr, *ecSelAll = nullptr, *ecFind = nullptr,
            *ecReplace = nullptr, *ecGoTo = nullptr, *actUnTabSel = nullptr;
    QAction *miFlrDef = nullptr, *miFlrCfg = nullptr, *miFlrPorDef = nullptr, *miFlrPorCfg = nullptr,
            *miFlrSel = nullptr, *miActivOpen = nullptr, *miPkgOpen = nullptr, *miFlrPath = nullptr;
    QActionGroup *FlrGroup = nullptr;
    QAction *miFav = nullptr;
    QAction *miImpMatch = nullptr, *miImpHlp = nullptr;
    QAction *miPkgSel = nullptr, *miPkgReload = nullptr, *miPkgList = nullptr, *miPkgMatch = nullptr,
            *miPkgHub = nullptr;
    QAction *miActivBak = nullptr, *miYmlChk = nullptr, *miDupChk = nullptr, *miActivCopy = nullptr,
            *miListMatch = nullptr, *miListPkg = nullptr, *miListPath = nullptr, *miHexUni = nullptr,
            *miProps = nullptr;
    QAction *miCvAbv = nullptr, *miCvAtx = nullptr, *miCvAhk = nullptr, *miCvBtx = nullptr,
            *miCvPxp = nullptr, *miCvTxb = nullptr, *miCvTxp = nullptr, *miCvCsv = nullptr,
            *miCvSet = nullptr, *miCvHlp = nullptr;
    QAction *miDocs = nullptr, *miTips = nullptr, *miSync = nullptr, *miShortcuts = nullptr,
            *miUpdate = nullptr, *miChgLog = nullptr, *miLicense = nullptr, *miStats = nullptr,
            *miUses = nullptr, *miAbt = nullptr;

    QToolBar *TBMain = nullptr, *TBSub = nullptr, *TBError = nullptr;
    QToolButton *TBtnNew = nullptr, *TBtnOpen = nullptr, *TBtnSave = nullptr, *TBtnSaveAll = nullptr,
                *TBtnClose = nullptr, *TBtnUndo = nullptr, *TBtnRedo = nullptr, *TBtnFind = nullptr,
                *TBtnRepl = nullptr, *TBtnPrint = nullptr;
    QToolButton *TBtnUp = nullptr, *TBtnDn = nullptr, *TBtnFold = nullptr, *TBtnMatch = nullptr,
                *TBtnBuild = nullptr, *TBtnDate = nullptr, *BtnMatches = nullptr, *TBtnLog = nullptr;
    QToolButton *BtnTheme = nullptr, *BtnZoom = nullptr, *BtnWrap = nullptr, *BtnYaml = nullptr;
    QToolButton *TBtnHide = nullptr;
    TPopError *PopError = nullptr;
    QAction *NewMatch = nullptr;

    QMenu *PopTB = nullptr, *PopTheme = nullptr, *PopZoom = nullptr, *PopWrap = nullptr,
          *PopYaml = nullptr, *PopEdit = nullptr, *smNewMatch = nullptr, *PopTab = nullptr,
          *PopFile = nullptr, *PopTV = nullptr, *PopGutter = nullptr;
    QAction *iHide = nullptr, *iShow = nullptr, *iSml = nullptr, *iStd = nullptr;
    std::array<QAction *, 19> iTheme{};
    std::array<QAction *, 8> iZoom{};
    QAction *iWrapNo = nullptr, *iWrapRt = nullptr, *iWrapWin = nullptr;
    QAction *iSortFile = nullptr, *iYamlSet = nullptr, *iAllWord = nullptr, *iAllCase = nullptr,
            *iReOrder = nullptr, *iIndentStd = nullptr, *iIndentMax = nullptr;
    std::array<QAction *, 10> iIns{};
    std::array<QAction *, 10> iAdd{};
    THeaderMenuItem *HdrInsert = nullptr, *HdrAdd = nullptr;
    QAction *iTabCloseOther = nullptr, *iTabCloseLt = nullptr, *iTabCloseRt = nullptr,
            *iTabReload = nullptr, *iTabPath = nullptr, *iTabFileInfo = nullptr, *iTabFlr = nullptr,
            *iTabSort = nullptr;
    QAction *iFileTgl = nullptr, *iFileDel = nullptr, *iFileRen = nullptr, *iFilePath = nullptr,
            *iFileInfo = nullptr, *iFileFlr = nullptr, *iFileList = nullptr;
    QAction *iTVText = nullptr, *iTVNone = nullptr, *iGutFold = nullptr, *iGutUnfold = nullptr;

    QSplitter *SplMain = nullptr;
    QWidget *PnlLt = nullptr, *PnlRt = nullptr, *PnlUp = nullptr, *PnlFind = nullptr;
    SyntaxMemo *MemoUp = nullptr; // made with the first update notice (UpdateNoticeMemo)
    QPushButton *BtnUpHide = nullptr;
    QTabWidget *PgCtrlFile = nullptr;
    QWidget *TabFiles = nullptr, *TabTriggers = nullptr, *TabCookbook = nullptr, *TabList = nullptr;
    QListWidget *LVFile = nullptr, *LVFind = nullptr;
    QLabel *LblFind = nullptr;
    QLineEdit *EditFind = nullptr;
    QCheckBox *ChkBoxCase = nullptr, *ChkBoxWord = nullptr;
    QPushButton *BtnFind = nullptr, *BtnClr = nullptr;
    SyntaxTreeView *TVFile = nullptr;
    QLineEdit *EditTVFind = nullptr;
    QToolBox *FrameBar = nullptr;
    QPlainTextEdit *MemoList = nullptr;
    QPushButton *BtnList = nullptr, *BtnListAll = nullptr;
    QGroupBox *GpBoxList = nullptr;
    QCheckBox *ChkListImp = nullptr, *ChkListStd = nullptr, *ChkListMulti = nullptr,
              *ChkListRegex = nullptr, *ChkListFile = nullptr;
    QRadioButton *RadLblWith = nullptr, *RadLblWo = nullptr, *RadLblAll = nullptr;
    QTabWidget *PgCtrlEdit = nullptr;
    QStatusBar *StatusBar = nullptr;
    std::array<QLabel *, 3> StatusPanels{};

    FindFile *FindFileComp() const { return FFindFile; }
    // The file that keeps the window placement.
    QString WindowStatePath() const;

    // --- Espanso commands and log (fMainTools.cpp) ---
    // The caption that marks the log tab.
    static QString LogTabCaption() { return QStringLiteral("Espanso log (read-only)"); }
    int TBtnLogTag = 0;                     // 1 while a reload from the log tab itself runs
    int EspansoCmdTimeoutMs = 30000;        // the bound of one run of Espanso's tool
    // Tools menu and the Log button.
    void miActivBakClick();
    void miActivCopyClick();
    void miListMatchClick();
    void miListPkgClick();
    void miListPathClick();
    void miHexUniClick();
    void TBtnLogClick();
    // Runs Espanso's tool with args and shows its output in a new tab headed
    // with label; false (and an error box) when the tool did not run.
    bool RunEspansoCommand(const QStringList &args, const QString &label, const QString &missingText,
                           bool refuseUnderWine);
    // The text of the list of match files that the file list copies put on the clipboard;
    // placeholderRows: without subfolders, the file list's placeholder rows count as rows.
    QString ActiveFolderFileList(bool subfolders, bool placeholderRows = true) const;
    // --- end of Espanso commands and log ---

    // --- folder, favourites, packages and imports menus (fMainFolder.cpp) ---
    Favorites *emFav = nullptr;            // the favourites, listed in mFav behind miFav
    FavoritesEditor *emFavEd = nullptr;    // shows the organiser
    int miMRUFlrTag = 0;                   // 1 while a recent folder is handed to miFlrSelClick
    // The bound of the run of "espanso path" that looks for the packages folder at start; the
    // run never holds the window's start, its answer is taken when it comes.
    int EspansoPathTimeoutMs = 4000;
    bool PackagesSearchRunning() const { return FPathRun != nullptr; }
    // Makes the folder in ActiveFlr the active folder: list, setting, status bar, watch.
    // False when the setting could not be written (the user has been told).
    bool NewFlr();
    // Writes the settings a user's command changed; a failure is told (unless
    // tell is false: it was told already in the same command).
    bool WriteSettings(IniFile &ini, bool tell = true);
    // One key of the program's section, written at once; a failure is told.
    bool WriteSetting(const QString &key, const QString &value);
    void miFlrDefClick();
    void miFlrCfgClick();
    void miFlrPorClick(QAction *Sender);    // miFlrPorDef or miFlrPorCfg
    void miFlrSelClick();
    void miMRUFlrClick();
    void miMRUFileClick();
    void miActivOpenClick();
    void miPkgOpenClick();
    void miFlrPathClick();
    void miFlrPkgSelClick();
    void miPkgReloadClick();
    void miPkgListClick();
    void miPkgMatchClick();
    void miPkgHubClick();
    void miFavClick();
    void emFavFavoritesItemClick(const QString &Favorite);
    void mImpClick();                       // fills smImp: run each time the Imports menu opens
    void miImpFileClick(QAction *item);
    void miImpMatchClick();
    void miImpHlpClick();
    static QString PackagesHubUrl();
    QString ImportsHelpUrl() const;
    // The packages folder as the settings file holds it now (empty: none).
    QString StoredPkgFolder() const;
    // A path as a menu item's caption ("&" doubled, so that it shows as itself).
    static QString MenuCaption(const QString &path);
    // --- end of folder menus ---

    // --- hand-over, dropped files, recent lists (fMainHandOver.cpp) ---
    // A copy-data record from another program of the user; the reply is 1 when the file it
    // names was opened, 0 otherwise (any other record, a bad text, a missing file), and
    // BusyReply while work of the window runs (nothing is opened then).
    qint32 WMCopyData(quint32 dwData, const QByteArray &data);
    static constexpr qint32 BusyReply = 2;
    // Opens the file of a hand-over text and finds its search text; false when no file opened.
    bool OpenFileAndFindTerm(const QString &Text);
    // 1 while the window can take a hand-over: shown, enabled, no modal dialog open;
    // BusyReply while work of the window runs under its progress dialog; else 0.
    qint32 ReadyForHandOver() const;
    // The command line of a second start (without the program): opens its file or runs its
    // "-fem" search, after the reply, once no work of the window runs. 1 when it will, 0 (and
    // a message) when its file is missing.
    qint32 SecondStart(const QStringList &args);
    // Runs step once no work of the window runs (at once, queued, when none does).
    void WhenFree(const std::function<void()> &step);
    // Answers the hand-over frames of the guard's socket from now on.
    void AttachHandOver(SingleInstance *guard);
    // Opens each dropped path; folders, missing files and files that fail open nothing.
    void DropFiles(const QStringList &paths);
    // Local files dropped on target (a widget that takes drops of its own, such as an editor)
    // open in tabs; other drops go on to it.
    void AcceptFileDrops(QWidget *target);
    void OnOpenMRUFile(int index);          // item index + 1 was clicked
    void OnOpenMRUFlr(int index);
    void miFileMRUFileClrClick();
    void miFlrMRUFlrClrClick();
    // --- end of hand-over ---

    // --- folder-watch reaction (fMainWatch.cpp) ---
    DirectoryWatch *FolderWatch() const { return FDirectoryWatch; }
    // Points the watch at the active folder (stopped while the folder does not exist).
    void MoveWatch();
    // Notes what a file on disk is now, so that a watch report of this very state asks nothing
    // (a save of our own, the state a reload question was answered for).
    void NoteDiskState(const QString &path);
    // Before a tab writes its file: when another program changed, replaced or removed the file
    // since the tab loaded, saved or was asked about it, asks whether to overwrite it. False
    // when the user says No (nothing is to be written).
    bool ConfirmOverwriteChanged(const QString &path);
    // --- end of folder-watch reaction ---

    // --- match builder (fMainBuilder.cpp) ---
    // "Builder": shows the one match builder (created on the first click), brought forward
    // with its current state.
    void TBtnBuildClick();
    // Gives the builder's preview the dark or light colours (after a theme change).
    void BuilderThemeChanged(bool dark);
    // --- end of match builder ---

    // --- match templates (fMainTempl.cpp) ---
    // The template pop-up shown at the caret by the new-match action.
    class TTemplatePopup *ecTempl = nullptr;
    // The new-match action: opens ecTempl at the caret of the current editor; it is
    // enabled exactly while there is a current editor. The update also enables the
    // skeleton items while the active tab is writable.
    void NewMatchExecute();
    void NewMatchUpdate();
    // The "New Espanso match" submenu: skeleton index (0 Basic .. 9 Word, the menu
    // order) inserted at the caret of the active tab, or added at the end of its file.
    void iInsClick(int index);
    void iAddClick(int index);
    // "Date": the date format builder; the format it gives goes in at the caret of the
    // active tab (when that tab is writable).
    void TBtnDateClick();
    // --- end of match templates ---

    // --- YAML tools (fMainYaml.cpp) ---
    // The Yaml button's tools on the active tab; each puts its result into a new untitled tab.
    void iSortFileClick();
    void iAllMatchClick(QAction *item);   // iAllWord or iAllCase
    void iIndentFileClick(QAction *item); // iIndentStd or iIndentMax
    // --- end of YAML tools ---

    // --- re-orderer, CSV export, file information, match lists (fMainReports.cpp) ---
    // "Reorder keys in all matches" of the Yaml button: the re-orderer on the active tab's file.
    void iReOrderClick();
    // "Current file to CSV": the export of the active tab's file.
    void miCvCsvClick();
    // "YML file info" of the tab menu (sender iTabFileInfo) and of the file list (iFileInfo).
    void FileInfoDlg(const QString &senderName);
    // --- end of re-orderer, CSV export, file information, match lists ---

    // --- converters (fMainConvert.cpp) ---
    // The importers of the Convert menu and its help command.
    void miCvAbvClick();
    void miCvAtxClick();
    void miCvAhkClick();
    void miCvBtxClick();
    void miCvPxpClick();
    void miCvTxbClick();
    void miCvTxpClick();
    void miCvHlpClick();
    // The page "Help on conversion" opens.
    QString ConvertHelpUrl() const;
    // Runs one importer (a TConvertSource): intro box, open dialog, reading,
    // options, then the result in a new tab or a match file.
    void RunConverter(int source);
    // --- end of converters ---

    // --- find, replace, go to line, printing (fMainSearch.cpp) ---
    // The find and replace dialogs, bound to the active tab's memo; each is made the first time
    // it is needed (null until then).
    class TFindDialog *ecFindDlg = nullptr;
    class TReplaceDialog *ecReplDlg = nullptr;
    class TFindDialog *FindDialog();
    class TReplaceDialog *ReplaceDialog();
    QPointer<SyntaxMemo> FSearchMemo; // the memo the dialogs search
    QAction *ecFindNext = nullptr, *ecFindPrev = nullptr; // F3, Shift+F3
    // The printer of the print commands (made on first use).
    class QsciPrinter *ecPrinter = nullptr;
    void BindSearchDialogs(SyntaxMemo *memo);
    void ecFindExecute();
    void ecReplaceExecute();
    void ecFindNextExecute(bool reverse);
    void ecGoToExecute();
    void ecPrintExecute();
    void ecPrnPreExecute();
    void ecPrnSetupExecute();
    // Prints a frame's text in the light colours on white, whatever the theme,
    // through a printer the caller set up; false when there is nothing to print.
    bool PrintFrame(TfEdit *frame, class QsciPrinter *printer);
    // --- end of find, replace, printing ---

    // --- help menu, settings and about boxes, update notice (fMainHelp.cpp) ---
    // A page of the program's web site.
    static QString HelpPageUrl(const QString &path);
    // The host of the update check (ComponentProps/UpdateHost).
    QString UpdateHost() const;
    // Opens a web page in the browser (through OpenUrlHook when set: tests).
    void OpenWebPage(const QString &url);
    std::function<void(const QUrl &)> OpenUrlHook;
    // The settings dialog on a page (a TfProps::Page), the about box on a page (0 About,
    // 1 Stats, 2 Uses).
    void ShowProps(int page);
    void ShowAbout(int page);
    class WebUpdate *UpAuto = nullptr;
    class LinkHighlighter *LnkHlUp = nullptr;
    bool UpAutoRunning() const;
    void UpAutoUpdateAvailable(const QString &actualVersion, const QString &newVersion);
    void UpAutoDownloadError();
    SyntaxMemo *UpdateNoticeMemo();
    void ColourUpdateNotice();
    // --- end of help menu ---

    // --- view commands (fMainView.cpp) ---
    void TBtnUpClick();
    void TBtnDnClick();
    void TBtnFoldClick();
    void iGutFoldClick();
    void iGutUnfoldClick();
    // --- end of view commands ---

signals:
    // The automatic update check is due (the show handler found its interval passed).
    void AutoUpdateCheckRequested();
    // The file list was filled afresh from the active folder (RefreshFileList).
    void FileListRefreshed();

public slots:
    void UpdateStatusBar(SyntaxMemo *Sender);
    // The new untitled frame, or nullptr when the tab limit refused it.
    TfEdit *actNewFileExecute();
    void actOpenExecute();
    void actSaveExecute();
    void actSaveAsExecute();
    void actSaveAllExecute();
    void actCloseExecute();
    void actCloseAllExecute();
    void actExitExecute();
    void iThemeClick(int index);
    void iZoomClick(int index);
    void iWrapClick(QAction *item);
    void iHideClick();
    void iShowClick();
    void iSmlClick();
    void iStdClick();
    void BtnUpHideClick();
    void TBtnHideClick();
    void BtnListAllClick();
    void ChkListClick();
    void BtnListClick();
    // Left panel pages.
    void PgCtrlFileChange();
    void EditTVFindChange();
    void iTVTextClick();
    void iTVNoneClick();
    // The content of cookbook group index (0 to 3), made when the group is first opened.
    QWidget *FrameBarItemsCreateFrame(int index);
    void LVFileDblClick();
    void PgCtrlEditChange(int index);
    void PgCtrlEditCloseBtnClick(int index);
    // Tabs into spaces in the current editor (the selection, or the whole text).
    void actUnTabSelExecute();
    // Tab pop-up.
    void PopTabPopup();
    void iTabCloseOtherClick();
    void iTabCloseLtClick();
    void iTabCloseRtClick();
    void iTabReloadClick();
    void iTabPathClick();
    void iTabFlrClick();
    void iTabSortClick();
    // File list pop-up.
    void PopFilePopup();
    void iFileTglClick();
    void iFileDelClick();
    void iFileRenClick();
    void iFilePathClick();
    void iFileFlrClick();
    void iFileListClick();
    // Find panel.
    void BtnFindClick();
    void BtnClrClick();
    void LVFindDblClick();
    // Folder watch reports.
    void OnNotify(int Action, const QString &FileName);
    void OnError(int ErrorCode, const QString &ErrorMessage);
    // A folder stands at the active folder's path again and is watched: the list shows it.
    void OnFolderReturned();
    // The automatic update check (started by the show handler when due).
    void UpdateAutoCheck();
    // fMainYaml.cpp: the YAML tools' message for a file that is gone or cannot be read ("File
    // not read"), with the reason message gives.
    static void ShowFileNotRead(const QString &path, const QString &message);

protected:
    void FormCreate();
    // Commands built in files of their own: each connects its actions and buttons.
    void ConnectToolCommands();    // fMainTools.cpp: backup, file list copy, Espanso commands, log
    void ConnectBuilderCommands(); // fMainBuilder.cpp: the match builder
    void ConnectConvertCommands(); // fMainConvert.cpp: the Convert menu
    void ConnectTemplateCommands(); // fMainTempl.cpp: match skeletons and templates
    void ConnectYamlTools();       // fMainYaml.cpp: the Yaml button's tools
    static void ShowNoMatchesSection(); // fMainYaml.cpp: the tools' message for a file without one
    void ConnectSearchCommands();  // fMainSearch.cpp: find, replace, go to line, print
    void ConnectHelpCommands();    // fMainHelp.cpp: help menu, settings, about, update check
    void ConnectViewCommands();    // fMainView.cpp: moving lines, folding, the right panel
    void ConnectFolderCommands();  // fMainFolder.cpp: Folder, Favorites, Imports, Packages menus
    void ConnectHandOverCommands(); // fMainHandOver.cpp: the recent lists' items
    void ConnectReportCommands();  // fMainReports.cpp: re-orderer, CSV, file information, match lists
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void LoadSettings();
    void SaveSettings();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString FErrorPaneText, FErrorPaneStatus, FErrorPaneFolder;
    void BuildActions();
    void BuildMenus();
    void BuildToolbars();
    void BuildLeftPanel();
    void BuildRightPanel();
    void BuildStatusBar();
    void BuildPopups();
    void ApplyToolbarLooks();
    void ApplyTheme(int index);
    void RefreshIcons();
    void ConnectEditActions();
    void ConnectDocCommands();
    void SetUpFileSearch(const QString &phrase, bool caseSensitive, bool wholeWord);
    void UpdateUntitledState();
    void SelectedFileRow(QString &caption, QString &path) const;
    void FindPackagesFolder(IniFile &ini);
    void StartPackagesSearch();
    void PackagesSearchDone(const QString &found);
    void ApplyPackagesFolder(IniFile &ini, const QString &folder);
    void LayoutChecked(QAction *item);
    void FindInActiveMemo(const QString &term);
    void RunFemSearch(const QString &phrase);
    void EditActionsUpdate();
    void FrameTitleChanged(TfEdit *frame);
    void ApplyFrameSettings(TfEdit *frame);
    void UpdateCaption();
    void EnableYamlCommands(bool on);
    void UpAutoCheckDone();
    friend class TfProps;

    QString FIniPath;
    QString FStartSettingsNote; // what the start found wrong in the settings file, told on first show
    QStringList FArgs;
    int FEarlyTheme = -1; // the theme the constructor applied before any widget existed
    bool FReadOnly = false;
    bool FNotificationFired = false;
    bool FShown = false;
    bool FDestroyed = false;
    QMetaObject::Connection FFocusChangedConnection;
    bool FUpdateCheckStarted = false;
    bool FTreePopup = false; // the trigger tree offers PopTV
    int FGlyphHeight = 24;
    SyntaxMemo *FCurrentEditor = nullptr;
    QPointer<TfEdit> FNoticeFrame; // the tab in front when the status bar's note appeared
    DirectoryWatch *FDirectoryWatch = nullptr;
    FindFile *FFindFile = nullptr;
    QStringList FFindHits; // find in files: the hits of the search that runs
    QProcess *FPathRun = nullptr;   // "espanso path" at start, while it runs
    QTimer *FPathTimer = nullptr;
    int FPkgGeneration = 0;
    QAction *FCheckedLayout = nullptr; // the layout item checked, nullptr for none
    QString FHandedFolder;             // the recent folder handed to miFlrSelClick        // a packages folder set by the user outdates the start's search
    // which file, its content's size and write time, and its folder (a chmod changes none)
    using DiskState = FileWriter::TDiskState;
    static DiskState ReadDiskState(const QString &path);
    // Our own rename of oldPath (whose state was before) to newPath: the tabs that hold the file
    // take the new name, and what they had seen of it counts under the new name, so the watch's
    // report of the rename asks nothing; a change they had not seen is still asked about.
    void FollowRenamedFile(const QString &oldPath, const QString &newPath, const DiskState &before);
    QHash<QString, DiskState> FKnownStates; // by path: the state last loaded, saved or reloaded
    int FSavesRunning = 0;                  // our own saves under way (nothing on disk is asked about)
    QHash<QString, DiskState> FDeclinedStates; // by path: a state another program wrote, not reloaded
    QTimer *FReloadTimer = nullptr;         // the reports of one save are taken together
    QTimer *FListTimer = nullptr;           // the reports of one burst refresh the list once
    // The file list is refreshed once for all the watch's reports that arrive within a moment.
    void RefreshFileListSoon();
    QString FReloadPath;
    // onlyKnown: ask only when the state the tab loaded is known and the file's differs.
    void AskReload(const QString &path, bool onlyKnown = false);
};

extern TfMain *fMain;
