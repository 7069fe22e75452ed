/*
 * Opens the cookbook's compiled-in sample match files in new editor tabs, and builds the four
 * frames of buttons that ask for them. CookbookStore loads the resource on its first call, and
 * every later call shares that one store. A button click goes through the handler that
 * AddSampleButton connects, which first asks TakeDoubleClick whether this click ends a double
 * click. The event filter stamps the button's "msDoubleClick" property when a double click
 * arrives, and each read clears it again, so the second click of a pair opens no second tab.
 */
#include "frames.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "TextStore.h"
#include "fEdit.h"
#include "fMain.h"
#include "fMainIcons.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QRegularExpression>
#include <QSizePolicy>
#include <QVBoxLayout>

// The samples are compiled into this library: register them before the first read.
static void initCookbookResource()
{
    Q_INIT_RESOURCE(cookbook);
}

TextStore &CookbookStore()
{
    // The lambda runs once, when the static is first initialised, so the resource is registered
    // before the store reads ":/cookbook".
    static TextStore store = [] {
        initCookbookResource();
        return TextStore(QStringLiteral(":/cookbook"));
    }();
    return store;
}

TfEdit *OpenCookbookSample(const QString &title)
{
    // Without a main window there is no tab to open into, and no message is shown.
    if (!fMain)
        return nullptr;
    const TextStore &store = CookbookStore();
    if (!store.contains(title)) {
        Dialogs::messageBox(QStringLiteral("Cookbook"),
                            QStringLiteral("The cookbook sample ") + title + QStringLiteral(" is not available"),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
        return nullptr;
    }
    TfEdit *frame = fMain->actNewFileExecute();
    if (!frame)
        return nullptr; // the tab limit: nothing changes
    SyntaxMemo *memo = frame->Memo1;
    QString eol;
    // Lines are joined with the memo's own line ending, so the sample matches the tab's mode:
    // lines "a" and "b" under EolWindows become "a\r\nb\r\n". Any mode other than Windows or Mac
    // gets "\n".
    switch (memo->eolMode()) {
    case QsciScintilla::EolWindows: eol = QStringLiteral("\r\n"); break;
    case QsciScintilla::EolMac: eol = QStringLiteral("\r"); break;
    default: eol = QStringLiteral("\n"); break;
    }
    QString text;
    QStringList lines = store.lines(title);
    // The header names the program and its version: this program's own.
    static const QRegularExpression header(QStringLiteral("^(\\x{FEFF}?# Matchsmith )[0-9]+(\\.[0-9]+){1,3}( Cookbook )"));
    const QString version = fMain->ProductVersion();
    // Only the first line is rewritten, keeping groups 1 and 3 (with any BOM): "# Matchsmith 1.2
    // Cookbook " and version "3.4.5" give "# Matchsmith 3.4.5 Cookbook ". An empty sample or an
    // empty version leaves the text as stored.
    if (!lines.isEmpty() && !version.isEmpty())
        lines.first().replace(header, QStringLiteral("\\1") + version + QStringLiteral("\\3"));
    // Every line, the last one included, ends with the line ending.
    for (const QString &line : std::as_const(lines))
        text += line + eol;
    // A read-only run still shows the sample; only typing is refused.
    const bool readOnly = memo->isReadOnly();
    memo->setReadOnly(false);
    memo->append(text);
    memo->setReadOnly(readOnly);
    // The cursor goes to the top, so the tab opens on the sample's header.
    memo->setCursorPosition(0, 0);
    // The trigger tree is bound only after the text is in, so it reads the sample's triggers.
    fMain->BindTriggerTree(memo);
    return frame;
}

// ---- the frames ---------------------------------------------------------------

TCookbookFrame::TCookbookFrame(const QString &name, QWidget *parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);
}

QToolButton *TCookbookFrame::MakeButton(const QString &name, const QString &caption)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(QStringLiteral("Open the sample in a new editor tab"));
    const QString glyph = QStringLiteral("fa-file-code-o");
    b->setIcon(MainIcon(glyph));
    SetGlyph(b, glyph); // the main window redraws it when the theme changes
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(26);
    // The frame filters this button's events, so eventFilter sees its double clicks.
    b->installEventFilter(this);
    layout()->addWidget(b);
    return b;
}

bool TCookbookFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the double-click event after the second press and before its release, so the mark
    // exists when that release emits clicked. The event then goes on to QFrame::eventFilter and is
    // not consumed.
    if (event->type() == QEvent::MouseButtonDblClick)
        watched->setProperty("msDoubleClick", QDateTime::currentMSecsSinceEpoch());
    return QFrame::eventFilter(watched, event);
}

bool TCookbookFrame::TakeDoubleClick(QToolButton *b)
{
    // The click that a double click ends comes at once; an older mark is no longer of this click.
    const qint64 at = b->property("msDoubleClick").toLongLong();
    // The mark is cleared on every read, so a stale one cannot swallow a later single click.
    b->setProperty("msDoubleClick", QVariant());
    // With a 400 ms interval, a mark 120 ms old gives true. An unset property reads as 0 and gives
    // false.
    return at > 0 && QDateTime::currentMSecsSinceEpoch() - at <= QApplication::doubleClickInterval();
}

