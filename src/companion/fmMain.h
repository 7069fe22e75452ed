// Matchdash's main window: file list, trigger tree and match panel.
#pragma once

#include "SettingsCheck.h"

#include "LoadedFile.h"
#include "MatchFile.h"
#include "YAML.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>

class DirectoryWatch;
class Favorites;
class FavoritesEditor;
class QAction;
class TEditorHandOver;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;
class TPopError;
struct TriggerNode;

// Recent folders, newest first, at most nine.
extern QStringList RecentFolders;

class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

signals:
    // The file list was filled afresh (RefillFileList).
    void FileListRefreshed();

public:

    // ---- state ------------------------------------------------------------------------------
    QString ActiveFlr; // without trailing separator
    DirectoryWatch *FDirectoryWatch = nullptr;
    QStringList FModifiedFiles;
    bool FFormReady = false;
    bool FVersionFailed = false; // the version dialog is on its way: no start-up advice
    QList<QPointer<QWidget>> WindowList;
    bool FIntMod = false;
    bool FMtchChg = false;
    bool FMtchNewMode = false;
    bool FMtchNotSaved = false;
    bool FSkipChgOpts = false;
    bool FTabOnlyMode = false;
    bool FNotificationFired = false;
    std::array<QAction *, 9> fMRUFlrItems{};
    // 1 while a recent folder chosen from the menu waits for the writability check of
    // "Use any folder"; the folder that was active before it is kept to fall back to.
    int smFlrMRUTag = 0;
    QString FPrevActiveFlr;
    // Favourites (kept in the section "Favorites" of the settings file) and their organiser.
    Favorites *emFav = nullptr;
    FavoritesEditor *emFavEd = nullptr;
    // The hand-over of files to Matchsmith (the Edit command); made on first use.
    TEditorHandOver *HandOver();
    // The packages folder (only kept; written as PkgFolder).
    QString emDirMnuDirectory;
    // The file shown in the tree (its list caption), empty when none, and what was loaded of
    // it: document, matches, the shown match and the line end saves write.
    QString FLoadedFile;
    TLoadedFile FLoaded;
    // The document a save has just written, for the reload that follows it.
    // While a file is read off the GUI thread, a load that the window's events ask for
    // meanwhile (a folder-watch report, a click) waits until that read has ended.
    bool FLoadRunning = false;
    std::function<void()> FLoadAfter;
    QList<QPair<int, QString>> FReportsAfterLoad; // folder-watch reports (action, name)
    Orvane::YAML::IYAMLDocumentPtr FJustWritten;
    QString FJustWrittenPath;
    // Pause between write attempts; tests replace it.
    matchfile::SleepFn WriteSleep;
    // Writes a file's bytes (one attempt); tests replace it to make a write fail.
    std::function<void(const QString &path, const QByteArray &bytes)> WriteBytes;
    // When each file came into being as the list first saw it, by full path, on the steady clock
    // (outsidechange::CreatedStamp): a file moved over the shown one keeps the time of its name,
    // not the new file's birth time, and no change of the wall clock moves it.
    QHash<QString, qint64> FFirstSeen;
    // Metadata files already reported as invalid in this run.
    QSet<QString> FReportedMetadata;
    // A metadata file found invalid before the window first showed: named over the window once
    // it is on screen, not alone before it.
    QString FMetadataToReport;

    // ---- main button bar ----------------------------------------------------------------------
    QToolBar *BBMain = nullptr;
    QMenu *PopApp = nullptr;
    std::array<QAction *, 19> iApp{};
    QMenu *PopFlr = nullptr;
    QAction *iFlrDef = nullptr;
    QMenu *smFlrMRU = nullptr;
    QAction *iFlrMRUClr = nullptr;
    QAction *iFlrMRU1 = nullptr, *iFlrMRU2 = nullptr, *iFlrMRU3 = nullptr, *iFlrMRU4 = nullptr,
            *iFlrMRU5 = nullptr, *iFlrMRU6 = nullptr, *iFlrMRU7 = nullptr, *iFlrMRU8 = nullptr,
            *iFlrMRU9 = nullptr;
    QAction *iFlrAny = nullptr;
    QMenu *PopFav = nullptr;
    QMenu *smFav = nullptr;
    QAction *iFavEdit = nullptr;
    QMenu *PopTools = nullptr;
    QAction *iActivBak = nullptr;
    QMenu *PopSort = nullptr;
    QAction *iSortFile = nullptr, *iSortSet = nullptr;
    QMenu *PopCv = nullptr;
    QMenu *PopHlp = nullptr;
    QAction *iHlpDocs = nullptr, *iHlpTips = nullptr, *iHlpTrouble = nullptr, *iHlpAdv = nullptr,
            *iHlpChgLog = nullptr, *iHlpLic = nullptr, *iHlpUp = nullptr;
    QAction *BBMain5Set = nullptr, *BBMain8Abt = nullptr, *BBMain10Exit = nullptr;

    // ---- left side ----------------------------------------------------------------------------
    QSplitter *Splitter = nullptr;
    QWidget *PnlLt = nullptr;
    QTabWidget *PgCtrlFile = nullptr;
    QWidget *TabFile = nullptr;
    QToolBar *BBFile = nullptr;
    QAction *BBFile0New = nullptr, *BBFile1Ren = nullptr, *BBFile2Del = nullptr,
            *BBFile3Edit = nullptr, *BBFile4Show = nullptr, *BBFile5Info = nullptr;
    QListWidget *LVFile = nullptr;
    QWidget *TabTV = nullptr;
    QComboBox *CboBoxFltr = nullptr;
    QLineEdit *EditTVFind = nullptr;
    QTreeWidget *TVTgr = nullptr;
    QWidget *PnlSrch = nullptr;
    QLabel *LblTextSrch = nullptr;
    QLineEdit *EditSrch = nullptr;
    QCheckBox *ChkBoxCase = nullptr, *ChkBoxWord = nullptr;
    QPushButton *BtnSrch = nullptr, *BtnClr = nullptr;
    QListWidget *LVSrch = nullptr;
    QWidget *PnlUp = nullptr;

    // ---- right side ---------------------------------------------------------------------------
    QWidget *PnlRt = nullptr;
    QTabWidget *PgCtrlMtch = nullptr;
    QWidget *TabEdit = nullptr, *TabNil = nullptr, *TabSel = nullptr;
    QLabel *PnlTip = nullptr;
    QPushButton *BtnTipEdit = nullptr;
    QString FRefusedPath; // the file whose refusal the select page shows
    QPushButton *BtnNilNew = nullptr;
    QToolBar *TBError = nullptr;
    QToolButton *TBtnHide = nullptr;
    TPopError *PopError = nullptr;

    // match button bar
    QToolBar *BBMtch = nullptr;
    QMenu *PopNew = nullptr;
    QAction *BBMtch0New = nullptr, *BBMtch1Del = nullptr, *BBMtch2Clone = nullptr,
            *BBMtch3Save = nullptr;
    QAction *iPlainPlain = nullptr, *iPlainHtml = nullptr, *iPlainImg = nullptr,
            *IPlainMkdwn = nullptr, *iRegexPlain = nullptr, *iRegexHtml = nullptr,
            *iRegexImg = nullptr, *iRegexMkdwn = nullptr, *iMultiPlain = nullptr,
            *iMultiHtml = nullptr, *iMultiImg = nullptr, *iMultiMkdwn = nullptr,
            *iPlainShl = nullptr, *iPlainScript = nullptr, *iPlainForm = nullptr;

    // match panel
    QScrollArea *ScrollBox = nullptr;
    QWidget *PnlMain = nullptr;
    QLabel *LblTgr = nullptr, *LblRepl = nullptr;
    QLineEdit *EditTgr = nullptr;
    QPushButton *BtnTgrs = nullptr;
    QPlainTextEdit *MemoRepl = nullptr;
    QLineEdit *EditLbl = nullptr, *EditST = nullptr, *EditCmt = nullptr;
    QPushButton *BtnST = nullptr;
    QGroupBox *GrpWord = nullptr, *GrpForce = nullptr, *GrpCase = nullptr;
    QCheckBox *SldrWord = nullptr, *SldrForce = nullptr, *SldrCase = nullptr;
    QRadioButton *RadWdAll = nullptr, *RadWdLt = nullptr, *RadWdRt = nullptr;
    QRadioButton *RadClip = nullptr, *RadKeys = nullptr;
    QCheckBox *ChkCaps = nullptr;
    QTabWidget *PgCtrlVar = nullptr;
    QWidget *TabClip = nullptr, *TabDate = nullptr, *TabChoice = nullptr, *TabRnd = nullptr,
            *TabEcho = nullptr, *TabForm = nullptr, *TabScript = nullptr, *TabShl = nullptr;
    QCheckBox *SldrClip = nullptr, *SldrDate = nullptr, *SldrChoice = nullptr, *SldrRnd = nullptr,
              *SldrEcho = nullptr;
    QLineEdit *EditClip = nullptr, *EditDate = nullptr, *EditFmt = nullptr, *EditOff = nullptr,
              *EditLoc = nullptr, *EditTz = nullptr, *EditChoice = nullptr, *EditRnd = nullptr,
              *EditNameEcho = nullptr, *EditParamsEcho = nullptr, *EditLang = nullptr,
              *EditPath = nullptr, *EditCmd = nullptr;
    // The shell of a shell var: one Espanso runs on Linux, or the one the shown match names.
    QComboBox *CboBoxShl = nullptr;
    QPushButton *BtnFmt = nullptr, *BtnChoice = nullptr, *BtnRnd = nullptr, *BtnForm = nullptr;
    QPlainTextEdit *MemoChoice = nullptr, *MemoRnd = nullptr, *MemoForm = nullptr;
    QLabel *UrlHlp = nullptr, *UrlClip = nullptr, *UrlDate = nullptr, *UrlChoice = nullptr,
           *UrlEcho = nullptr, *UrlRnd = nullptr, *UrlShl = nullptr, *UrlScript = nullptr,
           *UrlForm = nullptr, *UrlChrono = nullptr;

    // status bar: three panels
    QLabel *StatusPanel[3] = {nullptr, nullptr, nullptr};
    QString StatusText(int panel) const;
    void SetStatusText(int panel, const QString &text);

    // ---- operations ---------------------------------------------------------------------------
    void LoadSettings();
    void SaveSettings();
    static bool DeleteIniKeyIfExists(class IniFile &ini, const QString &section, const QString &key);
    void CheckEditorVersion();
    void VerChk(int wParam, quint32 lParam);
    void UsrAdv();
    void AddMRUFlrEntry(const QString &folder);
    void RemoveMRUFlrEntry(const QString &folder);
    QString GetRecentFolder(int index) const;

    // active folder, recent folders, favourites, folder watch
    void iFlrSelClick(QObject *Sender);
    void iFlrDefClick(QObject *Sender);
    void OnOpenFlrMRU(QObject *Sender);
    void smFlrMRUClick(QObject *Sender);
    void iFlrMRUClrClick(QObject *Sender);
    void BBMain3FavClick(QObject *Sender);
    void emFavFavoritesItemClick(QObject *Sender, const QString &Favorite);
    void NewFlr(QObject *Sender);
    // The state one change report carries to its handling.
    struct ChangeReport
    {
        int Action = 0;
        QString cPath, fName, fPath;
        int lvIdx = -1;
        // when the file came into being, on the steady clock (outsidechange::CreatedStamp)
        qint64 fCreateTime = 0;
    };
    void HandleFolderChange(const ChangeReport &report);
    // The trigger of the match whose edits the panel holds, for questions about them.
    QString EditedMatchName() const;
    void ShowWatcherError(const QString &text);
    // The watch ended on its own (its folder gone or unmounted): the list and the shown file
    // follow what the folder's path holds now.
    void WatchEnded();
    bool FWatcherErrorOpen = false; // the folder watch's error box is open
    QTimer *FListTimer = nullptr;   // the pending refill of RefillFileListSoon
    bool FAdviceWaiting = false;    // the start-up advice waits for it to close
    // The shown file is gone (caption and text tell how) while the panel holds edits: offers to
    // write the file with them under its name or another. True when it was written and is
    // shown; false when the edits are dropped (after the user was told why).
    bool KeepEditsOfLostFile(const QString &caption, const QString &text, const QString &path);

    // file list (metadata file, new, rename, delete)
    void LVInsFiles(const QString &strPath, QListWidget *LV);
    void RefillFileList();
    // The watch's reports that arrive within a moment (many files changed at once) refill the
    // list once.
    void RefillFileListSoon();
    void ShowNoFilePage();
    QString SelectedCaption() const;
    QString SelectedPath() const;
    void ShowPageAlone(QWidget *page, const QString &caption);
    void StopWatch();
    void StartWatch();

    // loading and the trigger tree
    void LVFileDblClickToNode(QObject *Sender, int TgtNode, bool SkipChkMetaData);
    bool IsListedInMetadata(const QString &path) const;
    bool MatchesFilter(const QString &category) const;
    void TVTgrClick(QObject *Sender);
    void EnableAllExceptTabs(QWidget *APanel, QTabWidget *APageControl, QWidget *ATabSheet1,
                             QWidget *ATabSheet2, QWidget *ATabSheet3);
    void DisableAllExceptTab(QWidget *APanel, QTabWidget *APageControl, QWidget *ATabSheet,
                             QWidget *AHideTabSheet1, QWidget *AHideTabSheet2);
    // Hands the selected file to Matchsmith; the outcome is told when it comes (the window
    // stays usable meanwhile, the Edit button waits).
    void EditFile(bool CheckSelected);
    // Hands a file to Matchsmith (the outcome comes to EditFileDone).
    void HandOverFile(const QString &path);
    // Edit under the reason a file was refused.
    void BtnTipEditClick();
    void EditFileDone(int outcome);
    // match panel: editing, field dialogs, saving and the match commands
    void EditMtchChange();
    void PgCtrlVarChange();
    void TabEditShow();
    void BtnTgrsClick();
    void BtnSTClick();
    // The search-terms dialog; typed (a text typed on the Terms button) starts a new term.
    void EditTerms(const QString &typed);
    void BtnChoiceClick();
    void BtnRndClick();
    void BtnFormClick();
    void BtnFmtClick();
    // Why the panel cannot be saved, empty when it can.
    QString PanelProblem() const;
    // The panel's fields, for the save.
    struct TMatchPanelValues PanelValues() const;
    // The panel's fields as they showed the match (the save writes only what differs from them).
    TMatchPanelValues FShownValues;
    // Whether the user changed the word, force-mode or case group since the match was shown.
    bool FWordChanged = false, FForceChanged = false, FCaseChanged = false;
    // The shown match's replacement was empty when it was shown: an empty memo is then no
    // field the user emptied, and other edits of the match can be saved.
    bool FStoredReplEmpty = false;
    // Saves the panel into the match and the file; false (after telling the user) when the
    // panel is refused or the write failed.
    bool BBMtch3SaveClickToNode(QObject *Sender, int TgtNode, bool SkipReload);
    // Puts a text into a memo of the panel; one longer than LongMemoText is kept aside whole
    // (memo property KeptTextProperty, what the panel writes back) and shown in part, read-only.
    static constexpr int LongMemoText = 65536;
    static constexpr int LongMemoShown = 4096;
    static constexpr const char *KeptTextProperty = "keptText";
    static void SetMemoText(QPlainTextEdit *memo, const QString &text);
    // Shows a choice's `values` or a random's `choices` in the var tab's memo. A list the panel
    // cannot edit (ShownList gives a note) is kept aside in kept, what the save writes back, and
    // its button is disabled with the note as its tip; null list: the memo and the state emptied.
    static void ShowList(QPlainTextEdit *memo, QPushButton *button, const Orvane::YAML::IYAMLValuePtr &list,
                         Orvane::YAML::IYAMLValuePtr &kept);
    Orvane::YAML::IYAMLValuePtr FChoiceKept, FRandomKept;
    // What the switch of a variable emptied when it was turned off: turned on again before the
    // panel shows another match, the switch puts it back, so off and on again leaves the variable
    // as it was (only off, then Save, removes it).
    struct TSwitchHeld
    {
        QStringList Texts; // the switch's line fields, in their order
        QString Lines;     // its list field (choice and random), as shown
        Orvane::YAML::IYAMLValuePtr Kept;
    };
    QHash<QCheckBox *, TSwitchHeld> FSwitchHeld;
    // The off side of a switch: holds what its fields show (when they show anything) and empties
    // them. The on side: puts back what the off side held, when the fields are still empty. A list
    // variable also has its list field and the list the panel keeps as written.
    void HoldSwitch(QCheckBox *sw, const QList<QLineEdit *> &edits, QPlainTextEdit *memo = nullptr,
                    QPushButton *button = nullptr, Orvane::YAML::IYAMLValuePtr *kept = nullptr);
    void RestoreSwitch(QCheckBox *sw, const QList<QLineEdit *> &edits, QPlainTextEdit *memo = nullptr,
                       QPushButton *button = nullptr, Orvane::YAML::IYAMLValuePtr *kept = nullptr);
    // A metadata file that could not be written (its old content stays).
    void ShowMetadataWriteError(const std::exception &e);
    void BBMtch3SaveClick();
    // Writes CurrentDoc to path with Matchdash's header; raises on a failed write. The file's
    // name goes into the metadata file unless addToMetadata is false.
    void SaveYamlDocument(const QString &path, bool addToMetadata = true);
    // Before the loaded file is written: when what stands at path is not what was read or last
    // written there (another program changed, replaced or removed it, or its folder is another
    // one now), asks whether to write anyway. False: the user said No, nothing is to be written.
    bool ConfirmWriteLoaded(const QString &path);
    // Counts the clearings of the tree (every load): a field dialog's OK is applied only to the
    // match it was opened for.
    int FPanelGeneration = 0;
    void BBMtch0NewClick(QObject *Sender);
    void CreateNewMatch(int tag);
    void BBMtch2CloneClick();
    void CloneMatch();
    void BBMtch1DelClick();
    // The "*" of TabEdit's caption.
    void SetEditMark(bool on);
    // The node texts of the tree, in order (for callers that report them).
    QStringList NodeTexts() const;
    // The number of matches the tree lists (a match may have several nodes).
    int TreeMatchCount() const;
    // "Matches in filter: " with that number.
    void ShowMatchCount();
    // The trigger a clone of the shown match gets: "CLONE_" before the trigger text, or, when
    // the file already has that trigger, "CLONE2_", "CLONE3_" ... (the first that is free).
    QString CloneTrigger() const;
    // The theme menu's handler for one item (byUser: a failed settings write is told).
    void ApplyTheme(int index, bool byUser = false);

    // sort and search of triggers
    void ConnectSortAndSearch();
    void iSortFileClick();
    void iSortSetClick();
    void BtnSrchClick();
    void BtnClrClick();
    void LVSrchDblClick();
    // Opens the hit file (its list caption), after the unsaved-changes step, and shows the first
    // match whose trigger holds the phrase of the search that found it.
    void OpenSearchHit(const QString &caption);
    // The phrase and options of the search whose hits LVSrch lists.
    QString FSrchPhrase;
    bool FSrchCase = false, FSrchWord = false;
    // The folder whose files the hit list names.
    QString FSrchFolder;

    // the Convert menu
    QAction *iCvAbv = nullptr, *iCvAtx = nullptr, *iCvAhk = nullptr, *iCvBtx = nullptr, *iCvPxp = nullptr,
            *iCvTxb = nullptr, *iCvTxp = nullptr, *iCvCsv = nullptr, *iCvSet = nullptr, *iCvHlp = nullptr;
    void ConnectConvertCommands();
    void iCvAbvClick();
    void iCvAtxClick();
    void iCvAhkClick();
    void iCvBtxClick();
    void iCvPxpClick();
    void iCvTxbClick();
    void iCvTxpClick();
    void iCvCsvClick();
    void iCvSetClick();
    void iCvHlpClick();
    static QString ConvertHelpUrl();
    // Runs the importer of a TConvertSource into a match file the user names.
    void RunConverter(int sourceId);

    // settings, about, help and backup
    void ConnectSettingsAndHelp();
    // The settings dialog on page 0 (Update), 1 (Sort) or 2 (Convert).
    void ShowProps(int page);
    void BBMain5SetClick();
    void BBMain8AbtClick();
    void iActivBakClick();
    void iHlpDocsClick();
    void iHlpTipsClick();
    void iHlpTroubleClick();
    void iHlpChgLogClick();
    void iHlpLicClick();
    void iHlpUpClick();
    // File information of the file selected in the list.
    void BBFile5InfoClick();

