// New-match skeletons and code templates.
#include "Templates.h"

#include "SyntaxMemo.h"
#include "YamlTools.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace Templates {

namespace {

const QString Trigger = QStringLiteral("  - trigger: ''");
const QString EmptyReplace = QStringLiteral("    replace: ''");

QStringList formLines(const QString &typeLine)
{
    return {Trigger,
            QStringLiteral("    form: |"),
            QStringLiteral("      [[]]"),
            QStringLiteral("    form_fields:"),
            QStringLiteral("      choices:"),
            typeLine,
            QStringLiteral("        values:"),
            QStringLiteral("          - "),
            QStringLiteral("          - ")};
}

QStringList outputLines(const QString &typeLine, const QString &paramLine)
{
    return {Trigger,
            QStringLiteral("    replace: '{{output}}'"),
            QStringLiteral("    vars:"),
            QStringLiteral("      - name: 'output'"),
            typeLine,
            QStringLiteral("        params:"),
            paramLine};
}

// The variable item of the script and shell templates sits at four spaces.
QStringList outputTemplateLines(const QString &typeLine, const QString &paramLine)
{
    return {Trigger,
            QStringLiteral("    replace: '{{output}}'"),
            QStringLiteral("    vars:"),
            QStringLiteral("    - name: 'output'"),
            typeLine,
            QStringLiteral("      params:"),
            paramLine};
}

} // namespace

QString StrftimeReferenceUrl()
{
    return QStringLiteral("https://docs.rs/chrono/latest/chrono/format/strftime");
}

QStringList SkeletonLines(TSkeletonKind kind, bool forAdd)
{
    switch (kind) {
    case TSkeletonKind::Basic:
        return {Trigger, EmptyReplace, QStringLiteral("    label: ''")};
    case TSkeletonKind::Clip:
        return {Trigger,
                QStringLiteral("    replace: '{{clipb}}'"),
                QStringLiteral("    vars:"),
                QStringLiteral("      - name: 'clipb'"),
                forAdd ? QStringLiteral("        type: \"clipboard\"") : QStringLiteral("        type: 'clipboard'")};
    case TSkeletonKind::Date:
        return {Trigger,
                QStringLiteral("    replace: '{{datetime}}'"),
                QStringLiteral("    vars:"),
                QStringLiteral("      - name: datetime"),
                QStringLiteral("        type: date"),
                QStringLiteral("        params:"),
                QStringLiteral("          # Ctrl-click on link for available formatting options:"),
                QStringLiteral("          # ") + StrftimeReferenceUrl(),
                QStringLiteral("          format: ''"),
                QStringLiteral("          # Do not use quotes for offset"),
                QStringLiteral("          offset: "),
                QStringLiteral("          locale: ''")};
    case TSkeletonKind::Choice:
        return formLines(QStringLiteral("        type: choice"));
    case TSkeletonKind::ListBox:
        return formLines(QStringLiteral("        type: list"));
    case TSkeletonKind::Regex:
        return {QStringLiteral("  - regex: ''"), EmptyReplace};
    case TSkeletonKind::Script:
        return outputLines(QStringLiteral("        type: 'script'"), QStringLiteral("          args:"));
    case TSkeletonKind::Shell:
        return outputLines(forAdd ? QStringLiteral("        type: \"shell\"") : QStringLiteral("        type: 'shell'"),
                           QStringLiteral("          cmd:"));
    case TSkeletonKind::Var:
        return {Trigger, EmptyReplace, QStringLiteral("    vars:"), QStringLiteral("      - name:"),
                QStringLiteral("        type:"), QStringLiteral("        params:")};
    case TSkeletonKind::Word:
        return {Trigger, EmptyReplace, QStringLiteral("    word: ")};
    }
    return {};
}

QString SkeletonInsertText(TSkeletonKind kind)
{
    return SkeletonLines(kind, false).join(LineBreak());
}

