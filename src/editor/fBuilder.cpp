#include "fBuilder.h"

#include "DesktopOpen.h"
#include "EspansoShells.h"
#include "Glyphs.h"
#include "SyntaxMemo.h"
#include "Themes.h"
#include "fMain.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

QPointer<TfBuilder> fBuilder;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString OutputReplace = QStringLiteral("    replace: '{{output}}'\r\n");

// Where the help links lead.
const QString EspansoDocsHost = QStringLiteral("https://espanso.org");
const QString ChronoDocsHost = QStringLiteral("https://docs.rs");
const QString ExtensionsPath = QStringLiteral("/docs/matches/extensions/");

bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Characters that YAML cannot carry unescaped (and line breaks).
bool NeedsEscape(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t')
        return false;
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F) || IsLineBreak(c) || u == 0xFEFF
           || u == 0xFFFE || u == 0xFFFF;
}

QString DoubleQuoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        switch (u) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\0"); break;
        case 0x85: out += QStringLiteral("\\N"); break;
        case 0x2028: out += QStringLiteral("\\L"); break;
        case 0x2029: out += QStringLiteral("\\P"); break;
        default:
            if (NeedsEscape(c) || c.isSurrogate())
                out += u <= 0xFF ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                                 : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// True for a text that is already a complete quoted scalar ('..' with inner
// quotes doubled, or ".." without an unescaped inner quote).
bool IsQuotedScalar(const QString &t)
{
    if (t.size() < 2)
        return false;
    const QChar q = t.front();
    if ((q != QLatin1Char('\'') && q != QLatin1Char('"')) || t.back() != q)
        return false;
    for (QChar c : t)
        if (NeedsEscape(c))
            return false;
    const QString inner = t.mid(1, t.size() - 2);
    if (q == QLatin1Char('\''))
        return !QString(inner).replace(QStringLiteral("''"), QString()).contains(QLatin1Char('\''));
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('\\')) {
            ++i;
            if (i >= inner.size())
                return false;
        } else if (inner.at(i) == QLatin1Char('"')) {
            return false;
        }
    }
    return true;
}

// Lines joined, each with a line break.
QString Lines(const QStringList &lines)
{
    QString out;
    for (const QString &l : lines)
        out += l + CRLF;
    return out;
}

// Block scalar lines: every line trimmed, behind the indent.
QStringList IndentedLines(const QString &memoText, int indent)
{
    QStringList out;
    const QString pad(indent, QLatin1Char(' '));
    for (const QString &l : BuilderText::MemoLines(memoText))
        out << pad + BuilderText::Trimmed(l);
    return out;
}

QString TrimTrailing(QString text)
{
    int n = int(text.size());
    while (n > 0 && text.at(n - 1).unicode() <= 32)
        --n;
    text.truncate(n);
    return text;
}

QLineEdit *NewEdit(QWidget *parent, const QString &name, const QString &placeholder = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    e->setClearButtonEnabled(false);
    return e;
}

QPlainTextEdit *NewMemo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setTabChangesFocus(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

QRadioButton *NewRadio(QWidget *parent, const QString &name, const QString &caption, QButtonGroup *group)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    group->addButton(r);
    return r;
}

QCheckBox *NewCheck(QWidget *parent, const QString &name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QPushButton *NewButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                       int image = -1)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setDefault(false);
    if (image >= 0)
        b->setIcon(Glyphs::ILMain()->icon(image));
    return b;
}

QLabel *NewLink(QWidget *parent, const QString &name, const QString &caption, const QString &url)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), caption.toHtmlEscaped()));
    l->setTextFormat(Qt::RichText);
    // Opened here, so that a link without a browser to open it is told.
    l->setOpenExternalLinks(false);
    QObject::connect(l, &QLabel::linkActivated, l, [](const QString &link) { DesktopOpen::openUrl(QUrl(link)); });
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    l->setToolTip(url);
    return l;
}

QWidget *NewPage(QTabWidget *tabs, const QString &name, const QString &caption)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(name);
    tabs->addTab(w, caption);
    return w;
}

// The row at the foot of a page: its button on the left, a help link on the right.
QHBoxLayout *FootRow(QPushButton *button, QLabel *link)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (button)
        row->addWidget(button);
    row->addStretch(1);
    if (link)
        row->addWidget(link);
    return row;
}

// Unchecks every button of an exclusive group.
void UncheckGroup(QButtonGroup *group, bool silent)
{
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons()) {
        QSignalBlocker block(silent ? b : nullptr);
        b->setChecked(false);
    }
    group->setExclusive(true);
}

} // namespace

// ---- texts ----------------------------------------------------------------------------

