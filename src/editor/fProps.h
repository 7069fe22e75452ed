// Matchsmith's settings dialog: editor options, the folders in use, the update
// check and its interval, the match sort order and the converter options.
#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <functional>

class IniFile;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class TfMain;
class WebUpdate;

// Without widgets: the texts the Paths page shows and copies.
struct TPathSet
{
    QString Active, Def, Cfg, PorDef, PorCfg, Pkg; // PorDef / PorCfg empty: not assigned
};
namespace PropsText {
// The portable match and config folders of a packages folder ".../match/packages".
void PortableFromPackages(const QString &pkgFolder, QString &porDef, QString &porCfg);
// The portable folders beside a running Espanso executable (empty when the
// folder ".espanso/match" is not there).
void PortableFromExecutable(const QString &exePath, QString &porDef, QString &porCfg);
// "Copy all paths" (subfolders false) and "Copy all paths plus subfolders";
// lines joined by CR LF. defSubs / pkgSubs: the direct subfolders.
QString AllPaths(const TPathSet &p, bool subfolders, const QStringList &defSubs = {},
                 const QStringList &pkgSubs = {});
// The direct subfolders of a folder, full native paths by name; false when
// the folder does not exist.
bool Subfolders(const QString &folder, QStringList &out);
// The sort rows for the four stored places; places that are not a
// permutation of 0..3 give the default order.
QStringList SortRows(const QList<int> &places);
// "Date of next automatic check: ..." for an interval (0 never).
QString NextCheckText(int interval, const QDate &lastDate);
} // namespace PropsText

class TfProps : public QDialog
{
    Q_OBJECT
public:
    enum class Page { None, Paths, Update, Sort, Cv };
    // The four category names of the sort list, in the default order.
    static const QStringList &SortNames();

    explicit TfProps(TfMain *main, QWidget *parent = nullptr);
    ~TfProps() override;

    // The tags of the pages an opener can mark.
    int TabPathsTag = 0, TabUpdateTag = 0, TabSortTag = 0, TabCvTag = 0;

    QToolButton *BtnGen = nullptr, *BtnStyle = nullptr, *BtnPaths = nullptr, *BtnUpdate = nullptr,
                *BtnSort = nullptr, *BtnCv = nullptr;
    QStackedWidget *PgCtrlNav = nullptr;
    QWidget *TabGen = nullptr, *TabStyle = nullptr, *TabPaths = nullptr, *TabUpdate = nullptr,
            *TabSort = nullptr, *TabCv = nullptr;
    // General
    QComboBox *ComboLnNum = nullptr, *ComboWdWrap = nullptr;
    QCheckBox *ChkLastSet = nullptr, *ChkRtMargin = nullptr, *ChkHints = nullptr, *ChkLnBg = nullptr,
              *ChkZoom = nullptr, *ChkPath = nullptr;
    QSpinBox *EditRtMargin = nullptr, *EditTabSp = nullptr, *EditIndentSp = nullptr;
    QPushButton *BtnCancelGen = nullptr, *BtnSaveGen = nullptr;
    // Style
    QListWidget *LBFont = nullptr;
    QSpinBox *EditFontSize = nullptr;
    QCheckBox *ChkStyleDef = nullptr;
    QPlainTextEdit *MemoSample = nullptr;
    QPushButton *BtnCancelStyle = nullptr, *BtnSaveStyle = nullptr;
    QString SampleFontName;
    int SampleFontSize = 11;
    // Paths
    QGroupBox *GpBoxPaths = nullptr;
    QRadioButton *RadActive = nullptr, *RadDef = nullptr, *RadCfg = nullptr, *RadPorDef = nullptr,
                 *RadPorCfg = nullptr, *RadPkg = nullptr;
    QToolButton *BtnCopy = nullptr;
    QMenu *PopCopy = nullptr;
    QAction *iCopySel = nullptr, *iCopyAll = nullptr, *iCopySub = nullptr;
    QLabel *UrlHlpPaths = nullptr;
    QPushButton *BtnClosePath = nullptr;
    // Update
    QLabel *LblVerLocal = nullptr, *LblVerWeb = nullptr, *PnlInfo = nullptr, *LblChkDat = nullptr;
    QToolButton *BtnUpdateMan = nullptr;
    QLabel *UrlDwnLbl = nullptr, *UrlChgLbl = nullptr;
    QRadioButton *RadUp00 = nullptr, *RadUp03 = nullptr, *RadUp07 = nullptr, *RadUp28 = nullptr;
    QPushButton *BtnCloseUp = nullptr;
    WebUpdate *UpMan = nullptr;
    // Sort
    QGroupBox *GpBoxSort = nullptr;
    QCheckBox *ChkSortAll = nullptr;
    QPlainTextEdit *MemoSortYml = nullptr;
    QListWidget *ListBoxYml = nullptr;
    QPushButton *BtnUp = nullptr, *BtnDwn = nullptr, *BtnCancelYaml = nullptr, *BtnSaveYaml = nullptr;
    QLabel *URLHlpYml = nullptr;
    // Convert
    QGroupBox *GpBoxCv = nullptr;
    QPlainTextEdit *MemoCv = nullptr;
    QCheckBox *ChkCvSort = nullptr, *ChkCvWd = nullptr, *ChkCvCase = nullptr, *ChkCvDup = nullptr,
              *ChkCvLn = nullptr;
    QLabel *URLHlpCv = nullptr;
    QPushButton *BtnCancelCv = nullptr, *BtnSaveCv = nullptr;

    // The sample text of the Style page.
    QString SampleText() const;

    // Handlers.
    void FormShow();
    void ComboLnNumChange();
    void ComboWdWrapChange();
    void LBFontClick();
    void EditFontSizeChange();
    void ChkStyleDefClick();
    void RadPathsClick();
    void iCopySelClick();
    void iCopyAllClick();
    void iCopySubClick();
    void TabUpdateShow();
    void RadUpValueChanged(QRadioButton *radio);
    void BtnUpdateManClick();
    void TabSortShow();
    void ChkSortAllClick();
    void RefreshUpDown();
    void BtnUpClick();
    void BtnDwnClick();
    void BtnSavePropsClick();
    void BtnCancelPropsClick();

    // The web pages of the links.
    static QString PageUrl(const QString &path);

protected:
    // A check still waiting for its host ends with the window.
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void ShowPage(QToolButton *button, QWidget *page);
    void WriteKey(const std::function<void(IniFile &)> &change);
    void SetSample(const QString &name, int size);
    bool SampleIsDefault() const;
    // Selects the font of that name in LBFont, or the family that stands in for it here.
    void SelectFontItem(const QString &name);
    TPathSet ShownPaths() const;
    void Copied(const QString &text, const QString &what);

    TfMain *FMain = nullptr;
    QString FIni;
    bool FShown = false;
};
