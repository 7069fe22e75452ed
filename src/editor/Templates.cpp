// New-match skeletons and code templates.
#include "Templates.h"

#include "CaseFold.h"
#include "SyntaxMemo.h"
#include "ReOrder.h"
#include "YamlNode.h"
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

namespace {

// A line of a text with its own line break ("" for a last line without one).
struct TTextLine
{
    QString Text;
    QString Break;
};

QList<TTextLine> TextLines(const QString &text)
{
    QList<TTextLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += (text.at(next) == QLatin1Char('\r') && next + 1 < text.size() && text.at(next + 1) == QLatin1Char('\n')) ? 2 : 1;
        lines.append({text.mid(start, end - start), text.mid(end, next - end)});
        start = next;
    }
    return lines;
}

bool IsBlank(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() > ' ')
            return false;
    return true;
}

// Where a new match goes at the end of the matches: before line Before (the lines from there on
// stay after it), its dash in Column. Refusal says why it cannot go in at all.
struct TNewMatchPlace
{
    qsizetype Before = 0;
    int Column = 2;
    QString Refusal;
};

TNewMatchPlace PlaceOfNewMatch(const QString &text, const QList<TTextLine> &lines)
{
    TNewMatchPlace place;
    place.Before = lines.size();
    // The text as the node layer reads it: where its matches end. A text that does not load
    // takes the match at its end.
    std::vector<std::unique_ptr<TYamlDocument>> stream;
    try {
        stream = TYamlDocument::LoadStreamFromBytes(text.toUtf8());
    } catch (const EYamlError &) {
        return place;
    }
    // The matches of the last document that has them: the nearest to the end of the file.
    const TYamlNode *root = nullptr;
    int key = -1;
    for (auto d = stream.rbegin(); d != stream.rend() && key < 0; ++d) {
        root = (*d)->Root();
        for (int i = 0; root && root->IsMapping() && i < root->Count(); ++i)
            if (root->Key(i)->IsScalar() && root->Key(i)->Text() == QLatin1String("matches")) {
                key = i;
                break;
            }
    }
    if (key < 0)
        return place;
    const TYamlNode *matches = root->ValueAt(key);
    const qsizetype keyLine = root->Key(key)->Line() - 1;
    if (matches->IsAlias() || !(matches->IsSequence() || (matches->IsScalar() && ReOrder::IsNull(matches) &&
                                                           matches->Text().isEmpty()))) {
        place.Refusal = QStringLiteral("The matches section of this file holds no list of matches: "
                                       "the new match cannot be added at its end.");
        return place;
    }
    if (matches->IsSequence() && matches->SequenceStyle() == TYamlCollectionStyle::Flow) {
        place.Refusal = QStringLiteral("The matches section of this file is a flow list (matches: [...]): "
                                       "the new match cannot be added at its end.");
        return place;
    }
    // The column of the items: the first line under the key that is no comment.
    for (qsizetype k = keyLine + 1; matches->IsSequence() && k < lines.size(); ++k) {
        const QString t = lines.at(k).Text.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('-')))
            place.Column = int(lines.at(k).Text.indexOf(QLatin1Char('-')));
        break;
    }
    // The matches end at the next root key, else at the end of their document.
    qsizetype end = lines.size();
    if (key + 1 < root->Count()) {
        end = root->Key(key + 1)->Line() - 1;
    } else {
        for (qsizetype k = keyLine + 1; k < lines.size(); ++k) {
            const QString &t = lines.at(k).Text;
            if ((t.startsWith(QLatin1String("---")) || t.startsWith(QLatin1String("..."))) &&
                (t.size() == 3 || t.at(3) == QLatin1Char(' ') || t.at(3) == QLatin1Char('\t'))) {
                end = k;
                break;
            }
        }
    }
    if (end >= lines.size() || end <= keyLine)
        return place;
    // Empty lines and comments at the start of a line before what follows belong to it; the
    // empty lines right after the last match stay with it (a block's own, when it keeps them).
    qsizetype k = end;
    while (k > keyLine + 1 && (IsBlank(lines.at(k - 1).Text) || lines.at(k - 1).Text.startsWith(QLatin1Char('#'))))
        --k;
    while (k < end && IsBlank(lines.at(k).Text))
        ++k;
    place.Before = k;
    return place;
}

} // namespace

TAddedMatch SkeletonAddedAtEnd(const QString &oldText, TSkeletonKind kind, const QString &eol)
{
    TAddedMatch added;
    const QList<TTextLine> lines = TextLines(oldText);
    const TNewMatchPlace place = PlaceOfNewMatch(oldText, lines);
    if (!place.Refusal.isEmpty()) {
        added.Refusal = place.Refusal;
        return added;
    }
    const bool follows = place.Before < lines.size();
    // The lines before the match; their end is readied for more text so that a block scalar
    // there keeps its value (see YamlTools::EndBlockScalar).
    QStringList before;
    for (qsizetype i = 0; i < place.Before; ++i)
        before << lines.at(i).Text;
    const bool lastBreak = place.Before > 0 && !lines.at(place.Before - 1).Break.isEmpty();
    const YamlTools::TBlockEnd blockEnd = YamlTools::EndBlockScalar(before, lastBreak);
    if (blockEnd == YamlTools::TBlockEnd::None) {
        // Trailing lines of nothing but blanks go. The last line that holds text keeps its
        // blanks.
        while (!before.isEmpty() && IsBlank(before.last()))
            before.removeLast();
    }
    // Exactly two empty lines between, none after line breaks that are a block's own (they
    // would join its value).
    const int gap = blockEnd == YamlTools::TBlockEnd::Kept ? 0 : 2;
    QString &text = added.Text;
    for (qsizetype i = 0; i < before.size(); ++i)
        text += before.at(i) + (i + 1 < before.size() ? lines.at(i).Break : eol);
    for (int i = 0; i < gap; ++i)
        text += eol;
    // The dash in the column of the list's items.
    QStringList skeleton = SkeletonLines(kind, true);
    for (QString &line : skeleton)
        line = place.Column >= 2 ? QString(place.Column - 2, QLatin1Char(' ')) + line : line.mid(2 - place.Column);
    text += skeleton.join(eol);
    if (follows) {
        added.Caret = text.size();
        // What follows stays as it was, an empty line before it.
        text += eol;
        if (!IsBlank(lines.at(place.Before).Text))
            text += eol;
        for (qsizetype i = place.Before; i < lines.size(); ++i)
            text += lines.at(i).Text + lines.at(i).Break;
        return added;
    }
    // A file that ended with a line break still does; the caret goes one before the end.
    const bool endBreak = !oldText.isEmpty() && (oldText.back() == QLatin1Char('\n') || oldText.back() == QLatin1Char('\r'));
    added.Caret = endBreak ? text.size() : text.size() - 1;
    if (endBreak)
        text += eol;
    return added;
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
        if (!CaseFold::startsWith(t.Name, FFilter))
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