namespace BuilderText {

QString Trimmed(const QString &text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

bool IsBlank(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

QString Quoted(const QString &text)
{
    for (QChar c : text)
        if (NeedsEscape(c) || c.isSurrogate())
            return DoubleQuoted(text);
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Scalar(const QString &text, bool inFlow)
{
    if (text.isEmpty())
        return Quoted(text);
    const QChar first = text.front();
    const QChar last = text.back();
    bool plain = first.unicode() > 32 && last.unicode() > 32 && !first.isSpace() && !last.isSpace()
                 && !QStringLiteral("-?:,[]{}#&*!|>'\"%@`").contains(first) && last != QLatin1Char(':');
    for (int i = 0; plain && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (NeedsEscape(c) || c.isSurrogate())
            plain = false;
        else if (c == QLatin1Char(':') && (inFlow || (i + 1 < text.size() && text.at(i + 1).isSpace())))
            plain = false;
        else if (c == QLatin1Char('#') && (inFlow || text.at(i - 1).isSpace()))
            plain = false;
        else if (QStringLiteral(",[]{}").contains(c))
            plain = false; // in a flow a separator; Matchdash refuses them in any plain value
    }
    return plain ? text : Quoted(text);
}

QStringList MemoLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar &c : t)
        if (IsLineBreak(c))
            c = QLatin1Char('\n');
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

} // namespace BuilderText

using namespace BuilderText;

// ---- balloon hint -----------------------------------------------------------------------

TBalloonHint::TBalloonHint(QWidget *owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BlnHint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    FImage = new QLabel(this);
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("BlnHintTitle"));
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("BlnHintText"));
    auto *lay = new QGridLayout(this);
    lay->setContentsMargins(8, 6, 10, 6);
    lay->setHorizontalSpacing(8);
    lay->addWidget(FImage, 0, 0, 2, 1, Qt::AlignTop);
    lay->addWidget(FTitle, 0, 1);
    lay->addWidget(FText, 1, 1);
    FShowTimer = new QTimer(this);
    FShowTimer->setSingleShot(true);
    connect(FShowTimer, &QTimer::timeout, this, &TBalloonHint::Appear);
    FHideTimer = new QTimer(this);
    FHideTimer->setSingleShot(true);
    connect(FHideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QString TBalloonHint::Title() const { return FTitle->text(); }
QString TBalloonHint::Text() const { return FText->text(); }
bool TBalloonHint::Pending() const { return FShowTimer->isActive(); }

void TBalloonHint::ShowHint(QWidget *over, const QString &title, const QString &text)
{
    FOver = over;
    FTitle->setText(title);
    FText->setText(text);
    FImage->setPixmap(Glyphs::ILMain()->pixmap(ImageIndex, 16, devicePixelRatioF()));
    hide();
    FHideTimer->stop();
    FShowTimer->start(Delay);
}

void TBalloonHint::HideHint()
{
    FShowTimer->stop();
    FHideTimer->stop();
    hide();
}

void TBalloonHint::Appear()
{
    if (!FOver || !FOver->isVisible())
        return;
    adjustSize();
    const QPoint at = FOver->mapToGlobal(QPoint(FOver->width() / 2 - width() / 2, FOver->height() + 2));
    move(at);
    show();
    raise();
    FHideTimer->start(HideAfter);
}

// ---- the dialog ----------------------------------------------------------------------------

TfBuilder::TfBuilder(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fBuilder"));
    setWindowTitle(QStringLiteral("Espanso match builder"));
    setWindowIcon(Glyphs::ILExtra()->icon(0));
    setModal(false);
    // The main window's close ends the program even while the builder is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    BuildForm();
    ConnectEvents();

    // Creation state.
    RadSgl->setChecked(true);
    RadFldRepl->setChecked(true);
    RadWd->setChecked(true);
    RadLnFrm->setChecked(true);
    RadLnEco->setChecked(true);
    {
        QSignalBlocker block(ComboShl);
        ComboShl->addItems(EspansoLinuxShells());
        ComboShl->setCurrentIndex(-1);
    }
    {
        QSignalBlocker block(PgCtrlVar);
        PgCtrlVar->setCurrentWidget(TabDat);
    }
    for (QPushButton *b : {BtnAddFrm, BtnAddCho, BtnAddClp, BtnAddDat, BtnAddEco, BtnAddRan, BtnAddScr, BtnAddShl})
        b->setEnabled(false);
    UpdateOptionChoices();
    RefreshPreview();
}

TfBuilder::~TfBuilder()
{
    // Deleting the children moves the focus: not into a half-destroyed form.
    disconnect(FFocusChangedConnection);
}

void TfBuilder::BuildForm()
{
    const int hgap = 6;

    // --- left panel: the inputs ---
    PnlLeft = new QWidget(this);
    PnlLeft->setObjectName(QStringLiteral("PnlLeft"));
    PnlLeft->setMinimumWidth(294);
    PnlLeft->setMaximumWidth(432);
    auto *left = new QVBoxLayout(PnlLeft);
    left->setContentsMargins(0, 0, hgap, 0);
    left->setSpacing(6);

    GpBoxTrig = new QGroupBox(QStringLiteral(" Trigger "), PnlLeft);
    GpBoxTrig->setObjectName(QStringLiteral("GpBoxTrig"));
    FGrpTrig = new QButtonGroup(this);
    RadSgl = NewRadio(GpBoxTrig, QStringLiteral("RadSgl"), QStringLiteral("Single"), FGrpTrig);
    RadMulti = NewRadio(GpBoxTrig, QStringLiteral("RadMulti"), QStringLiteral("Multi"), FGrpTrig);
    RadRegx = NewRadio(GpBoxTrig, QStringLiteral("RadRegx"), QStringLiteral("Regex"), FGrpTrig);
    EditTrig = NewEdit(GpBoxTrig, QStringLiteral("EditTrig"));
    {
        auto *lay = new QVBoxLayout(GpBoxTrig);
        lay->setContentsMargins(8, 4, 8, 8);
        lay->setSpacing(4);
        auto *row = new QHBoxLayout;
        row->addWidget(RadSgl);
        row->addWidget(RadMulti);
        row->addWidget(RadRegx);
        row->addStretch(1);
        lay->addLayout(row);
        lay->addWidget(EditTrig);
    }
    left->addWidget(GpBoxTrig);

    PgCtrlStr = new QTabWidget(PnlLeft);
    PgCtrlStr->setObjectName(QStringLiteral("PgCtrlStr"));
    TabLbl = NewPage(PgCtrlStr, QStringLiteral("TabLbl"), QStringLiteral("Label"));
    TabCmt = NewPage(PgCtrlStr, QStringLiteral("TabCmt"), QStringLiteral("Comment"));
    TabTrm = NewPage(PgCtrlStr, QStringLiteral("TabTrm"), QStringLiteral("Search terms"));
    EditLbl = NewEdit(TabLbl, QStringLiteral("EditLbl"));
    EditCmt = NewEdit(TabCmt, QStringLiteral("EditCmt"));
    EditTrm = NewEdit(TabTrm, QStringLiteral("EditTrm"));
    for (auto [page, edit] : {std::pair{TabLbl, EditLbl}, {TabCmt, EditCmt}, {TabTrm, EditTrm}}) {
        auto *lay = new QVBoxLayout(page);
        lay->setContentsMargins(6, 6, 6, 6);
        lay->addWidget(edit);
    }
    PgCtrlStr->setFixedHeight(PgCtrlStr->sizeHint().height());
    left->addWidget(PgCtrlStr);

    PgCtrlRepl = new QTabWidget(PnlLeft);
    PgCtrlRepl->setObjectName(QStringLiteral("PgCtrlRepl"));
    PgCtrlRepl->setUsesScrollButtons(false);
    TabRepl = BuildReplacePage();
    TabFrm = BuildFormPage();
    TabVar = BuildVarPages();
    PgCtrlRepl->addTab(TabRepl, QStringLiteral("Replace"));
    PgCtrlRepl->addTab(TabFrm, QStringLiteral("Form"));
    PgCtrlRepl->addTab(TabVar, QStringLiteral("Variable"));
    left->addWidget(PgCtrlRepl, 1);

    left->addWidget(BuildOptions());

    // --- right panel: the preview ---
    PnlRight = new QWidget(this);
    PnlRight->setObjectName(QStringLiteral("PnlRight"));
    PnlRight->setMinimumWidth(424);
    PnlRight->setMaximumWidth(570);
    auto *right = new QVBoxLayout(PnlRight);
    right->setContentsMargins(hgap, 0, 0, 0);
    right->setSpacing(6);
    auto *caption = new QLabel(QStringLiteral("Build"), PnlRight);
    caption->setObjectName(QStringLiteral("LblPre"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    right->addWidget(caption);
    MemoPre = new SyntaxMemo(PnlRight);
    MemoPre->setObjectName(QStringLiteral("MemoPre"));
    MemoPre->setReadOnly(true);
    MemoPre->setEolMode(QsciScintilla::EolWindows);
    MemoPre->setEditorFont(QStringLiteral("Consolas"), 10);
    MemoPre->setShowLineNumbers(true);
    MemoPre->setFocusPolicy(Qt::ClickFocus);
    right->addWidget(MemoPre, 1);
    BtnNew = NewButton(PnlRight, QStringLiteral("BtnNew"), QStringLiteral("New"),
                       QStringLiteral("Discard build and start new build"), 2);
    BtnCopy = NewButton(PnlRight, QStringLiteral("BtnCopy"), QStringLiteral("Copy"), QStringLiteral("Copy build"), 5);
    BtnClose = NewButton(PnlRight, QStringLiteral("BtnClose"), QStringLiteral("Close"),
                         QStringLiteral("Discard build and close"), 12);
    {
        auto *row = new QHBoxLayout;
        row->addWidget(BtnNew);
        row->addWidget(BtnCopy);
        row->addStretch(1);
        row->addWidget(BtnClose);
        right->addLayout(row);
    }
    BlnHint = new TBalloonHint(this);

    SplBuild = new QSplitter(Qt::Horizontal, this);
    SplBuild->setObjectName(QStringLiteral("SplBuild"));
    SplBuild->setChildrenCollapsible(false);
    SplBuild->addWidget(PnlLeft);
    SplBuild->addWidget(PnlRight);
    SplBuild->setStretchFactor(0, 0);
    SplBuild->setStretchFactor(1, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addWidget(SplBuild);

    setMinimumSize(748, 600);
    setMaximumSize(1024, 600);
    resize(900, 600);
    SplBuild->setSizes({432, 448});
}

QWidget *TfBuilder::BuildReplacePage()
{
    auto *page = new QWidget(PgCtrlRepl);
    page->setObjectName(QStringLiteral("TabRepl"));
    FGrpRepl = new QButtonGroup(this);
    RadLnRepl = NewRadio(page, QStringLiteral("RadLnRepl"), QStringLiteral("Line"), FGrpRepl);
    RadFldRepl = NewRadio(page, QStringLiteral("RadFldRepl"), QStringLiteral("Folded"), FGrpRepl);
    RadLitRepl = NewRadio(page, QStringLiteral("RadLitRepl"), QStringLiteral("Literal"), FGrpRepl);
    RadMkdRepl = NewRadio(page, QStringLiteral("RadMkdRepl"), QStringLiteral("Markdown"), FGrpRepl);
    RadHtmRepl = NewRadio(page, QStringLiteral("RadHtmRepl"), QStringLiteral("HTML"), FGrpRepl);
    RadImgRepl = NewRadio(page, QStringLiteral("RadImgRepl"), QStringLiteral("Image"), FGrpRepl);
    EditRepl = NewEdit(page, QStringLiteral("EditRepl"), QStringLiteral("Replacement text"));
    MemoRepl = NewMemo(page, QStringLiteral("MemoRepl"));
    GpBoxImg = new QGroupBox(QStringLiteral(" Path to image "), page);
    GpBoxImg->setObjectName(QStringLiteral("GpBoxImg"));
    EditImg = NewEdit(GpBoxImg, QStringLiteral("EditImg"));
    (new QVBoxLayout(GpBoxImg))->addWidget(EditImg);
    LblHlpMatch = NewLink(page, QStringLiteral("LblHlpMatch"), QStringLiteral("Help on matches"),
                          EspansoDocsHost + QStringLiteral("/docs/matches/basics/"));
    LblHlpImg = NewLink(page, QStringLiteral("LblHlpImg"), QStringLiteral("Help on images"),
                        EspansoDocsHost + QStringLiteral("/docs/matches/basics/#image-matches"));

    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(6, 6, 6, 6);
    auto *radios = new QGridLayout;
    radios->addWidget(RadLnRepl, 0, 0);
    radios->addWidget(RadFldRepl, 0, 1);
    radios->addWidget(RadLitRepl, 0, 2);
    radios->addWidget(RadMkdRepl, 1, 0);
    radios->addWidget(RadHtmRepl, 1, 1);
    radios->addWidget(RadImgRepl, 1, 2);
    lay->addLayout(radios);
    lay->addWidget(EditRepl);
    lay->addWidget(MemoRepl, 1);
    lay->addWidget(GpBoxImg);
    lay->addStretch(0);
    auto *links = new QHBoxLayout;
    links->addWidget(LblHlpMatch);
    links->addStretch(1);
    links->addWidget(LblHlpImg);
    lay->addLayout(links);
    return page;
}

QWidget *TfBuilder::BuildFormPage()
{
    auto *page = new QWidget(PgCtrlRepl);
    page->setObjectName(QStringLiteral("TabFrm"));
    FGrpFrm = new QButtonGroup(this);
    RadLnFrm = NewRadio(page, QStringLiteral("RadLnFrm"), QStringLiteral("Line"), FGrpFrm);
    RadFldFrm = NewRadio(page, QStringLiteral("RadFldFrm"), QStringLiteral("Folded"), FGrpFrm);
    RadLitFrm = NewRadio(page, QStringLiteral("RadLitFrm"), QStringLiteral("Literal"), FGrpFrm);
    RadCbFrm = NewRadio(page, QStringLiteral("RadCbFrm"), QStringLiteral("Choice box"), FGrpFrm);
    RadLbFrm = NewRadio(page, QStringLiteral("RadLbFrm"), QStringLiteral("List box"), FGrpFrm);
    EditFrm = NewEdit(page, QStringLiteral("EditFrm"), QStringLiteral("Form text, fields as [[name]]"));
    MemoFrm = NewMemo(page, QStringLiteral("MemoFrm"));
    PnlFrmVal = new QWidget(page);
    PnlFrmVal->setObjectName(QStringLiteral("PnlFrmVal"));
    auto *grid = new QGridLayout(PnlFrmVal);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        EditFrmVal[i] = NewEdit(PnlFrmVal, QStringLiteral("EditFrmVal%1").arg(i + 1),
                                QStringLiteral("Value %1").arg(i + 1));
        grid->addWidget(EditFrmVal[i], i / 2, i % 2);
    }
    BtnAddFrm = NewButton(page, QStringLiteral("BtnAddFrm"), QStringLiteral("Add to build"),
                          QStringLiteral("Clear entry and remove variable"));
    LblHlpFrm = NewLink(page, QStringLiteral("LblHlpFrm"), QStringLiteral("Help on form extension"),
                        EspansoDocsHost + QStringLiteral("/docs/matches/forms/"));

    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(6, 6, 6, 6);
    auto *radios = new QGridLayout;
    radios->addWidget(RadLnFrm, 0, 0);
    radios->addWidget(RadFldFrm, 0, 1);
    radios->addWidget(RadLitFrm, 0, 2);
    radios->addWidget(RadCbFrm, 1, 0);
    radios->addWidget(RadLbFrm, 1, 1);
    lay->addLayout(radios);
    lay->addWidget(EditFrm);
    lay->addWidget(MemoFrm, 1);
    lay->addWidget(PnlFrmVal);
    lay->addStretch(0);
    lay->addLayout(FootRow(BtnAddFrm, LblHlpFrm));
    return page;
}

QWidget *TfBuilder::BuildVarPages()
{
    auto *host = new QWidget(PgCtrlRepl);
    host->setObjectName(QStringLiteral("TabVar"));
    auto *hostLay = new QVBoxLayout(host);
    hostLay->setContentsMargins(4, 4, 4, 4);
    PgCtrlVar = new QTabWidget(host);
    PgCtrlVar->setObjectName(QStringLiteral("PgCtrlVar"));
    PgCtrlVar->setUsesScrollButtons(true);
    PgCtrlVar->setElideMode(Qt::ElideNone);
    // Seven pages in the left panel: compact tabs, so that all of them show side by side.
    PgCtrlVar->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; min-width: 0px; }"));
    hostLay->addWidget(PgCtrlVar);

    const QString hint = QStringLiteral("Add variable to build");
    auto help = [](QWidget *p, const QString &name, const QString &kind) {
        return NewLink(p, name, QStringLiteral("Help on %1 extension").arg(kind),
                       EspansoDocsHost + ExtensionsPath + QStringLiteral("#%1-extension").arg(kind));
    };
    auto form = [](QWidget *page) {
        auto *lay = new QVBoxLayout(page);
        lay->setContentsMargins(6, 6, 6, 6);
        auto *f = new QFormLayout;
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        f->setVerticalSpacing(4);
        lay->addLayout(f);
        return std::pair{lay, f};
    };
    auto fiveValues = [&](QWidget *page, std::array<QLineEdit *, 5> &edits, const QString &prefix,
                          const QString &label, QPushButton *&button, const QString &buttonName, QLabel *link) {
        auto [lay, f] = form(page);
        for (int i = 0; i < 5; ++i) {
            edits[i] = NewEdit(page, prefix + QString::number(i + 1));
            f->addRow(QStringLiteral("%1 %2:").arg(label).arg(i + 1), edits[i]);
        }
        button = NewButton(page, buttonName, QStringLiteral("Add to build"), hint);
        lay->addStretch(1);
        lay->addLayout(FootRow(button, link));
    };

    TabCho = NewPage(PgCtrlVar, QStringLiteral("TabCho"), QStringLiteral("Choice"));
    LblHlpCho = help(TabCho, QStringLiteral("LblHlpCho"), QStringLiteral("choice"));
    fiveValues(TabCho, EditChoVal, QStringLiteral("EditChoVal"), QStringLiteral("Value"), BtnAddCho,
               QStringLiteral("BtnAddCho"), LblHlpCho);

    TabClp = NewPage(PgCtrlVar, QStringLiteral("TabClp"), QStringLiteral("Clipboard"));
    {
        auto [lay, f] = form(TabClp);
        EditClp = NewEdit(TabClp, QStringLiteral("EditClp"), QStringLiteral("clipb"));
        f->addRow(QStringLiteral("Name:"), EditClp);
        BtnAddClp = NewButton(TabClp, QStringLiteral("BtnAddClp"), QStringLiteral("Add to build"), hint);
        LblHlpClp = help(TabClp, QStringLiteral("LblHlpClp"), QStringLiteral("clipboard"));
        lay->addStretch(1);
        lay->addLayout(FootRow(BtnAddClp, LblHlpClp));
    }

    TabDat = NewPage(PgCtrlVar, QStringLiteral("TabDat"), QStringLiteral("Date"));
    {
        auto [lay, f] = form(TabDat);
        EditDat = NewEdit(TabDat, QStringLiteral("EditDat"), QStringLiteral("mydate"));
        EditFmt = NewEdit(TabDat, QStringLiteral("EditFmt"), QStringLiteral("%d.%m.%Y"));
        EditLoc = NewEdit(TabDat, QStringLiteral("EditLoc"), QStringLiteral("optional, e.g. en-US"));
        f->addRow(QStringLiteral("Name:"), EditDat);
        f->addRow(QStringLiteral("Format:"), EditFmt);
        f->addRow(QStringLiteral("Locale:"), EditLoc);
        LblHlpFmt = NewLink(TabDat, QStringLiteral("LblHlpFmt"), QStringLiteral("Help on date formatting"),
                            ChronoDocsHost + QStringLiteral("/chrono/latest/chrono/format/strftime/index.html"));
        auto *fmtRow = new QHBoxLayout;
        fmtRow->addStretch(1);
        fmtRow->addWidget(LblHlpFmt);
        lay->addLayout(fmtRow);
        BtnAddDat = NewButton(TabDat, QStringLiteral("BtnAddDat"), QStringLiteral("Add to build"), hint);
        LblHlpDat = help(TabDat, QStringLiteral("LblHlpDat"), QStringLiteral("date"));
        lay->addStretch(1);
        lay->addLayout(FootRow(BtnAddDat, LblHlpDat));
    }

    TabEco = NewPage(PgCtrlVar, QStringLiteral("TabEco"), QStringLiteral("Echo"));
    {
        auto [lay, f] = form(TabEco);
        EditNameEco = NewEdit(TabEco, QStringLiteral("EditNameEco"));
        f->addRow(QStringLiteral("Name:"), EditNameEco);
        FGrpEco = new QButtonGroup(this);
        RadLnEco = NewRadio(TabEco, QStringLiteral("RadLnEco"), QStringLiteral("Line"), FGrpEco);
        RadFldEco = NewRadio(TabEco, QStringLiteral("RadFldEco"), QStringLiteral("Folded"), FGrpEco);
        RadLitEco = NewRadio(TabEco, QStringLiteral("RadLitEco"), QStringLiteral("Literal"), FGrpEco);
        auto *radios = new QHBoxLayout;
        radios->addWidget(RadLnEco);
        radios->addWidget(RadFldEco);
        radios->addWidget(RadLitEco);
        radios->addStretch(1);
        lay->addLayout(radios);
        EditEco = NewEdit(TabEco, QStringLiteral("EditEco"), QStringLiteral("Echo text"));
        MemoEco = NewMemo(TabEco, QStringLiteral("MemoEco"));
        lay->addWidget(EditEco);
        lay->addWidget(MemoEco, 1);
        BtnAddEco = NewButton(TabEco, QStringLiteral("BtnAddEco"), QStringLiteral("Add to build"), hint);
        LblHlpEco = help(TabEco, QStringLiteral("LblHlpEco"), QStringLiteral("echo"));
        lay->addStretch(0);
        lay->addLayout(FootRow(BtnAddEco, LblHlpEco));
    }

    TabRan = NewPage(PgCtrlVar, QStringLiteral("TabRan"), QStringLiteral("Random"));
    LblHlpRan = help(TabRan, QStringLiteral("LblHlpRan"), QStringLiteral("random"));
    fiveValues(TabRan, EditRan, QStringLiteral("EditRan"), QStringLiteral("Choice"), BtnAddRan,
               QStringLiteral("BtnAddRan"), LblHlpRan);

    TabScr = NewPage(PgCtrlVar, QStringLiteral("TabScr"), QStringLiteral("Script"));
    LblHlpScr = help(TabScr, QStringLiteral("LblHlpScr"), QStringLiteral("script"));
    fiveValues(TabScr, EditArg, QStringLiteral("EditArg"), QStringLiteral("Argument"), BtnAddScr,
               QStringLiteral("BtnAddScr"), LblHlpScr);

    TabShl = NewPage(PgCtrlVar, QStringLiteral("TabShl"), QStringLiteral("Shell"));
    {
        auto [lay, f] = form(TabShl);
        ComboShl = new QComboBox(TabShl);
        ComboShl->setObjectName(QStringLiteral("ComboShl"));
        ComboShl->setEditable(false);
        ComboShl->setPlaceholderText(QStringLiteral("Choose a shell"));
        EditCmd = NewEdit(TabShl, QStringLiteral("EditCmd"));
        ChkTrim = NewCheck(TabShl, QStringLiteral("ChkTrim"), QStringLiteral("Disable trim option"));
        f->addRow(QStringLiteral("Shell:"), ComboShl);
        f->addRow(QStringLiteral("Command:"), EditCmd);
        f->addRow(QString(), ChkTrim);
        BtnAddShl = NewButton(TabShl, QStringLiteral("BtnAddShl"), QStringLiteral("Add to build"), hint);
        LblHlpShl = help(TabShl, QStringLiteral("LblHlpShl"), QStringLiteral("shell"));
        lay->addStretch(1);
        lay->addLayout(FootRow(BtnAddShl, LblHlpShl));
    }
    for (QPushButton *b : {BtnAddCho, BtnAddClp, BtnAddDat, BtnAddEco, BtnAddRan, BtnAddScr, BtnAddShl})
        b->setIcon(Glyphs::icon(QStringLiteral("fa-plus"), Themes::currentIsDark()));
    BtnAddFrm->setIcon(Glyphs::icon(QStringLiteral("fa-plus"), Themes::currentIsDark()));
    return host;
}

QWidget *TfBuilder::BuildOptions()
{
    GpBoxOpt = new QGroupBox(QStringLiteral(" Options "), PnlLeft);
    GpBoxOpt->setObjectName(QStringLiteral("GpBoxOpt"));
    FGrpWd = new QButtonGroup(this);
    FGrpForce = new QButtonGroup(this);
    ChkWd = NewCheck(GpBoxOpt, QStringLiteral("ChkWd"), QStringLiteral("Word match"));
    RadWd = NewRadio(GpBoxOpt, QStringLiteral("RadWd"), QStringLiteral("Whole"), FGrpWd);
    RadLt = NewRadio(GpBoxOpt, QStringLiteral("RadLt"), QStringLiteral("Left"), FGrpWd);
    RadRt = NewRadio(GpBoxOpt, QStringLiteral("RadRt"), QStringLiteral("Right"), FGrpWd);
    ChkForce = NewCheck(GpBoxOpt, QStringLiteral("ChkForce"), QStringLiteral("Force mode"));
    RadClip = NewRadio(GpBoxOpt, QStringLiteral("RadClip"), QStringLiteral("Clipboard"), FGrpForce);
    RadKeys = NewRadio(GpBoxOpt, QStringLiteral("RadKeys"), QStringLiteral("Keys"), FGrpForce);
    ChkCase = NewCheck(GpBoxOpt, QStringLiteral("ChkCase"), QStringLiteral("Propagate case"));
    ChkCap = NewCheck(GpBoxOpt, QStringLiteral("ChkCap"), QStringLiteral("Capitalize words"));
    // Each option box with its choices indented below it, so that the group fits the narrowest
    // left panel.
    auto *grid = new QGridLayout(GpBoxOpt);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(16);
    auto radioRow = [](std::initializer_list<QRadioButton *> radios) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(20, 0, 0, 0);
        for (QRadioButton *r : radios)
            row->addWidget(r);
        row->addStretch(1);
        return row;
    };
    grid->addWidget(ChkWd, 0, 0);
    grid->addWidget(ChkCase, 0, 1);
    grid->addLayout(radioRow({RadWd, RadLt, RadRt}), 1, 0, 1, 3);
    grid->addWidget(ChkForce, 2, 0);
    grid->addWidget(ChkCap, 2, 1);
    grid->addLayout(radioRow({RadClip, RadKeys}), 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    return GpBoxOpt;
}

void TfBuilder::ConnectEvents()
{
    for (QRadioButton *r : {RadSgl, RadMulti, RadRegx})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) { TrigKindChange(r, on); });
    connect(EditTrig, &QLineEdit::textChanged, this, &TfBuilder::EditTrigChange);
    connect(EditCmt, &QLineEdit::textChanged, this, &TfBuilder::EditCmtChange);
    connect(EditLbl, &QLineEdit::textChanged, this, &TfBuilder::EditLblChange);
    connect(EditTrm, &QLineEdit::textChanged, this, &TfBuilder::EditTrmChange);
    connect(PgCtrlStr, &QTabWidget::currentChanged, this, [this](int) {
        if (PgCtrlStr->currentWidget() == TabTrm)
            EditTrm->setPlaceholderText(QStringLiteral("Enter search terms separated by a comma"));
    });

    for (QRadioButton *r : {RadLnRepl, RadFldRepl, RadLitRepl, RadMkdRepl, RadHtmRepl, RadImgRepl})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) { ReplKindChange(r, on); });
    connect(EditRepl, &QLineEdit::textChanged, this, &TfBuilder::ReplChange);
    connect(MemoRepl, &QPlainTextEdit::textChanged, this, &TfBuilder::ReplChange);
    connect(EditImg, &QLineEdit::textChanged, this, &TfBuilder::ReplChange);

    for (QRadioButton *r : {RadLnFrm, RadFldFrm, RadLitFrm, RadCbFrm, RadLbFrm})
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) { FrmKindChange(r, on); });
    connect(EditFrm, &QLineEdit::textChanged, this, [this] {
        UpdateAddButtons(BtnAddFrm, !IsBlank(EditFrm->text()) || !IsBlank(MemoFrm->toPlainText()), BtnAddFrmTag);
    });
    connect(MemoFrm, &QPlainTextEdit::textChanged, this,
            [this] { UpdateAddButtons(BtnAddFrm, !IsBlank(MemoFrm->toPlainText()), BtnAddFrmTag); });
    for (QLineEdit *e : EditFrmVal)
        connect(e, &QLineEdit::textChanged, this, [this] {
            bool any = false;
            for (QLineEdit *v : EditFrmVal)
                any = any || !IsBlank(v->text());
            UpdateAddButtons(BtnAddFrm, any, BtnAddFrmTag);
        });

    auto anyOf = [this](const std::array<QLineEdit *, 5> &edits, QPushButton *button, const int &tag) {
        for (QLineEdit *e : edits)
            connect(e, &QLineEdit::textChanged, this, [this, &edits, button, &tag] {
                bool any = false;
                for (QLineEdit *v : edits)
                    any = any || !IsBlank(v->text());
                UpdateAddButtons(button, any, tag);
            });
    };
    anyOf(EditChoVal, BtnAddCho, BtnAddChoTag);
    anyOf(EditRan, BtnAddRan, BtnAddRanTag);
    anyOf(EditArg, BtnAddScr, BtnAddScrTag);
    connect(EditClp, &QLineEdit::textChanged, this,
            [this] { UpdateAddButtons(BtnAddClp, !IsBlank(EditClp->text()), BtnAddClpTag); });
    for (QLineEdit *e : {EditDat, EditFmt})
        connect(e, &QLineEdit::textChanged, this, [this] {
            UpdateAddButtons(BtnAddDat, !IsBlank(EditDat->text()) && !IsBlank(EditFmt->text()), BtnAddDatTag);
        });
    for (QLineEdit *e : {EditNameEco, EditEco})
        connect(e, &QLineEdit::textChanged, this, [this] {
            UpdateAddButtons(BtnAddEco, !IsBlank(EditNameEco->text()) && !IsBlank(EditEco->text()));
        });
    connect(MemoEco, &QPlainTextEdit::textChanged, this,
            [this] { UpdateAddButtons(BtnAddEco, !IsBlank(MemoEco->toPlainText())); });
    for (QRadioButton *r : {RadLnEco, RadFldEco, RadLitEco})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EcoKindChange();
        });
    auto shellWanted = [this] {
        UpdateAddButtons(BtnAddShl, !IsBlank(EditCmd->text()) && ComboShl->currentIndex() >= 0, BtnAddShlTag);
    };
    connect(EditCmd, &QLineEdit::textChanged, this, shellWanted);
    connect(ComboShl, &QComboBox::currentIndexChanged, this, shellWanted);

    connect(BtnAddFrm, &QPushButton::clicked, this, &TfBuilder::BtnAddFrmClick);
    connect(BtnAddCho, &QPushButton::clicked, this, &TfBuilder::BtnAddChoClick);
    connect(BtnAddClp, &QPushButton::clicked, this, &TfBuilder::BtnAddClpClick);
    connect(BtnAddDat, &QPushButton::clicked, this, &TfBuilder::BtnAddDatClick);
    connect(BtnAddEco, &QPushButton::clicked, this, &TfBuilder::BtnAddEcoClick);
    connect(BtnAddRan, &QPushButton::clicked, this, &TfBuilder::BtnAddRanClick);
    connect(BtnAddScr, &QPushButton::clicked, this, &TfBuilder::BtnAddScrClick);
    connect(BtnAddShl, &QPushButton::clicked, this, &TfBuilder::BtnAddShlClick);
    connect(PgCtrlVar, &QTabWidget::currentChanged, this, &TfBuilder::VarPageChange);
    FFocusChangedConnection = connect(qApp, &QApplication::focusChanged, this, &TfBuilder::FocusChanged);

    connect(ChkWd, &QCheckBox::toggled, this, &TfBuilder::WordChange);
    for (QRadioButton *r : {RadWd, RadLt, RadRt})
        connect(r, &QRadioButton::toggled, this, &TfBuilder::WordChange);
    connect(ChkCase, &QCheckBox::toggled, this, &TfBuilder::CaseChange);
    connect(ChkCap, &QCheckBox::toggled, this, &TfBuilder::CaseChange);
    connect(ChkForce, &QCheckBox::toggled, this, &TfBuilder::ForceChange);
    for (QRadioButton *r : {RadClip, RadKeys})
        connect(r, &QRadioButton::toggled, this, &TfBuilder::ForceChange);

    connect(BtnNew, &QPushButton::clicked, this, &TfBuilder::BtnNewClick);
    connect(BtnCopy, &QPushButton::clicked, this, &TfBuilder::BtnCopyClick);
    connect(BtnClose, &QPushButton::clicked, this, &TfBuilder::BtnCloseClick);
}