public slots:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void EditTVFindChange();
    void ReszKitExitResize();
    void iAppClick();
    void BBFile0NewClick();
    void BBFile1RenClick();
    void BBFile2DelClick();
    void BBFile3EditClick();
    void BBFile4ShowClick();
    void LVFileDblClick();
    void LVFileClick();
    void CboBoxFltrChange();
    void TBtnHideClick();
    void SldrWordSliderChange();
    void SldrForceSliderChange();
    void SldrCaseSliderChange();
    void SldrClipSliderChange();
    void SldrDateSliderChange();
    void SldrChoiceSliderChange();
    void SldrRndSliderChange();
    void SldrEchoSliderChange();
    void BBMain10ExitClick();
    void iHlpAdvClick();
    void OnNotify(int action, const QString &fileName);
    void OnError(int code, const QString &message);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Focus redirection of the panel's list fields to their dialog buttons.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEditorHandOver *FHandOver = nullptr;
    // folder handling
    void BindFolderMenus();
    bool FolderChangeStep();
    void FillFileListAfresh();
    void MoveWatch();
    // Empties the search's hit list when it names files of another folder than the active one.
    void ClearSearchHitsOfOtherFolder();
    void ForgetLoadedFile();
    void ShowSelectFilePage();
    // Shows again the file that was shown before a load that the user cancelled: its document as
    // it is in memory, with node selected (nothing shown when there was none).
    void ShowAgain(const TLoadedFile &file, const QString &caption, int node);

    void BuildUi();
    QWidget *BuildLeft();
    QWidget *BuildRight();
    QWidget *BuildPanel();
    void BuildMainBar();
    bool FormCloseQuery();
    void FormClose();
    void TVTgrChange(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void ShowParseError(const QString &path, const QString &message);
    // A file that was not loaded because it cannot be read, or not without loss: the page says
    // so under caption, and a message box gives the reason.
    void ShowLoadProblem(const QString &caption, const QString &problem);
    void SetSwitch(QCheckBox *sw, bool on);
    void FillPanel();
    // Shows a shell var's shell (empty: none named) without marking the match changed.
    void ShowShell(const QString &shell);
    void ClearTree();
    void ReportInvalidMetadata(const QString &metaPath);
    // The unsaved-changes question; saveTarget is the node to save to and select (-2: the
    // selected node's match). False when the caller must not go on.
    bool ConfirmLeaveMatch(int saveTarget = -2);
    void AttachPanelHandlers();
    void ResetPanel(bool all);
    bool FPanelFilling = false;
    int FFltrIndex = 0; // the filter the tree shows
    // Loads the file again and selects the node of match index matchIndex (-1: the last node).
    void ReloadAndSelectMatch(int matchIndex);
    // After a save that did not reload (the unsaved-changes question's Yes): the tree is made
    // again from the model, which holds what was written, and the saved match is shown.
    void ShowSavedMatch(int matchIndex);
    // The match index the last successful save wrote.
    int FSavedMatch = -1;
    // The nodes of a list in the tree, for the filter category they were made for.
    void FillTree(const QList<TriggerNode> &nodes, const QString &category);
    // the same with the nodes' items made already (the tree takes them)
    void FillTree(const QList<QTreeWidgetItem *> &items, const QString &category);
    // Drops the panel's edits and shows the stored match again; a new or cloned match goes, and
    // the match shown before it comes back.
    void DiscardPanelEdits();
    // The node shown when a new or cloned match was begun, -1 when none.
    int FNodeBeforeNew = -1;
    // The tree's selection made the current node again, once a mouse press that went to
    // another node is done (the press selects the node under the pointer after the change).
    void SelectCurrentNodeLater();
    // The file the find box over the tree searches (full path), empty when none.
    QString FFindFile;
    // Empties the find box over the tree, without a search.
    void ClearTreeFind();
    // Colours the trigger tree for a dark or a light theme.
    void ColourTree(bool dark);
    // Right after a save of the shown match: the model holds what was written, so only that
    // match's nodes are made again and it is shown; false (nothing done) when the tree is not
    // the whole file's.
    bool RefreshWrittenMatch(int matchIndex);
    QString FTreeCategory; // the filter category the tree's nodes were made for, empty: none
    // The match index of the shown node, -1 when none.
    int ShownMatchIndex() const;
    void PgCtrlFileChange(int index);
    int FShownNode = -1;
    int FFilePage = 0;
    QString SettingsPath() const;
    QString WindowStatePath() const; // "Matchdash.ini" in the program's folder
    // The integer settings of the settings file and their ranges.
    static QList<SettingsCheck::TRange> SettingRanges();
    QString FStartSettingsNote; // what the start found wrong in the settings file, told on first show

    bool FShown = false;
    bool FDestroyed = false;
    bool FTreeHandlerAttached = true;
};

