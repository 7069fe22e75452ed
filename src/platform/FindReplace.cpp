/*
 * Finds and replaces text in a SyntaxMemo, and provides the non-modal Find and Replace dialogs
 * that drive those searches. Each search runs on the memo's whole text as a QString, with CaseFold
 * doing the case-blind comparison. Character positions are converted to and from Scintilla's UTF-8
 * byte offsets before anything is selected or edited. TFindDialog reads its controls into
 * SearchOptions and calls MemoSearch::findNext. TReplaceDialog adds a replacement box and two
 * buttons that call replaceSelection and replaceAll. Every dialog action returns at once until
 * setMemo has given it a memo.
 */
#include "FindReplace.h"

#include "CaseFold.h"
#include "Dialogs.h"
#include "SyntaxMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The searches run on the memo's text as a QString (Qt's case folding covers
// all of Unicode); Scintilla's positions are UTF-8 byte offsets.
long byteOffset(const QString &text, int charIndex)
{
    // Encodes the text before charIndex as UTF-8 and takes its length; for "éx", charIndex 1 gives
    // byte offset 2. The cost grows with charIndex.
    return long(QStringView(text).left(charIndex).toUtf8().size());
}

int charIndex(SyntaxMemo *memo, long bytePos)
{
    // The inverse of byteOffset: the memo's text from byte 0 up to bytePos, counted in QString
    // characters, is the character index; a position of zero or below gives 0.
    return bytePos <= 0 ? 0 : int(memo->text(0, int(bytePos)).size());
}

bool isWholeWordAt(SyntaxMemo *memo, const QString &text, int start, int length)
{
    // The edges of the text count as non-word, so a match at the very start or end needs only its
    // other side checked.
    const int end = start + length;
    const bool before = start > 0 && memo->isWordChar(text.at(start - 1));
    const bool after = end < text.size() && memo->isWordChar(text.at(end));
    return !before && !after;
}

// The first match starting at or after from (backward: the last one starting
// at or before from) that satisfies the options; -1 when none.
int searchText(SyntaxMemo *memo, const QString &text, const SearchOptions &o, int from, bool backward)
{
    // When a hit fails the whole-word test, the search resumes one character past its start
    // (backward: one before), so overlapping candidates are still tried; with "cat" in "cats cat",
    // the hit at 0 fails because "s" follows, and the next try from 1 finds 5.
    int pos = from;
    while (true) {
        if (backward) {
            if (pos < 0)
                return -1;
            pos = int(CaseFold::lastIndexOf(text, o.text, pos, o.matchCase));
        } else {
            if (pos > text.size())
                return -1;
            pos = int(CaseFold::indexOf(text, o.text, pos, o.matchCase));
        }
        if (pos < 0)
            return -1;
        if (!o.wholeWord || isWholeWordAt(memo, text, pos, int(o.text.size())))
            return pos;
        pos += backward ? -1 : 1;
    }
}

void selectChars(SyntaxMemo *memo, const QString &text, int start, int length)
{
    // The end is the start plus the match's own UTF-8 length, so multi-byte letters inside the
    // match are selected whole; SCI_SCROLLCARET then brings the selection into view.
    const long b = byteOffset(text, start);
    const long e = b + QStringView(text).mid(start, length).toUtf8().size();
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, (unsigned long)b, e);
    memo->SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
}

} // namespace

