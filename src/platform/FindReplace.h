// FindReplace: the find and the replace dialog of the editor frames, and the
// searches they run on a syntax memo.
//
// The dialogs are modeless and stay on top of the main window; each is bound
// to one memo at a time (setMemo), which the main window changes whenever
// another tab becomes active. Searches wrap round the end (or, backward, the
// start) of the text; they match literally (no regular expressions), with or
// without case, and with "Whole word" only where the match has no word
// character of the memo (SyntaxMemo::isWordChar) on either side.
// "Replace all" is one undo step.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SyntaxMemo;

struct SearchOptions
{
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
    bool backward = false;
};

namespace MemoSearch {

// Selects the next match after the selection (before it, backward), wrapping
// round; false (selection unchanged) when the text holds none.
bool findNext(SyntaxMemo *memo, const SearchOptions &options);
// Replaces the selection when it is a match, then selects the next match.
// Returns true when a replacement was made.
bool replaceSelection(SyntaxMemo *memo, const SearchOptions &options, const QString &replacement);
// Replaces every match in the whole text as one undo step; returns the count.
int replaceAll(SyntaxMemo *memo, const SearchOptions &options, const QString &replacement);
// True when the selected text is a match of the options.
bool selectionMatches(SyntaxMemo *memo, const SearchOptions &options);

} // namespace MemoSearch

// The find dialog (Ctrl+F). Its options are also what F3 / Shift+F3 and the
// memo's incremental search use.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr, bool replace = false);

    void setMemo(SyntaxMemo *memo);
    SyntaxMemo *memo() const { return m_memo; }

    SearchOptions options() const;
    QString searchText() const;
    void setSearchText(const QString &text);
    bool matchCase() const;
    bool backward() const;

    // Shows the dialog with the memo's selection (a single line) as its text.
    void execute();
    // Find next (or previous: direction reversed for this search). Tells the
    // user when nothing is found. False when there was nothing to find.
    bool findNext(bool reverse = false);

    QComboBox *EditFind = nullptr;
    QCheckBox *ChkCase = nullptr, *ChkWord = nullptr;
    QRadioButton *RadFwd = nullptr, *RadBack = nullptr;
    QPushButton *BtnFindNext = nullptr, *BtnCancel = nullptr;

protected:
    void addToHistory(const QString &text);
    void notFound(const QString &caption);
    QPointer<SyntaxMemo> m_memo;
    class QGridLayout *m_grid = nullptr;
    class QVBoxLayout *m_buttons = nullptr;
    bool m_placed = false;
};

// The replace dialog (Ctrl+H): the find dialog's controls plus the
// replacement, "Replace" and "Replace all".
class TReplaceDialog : public TFindDialog
{
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString replaceText() const;
    void setReplaceText(const QString &text);
    bool replace();
    int replaceAll();

    QComboBox *EditReplace = nullptr;
    QPushButton *BtnReplace = nullptr, *BtnReplaceAll = nullptr;
};