// Kind prefixes of the tree's nodes.
namespace nodeprefix {
inline const QString Plain = QStringLiteral("[plain] ");
inline const QString Regex = QStringLiteral("[regex] ");
inline const QString Multi = QStringLiteral("[multi] ");
inline const QString Form = QStringLiteral("[form] ");
inline const QString Script = QStringLiteral("[script] ");
inline const QString Shell = QStringLiteral("[shell] ");
} // namespace nodeprefix

// Shows a modal dialog centred on owner, then frees it; returns its result.
int ShowModalCentred(class QDialog *dlg, QWidget *owner);

// The filter categories of the tree, in the order of the filter box.
QStringList FilterCategories();

struct TriggerNode
{
    QString text;
    int index;
};
// The nodes of a match sequence under a filter category (its text); raises what the YAML
// library raises for a malformed match.
// The backup archive's path in a folder for a time ("espanso_backup_yyMMdd_HHmmss.zip") and its
// comment.
QString BackupArchiveName(const QString &folder, const QDateTime &now);
QString BackupComment(const QString &activeFolder, const QDateTime &now);

// The tree's items of the nodes (no widget touched: made on any thread).
QList<QTreeWidgetItem *> TreeItems(const QList<TriggerNode> &nodes);
QList<TriggerNode> BuildTriggerNodes(const Orvane::YAML::IYAMLSequencePtr &matches,
                                     const QString &category);
// The nodes of the matches first to last - 1 alone.
QList<TriggerNode> BuildTriggerNodes(const Orvane::YAML::IYAMLSequencePtr &matches, const QString &category,
                                     int first, int last);