void TCookbookFrame::FinishLayout()
{
    // The stretch after the last button keeps the fixed-height buttons together at the top.
    static_cast<QVBoxLayout *>(layout())->addStretch(1);
}

Tframe1::Tframe1(QWidget *parent) : TCookbookFrame(QStringLiteral("frame1"), parent)
{
    BtnCB11 = AddSampleButton(QStringLiteral("BtnCB11"), QStringLiteral("1.1 - Basic examples"), &Tframe1::BtnCB11Click);
    BtnCB12 = AddSampleButton(QStringLiteral("BtnCB12"), QStringLiteral("1.2 - Regex triggers"), &Tframe1::BtnCB12Click);
    BtnCB13 = AddSampleButton(QStringLiteral("BtnCB13"), QStringLiteral("1.3 - Tips and tricks"), &Tframe1::BtnCB13Click);
    FinishLayout();
}

void Tframe1::BtnCB11Click() { OpenCookbookSample(QStringLiteral("cb11.yml")); }
void Tframe1::BtnCB12Click() { OpenCookbookSample(QStringLiteral("cb12.yml")); }
void Tframe1::BtnCB13Click() { OpenCookbookSample(QStringLiteral("cb13.yml")); }

Tframe2::Tframe2(QWidget *parent) : TCookbookFrame(QStringLiteral("frame2"), parent)
{
    BtnCB21 = AddSampleButton(QStringLiteral("BtnCB21"), QStringLiteral("2.1 - Choice"), &Tframe2::BtnCB21Click);
    BtnCB22 = AddSampleButton(QStringLiteral("BtnCB22"), QStringLiteral("2.2 - Date and time"), &Tframe2::BtnCB22Click);
    BtnCB23 = AddSampleButton(QStringLiteral("BtnCB23"), QStringLiteral("2.3 - Forms"), &Tframe2::BtnCB23Click);
    FinishLayout();
}

void Tframe2::BtnCB21Click() { OpenCookbookSample(QStringLiteral("cb21.yml")); }
void Tframe2::BtnCB22Click() { OpenCookbookSample(QStringLiteral("cb22.yml")); }
void Tframe2::BtnCB23Click() { OpenCookbookSample(QStringLiteral("cb23.yml")); }

Tframe3::Tframe3(QWidget *parent) : TCookbookFrame(QStringLiteral("frame3"), parent)
{
    BtnCB31 = AddSampleButton(QStringLiteral("BtnCB31"), QStringLiteral("3.1 - Email"), &Tframe3::BtnCB31Click);
    BtnCB32 = AddSampleButton(QStringLiteral("BtnCB32"), QStringLiteral("3.2 - HTML and Markdown"), &Tframe3::BtnCB32Click);
    BtnCB33 = AddSampleButton(QStringLiteral("BtnCB33"), QStringLiteral("3.3 - Outlook"), &Tframe3::BtnCB33Click);
    FinishLayout();
}

void Tframe3::BtnCB31Click() { OpenCookbookSample(QStringLiteral("cb31.yml")); }
void Tframe3::BtnCB32Click() { OpenCookbookSample(QStringLiteral("cb32.yml")); }
void Tframe3::BtnCB33Click() { OpenCookbookSample(QStringLiteral("cb33.yml")); }

Tframe4::Tframe4(QWidget *parent) : TCookbookFrame(QStringLiteral("frame4"), parent)
{
    BtnCB41 = AddSampleButton(QStringLiteral("BtnCB41"), QStringLiteral("4.1 - PowerShell inline"), &Tframe4::BtnCB41Click);
    BtnCB42 = AddSampleButton(QStringLiteral("BtnCB42"), QStringLiteral("4.2 - PowerShell anchors"), &Tframe4::BtnCB42Click);
    BtnCB43 = AddSampleButton(QStringLiteral("BtnCB43"), QStringLiteral("4.3 - CMD batch files"), &Tframe4::BtnCB43Click);
    BtnCB44 = AddSampleButton(QStringLiteral("BtnCB44"), QStringLiteral("4.4 - Linux shell and Python"), &Tframe4::BtnCB44Click);
    FinishLayout();
}

void Tframe4::BtnCB41Click() { OpenCookbookSample(QStringLiteral("cb41.yml")); }
void Tframe4::BtnCB42Click() { OpenCookbookSample(QStringLiteral("cb42.yml")); }
void Tframe4::BtnCB43Click() { OpenCookbookSample(QStringLiteral("cb43.yml")); }
void Tframe4::BtnCB44Click() { OpenCookbookSample(QStringLiteral("cb44.yml")); }

QWidget *CreateCookbookFrame(int index)
{
    // Indices 0 to 3 map to Tframe1 to Tframe4 in that order. The frame has no parent, so the
    // caller owns it.
    switch (index) {
    case 0: return new Tframe1;
    case 1: return new Tframe2;
    case 2: return new Tframe3;
    case 3: return new Tframe4;
    default: return nullptr;
    }
}