// ---- the build -------------------------------------------------------------------------------

QString TfBuilder::Build() const
{
    QString out;
    for (const QString &p : FParts)
        out += p;
    return out;
}

void TfBuilder::RefreshPreview()
{
    const QString build = Build();
    if (MemoPre->text() != build)
        MemoPre->setText(build);
    const bool any = !IsBlank(build);
    BtnNew->setEnabled(any);
    BtnCopy->setEnabled(any);
}

void TfBuilder::TrigKindChange(QRadioButton *button, bool checked)
{
    EditTrig->clear();
    if (!checked)
        return;
    if (button == RadRegx) {
        EditTrig->setPlaceholderText(QString());
        EditTrig->setFocus();
        for (QCheckBox *c : {ChkWd, ChkCase, ChkCap})
            c->setChecked(false);
        UncheckGroup(FGrpWd, false);
        SetWordOptionsEnabled(false);
    } else {
        if (button == RadMulti) {
            EditTrig->setPlaceholderText(QStringLiteral("Enter triggers separated by a comma"));
            RadMulti->setFocus();
        } else {
            EditTrig->setPlaceholderText(QString());
            EditTrig->setFocus();
        }
        SetWordOptionsEnabled(true);
        RadWd->setChecked(true);
    }
    EditTrigChange();
}