namespace MemoSearch {

// True only when the selection equals the search text under the case option and, for whole words,
// stands between non-word characters where it sits in the text.
bool selectionMatches(SyntaxMemo *memo, const SearchOptions &o)
{
    if (!memo || o.text.isEmpty() || !memo->hasSelectedText())
        return false;
    const QString sel = memo->selectedText();
    if (!CaseFold::equal(sel, o.text, o.matchCase))
        return false;
    if (!o.wholeWord)
        return true;
    const QString text = memo->text();
    const int s = charIndex(memo, memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    return isWholeWordAt(memo, text, s, int(sel.size()));
}

bool findNext(SyntaxMemo *memo, const SearchOptions &o)
{
    if (!memo || o.text.isEmpty())
        return false;
    const QString text = memo->text();
    const int selStart = charIndex(memo, memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    const int selEnd = charIndex(memo, memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
    int found;
    if (!o.backward) {
        // Starting at the selection's end skips the match that is already selected, so repeated
        // calls step from hit to hit.
        found = searchText(memo, text, o, selEnd, false);
        if (found < 0)
            found = searchText(memo, text, o, 0, false); // wrap round the end
    } else {
        // Backward: the last match that ends before the selection.
        const int from = selStart - int(o.text.size());
        found = from >= 0 ? searchText(memo, text, o, from, true) : -1;
        if (found < 0)
            found = searchText(memo, text, o, int(text.size()), true); // wrap round the start
    }
    if (found < 0)
        return false;
    selectChars(memo, text, found, int(o.text.size()));
    return true;
}

bool replaceSelection(SyntaxMemo *memo, const SearchOptions &o, const QString &replacement)
{
    // Replaces only when the current selection is a match, then always moves on to the next hit;
    // the first call on a fresh search therefore just selects a hit, and the next call replaces
    // it.
    if (!memo || memo->isReadOnly())
        return false;
    bool replaced = false;
    if (selectionMatches(memo, o)) {
        memo->replaceSelectedText(replacement);
        replaced = true;
    }
    findNext(memo, o);
    return replaced;
}

int replaceAll(SyntaxMemo *memo, const SearchOptions &o, const QString &replacement)
{
    if (!memo || o.text.isEmpty() || memo->isReadOnly())
        return 0;
    const QString text = memo->text();
    // Hits are collected on the unchanged text, each search starting after the previous hit's end,
    // so hits never overlap; "aa" in "aaaa" gives 0 and 2.
    QList<int> hits;
    for (int pos = searchText(memo, text, o, 0, false); pos >= 0;
         pos = searchText(memo, text, o, pos + int(o.text.size()), false))
        hits.append(pos);
    if (hits.isEmpty())
        return 0;
    // Byte offsets of the hits, found in one walk through the text.
    QList<long> bytes;
    // A running byte offset: each step adds the UTF-8 size of the text between the previous hit
    // and this one, so the text is encoded once overall.
    long b = 0;
    int at = 0;
    for (int h : hits) {
        b += QStringView(text).mid(at, h - at).toUtf8().size();
        at = h;
        bytes.append(b);
    }
    const QByteArray with = replacement.toUtf8();
    // Replacing from the last hit back to the first keeps the byte offsets of earlier hits valid,
    // since each replacement only moves text after it; the undo action makes the whole loop a
    // single undo step.
    memo->beginUndoAction();
    for (int i = int(bytes.size()) - 1; i >= 0; --i) {
        // Each hit keeps its own length in bytes: the case-blind match has the text's own letters.
        const long start = bytes.at(i);
        const long len = long(QStringView(text).mid(hits.at(i), o.text.size()).toUtf8().size());
        memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, (unsigned long)start);
        memo->SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, (unsigned long)(start + len));
        memo->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, (unsigned long)with.size(), with.constData());
    }
    memo->endUndoAction();
    // The caret goes just after the last replacement: its original start plus the replacement's
    // length, shifted by each earlier hit's change in length. Replacing "ab" by "xyz" at bytes 0
    // and 5 gives 5 + 3 + 1 = 9.
    const long last = bytes.last() + long(with.size());
    long shift = 0;
    for (int i = 0; i < int(bytes.size()) - 1; ++i)
        shift += long(with.size()) - long(QStringView(text).mid(hits.at(i), o.text.size()).toUtf8().size());
    memo->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, (unsigned long)(last + shift));
    return int(hits.size());
}

} // namespace MemoSearch

