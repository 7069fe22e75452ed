// The "Espanso match builder": a modeless dialog in which one match entry of
// the matches sequence is composed from input fields. Every change recomposes
// the entry (the build) into the read-only preview on the right; Copy puts it
// on the clipboard. The builder never writes into a tab or a file.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QWidget;
class SyntaxMemo;

// Texts of the build: the YAML forms of the values.
namespace BuilderText {
// Leading and trailing characters up to code 32 removed.
QString Trimmed(const QString &text);
// Empty after trimming.
bool IsBlank(const QString &text);
// The single-quoted form ('' for every '). A text that holds a line break or
// another character a single-quoted scalar cannot carry is written in the
// double-quoted form with escapes instead, so that it loads back unchanged.
QString Quoted(const QString &text);
// The text as it stands when it loads back unchanged as a plain scalar (in a
// flow sequence when inFlow) in Matchsmith and in Matchdash, which refuses a plain
// value holding , [ ] { } anywhere; else Quoted(text).
QString Scalar(const QString &text, bool inFlow = false);
// The lines of a memo text (a final line break starts no further line).
QStringList MemoLines(const QString &text);
} // namespace BuilderText

// The confirmation balloon shown over a button: an image, a bold title and a
// text; it appears after a delay and hides itself after a while.
class TBalloonHint : public QFrame
{
    Q_OBJECT
public:
    explicit TBalloonHint(QWidget *owner);
    int ImageIndex = 5; // index into the main window's image list
    int Delay = 500;     // ms until it appears
    int HideAfter = 1500; // ms it stays
    QString Title() const;
    QString Text() const;
    // Sets the texts now and shows the balloon below the widget after Delay.
    void ShowHint(QWidget *over, const QString &title, const QString &text);
    void HideHint();
    bool Pending() const; // the balloon is waiting to appear

private:
    void Appear();
    QLabel *FImage = nullptr;
    QLabel *FTitle = nullptr;
    QLabel *FText = nullptr;
    QTimer *FShowTimer = nullptr;
    QTimer *FHideTimer = nullptr;
    QPointer<QWidget> FOver;
};

class TfBuilder : public QDialog
{
    Q_OBJECT
public:
    explicit TfBuilder(QWidget *parent = nullptr);
    ~TfBuilder() override;

    // The eleven parts of the build, in the order they are joined.
    enum Part {
        ptTrigger, ptComment, ptReplace, ptLabel, ptTerms, ptWord, ptCase, ptStyle, ptForce, ptForm,
        ptVars, PartCount
    };
    // The variable kinds, one block each (the page order of PgCtrlVar).
    enum VarKind { vkChoice, vkClipboard, vkDate, vkEcho, vkRandom, vkScript, vkShell, VarCount };

    // The build: the parts joined (what the preview shows).
    QString Build() const;
    QString PartText(Part part) const { return FParts[part]; }
    QString VarBlock(VarKind kind) const { return FBlocks[kind]; }
    // Preview colours and analyzer for a dark or light theme.
    void ApplyPreviewTheme(bool dark);
    bool PreviewDark() const { return FPreviewDark; }

    // Used flags of the "Add to build" buttons (0 = not yet added, 1 = added).
    int BtnAddFrmTag = 0, BtnAddChoTag = 0, BtnAddClpTag = 0, BtnAddDatTag = 0, BtnAddRanTag = 0,
        BtnAddScrTag = 0, BtnAddShlTag = 0;