void TfBuilder::SetWordOptionsEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ChkWd, ChkCase, ChkCap})
        w->setEnabled(enabled);
    UpdateOptionChoices();
}

void TfBuilder::UpdateOptionChoices()
{
    // The kind of word match or force mode is chosen once its option is ticked.
    const bool word = ChkWd->isEnabled() && ChkWd->isChecked();
    for (QRadioButton *r : {RadWd, RadLt, RadRt})
        r->setEnabled(word);
    const bool force = ChkForce->isEnabled() && ChkForce->isChecked();
    for (QRadioButton *r : {RadClip, RadKeys})
        r->setEnabled(force);
}

void TfBuilder::EditTrigChange()
{
    const QString t = Trimmed(EditTrig->text());
    QString part;
    if (!t.isEmpty()) {
        if (RadMulti->isChecked()) {
            // The user separates the triggers by commas. The text stays as typed while every
            // trigger in it is a plain YAML text; else each trigger is written quoted, since a
            // trigger such as ":hi" cannot stand unquoted in the brackets.
            const QStringList items = t.split(QLatin1Char(','));
            bool asTyped = true;
            for (const QString &i : items) {
                const QString it = Trimmed(i);
                asTyped = asTyped && !it.isEmpty() && Scalar(it, true) == it;
            }
            if (asTyped) {
                part = QStringLiteral("  - triggers: [") + t + QStringLiteral("]") + CRLF;
            } else {
                QStringList out;
                for (const QString &i : items) {
                    const QString it = Trimmed(i);
                    if (!it.isEmpty())
                        out << (IsQuotedScalar(it) ? it : Scalar(it, true));
                }
                if (!out.isEmpty())
                    part = QStringLiteral("  - triggers: [") + out.join(QStringLiteral(", ")) + QStringLiteral("]")
                           + CRLF;
            }
        } else if (RadRegx->isChecked()) {
            part = QStringLiteral("  - regex: ") + Quoted(t) + CRLF;
        } else {
            part = QStringLiteral("  - trigger: ") + Quoted(t) + CRLF;
        }
    }
    FParts[ptTrigger] = part;
    RefreshPreview();
}