QString SkeletonAppendedText(const QString &oldText, TSkeletonKind kind, const QString &eol)
{
    QString text = oldText;
    auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    auto blankFrom = [&](qsizetype start, qsizetype end) {
        for (qsizetype i = start; i < end; ++i)
            if (text.at(i).unicode() > ' ')
                return false;
        return true;
    };
    // Where the line ending at end (before its break) starts.
    auto lineStart = [&](qsizetype end) {
        while (end > 0 && !isBreak(text.at(end - 1)))
            --end;
        return end;
    };
    const bool lastBreak = !oldText.isEmpty() && isBreak(oldText.back());
    QStringList lines = YamlTools::SplitLines(oldText);
    // The text of a block scalar that ends the file without a line break has no final break;
    // the skeleton's line break would give it one, so its header takes the strip indicator.
    if (!lastBreak && !blankFrom(lineStart(text.size()), text.size())) {
        const qsizetype header = YamlTools::StripLastBlockScalar(lines);
        if (header >= 0) {
            qsizetype start = 0;
            for (qsizetype line = 0; line < header; ++line) {
                while (!isBreak(text.at(start)))
                    ++start;
                const bool pair = text.at(start) == QLatin1Char('\r') && start + 1 < text.size() &&
                                  text.at(start + 1) == QLatin1Char('\n');
                start += pair ? 2 : 1;
            }
            qsizetype end = start;
            while (end < text.size() && !isBreak(text.at(end)))
                ++end;
            text.replace(start, end - start, lines.at(header));
        }
    }
    qsizetype end = text.size();
    int gap = 2;  // empty lines between what stays of the text and the skeleton
    if (YamlTools::EndsInKeptBlock(lines)) {
        // The empty lines after the text of a block scalar that keeps them ("|+") are its
        // value's: they stay, and the skeleton follows them directly, as an empty line between
        // would join the value too. Blanks after the last line break add nothing to it.
        if (!lastBreak && blankFrom(lineStart(end), end))
            end = lineStart(end);
        if (end > 0 && text.at(end - 1) == QLatin1Char('\n'))
            --end;
        if (end > 0 && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        gap = 0;
    } else {
        // Trailing line breaks and lines of nothing but blanks go. The last line that holds text
        // keeps its blanks: at the end of a block scalar they are the value's own.
        for (;;) {
            while (end > 0 && isBreak(text.at(end - 1)))
                --end;
            const qsizetype start = lineStart(end);
            if (!blankFrom(start, end) || end == 0)
                break;
            end = start;
        }
    }
    const QString kept = text.left(end);
    QStringList out;
    if (!kept.isEmpty())
        out << kept;
    for (int i = 0; i < gap; ++i)
        out << QString();
    out << SkeletonLines(kind, true);
    // A file that ended with a line break still does.
    return out.join(eol) + (lastBreak ? eol : QString());
}

const QList<TCodeTemplate> &CodeTemplates()
{
    static const QList<TCodeTemplate> list = [] {
        using K = TSkeletonKind;
        auto with = [](QStringList lines, const QString &last) {
            lines << last;
            return lines;
        };
        auto formTemplate = [&](K kind) {
            QStringList lines = SkeletonLines(kind, false);
            lines.last() = QStringLiteral("          -");
            return lines;
        };
        QList<TCodeTemplate> l{
            {QStringLiteral("a"), QStringLiteral("Basic trigger"), with(SkeletonLines(K::Basic, false), QString())},
            {QStringLiteral("b"), QStringLiteral("Clipboard trigger"), with(SkeletonLines(K::Clip, false), QString())},
            // Every template ends with an empty line, so that the caret stays where the next
            // match starts, without blanks before it.
            {QStringLiteral("c"), QStringLiteral("Date trigger"), with(SkeletonLines(K::Date, false), QString())},
            {QStringLiteral("d"), QStringLiteral("Form with choice box"), with(formTemplate(K::Choice), QString())},
            {QStringLiteral("e"), QStringLiteral("Form with list box"), with(formTemplate(K::ListBox), QString())},
            {QStringLiteral("f"), QStringLiteral("Regex trigger"), with(SkeletonLines(K::Regex, false), QString())},
            {QStringLiteral("g"), QStringLiteral("Script trigger"),
             with(outputTemplateLines(QStringLiteral("      type: 'script'"), QStringLiteral("        args:")),
                  QString())},
            {QStringLiteral("h"), QStringLiteral("Shell trigger"),
             with(outputTemplateLines(QStringLiteral("      type: 'shell'"), QStringLiteral("        cmd:")),
                  QString())},
            {QStringLiteral("i"), QStringLiteral("Variable trigger"), with(SkeletonLines(K::Var, false), QString())},
            {QStringLiteral("j"), QStringLiteral("Word trigger"),
             {Trigger, EmptyReplace, QStringLiteral("    word: true"), QString()}},
        };
        std::sort(l.begin(), l.end(),
                  [](const TCodeTemplate &x, const TCodeTemplate &y) { return x.Name < y.Name; });
        return l;
    }();
    return list;
}

QString MemoLineBreak(const SyntaxMemo *memo)
{
    switch (memo ? memo->eolMode() : QsciScintilla::EolWindows) {
    case QsciScintilla::EolWindows: return QStringLiteral("\r\n");
    case QsciScintilla::EolMac: return QStringLiteral("\r");
    default: return QStringLiteral("\n");
    }
}

QString IndentedForCaret(const QString &text, const QString &linePrefix, const QString &eol)
{
    QString indent = linePrefix;
    for (QChar &c : indent)
        if (c != QLatin1Char('\t'))
            c = QLatin1Char(' ');
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    QString out = lines.constFirst();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        out += eol;
        // An empty line stays empty: no trailing blanks.
        if (!lines.at(i).isEmpty())
            out += indent + lines.at(i);
    }
    return out;
}

