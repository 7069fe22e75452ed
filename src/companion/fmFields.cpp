#include "fmFields.h"
#include "DialogFrame.h"

#include "DesktopOpen.h"
#include "CommaText.h"
#include "Glyphs.h"
#include "Links.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QStringList memoLines(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

QHBoxLayout *buttonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

TfLineList::TfLineList(QWidget *parent, const char *name, const QString &caption, const QString &label,
                       const char *memoName)
    : QDialog(parent, DialogFrame::KeptFlags())
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setModal(true);
    LblInfo = new QLabel(label, this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QLatin1String(memoName));
    Memo->setMinimumSize(360, 180);
    // Tab moves on to the buttons: an entry holds no tab that nobody could type as a trigger.
    Memo->setTabChangesFocus(true);
    BtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblInfo);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttonRow(BtnOK, BtnCancel));
}

void TfLineList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Memo->setFocus();
}

void TfLineList::reject()
{
    done(ResultCancel);
}

void TfLineList::SetCommaList(const QString &text)
{
    // The entries as the list holds them: a trigger may end in a blank (quoted in the list).
    FShownEntries = commatext::Split(text);
    Memo->setPlainText(FShownEntries.join(QLatin1Char('\n')));
}

QString TfLineList::GetCommaList() const
{
    // A line that is still one of the entries shown stays as it was; every other line is
    // trimmed, as the comma list trims what is typed; empty lines are dropped.
    QStringList items;
    for (const QString &line : memoLines(Memo)) {
        const QString t = FShownEntries.contains(line) ? line : line.trimmed();
        if (!t.isEmpty())
            items << t;
    }
    return items.isEmpty() ? QString() : commatext::Join(items);
}

void TfLineList::SetLines(const QString &text)
{
    Memo->setPlainText(GetLinesOf(text));
}

QString TfLineList::GetLines() const
{
    return GetLinesOf(Memo->toPlainText());
}

QString TfLineList::GetLinesOf(const QString &text)
{
    QString out;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out += t + QLatin1Char('\n');
    }
    return out;
}

TfTgrs::TfTgrs(QWidget *parent)
    : TfLineList(parent, "fTgrs", QStringLiteral("Edit triggers"),
                 QStringLiteral("Edit triggers using one line per trigger"), "MemoTgrs")
{
    MemoTgrs = Memo;
}

TfST::TfST(QWidget *parent)
    : TfLineList(parent, "fST", QStringLiteral("Edit search terms"),
                 QStringLiteral("Edit search terms using one line per term"), "MemoST")
{
    MemoST = Memo;
}

TfChoice::TfChoice(QWidget *parent)
    : TfLineList(parent, "fChoice", QStringLiteral("Edit choices"),
                 QStringLiteral("Edit choices using one line per choice"), "MemoChoice")
{
    MemoChoice = Memo;
}

TfRnd::TfRnd(QWidget *parent)
    : TfLineList(parent, "fRnd", QStringLiteral("Edit items"),
                 QStringLiteral("Edit items to randomize using one line per item"), "MemoRnd")
{
    MemoRnd = Memo;
}

TfForm::TfForm(QWidget *parent) : QDialog(parent, DialogFrame::KeptFlags())
{
    setObjectName(QStringLiteral("fForm"));
    setWindowTitle(QStringLiteral("Form editor"));
    setModal(true);
    setWindowIcon(Glyphs::ILExtraDash()->icon(11));
    auto *group = new QGroupBox(QStringLiteral(" Form layout "), this);
    MemoForm = new QPlainTextEdit(group);
    MemoForm->setObjectName(QStringLiteral("MemoForm"));
    MemoForm->setMinimumSize(420, 200);
    MemoForm->setTabChangesFocus(true);
    MemoTipForm = new QPlainTextEdit(group);
    MemoTipForm->setObjectName(QStringLiteral("MemoTipForm"));
    MemoTipForm->setReadOnly(true);
    MemoTipForm->setMaximumHeight(90);
    MemoTipForm->setPlainText(QStringLiteral("Layout form content using text and form fields\n"
                                             "Enclose field names in double square brackets\n"
                                             "For example:\n"
                                             "Hi [[user]], Thank you for trying out [[title]]"));
    UrlForm = new QLabel(group);
    UrlForm->setObjectName(QStringLiteral("UrlForm"));
    // Opened here, so that a link without a browser to open it is told.
    UrlForm->setOpenExternalLinks(false);
    connect(UrlForm, &QLabel::linkActivated, this, [](const QString &link) { DesktopOpen::openUrl(QUrl(link)); });
    auto *g = new QVBoxLayout(group);
    g->addWidget(MemoForm, 1);
    g->addWidget(MemoTipForm);
    g->addWidget(UrlForm);
    BtnSave = new QPushButton(QStringLiteral("&OK"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setToolTip(QStringLiteral("Keep changes and close dialog"));
    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Close dialog and lose changes"));
    connect(BtnSave, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttonRow(BtnSave, BtnCancel));
}

void TfForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UrlForm->setText(QStringLiteral("<a href=\"%1\">Form help</a>").arg(links::Docs(QStringLiteral("/docs/matches/forms/"))));
    MemoForm->setFocus();
}

void TfForm::reject()
{
    done(ResultCancel);
}