void TfBuilder::EditCmtChange()
{
    QString part;
    if (!IsBlank(EditCmt->text())) {
        // A pasted line break starts a further comment line.
        for (const QString &l : MemoLines(Trimmed(EditCmt->text())))
            part += QStringLiteral("    # ") + Trimmed(l) + CRLF;
    }
    FParts[ptComment] = part;
    RefreshPreview();
}

void TfBuilder::EditLblChange()
{
    FParts[ptLabel] = IsBlank(EditLbl->text())
                          ? QString()
                          : QStringLiteral("    label: ") + Quoted(Trimmed(EditLbl->text())) + CRLF;
    RefreshPreview();
}

void TfBuilder::EditTrmChange()
{
    QString part;
    if (!IsBlank(EditTrm->text())) {
        QStringList items;
        for (const QString &term : Trimmed(EditTrm->text()).remove(QLatin1Char(' ')).split(QLatin1Char(',')))
            if (!term.isEmpty())
                items << QStringLiteral("      - ") + Scalar(term);
        if (!items.isEmpty())
            part = QStringLiteral("    search_terms:") + CRLF + Lines(items);
    }
    FParts[ptTerms] = part;
    RefreshPreview();
}

void TfBuilder::ReplKindChange(QRadioButton *button, bool checked)
{
    if (!checked)
        return;
    const bool line = button == RadLnRepl;
    const bool image = button == RadImgRepl;
    EditRepl->setVisible(line);
    MemoRepl->setVisible(!line && !image);
    GpBoxImg->setVisible(image);
    EditRepl->clear();
    MemoRepl->clear();
    if (line)
        EditRepl->setFocus();
    else if (image)
        EditImg->setFocus();
    else
        MemoRepl->setFocus();
    ReplChange();
}

