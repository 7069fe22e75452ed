// Searches and replacements on a syntax memo, and the find and replace dialogs.
#include "Dialogs.h"
#include "FindReplace.h"
#include "SyntaxMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Dialogs;

class TestFindReplace : public QObject
{
    Q_OBJECT

    // The selection as "start-end" in characters of the memo's text.
    static QString sel(SyntaxMemo &m)
    {
        // getSelection gives line and column for the start and the end; l1 < 0 means nothing is
        // selected.
        int l1, c1, l2, c2;
        m.getSelection(&l1, &c1, &l2, &c2);
        if (l1 < 0)
            return QStringLiteral("none");
        // The lengths of all earlier lines are summed, so the offsets are right only if text(i)
        // returns line i with its line end. For "ab\ncd", a selection of (1,0)-(1,2) gives 3-5.
        auto pos = [&m](int l, int c) {
            int p = 0;
            for (int i = 0; i < l; ++i)
                p += m.text(i).size();
            return p + c;
        };
        return QStringLiteral("%1-%2").arg(pos(l1, c1)).arg(pos(l2, c2));
    }

private slots:
    void findNext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<int>("caret");          // start position (characters)
        QTest::addColumn<QStringList>("hits");   // selections of successive searches
        // Each entry is the selection after one more findNext call on the same memo, so later
        // entries show wrapping.
        QTest::newRow("forward") << "ab ab ab" << "ab" << false << false << false << 0
                                 << QStringList{"0-2", "3-5", "6-8"};
        // Caret 4 lies inside the second "ab" (3-5), so the forward search finds 6-8 first and
        // then wraps to 0-2.
        QTest::newRow("wraps round the end") << "ab ab ab" << "ab" << false << false << false << 4
                                             << QStringList{"6-8", "0-2", "3-5"};
        // Going backward from 4, the "ab" at 3-5 ends after the caret, so 0-2 is found first. The
        // search then wraps to 6-8 and then reaches 3-5.
        QTest::newRow("backward, wraps round the start") << "ab ab ab" << "ab" << false << false << true << 4
                                                         << QStringList{"0-2", "6-8", "3-5"};
        // The fourth call wraps back to the first match.
        QTest::newRow("case ignored") << "Key key KEY" << "key" << false << false << false << 0
                                      << QStringList{"0-3", "4-7", "8-11", "0-3"};
        // Only the lowercase "key" matches; the second call wraps round to that same match.
        QTest::newRow("match case") << "Key key KEY" << "key" << true << false << false << 0
                                    << QStringList{"4-7", "4-7"};
        // "catalog" is skipped, so the second hit is the final "cat" at 12-15.
        QTest::newRow("whole word") << "cat catalog cat" << "cat" << false << true << false << 0
                                    << QStringList{"0-3", "12-15", "0-3"};
        QTest::newRow("whole word backward") << "cat catalog cat" << "cat" << false << true << true << 15
                                             << QStringList{"12-15", "0-3", "12-15"};
        // Because '$' and '#' are added as word characters, "$x" and "#x" are whole words other
        // than "x". Only the lone x at 3-4 matches.
        QTest::newRow("$ and # belong to words") << "$x x #x" << "x" << false << true << false << 0
                                                 << QStringList{"3-4", "3-4"};
        // Case folding covers ü and Ü, and ü counts as one character in the offsets.
        QTest::newRow("umlaut match") << "über Über" << "über" << false << false << false << 0
                                      << QStringList{"0-4", "5-9"};
    }
    void findNext()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, backward);
        QFETCH(int, caret);
        QFETCH(QStringList, hits);
        SyntaxMemo m;
        // The word characters are set before the search so that the whole-word row for '$' and '#'
        // sees them.
        m.addWordCharacters(QStringLiteral("$#"));
        m.setText(text);
        m.setCaret(0, caret);
        const SearchOptions o{find, matchCase, wholeWord, backward};
        for (const QString &expected : hits) {
            const bool found = MemoSearch::findNext(&m, o);
            // A "none" entry expects findNext to return false and leaves the selection unchecked.
            QCOMPARE(found, expected != QLatin1String("none"));
            if (found)
                QCOMPARE(sel(m), expected);
        }
    }

    void replaceAllIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        QTest::newRow("all, case ignored") << "a A a" << "a" << "bb" << false << false << 3 << "bb bb bb";
        QTest::newRow("match case") << "a A a" << "a" << "bb" << true << false << 2 << "bb A bb";
        QTest::newRow("whole word") << "trigger triggers trigger" << "trigger" << "t" << false << true << 2
                                    << "t triggers t";
        // The replacement contains the search text but is not searched again, so the count stays
        // 2.
        QTest::newRow("replacement holds the text") << "ab ab" << "ab" << "abab" << false << false << 2
                                                    << "abab abab";
        // An empty replacement deletes each match.
        QTest::newRow("to nothing") << "x-y-z" << "-" << "" << false << false << 2 << "xyz";
        QTest::newRow("none") << "abc" << "q" << "r" << false << false << 0 << "abc";
        // Matches on different lines are replaced in one pass, with the line ends kept.
        QTest::newRow("over lines") << "k: 1\nk: 2\n" << "k:" << "key:" << false << false << 2
                                    << "key: 1\nkey: 2\n";
    }
    void replaceAllIsOneUndoStep()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, count);
        QFETCH(QString, result);
        SyntaxMemo m;
        m.setText(text);
        // Emptying the undo buffer stops setText from being undoable. After a single undo, nothing
        // must remain, which proves the whole replaceAll was one undo step.
        m.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        QCOMPARE(MemoSearch::replaceAll(&m, SearchOptions{find, matchCase, wholeWord, false}, with), count);
        QCOMPARE(m.text(), result);
        // With no replacements there is nothing to undo, so the undo check is skipped.
        if (count > 0) {
            m.undo();
            QCOMPARE(m.text(), text);
            QVERIFY(!m.isUndoAvailable());
        }
    }

    void replaceOnlyReplacesAMatch()
    {
        SyntaxMemo m;
        m.setText(QStringLiteral("one two one"));
        const SearchOptions o{QStringLiteral("one"), false, false, false};
        m.setSelection(0, 4, 0, 7); // "two" is no match: nothing replaced, the next match selected
        // A selection that is not a match is left unchanged, the call returns false, and the next
        // match at 8-11 gets selected.
        QVERIFY(!MemoSearch::replaceSelection(&m, o, QStringLiteral("1")));
        QCOMPARE(m.text(), QStringLiteral("one two one"));
        QCOMPARE(sel(m), QStringLiteral("8-11"));
        // This time the selection is a match, so it is replaced, and the search then wraps to
        // select the "one" at 0-3.
        QVERIFY(MemoSearch::replaceSelection(&m, o, QStringLiteral("1")));
        QCOMPARE(m.text(), QStringLiteral("one two 1"));
        QCOMPARE(sel(m), QStringLiteral("0-3")); // wrapped round
    }

    void readOnlyMemoIsNotChanged()
    {
        SyntaxMemo m;
        m.setText(QStringLiteral("a a"));
        m.setReadOnly(true);
        // A read-only memo reports zero replacements.
        QCOMPARE(MemoSearch::replaceAll(&m, SearchOptions{QStringLiteral("a"), false, false, false}, "b"), 0);
        QCOMPARE(m.text(), QStringLiteral("a a"));
    }

    // ---- the dialogs ------------------------------------------------------------

    void findDialogTakesSelectionAndTellsNotFound()
    {
        SyntaxMemo m;
        m.setText(QStringLiteral("alpha beta\nalpha"));
        TFindDialog dlg;
        dlg.setMemo(&m);
        m.setSelection(0, 6, 0, 10);
        // execute() fills the find field from a single-line selection.
        dlg.execute();
        QCOMPARE(dlg.EditFind->currentText(), QStringLiteral("beta"));
        QVERIFY(dlg.BtnFindNext->isEnabled());
        dlg.EditFind->setEditText(QStringLiteral("alpha"));
        dlg.BtnFindNext->click();
        QCOMPARE(m.selectedText(), QStringLiteral("alpha"));
        QCOMPARE(m.caretLine(), 1);
        dlg.RadBack->setChecked(true);
        dlg.BtnFindNext->click();
        QCOMPARE(m.caretLine(), 0);
        {
            // While the script is in scope, it answers message boxes with OK and records their
            // caption and text.
            DialogScript script;
            script.answer(Answer::OK);
            dlg.EditFind->setEditText(QStringLiteral("gamma"));
            dlg.BtnFindNext->click();
            QCOMPARE(script.questions().size(), 1);
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Find text"));
            QCOMPARE(script.questions().at(0).text, QStringLiteral("Search text \"gamma\" not found"));
        }
        // The history keeps the texts searched for, newest first.
        QCOMPARE(dlg.EditFind->itemText(0), QStringLiteral("gamma"));
        QCOMPARE(dlg.EditFind->itemText(1), QStringLiteral("alpha"));
        // A selection over lines is no search text.
        m.setSelection(0, 0, 1, 2);
        dlg.execute();
        QCOMPARE(dlg.EditFind->currentText(), QStringLiteral("gamma"));
        dlg.close();
    }

    void replaceDialogButtons()
    {
        SyntaxMemo m;
        m.setText(QStringLiteral("cat Cat cat"));
        TReplaceDialog dlg;
        dlg.setMemo(&m);
        // Replace All stays disabled while the find text is empty.
        QVERIFY(!dlg.BtnReplaceAll->isEnabled());
        dlg.EditFind->setEditText(QStringLiteral("cat"));
        dlg.EditReplace->setEditText(QStringLiteral("dog"));
        // With case matched, "Cat" is never a match, so only the two lowercase words can change.
        dlg.ChkCase->setChecked(true);
        QVERIFY(dlg.BtnReplace->isEnabled());
        // Nothing is selected yet, so the first click only selects the first match.
        dlg.BtnReplace->click(); // selects the first match
        QCOMPARE(m.text(), QStringLiteral("cat Cat cat"));
        // The selection now matches, so it is replaced and the next "cat" is selected.
        dlg.BtnReplace->click();
        QCOMPARE(m.text(), QStringLiteral("dog Cat cat"));
        DialogScript script;
        script.answer(Answer::OK);
        // Only one "cat" remains, hence the count of 1 in the message.
        dlg.BtnReplaceAll->click();
        QCOMPARE(m.text(), QStringLiteral("dog Cat dog"));
        // value(0) gives an empty entry if no message was shown, so this comparison fails rather
        // than reading past the list.
        QCOMPARE(script.questions().value(0).text, QStringLiteral("1 occurrence replaced"));
        // One undo reverses only the Replace All, leaving the earlier single replacement in place.
        m.undo();
        QCOMPARE(m.text(), QStringLiteral("dog Cat cat"));
    }

    // Tab from the text to find lands in the replacement, so typing goes on where it belongs.
    void replaceDialogTabsToReplacement()
    {
        TReplaceDialog dlg;
        dlg.show();
        // Focus and key events reach the dialog only once its window is shown on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        dlg.EditFind->setFocus();
        // Focus changes arrive through the event loop, so the focus checks poll with QTRY.
        QTRY_VERIFY(dlg.EditFind->hasFocus());
        // The key goes to whatever widget has focus, so the real tab order decides where it lands.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(dlg.EditReplace->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dog"));
        QCOMPARE(dlg.EditReplace->currentText(), QStringLiteral("dog"));
        QVERIFY(dlg.EditFind->currentText().isEmpty());
    }
};

// QTEST_MAIN creates a full application object, which the dialogs' widgets need.
QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