// ---- the dialogs ------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget *parent, bool replace)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(replace ? QStringLiteral("ecReplDlg") : QStringLiteral("ecFindDlg"));
    setWindowTitle(replace ? QStringLiteral("Replace text") : QStringLiteral("Find text"));
    setModal(false);

    auto *grid = new QGridLayout;
    auto *lblFind = new QLabel(QStringLiteral("&Text to find:"), this);
    EditFind = new QComboBox(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setEditable(true);
    EditFind->setInsertPolicy(QComboBox::NoInsert);
    EditFind->setMinimumWidth(260);
    lblFind->setBuddy(EditFind);
    grid->addWidget(lblFind, 0, 0);
    grid->addWidget(EditFind, 0, 1);

    auto *opts = new QGroupBox(QStringLiteral(" Options "), this);
    auto *ol = new QVBoxLayout(opts);
    ChkCase = new QCheckBox(QStringLiteral("&Case sensitive"), opts);
    ChkCase->setObjectName(QStringLiteral("ChkCase"));
    ChkWord = new QCheckBox(QStringLiteral("&Whole words only"), opts);
    ChkWord->setObjectName(QStringLiteral("ChkWord"));
    ol->addWidget(ChkCase);
    ol->addWidget(ChkWord);
    auto *dir = new QGroupBox(QStringLiteral(" Direction "), this);
    auto *dl = new QVBoxLayout(dir);
    RadFwd = new QRadioButton(QStringLiteral("&Forward"), dir);
    RadFwd->setObjectName(QStringLiteral("RadFwd"));
    RadBack = new QRadioButton(QStringLiteral("&Backward"), dir);
    RadBack->setObjectName(QStringLiteral("RadBack"));
    RadFwd->setChecked(true);
    dl->addWidget(RadFwd);
    dl->addWidget(RadBack);
    auto *groups = new QHBoxLayout;
    groups->addWidget(opts);
    groups->addWidget(dir);

    BtnFindNext = new QPushButton(QStringLiteral("Find &next"), this);
    BtnFindNext->setObjectName(QStringLiteral("BtnFindNext"));
    BtnFindNext->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Close"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *buttons = new QVBoxLayout;
    m_buttons = buttons;
    m_grid = grid;
    buttons->addWidget(BtnFindNext);

    auto *main = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(groups);
    left->addStretch(1);
    main->addLayout(left, 1);
    main->addLayout(buttons);
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);

    if (replace) {
        auto *lblRepl = new QLabel(QStringLiteral("&Replace with:"), this);
        // The replace dialog's own combo box is made by it; the label waits.
        lblRepl->setObjectName(QStringLiteral("LblReplace"));
        grid->addWidget(lblRepl, 1, 0);
    }

    connect(BtnFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::hide);
    connect(EditFind, &QComboBox::editTextChanged, this,
            [this](const QString &t) { BtnFindNext->setEnabled(!t.isEmpty()); });
    // The combo box starts empty, so Find next starts disabled; the editTextChanged handler
    // enables it once text is typed or set.
    BtnFindNext->setEnabled(false);
    // The replace dialog fixes its size once its own controls are in.
    if (!replace)
        Dialogs::fixDialogSize(this);
}

void TFindDialog::setMemo(SyntaxMemo *memo)
{
    m_memo = memo;
}

SearchOptions TFindDialog::options() const
{
    SearchOptions o;
    o.text = EditFind->currentText();
    o.matchCase = ChkCase->isChecked();
    o.wholeWord = ChkWord->isChecked();
    o.backward = RadBack->isChecked();
    return o;
}

QString TFindDialog::searchText() const
{
    return EditFind->currentText();
}

void TFindDialog::setSearchText(const QString &text)
{
    EditFind->setEditText(text);
}

bool TFindDialog::matchCase() const
{
    return ChkCase->isChecked();
}

bool TFindDialog::backward() const
{
    return RadBack->isChecked();
}

void TFindDialog::execute()
{
    // A single-line selection seeds the search text; a multi-line selection leaves the box as it
    // was.
    if (m_memo && m_memo->hasSelectedText()) {
        const QString sel = m_memo->selectedText();
        if (!sel.contains(QLatin1Char('\n')) && !sel.contains(QLatin1Char('\r')))
            setSearchText(sel);
    }
    // Placed only on the first show, 48 pixels in from the parent frame's right edge and 150 below
    // its top; later shows keep wherever the dialog was moved.
    if (!m_placed && parentWidget()) {
        // Away from the text: at the top right of the window, below its tool bars.
        const QRect r = parentWidget()->frameGeometry();
        adjustSize();
        move(r.right() - width() - 48, r.top() + 150);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    EditFind->setFocus();
    EditFind->lineEdit()->selectAll();
}

void TFindDialog::addToHistory(const QString &text)
{
    if (text.isEmpty())
        return;
    // The exact, case-sensitive entry is moved to the front, or nothing happens if it is already
    // first; the list keeps at most 16 entries by dropping from the end.
    const int i = EditFind->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i == 0)
        return;
    if (i > 0)
        EditFind->removeItem(i);
    EditFind->insertItem(0, text);
    EditFind->setCurrentIndex(0);
    while (EditFind->count() > 16)
        EditFind->removeItem(EditFind->count() - 1);
}