void TfBuilder::ReplChange()
{
    QString part;
    if (RadLnRepl->isChecked()) {
        if (!EditRepl->text().isEmpty())
            part = QStringLiteral("    replace: ") + Quoted(EditRepl->text()) + CRLF;
    } else if (RadImgRepl->isChecked()) {
        if (!EditImg->text().isEmpty())
            part = QStringLiteral("    image_path: ") + Quoted(EditImg->text()) + CRLF;
    } else if (FGrpRepl->checkedButton() && !MemoRepl->toPlainText().isEmpty()) {
        const QString header = RadFldRepl->isChecked()   ? QStringLiteral("    replace: >")
                               : RadLitRepl->isChecked() ? QStringLiteral("    replace: |")
                               : RadMkdRepl->isChecked() ? QStringLiteral("    markdown: |")
                                                         : QStringLiteral("    html: |");
        part = header + CRLF + Lines(IndentedLines(MemoRepl->toPlainText(), 6));
    }
    FParts[ptReplace] = part;
    RefreshPreview();
}

void TfBuilder::WordChange()
{
    QString part;
    if (ChkWd->isChecked()) {
        if (RadWd->isChecked())
            part = QStringLiteral("    word: true") + CRLF;
        else if (RadLt->isChecked())
            part = QStringLiteral("    left_word: true") + CRLF;
        else if (RadRt->isChecked())
            part = QStringLiteral("    right_word: true") + CRLF;
    }
    FParts[ptWord] = part;
    UpdateOptionChoices();
    RefreshPreview();
}