bool InsertAtCaret(SyntaxMemo *memo, const QString &text)
{
    if (!memo || memo->isReadOnly())
        return false;
    // Whatever is selected stays: the selection collapses onto the caret first.
    const long caret = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    memo->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    QString prefix = memo->text(line).left(index);
    // A caret in the blanks that start its line (an indented empty line, the editor's auto-indent)
    // takes the text at its own columns: the blanks before the caret give way to it, so that a
    // match lands in the column of the matches around it.
    const bool blanksOnly = std::all_of(prefix.cbegin(), prefix.cend(),
                                        [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
    // One undo step, and the editor's auto-indent stays out of it.
    memo->beginUndoAction();
    if (blanksOnly && !prefix.isEmpty()) {
        const long lineStart = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, lineStart, caret);
        prefix.clear();
    }
    memo->replaceSelectedText(IndentedForCaret(text, prefix, MemoLineBreak(memo)));
    memo->endUndoAction();
    return true;
}

} // namespace Templates

// --- the pop-up ---

TTemplatePopup::TTemplatePopup(QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("ecTemplList"));
    FList->setFocusPolicy(Qt::NoFocus); // keys come to the pop-up, which filters them
    FList->setUniformItemSizes(true);
    layout->addWidget(FList);
    FFilterLabel = new QLabel(this);
    FFilterLabel->setObjectName(QStringLiteral("ecTemplFilter"));
    FFilterLabel->hide();
    layout->addWidget(FFilterLabel);
    resize(320, 200);
    Fill();
    // A double click activates the item (a single click under styles that activate on one), so
    // activation alone inserts: the double click signal as well would insert the template twice.
    connect(FList, &QListWidget::itemActivated, this, [this] { AcceptCurrent(); });
    if (parent)
        parent->window()->installEventFilter(this);
}

void TTemplatePopup::SetMemo(SyntaxMemo *memo)
{
    FMemo = memo;
}

void TTemplatePopup::Fill()
{
    FList->clear();
    for (const Templates::TCodeTemplate &t : Templates::CodeTemplates()) {
        if (!t.Name.startsWith(FFilter, Qt::CaseInsensitive))
            continue;
        // Shortcut and description side by side.
        auto *item = new QListWidgetItem(t.Name + QLatin1Char('\t') + t.Description, FList);
        item->setData(Qt::UserRole, t.Name);
        item->setToolTip(t.Text());
    }
    if (FList->count() > 0)
        FList->setCurrentRow(0);
    FFilterLabel->setText(FFilter);
    FFilterLabel->setVisible(!FFilter.isEmpty());
}

void TTemplatePopup::SetFilter(const QString &filter)
{
    FFilter = filter;
    Fill();
}

QStringList TTemplatePopup::VisibleNames() const
{
    QStringList names;
    for (int i = 0; i < FList->count(); ++i)
        names << FList->item(i)->data(Qt::UserRole).toString();
    return names;
}

QString TTemplatePopup::CurrentName() const
{
    const QListWidgetItem *item = FList->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TTemplatePopup::SetColors(const QColor &background, const QColor &font)
{
    QPalette p = FList->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, font);
    p.setColor(QPalette::WindowText, font);
    FList->setPalette(p);
    setPalette(p);
}

void TTemplatePopup::Popup()
{
    SyntaxMemo *memo = FMemo;
    if (!memo)
        return;
    SetFilter(QString());
    const long pos = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int line = int(memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos));
    const int h = int(memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    QPoint at = memo->viewport()->mapToGlobal(QPoint(x, y + h));
    // Keep the list on the screen.
    if (const QScreen *screen = memo->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height() > area.bottom())
            at.setY(std::max(area.top(), at.y() - h - height()));
        if (at.x() + width() > area.right())
            at.setX(std::max(area.left(), area.right() - width()));
    }
    move(at);
    show();
    setFocus();
}

bool TTemplatePopup::Execute(const QString &name)
{
    const QList<Templates::TCodeTemplate> &all = Templates::CodeTemplates();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const Templates::TCodeTemplate &t) { return t.Name == name; });
    if (it == all.end())
        return false;
    hide();
    if (!Templates::InsertAtCaret(FMemo, it->Text()))
        return false;
    emit Inserted(name);
    return true;
}

void TTemplatePopup::AcceptCurrent()
{
    // Only a shown list chooses: the events still queued behind a choice find it closed.
    if (!isVisible())
        return;
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    Execute(name);
}

void TTemplatePopup::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        hide();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        AcceptCurrent();
        return;
    case Qt::Key_Backspace:
        if (FFilter.isEmpty())
            hide();
        else
            SetFilter(FFilter.chopped(1));
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QApplication::sendEvent(FList, event);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        SetFilter(FFilter + text);
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TTemplatePopup::eventFilter(QObject *watched, QEvent *event)
{
    // The list never outlives the shown window it belongs to.
    if (isVisible() && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        hide();
    return QFrame::eventFilter(watched, event);
}