void TFindDialog::notFound(const QString &caption)
{
    Dialogs::messageBox(caption, QStringLiteral("Search text \"%1\" not found").arg(searchText()),
                        Dialogs::Kind::Information, Dialogs::Buttons::OK);
}

bool TFindDialog::findNext(bool reverse)
{
    SearchOptions o = options();
    if (o.text.isEmpty() || !m_memo)
        return false;
    // reverse flips the direction for this one search and leaves the radio buttons unchanged.
    if (reverse)
        o.backward = !o.backward;
    addToHistory(o.text);
    if (MemoSearch::findNext(m_memo, o))
        return true;
    notFound(windowTitle());
    return false;
}

TReplaceDialog::TReplaceDialog(QWidget *parent)
    : TFindDialog(parent, true)
{
    EditReplace = new QComboBox(this);
    EditReplace->setObjectName(QStringLiteral("EditReplace"));
    EditReplace->setEditable(true);
    EditReplace->setInsertPolicy(QComboBox::NoInsert);
    m_grid->addWidget(EditReplace, 1, 1);
    if (auto *lbl = findChild<QLabel *>(QStringLiteral("LblReplace")))
        lbl->setBuddy(EditReplace);

    BtnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    BtnReplace->setObjectName(QStringLiteral("BtnReplace"));
    BtnReplaceAll = new QPushButton(QStringLiteral("Replace &all"), this);
    BtnReplaceAll->setObjectName(QStringLiteral("BtnReplaceAll"));
    // Index 0 is Find next, so both buttons go between it and the stretch and Close that the base
    // constructor added.
    m_buttons->insertWidget(1, BtnReplace);
    m_buttons->insertWidget(2, BtnReplaceAll);
    BtnReplace->setEnabled(false);
    BtnReplaceAll->setEnabled(false);
    // Tab goes from the text to find to its replacement, then on as laid out.
    setTabOrder(EditFind, EditReplace);
    setTabOrder(BtnFindNext, BtnReplace);
    setTabOrder(BtnReplace, BtnReplaceAll);
    // A second handler on the same signal: the base one still enables Find next, and this one
    // enables the two replace buttons.
    connect(EditFind, &QComboBox::editTextChanged, this, [this](const QString &t) {
        BtnReplace->setEnabled(!t.isEmpty());
        BtnReplaceAll->setEnabled(!t.isEmpty());
    });
    connect(BtnReplace, &QPushButton::clicked, this, [this] { replace(); });
    connect(BtnReplaceAll, &QPushButton::clicked, this, [this] { replaceAll(); });
    // The base constructor skipped fixing the size for the replace dialog, so it happens here once
    // the replace controls are in.
    Dialogs::fixDialogSize(this);
}

QString TReplaceDialog::replaceText() const
{
    return EditReplace->currentText();
}

void TReplaceDialog::setReplaceText(const QString &text)
{
    EditReplace->setEditText(text);
}

bool TReplaceDialog::replace()
{
    const SearchOptions o = options();
    if (o.text.isEmpty() || !m_memo)
        return false;
    addToHistory(o.text);
    // "Not found" appears only when nothing was replaced and no match is selected before or after
    // the call; when replaceSelection has just selected the next hit, nothing is shown.
    const bool wasMatch = MemoSearch::selectionMatches(m_memo, o);
    const bool replaced = MemoSearch::replaceSelection(m_memo, o, replaceText());
    if (!replaced && !wasMatch && !MemoSearch::selectionMatches(m_memo, o))
        notFound(windowTitle());
    return replaced;
}

int TReplaceDialog::replaceAll()
{
    const SearchOptions o = options();
    if (o.text.isEmpty() || !m_memo)
        return 0;
    addToHistory(o.text);
    const int n = MemoSearch::replaceAll(m_memo, o, replaceText());
    if (n == 0)
        notFound(windowTitle());
    else
        Dialogs::messageBox(windowTitle(),
                            n == 1 ? QStringLiteral("1 occurrence replaced")
                                   : QStringLiteral("%1 occurrences replaced").arg(n),
                            Dialogs::Kind::Information, Dialogs::Buttons::OK);
    return n;
}