void TfBuilder::CaseChange()
{
    FParts[ptCase] = ChkCase->isChecked() ? QStringLiteral("    propagate_case: true") + CRLF : QString();
    FParts[ptStyle] = ChkCap->isChecked() ? QStringLiteral("    uppercase_style: capitalize_words") + CRLF : QString();
    RefreshPreview();
}

void TfBuilder::ForceChange()
{
    QString part;
    if (ChkForce->isChecked()) {
        if (RadClip->isChecked())
            part = QStringLiteral("    force_mode: clipboard") + CRLF;
        else if (RadKeys->isChecked())
            part = QStringLiteral("    force_mode: keys") + CRLF;
    }
    FParts[ptForce] = part;
    UpdateOptionChoices();
    RefreshPreview();
}

void TfBuilder::FrmKindChange(QRadioButton *button, bool checked)
{
    if (!checked)
        return;
    const bool line = button == RadLnFrm;
    const bool list = button == RadCbFrm || button == RadLbFrm;
    EditFrm->setVisible(line);
    MemoFrm->setVisible(!line && !list);
    PnlFrmVal->setVisible(list);
    if (line)
        EditFrm->setFocus();
    else if (list)
        EditFrmVal[0]->setFocus();
    else
        MemoFrm->setFocus();
}

void TfBuilder::EcoKindChange()
{
    const bool line = RadLnEco->isChecked() || !FGrpEco->checkedButton();
    EditEco->setVisible(line);
    MemoEco->setVisible(!line);
}

void TfBuilder::UpdateAddButtons(QPushButton *button, bool wanted, int usedTag)
{
    button->setEnabled(wanted && usedTag == 0);
}

void TfBuilder::BtnAddFrmClick()
{
    QString part;
    if (RadCbFrm->isChecked() || RadLbFrm->isChecked()) {
        QStringList lines{QStringLiteral("    form: |"), QStringLiteral("      [[choices]]"),
                          QStringLiteral("    form_fields:"), QStringLiteral("      choices:"),
                          RadLbFrm->isChecked() ? QStringLiteral("        type: list")
                                                : QStringLiteral("        type: choice"),
                          QStringLiteral("        values:")};
        for (QLineEdit *e : EditFrmVal)
            if (!IsBlank(e->text()))
                lines << QStringLiteral("          - ") + Scalar(e->text());
        part = Lines(lines);
        MemoFrm->clear();
    } else if (RadFldFrm->isChecked() || RadLitFrm->isChecked()) {
        if (!IsBlank(MemoFrm->toPlainText())) {
            QStringList lines{RadFldFrm->isChecked() ? QStringLiteral("    form: >") : QStringLiteral("    form: |")};
            lines << IndentedLines(MemoFrm->toPlainText(), 6);
            lines << QStringLiteral("    form_fields:") << QStringLiteral("      text:")
                  << QStringLiteral("        multiline: true");
            part = Lines(lines);
        }
        EditFrm->clear();
    } else {
        // Line (also when no kind is chosen: the line edit is the input shown then).
        if (!IsBlank(EditFrm->text()) || !IsBlank(MemoFrm->toPlainText()))
            part = Lines({QStringLiteral("    form: ") + Scalar(Trimmed(EditFrm->text())),
                          QStringLiteral("    form_fields:"), QStringLiteral("      text:"),
                          QStringLiteral("        multiline: false")});
    }
    FParts[ptForm] = part;
    BtnAddFrmTag = 1;
    BtnAddFrm->setEnabled(false);
    RefreshPreview();
}

void TfBuilder::AddBlock(VarKind kind, const QStringList &lines, bool outputReplace)
{
    const QString block = TrimTrailing(lines.join(CRLF));
    FBlocks[kind] = block;
    FVarsBody = FVarsBody.isEmpty() ? block : FVarsBody + CRLF + block;
    FParts[ptVars] = QStringLiteral("    vars:") + CRLF + FVarsBody;
    if (outputReplace)
        FParts[ptReplace] = OutputReplace;
    RefreshPreview();
}

namespace {
QStringList OutputHeader(const QString &type, const QString &listKey)
{
    return {QStringLiteral("      - name: output"), QStringLiteral("        type: ") + type,
            QStringLiteral("        params:"), QStringLiteral("          ") + listKey + QLatin1Char(':')};
}
QStringList ValueLines(const std::array<QLineEdit *, 5> &edits)
{
    QStringList out;
    for (QLineEdit *e : edits)
        if (!IsBlank(e->text()))
            out << QStringLiteral("            - ") + Scalar(e->text());
    return out;
}
} // namespace

void TfBuilder::BtnAddChoClick()
{
    const QStringList values = ValueLines(EditChoVal);
    if (BtnAddChoTag || values.isEmpty())
        return;
    AddBlock(vkChoice, OutputHeader(QStringLiteral("choice"), QStringLiteral("values")) + values, true);
    BtnAddChoTag = 1;
    BtnAddCho->setEnabled(false);
}

void TfBuilder::BtnAddClpClick()
{
    if (BtnAddClpTag || IsBlank(EditClp->text()))
        return;
    AddBlock(vkClipboard,
             {QStringLiteral("      - name: ") + Scalar(EditClp->text()), QStringLiteral("        type: 'clipboard'")},
             false);
    BtnAddClpTag = 1;
    BtnAddClp->setEnabled(false);
}

void TfBuilder::BtnAddDatClick()
{
    if (BtnAddDatTag || IsBlank(EditDat->text()) || IsBlank(EditFmt->text()))
        return;
    QStringList lines{QStringLiteral("      - name: ") + Scalar(EditDat->text()), QStringLiteral("        type: 'date'"),
                      QStringLiteral("        params:"), QStringLiteral("          format: ") + Quoted(EditFmt->text())};
    if (!IsBlank(EditLoc->text()))
        lines << QStringLiteral("          locale: ") + Quoted(EditLoc->text());
    AddBlock(vkDate, lines, false);
    BtnAddDatTag = 1;
    BtnAddDat->setEnabled(false);
}

void TfBuilder::BtnAddEcoClick()
{
    const bool line = RadLnEco->isChecked() || !FGrpEco->checkedButton();
    if (IsBlank(EditNameEco->text()))
        return;
    if (line ? IsBlank(EditEco->text()) : IsBlank(MemoEco->toPlainText()))
        return;
    QStringList lines{QStringLiteral("      - name: ") + Scalar(Trimmed(EditNameEco->text())),
                      QStringLiteral("        type: echo"), QStringLiteral("        params:")};
    if (line) {
        lines << QStringLiteral("          echo: ") + Quoted(Trimmed(EditEco->text()));
    } else {
        lines << (RadFldEco->isChecked() ? QStringLiteral("          echo: >") : QStringLiteral("          echo: |"));
        lines << IndentedLines(MemoEco->toPlainText(), 12);
    }
    AddBlock(vkEcho, lines, false);
    EditNameEco->clear();
    EditEco->clear();
    MemoEco->clear();
    BtnAddEco->setEnabled(false);
}

void TfBuilder::BtnAddRanClick()
{
    const QStringList values = ValueLines(EditRan);
    if (BtnAddRanTag || values.isEmpty())
        return;
    AddBlock(vkRandom, OutputHeader(QStringLiteral("random"), QStringLiteral("choices")) + values, true);
    BtnAddRanTag = 1;
    BtnAddRan->setEnabled(false);
}

