// New-match skeletons and code templates: their texts and how they are put into
// an editor text, plus the template pop-up list shown at the caret.
#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
#include "SyntaxMemo.h"

namespace Templates {

// The ten kinds of the "New Espanso match" submenu, in menu order.
enum class TSkeletonKind { Basic, Clip, Date, Choice, ListBox, Regex, Script, Shell, Var, Word };
constexpr int SkeletonCount = 10;

// The line break between the lines of every skeleton and template.
inline QString LineBreak() { return QStringLiteral("\r\n"); }

// The address of the strftime reference named in the date skeleton's comment.
QString StrftimeReferenceUrl();

// The lines of a skeleton, as inserted at the caret (forAdd false) or added at the
// end of a file (forAdd true).
QStringList SkeletonLines(TSkeletonKind kind, bool forAdd);

// The text "insert at cursor" puts in: the lines joined by CR LF, no break after
// the last one.
QString SkeletonInsertText(TSkeletonKind kind);

// "Add at end of file": the new match goes at the end of the list of matches (of the last
// document that has one), before whatever follows it (other root keys with the empty lines and
// comments at the start of a line before them, further documents), which stays as it was after
// an empty line; matches that end the text take it at the end. What stays before it loses its
// trailing line breaks and lines of blanks (the last line of text keeps its blanks), and two
// empty lines go between. A block scalar there keeps its value: the line breaks that end a
// block that keeps them ("|+") stay, and the skeleton follows them at once; a block that ends
// the text without a final line break takes the strip indicator ("|-"). The skeleton's dash
// stands in the column of the list's items. A text that does not load, or has no matches,
// takes the match at its end. eol: the line break of the new lines (the document's own).
struct TAddedMatch
{
    QString Text;         // the whole new text
    qsizetype Caret = 0;  // where the caret goes: at the end of the new match, one character
                          // before it when the match ends a text without a final line break
    QString Refusal;      // when set, why nothing was added: the matches are no block list
};
TAddedMatch SkeletonAddedAtEnd(const QString &oldText, TSkeletonKind kind, const QString &eol = LineBreak());

// One template of the pop-up list: its short name, its description and its lines.
struct TCodeTemplate
{
    QString Name;
    QString Description;
    QStringList Lines;
    QString Text() const { return Lines.join(LineBreak()); }
};

// The templates of the pop-up, sorted by name.
const QList<TCodeTemplate> &CodeTemplates();

// The line break of a memo's document (LF, CR LF or CR, as its file has them).
QString MemoLineBreak(const SyntaxMemo *memo);

// The text of lines as inserted at a caret whose line holds linePrefix before it:
// every line after the first is indented by the prefix (its blanks and tabs as they
// are, any other character as a blank), so that the lines keep their columns
// relative to the first; line breaks become eol.
QString IndentedForCaret(const QString &text, const QString &linePrefix, const QString &eol);

// Puts text in at the caret of a memo after collapsing its selection onto the caret
// (nothing selected is replaced), indented for the caret's column and with the
// document's own line breaks; false for no memo or a read-only one. A caret that
// has only blanks before it on its line puts the text in at its own columns, in
// place of those blanks.
bool InsertAtCaret(SyntaxMemo *memo, const QString &text);

} // namespace Templates

// The template pop-up: a list of the code templates (name and description) shown
// at the caret of the memo it is bound to. Typing narrows the list to the names
// that start with the typed text; Enter or a double click inserts the chosen
// template at the caret, Escape closes it without a choice.
class TTemplatePopup : public QFrame
{
    Q_OBJECT
public:
    explicit TTemplatePopup(QWidget *parent);

    void SetMemo(SyntaxMemo *memo);
    SyntaxMemo *Memo() const { return FMemo; }

    // Opens the list below the caret of the bound memo (nothing without a memo).
    void Popup();
    // Inserts the template of that name into the bound memo and closes the list;
    // false when there is no such template or the memo cannot take it.
    bool Execute(const QString &name);

    // The text typed to narrow the list, and the names shown now.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &filter);
    QStringList VisibleNames() const;
    QString CurrentName() const;

    void SetColors(const QColor &background, const QColor &font);

    QListWidget *List() const { return FList; }

signals:
    // A template went into the memo.
    void Inserted(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Fill();
    void AcceptCurrent();

    QPointer<SyntaxMemo> FMemo;
    QListWidget *FList = nullptr;
    QLabel *FFilterLabel = nullptr;
    QString FFilter;
};