    // --- controls -----------------------------------------------------------------------
    QSplitter *SplBuild = nullptr;
    QWidget *PnlLeft = nullptr, *PnlRight = nullptr;
    QGroupBox *GpBoxTrig = nullptr;
    QRadioButton *RadSgl = nullptr, *RadMulti = nullptr, *RadRegx = nullptr;
    QLineEdit *EditTrig = nullptr;
    QTabWidget *PgCtrlStr = nullptr;
    QWidget *TabLbl = nullptr, *TabCmt = nullptr, *TabTrm = nullptr;
    QLineEdit *EditLbl = nullptr, *EditCmt = nullptr, *EditTrm = nullptr;
    QTabWidget *PgCtrlRepl = nullptr;
    QWidget *TabRepl = nullptr, *TabFrm = nullptr, *TabVar = nullptr;
    QRadioButton *RadLnRepl = nullptr, *RadFldRepl = nullptr, *RadLitRepl = nullptr, *RadMkdRepl = nullptr,
                 *RadHtmRepl = nullptr, *RadImgRepl = nullptr;
    QLineEdit *EditRepl = nullptr;
    QPlainTextEdit *MemoRepl = nullptr;
    QGroupBox *GpBoxImg = nullptr;
    QLineEdit *EditImg = nullptr;
    QRadioButton *RadLnFrm = nullptr, *RadFldFrm = nullptr, *RadLitFrm = nullptr, *RadCbFrm = nullptr,
                 *RadLbFrm = nullptr;
    QLineEdit *EditFrm = nullptr;
    QPlainTextEdit *MemoFrm = nullptr;
    QWidget *PnlFrmVal = nullptr;
    std::array<QLineEdit *, 6> EditFrmVal{};
    QTabWidget *PgCtrlVar = nullptr;
    QWidget *TabCho = nullptr, *TabClp = nullptr, *TabDat = nullptr, *TabEco = nullptr, *TabRan = nullptr,
            *TabScr = nullptr, *TabShl = nullptr;
    std::array<QLineEdit *, 5> EditChoVal{};
    QLineEdit *EditClp = nullptr;
    QLineEdit *EditDat = nullptr, *EditFmt = nullptr, *EditLoc = nullptr;
    QLineEdit *EditNameEco = nullptr, *EditEco = nullptr;
    QPlainTextEdit *MemoEco = nullptr;
    QRadioButton *RadLnEco = nullptr, *RadFldEco = nullptr, *RadLitEco = nullptr;
    std::array<QLineEdit *, 5> EditRan{};
    std::array<QLineEdit *, 5> EditArg{};
    QComboBox *ComboShl = nullptr;
    QLineEdit *EditCmd = nullptr;
    QCheckBox *ChkTrim = nullptr;
    QPushButton *BtnAddFrm = nullptr, *BtnAddCho = nullptr, *BtnAddClp = nullptr, *BtnAddDat = nullptr,
                *BtnAddEco = nullptr, *BtnAddRan = nullptr, *BtnAddScr = nullptr, *BtnAddShl = nullptr;
    QGroupBox *GpBoxOpt = nullptr;
    QCheckBox *ChkWd = nullptr;
    QRadioButton *RadWd = nullptr, *RadLt = nullptr, *RadRt = nullptr;
    QCheckBox *ChkForce = nullptr;
    QRadioButton *RadClip = nullptr, *RadKeys = nullptr;
    QCheckBox *ChkCase = nullptr, *ChkCap = nullptr;
    SyntaxMemo *MemoPre = nullptr;
    QPushButton *BtnNew = nullptr, *BtnCopy = nullptr, *BtnClose = nullptr;
    TBalloonHint *BlnHint = nullptr;
    // The help links (outside documentation).
    QLabel *LblHlpMatch = nullptr, *LblHlpImg = nullptr, *LblHlpFrm = nullptr, *LblHlpCho = nullptr,
           *LblHlpClp = nullptr, *LblHlpDat = nullptr, *LblHlpFmt = nullptr, *LblHlpEco = nullptr,
           *LblHlpRan = nullptr, *LblHlpScr = nullptr, *LblHlpShl = nullptr;

public slots:
    void BtnNewClick();
    void BtnCopyClick();
    void BtnCloseClick();
    void BtnAddFrmClick();
    void BtnAddChoClick();
    void BtnAddClpClick();
    void BtnAddDatClick();
    void BtnAddEcoClick();
    void BtnAddRanClick();
    void BtnAddScrClick();
    void BtnAddShlClick();
    void reject() override; // Escape: as Close

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QMetaObject::Connection FFocusChangedConnection;
    void BuildForm();
    QWidget *BuildReplacePage();
    QWidget *BuildFormPage();
    QWidget *BuildVarPages();
    QWidget *BuildOptions();
    void ConnectEvents();

    void RefreshPreview();
    void TrigKindChange(QRadioButton *button, bool checked);
    void EditTrigChange();
    void EditCmtChange();
    void EditLblChange();
    void EditTrmChange();
    void ReplKindChange(QRadioButton *button, bool checked);
    void ReplChange();
    void WordChange();
    void CaseChange();
    void ForceChange();
    void FrmKindChange(QRadioButton *button, bool checked);
    void EcoKindChange();
    void UpdateAddButtons(QPushButton *button, bool wanted, int usedTag = 0);
    void AddBlock(VarKind kind, const QStringList &lines, bool outputReplace);
    void VarPageChange(int index);
    void FocusChanged(QWidget *old, QWidget *now);
    void ClearVarPage(QWidget *page);
    void SetWordOptionsEnabled(bool enabled);
    void UpdateOptionChoices();
    void CenterOnOwner();

    std::array<QString, PartCount> FParts;
    std::array<QString, VarCount> FBlocks;
    QString FVarsBody; // the added blocks joined, without the header
    QButtonGroup *FGrpTrig = nullptr, *FGrpRepl = nullptr, *FGrpFrm = nullptr, *FGrpEco = nullptr,
                 *FGrpWd = nullptr, *FGrpForce = nullptr;
    bool FPreviewDark = false;
    bool FCentered = false;
};

// The one builder of the run (nullptr until the first "Builder" click; cleared
// when it is destroyed).
extern QPointer<TfBuilder> fBuilder;