void TfBuilder::BtnAddScrClick()
{
    const QStringList values = ValueLines(EditArg);
    if (BtnAddScrTag || values.isEmpty())
        return;
    AddBlock(vkScript, OutputHeader(QStringLiteral("script"), QStringLiteral("args")) + values, true);
    BtnAddScrTag = 1;
    BtnAddScr->setEnabled(false);
}

void TfBuilder::BtnAddShlClick()
{
    if (BtnAddShlTag || IsBlank(EditCmd->text()) || ComboShl->currentIndex() < 0)
        return;
    QStringList lines{QStringLiteral("      - name: output"), QStringLiteral("        type: shell"),
                      QStringLiteral("        params:"),
                      QStringLiteral("          cmd: ") + Quoted(Trimmed(EditCmd->text())),
                      QStringLiteral("          shell: ") + ComboShl->currentText()};
    if (ChkTrim->isChecked())
        lines << QStringLiteral("          trim: false");
    AddBlock(vkShell, lines, true);
    BtnAddShlTag = 1;
    BtnAddShl->setEnabled(false);
}

// ---- variable pages ------------------------------------------------------------------------

void TfBuilder::VarPageChange(int index)
{
    QWidget *first = nullptr;
    switch (index) {
    case vkChoice: first = EditChoVal[0]; break;
    case vkClipboard: first = EditClp; break;
    case vkDate: first = EditDat; break;
    case vkEcho: first = EditNameEco; break;
    case vkRandom: first = EditRan[0]; break;
    case vkScript: first = EditArg[0]; break;
    case vkShell: first = ComboShl; break;
    default: break;
    }
    if (first && first->isVisible())
        first->setFocus();
}

void TfBuilder::FocusChanged(QWidget *old, QWidget *now)
{
    // Only a move of the focus within this window counts (not a switch to another program).
    if (!old || !now || now->window() != this)
        return;
    for (int i = 0; i < PgCtrlVar->count(); ++i) {
        QWidget *page = PgCtrlVar->widget(i);
        const bool wasIn = old == page || page->isAncestorOf(old);
        const bool isIn = now == page || page->isAncestorOf(now);
        if (wasIn && !isIn)
            ClearVarPage(page);
    }
}

void TfBuilder::ClearVarPage(QWidget *page)
{
    if (page == TabCho) {
        for (QLineEdit *e : EditChoVal)
            e->clear();
    } else if (page == TabClp) {
        EditClp->clear();
    } else if (page == TabDat) {
        EditDat->clear();
        EditFmt->clear();
    } else if (page == TabEco) {
        EditNameEco->clear();
        EditEco->clear();
        MemoEco->clear();
        RadLnEco->setChecked(true);
    } else if (page == TabRan) {
        for (QLineEdit *e : EditRan)
            e->clear();
    } else if (page == TabScr) {
        for (QLineEdit *e : EditArg)
            e->clear();
    } else if (page == TabShl) {
        EditCmd->clear();
        ChkTrim->setChecked(false);
    }
}

// ---- commands ---------------------------------------------------------------------------------

void TfBuilder::BtnNewClick()
{
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        QSignalBlocker block(e);
        e->clear();
    }
    for (QCheckBox *c : findChildren<QCheckBox *>()) {
        QSignalBlocker block(c);
        c->setChecked(false);
    }
    for (QButtonGroup *g : {FGrpTrig, FGrpRepl, FGrpFrm, FGrpEco, FGrpWd, FGrpForce})
        UncheckGroup(g, true);
    for (auto &p : FParts)
        p.clear();
    for (auto &b : FBlocks)
        b.clear();
    FVarsBody.clear();
    BtnAddFrmTag = BtnAddChoTag = BtnAddClpTag = BtnAddDatTag = BtnAddRanTag = BtnAddScrTag = BtnAddShlTag = 0;
    for (QPlainTextEdit *m : {MemoRepl, MemoFrm, MemoEco}) {
        QSignalBlocker block(m);
        m->clear();
    }
    MemoPre->clear();
    RadLnEco->setChecked(true);
    for (QPushButton *b : {BtnAddFrm, BtnAddCho, BtnAddClp, BtnAddDat, BtnAddEco, BtnAddRan, BtnAddScr, BtnAddShl})
        b->setEnabled(false);
    RadSgl->setChecked(true);
    RadLnRepl->setChecked(true);
    RadWd->setChecked(true);
    // The form page keeps a kind, so that its button always has one to add.
    RadLnFrm->setChecked(true);
    {
        QSignalBlocker block(ComboShl);
        ComboShl->setCurrentIndex(-1);
    }
    PgCtrlStr->setCurrentWidget(TabLbl);
    PgCtrlVar->setCurrentWidget(TabDat);
    EditTrig->setFocus();
    UpdateOptionChoices();
    RefreshPreview();
}

void TfBuilder::BtnCopyClick()
{
    // The copy ends with a line break, so that a paste leaves the caret on a line of its own
    // and a second paste starts its own line. Its lines end as text on this system does (LF).
    QString text = MemoPre->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
    BlnHint->ShowHint(BtnCopy, QStringLiteral("Build copied"), QStringLiteral("Build copied to system clipboard"));
}

void TfBuilder::BtnCloseClick()
{
    close();
}

void TfBuilder::reject()
{
    BtnNewClick();
    BlnHint->HideHint();
    QDialog::reject();
}

void TfBuilder::closeEvent(QCloseEvent *event)
{
    BtnNewClick();
    BlnHint->HideHint();
    event->accept();
}

void TfBuilder::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: nothing changes
    setWindowIcon(Glyphs::ILExtra()->icon(0));
    if (!FCentered) {
        FCentered = true;
        CenterOnOwner();
    }
    RadLnRepl->setChecked(true);
    RadLnEco->setChecked(true);
    for (QPushButton *b : {BtnAddFrm, BtnAddCho, BtnAddClp, BtnAddDat, BtnAddEco, BtnAddRan, BtnAddScr, BtnAddShl})
        b->setEnabled(false);
    PgCtrlStr->setCurrentWidget(TabLbl);
    EditTrig->setFocus();
    ApplyPreviewTheme(fMain ? fMain->SADYTag == 1 : Themes::currentIsDark());
}

void TfBuilder::CenterOnOwner()
{
    QWidget *owner = fMain;
    if (!owner || !owner->isVisible()) {
        if (QScreen *s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        return;
    }
    const QRect r = owner->frameGeometry();
    move(r.center() - QPoint(width() / 2, height() / 2));
}

void TfBuilder::ApplyPreviewTheme(bool dark)
{
    FPreviewDark = dark;
    Themes::MemoColors colors = Themes::memoColors(dark);
    if (dark) {
        colors.paper = QColor(43, 43, 43);
        colors.syncRangeBack = QColor(94, 109, 142);
        colors.syncRangeFore = QColor(255, 255, 255);
    } else {
        colors.paper = QApplication::palette().color(QPalette::Base);
        colors.syncRangeBack = QColor(224, 255, 224);
    }
    MemoPre->setColorScheme(colors);
    MemoPre->setAnalyzer(LexerKind::Yaml, dark);
    for (QPushButton *b : {BtnAddFrm, BtnAddCho, BtnAddClp, BtnAddDat, BtnAddEco, BtnAddRan, BtnAddScr, BtnAddShl})
        b->setIcon(Glyphs::icon(QStringLiteral("fa-plus"), dark));
    BtnNew->setIcon(Glyphs::ILMain()->icon(2));
    BtnCopy->setIcon(Glyphs::ILMain()->icon(5));
    BtnClose->setIcon(Glyphs::ILMain()->icon(12));
}
