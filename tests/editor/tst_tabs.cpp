// Documents and tabs of the main window: untitled numbering, opening an open
// file, the close commands with their questions, Save As onto an open file,
// the tab limit, the analyzer by file kind and the bytes a save writes.
#include "EditorTestEnv.h"
#include "../common/ShownText.h"

#include "CopyDataChannel.h"
#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "fEdit.h"

#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

// Registers LexerKind with Qt's meta-type system so that QTest::addColumn<LexerKind> and QFETCH
// can carry it in the rows of analyzerByExtension; without it that data table would not compile.
Q_DECLARE_METATYPE(LexerKind)

class TestTabs : public QObject
{
    Q_OBJECT

private:
    // init builds a fresh environment for every test row and cleanup destroys it. Every test
    // reaches its window, its work folder and its settings through this pointer, so no state
    // passes from one row to the next.
    std::unique_ptr<EditorTestEnv> env;

    // Collects the raw tab texts in tab order, from index 0 to FrameCount()-1. The tests compare
    // the whole list, so tab order and the "*" mark of a modified tab both count.
    static QStringList captions(TfMain *w)
    {
        QStringList out;
        for (int i = 0; i < w->FrameCount(); ++i)
            out << w->PgCtrlEdit->tabText(i);
        return out;
    }
    // Returns the first tab whose text equals the caption exactly, or -1 if none does. A modified
    // tab carries a trailing "*", so "Untitled01" does not find a tab shown as "Untitled01*".
    static int tabOf(TfMain *w, const QString &caption)
    {
        for (int i = 0; i < w->FrameCount(); ++i)
            if (w->PgCtrlEdit->tabText(i) == caption)
                return i;
        return -1;
    }
    static void type(TfEdit *f, const QString &text)
    {
        f->Memo1->insertAt(text, 0, 0);
        QVERIFY(f->Modified());
    }
    // Lists the caption of every dialog the script recorded, in the order they were raised. In
    // saveAsOntoOpenFile the first entry is the file dialog itself.
    static QStringList questionCaptions(const DialogScript &s)
    {
        QStringList out;
        for (const auto &q : s.questions())
            out << q.caption;
        return out;
    }

private slots:
    // Runs before every row of every test. The ini sets ShowPath, and the work folder gets a.yml
    // and b.yml, two small YAML files that many tests open or overwrite.
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni(QStringLiteral("ShowPath=1\n"));
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n  - trigger: \":a\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("b.yml")), "matches:\n  - trigger: \":b\"\n");
    }
    // Drops the environment after each row, so files written by one row are gone before the next
    // init.
    void cleanup() { env.reset(); }

    // Operations: n = new tab, cNN = close UntitledNN by its close button,
    // oNN = close the other tabs from UntitledNN's pop-up, A = close all,
    // f = open a.yml.

    // A tab shows its file's name as written: a "&" in the name is no shortcut mark, also with
    // the mark of unsaved changes; the window caption and the sort of the tabs go by the name.
    void captionShowsNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        // The rows come from a shared helper that fills the "name" column with names containing
        // "&".
        AddAmpersandNameRows();
    }
    void captionShowsNameAsWritten()
    {
        QFETCH(QString, name);
        const QString path = env->work(name);
        EditorTestEnv::writeFile(path, "text\n");
        auto w = env->window();
        TfEdit *frame = w->OpenFile(path);
        QVERIFY(frame);
        // The tab is found through its frame rather than by position, because later steps add tabs
        // and sort them.
        const int tab = w->PgCtrlEdit->indexOf(frame);
        // The tab text passes through ShownText, and the result must equal the plain file name
        // with no change.
        QCOMPARE(ShownText(w->PgCtrlEdit->tabText(tab)), name);
        // Inserting one character marks the frame modified, so from here on both the tab text and
        // Title() end in "*".
        frame->Memo1->insertAt(QStringLiteral("x"), 0, 0);
        QCOMPARE(ShownText(w->PgCtrlEdit->tabText(tab)), name + QLatin1Char('*'));
        QCOMPARE(frame->Title(), name + QLatin1Char('*'));
        // An untitled tab before it in the sort: the sort goes by the captions as written.
        QVERIFY(w->actNewFileExecute());
        // With two tabs open, 1 - indexOf(frame) picks whichever tab is not the file's. The check
        // therefore holds in either order the sort leaves.
        w->iTabSortClick();
        QCOMPARE(ShownText(w->PgCtrlEdit->tabText(w->PgCtrlEdit->indexOf(frame))), name + QLatin1Char('*'));
        QCOMPARE(ShownText(w->PgCtrlEdit->tabText(1 - w->PgCtrlEdit->indexOf(frame))), QStringLiteral("Untitled01"));
        // The sorted text's file line, made from the tab, names the file as written.
        const QString yml = name + QStringLiteral(".yml");
        // The two matches are stored as b before a, so sorting the file has work to do. The name
        // is the row's name plus ".yml", so the YAML commands apply to it.
        EditorTestEnv::writeFile(env->work(yml), "matches:\n  - trigger: b\n    replace: B\n  - trigger: a\n    replace: A\n");
        QVERIFY(w->OpenFile(env->work(yml)));
        QCOMPARE(ShownText(w->PgCtrlEdit->tabText(w->PgCtrlEdit->currentIndex())), yml);
        // The sorted text opens in a new tab, which brings the count to four: the named file,
        // Untitled01, the .yml file and the result.
        w->iSortFile->trigger();
        QCOMPARE(w->FrameCount(), 4);
        QCOMPARE(w->AFrame()->Memo1->text().split(QLatin1Char('\n')).value(1), "# " + env->work() + "/" + yml);
    }
    void untitledNumbering_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QStringList>("tabs");
        // New untitled tabs are appended at the end. Each one takes the smallest number no open
        // untitled tab holds.
        QTest::newRow("three") << "n n n" << QStringList{"Untitled01", "Untitled02", "Untitled03"};
        // Three tabs are opened and Untitled01 is closed, leaving 02 and 03. The next new tab
        // takes the freed 01, and the one after it takes 04.
        QTest::newRow("reuse the freed number, then go on")
            << "n n n c01 n n" << QStringList{"Untitled02", "Untitled03", "Untitled01", "Untitled04"};
        // Closing 03 and then 01 leaves only 02. The three new tabs then take 01, 03 and 04, in
        // that order, at the end of the bar.
        QTest::newRow("smallest free first")
            << "n n n c03 c01 n n n" << QStringList{"Untitled02", "Untitled01", "Untitled03", "Untitled04"};
        QTest::newRow("close the middle two")
            << "n n n n c02 c03 n n n" << QStringList{"Untitled01", "Untitled04", "Untitled02", "Untitled03", "Untitled05"};
        // "o03" keeps only Untitled03, so the next three new tabs fill 01 and 02 and then go on to
        // 04.
        QTest::newRow("keep a high number, close others")
            << "n n n o03 n n n" << QStringList{"Untitled03", "Untitled01", "Untitled02", "Untitled04"};
        QTest::newRow("close all starts again") << "n n A n" << QStringList{"Untitled01"};
        // A file tab between two untitled tabs uses no number, so the second untitled tab is
        // Untitled02.
        QTest::newRow("file tabs take no number") << "n f n" << QStringList{"Untitled01", "a.yml", "Untitled02"};
        QTest::newRow("last tab closed") << "n c01 n" << QStringList{"Untitled01"};
    }
    void untitledNumbering()
    {
        QFETCH(QString, ops);
        QFETCH(QStringList, tabs);
        // The script has no answers, and the test requires unexpected() to be empty at the end.
        // All these closes of unmodified tabs must therefore run without any question.
        DialogScript script;
        auto w = env->window();
        for (const QString &op : ops.split(QLatin1Char(' '))) {
            if (op == QLatin1String("n")) {
                QVERIFY(w->actNewFileExecute());
            } else if (op == QLatin1String("A")) {
                w->actCloseAllExecute();
            } else if (op == QLatin1String("f")) {
                QVERIFY(w->OpenFile(env->work(QStringLiteral("a.yml"))));
            } else {
                // For "c01" or "o03", mid(1) drops the command letter, leaving "01" or "03", which
                // is appended to "Untitled" to find the tab.
                const int i = tabOf(w.get(), QStringLiteral("Untitled") + op.mid(1));
                // The operation text goes into the failure message, so a failing row shows which
                // step found no tab.
                QVERIFY2(i >= 0, qPrintable(op));
                if (op.startsWith(QLatin1Char('c'))) {
                    w->PgCtrlEditCloseBtnClick(i);
                } else {
                    // The close-others command is given after the named tab has been made current,
                    // which tells it which tab to keep.
                    w->PgCtrlEdit->setCurrentIndex(i);
                    w->iTabCloseOtherClick();
                }
            }
        }
        QCOMPARE(captions(w.get()), tabs);
        QVERIFY(script.unexpected().isEmpty());
    }

    // A frame with a fixed caption sits between two untitled tabs. Only untitled tabs count in the
    // numbering: closing the log tab frees no number, so the next new tab is Untitled03.
    void logTabTakesNoNumber()
    {
        auto w = env->window();
        w->actNewFileExecute();
        TfEdit *log = w->CreateFrame();
        log->SetFixedCaption(QStringLiteral("Espanso log (read-only)"));
        w->actNewFileExecute();
        QCOMPARE(captions(w.get()), (QStringList{"Untitled01", "Espanso log (read-only)", "Untitled02"}));
        w->CloseOneFrame(log);
        w->actNewFileExecute();
        QCOMPARE(captions(w.get()), (QStringList{"Untitled01", "Untitled02", "Untitled03"}));
    }

    // Opening a file that a tab holds asks about reloading, however it is opened; with unsaved
    // edits the question says that they go, and No is the button Enter presses.
    void openOpenFile_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<Answer>("answer");
        // Each row opens a.yml a second time while the tab already holds it. "via" picks the way
        // it is opened, "edited" says whether the tab has unsaved changes, and "answer" is the
        // reply to the reload question.
        QTest::newRow("file list, edited, keep") << "list" << true << Answer::No;
        QTest::newRow("file list, edited, reload") << "list" << true << Answer::Yes;
        QTest::newRow("file list, not edited, reload") << "list" << false << Answer::Yes;
        QTest::newRow("file list, not edited, keep") << "list" << false << Answer::No;
        QTest::newRow("recent files, edited, keep") << "recent" << true << Answer::No;
        QTest::newRow("hand-over, edited, keep") << "handover" << true << Answer::No;
        QTest::newRow("second start, edited, keep") << "second" << true << Answer::No;
    }
    void openOpenFile()
    {
        QFETCH(QString, via);
        QFETCH(bool, edited);
        QFETCH(Answer, answer);
        const bool reloaded = answer == Answer::Yes;
        const QString path = env->work(QStringLiteral("a.yml"));
        auto w = env->window();
        // The window is shown and exposed before the files are opened. In the second-start case
        // the question comes later, so that path waits for it with QTRY_COMPARE, which processes
        // events until the count matches or times out.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        TfEdit *a = w->OpenFile(path);
        QVERIFY(a);
        // b.yml is opened last, so it is the active tab and the newest recent-file entry.
        // Reopening a.yml must bring the a.yml tab to the front, as the check on AFrame() shows.
        w->OpenFile(env->work(QStringLiteral("b.yml")));
        if (edited)
            type(a, QStringLiteral("# edit\n"));
        DialogScript script;
        script.answer(answer);
        if (via == QLatin1String("list")) {
            // The file list must hold exactly one row named a.yml. That row is made current before
            // the double-click signal is emitted by hand.
            const QList<QListWidgetItem *> rows = w->LVFile->findItems(QStringLiteral("a.yml"), Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            w->LVFile->setCurrentItem(rows.first());
            emit w->LVFile->itemDoubleClicked(rows.first());
        } else if (via == QLatin1String("recent")) {
            QCOMPARE(w->GetMRUFileEntry(1), path); // b.yml is the newest
            // Recent entry 0 is b.yml, so entry 1 is a.yml.
            w->fMRUFileItems[1]->trigger();
        } else if (via == QLatin1String("handover")) {
            // The hand-over text carries the path and an empty search term.
            QVERIFY(w->OpenFileAndFindTerm(CopyData::handOverText(path, QString())));
        } else {
            // SecondStart reports the one path it was given.
            QCOMPARE(w->SecondStart({path}), 1);
            QTRY_COMPARE(script.questions().size(), 1);
        }
        // Still two tabs: the open path gives no second tab for the same file, whatever the
        // answer.
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->AFrame(), a);
        QCOMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.caption, QStringLiteral("File already open"));
        // The texts are compared exactly, including the space before the first "\r\n". Only the
        // edited case adds the line about discarded changes.
        QCOMPARE(q.text, edited ? QStringLiteral("a.yml is already open \r\n"
                                                 "The tab holds unsaved changes, which a reload discards\r\n"
                                                 "Do you want to reload it?")
                                : QStringLiteral("a.yml is already open \r\nDo you want to reload it?"));
        QCOMPARE(q.buttons, Dialogs::Buttons::YesNo);
        // A default button is set only when there are edits to lose. In that case it must be No.
        QCOMPARE(q.hasDefaultButton, edited);
        if (edited)
            QCOMPARE(q.defaultButton, Answer::No);
        // The edit survives only when the tab was edited and the answer was No. A reload puts the
        // file's text back, and an unedited tab shows that text either way.
        QCOMPARE(a->Memo1->text().startsWith(QLatin1String("# edit")), edited && !reloaded);
        QCOMPARE(a->Modified(), edited && !reloaded);
        // Kept edits keep their undo history.
        if (edited && !reloaded)
            QVERIFY(a->Memo1->isUndoAvailable());
        QVERIFY(script.unexpected().isEmpty());
    }

    // Opening a path that does not exist returns null and adds no tab.
    void missingFileOpensNothing()
    {
        auto w = env->window();
        QCOMPARE(w->OpenFile(env->work(QStringLiteral("none.yml"))), nullptr);
        QCOMPARE(w->FrameCount(), 0);
    }

    // Close of one modified tab with a file.
    void closeOne_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // Yes writes the file and closes the tab, No closes it without writing, and Cancel keeps
        // the tab open and leaves the file alone.
        QTest::newRow("yes") << Answer::Yes << true << true;
        QTest::newRow("no") << Answer::No << true << false;
        QTest::newRow("cancel") << Answer::Cancel << false << false;
    }
    void closeOne()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        auto w = env->window();
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        type(a, QStringLiteral("# edit\n"));
        DialogScript script;
        script.answer(answer);
        w->actCloseExecute();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Confirm save"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to save changes to a.yml?"));
        QCOMPARE(script.questions().at(0).buttons, Dialogs::Buttons::YesNoCancel);
        QCOMPARE(w->FrameCount(), closed ? 0 : 1);
        // The edit sits at the top of the text, so the file on disk starts with it only if the tab
        // was saved.
        QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("a.yml"))).startsWith("# edit"), saved);
    }

    // An untitled tab asks under the caption "Save changes?", while the file tab in closeOne uses
    // "Confirm save". The text names the tab's caption.
    void closeUntitledAsksWithCaption()
    {
        auto w = env->window();
        TfEdit *f = w->actNewFileExecute();
        type(f, QStringLiteral("text"));
        DialogScript script;
        script.answer(Answer::Cancel);
        w->actCloseExecute();
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Save changes?"));
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to save changes to Untitled01?"));
        QCOMPARE(w->FrameCount(), 1);
        // Its number stays in use.
        w->actNewFileExecute();
        // The cancelled tab keeps Untitled01 and its "*", so the new tab takes 02.
        QCOMPARE(captions(w.get()), (QStringList{"Untitled01*", "Untitled02"}));
    }

    // Three modified file tabs c1, c2, c3 (and an unmodified u between them):
    // Close All asks from the last modified tab backwards.
    void closeAll_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("questions");
        // One All on the first question saves every modified tab and asks nothing more.
        QTest::newRow("all") << QList<Answer>{Answer::All} << QStringList{} << QStringList{"c1", "c2", "c3"} << 1;
        QTest::newRow("no all") << QList<Answer>{Answer::No, Answer::No, Answer::No} << QStringList{} << QStringList{}
                                << 3;
        // Yes saves c3, and All then saves c2 and c1 without further questions, so there are two
        // questions.
        QTest::newRow("yes then all") << QList<Answer>{Answer::Yes, Answer::All} << QStringList{}
                                      << QStringList{"c1", "c2", "c3"} << 2;
        // Cancel on the first question, about c3, stops the command before anything closes. All
        // four tabs stay, with their marks.
        QTest::newRow("cancel at once") << QList<Answer>{Answer::Cancel}
                                        << QStringList{"c1.yml*", "u.yml", "c2.yml*", "c3.yml*"} << QStringList{} << 1;
        // No closes c3 unsaved. The next question is about c2, and Cancel there keeps c1, u and
        // c2.
        QTest::newRow("cancel at the second") << QList<Answer>{Answer::No, Answer::Cancel}
                                              << QStringList{"c1.yml*", "u.yml", "c2.yml*"} << QStringList{} << 2;
    }
    void closeAll()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, left);
        QFETCH(QStringList, saved);
        QFETCH(int, questions);
        auto w = env->window();
        // The tab order is c1, u, c2, c3. u is left unmodified, so it is never asked about, and in
        // the rows that close everything it closes silently.
        for (const QString &n : QStringList{"c1", "u", "c2", "c3"}) {
            EditorTestEnv::writeFile(env->work(n + QStringLiteral(".yml")), "x: 1\n");
            TfEdit *f = w->OpenFile(env->work(n + QStringLiteral(".yml")));
            if (n != QLatin1String("u"))
                type(f, QStringLiteral("# edit\n"));
        }
        DialogScript script;
        for (Answer a : answers)
            script.answer(a);
        w->actCloseAllExecute();
        QCOMPARE(captions(w.get()), left);
        QCOMPARE(script.questions().size(), questions);
        // The first question is always about c3, the last modified tab. It offers an All button as
        // well as Yes, No and Cancel.
        QCOMPARE(script.questions().at(0).text, QStringLiteral("Do you want to save changes to c3.yml?"));
        QCOMPARE(script.questions().at(0).buttons, Dialogs::Buttons::YesNoCancelAll);
        for (const QString &n : QStringList{"c1", "c2", "c3"})
            QCOMPARE(EditorTestEnv::readFile(env->work(n + QStringLiteral(".yml"))).startsWith("# edit"),
                     saved.contains(n));
        QVERIFY(script.unexpected().isEmpty());
    }

    // Close All is there while any tab is open, the one file tab too, and closes it.
    void closeAllWithOneTab()
    {
        auto w = env->window();
        // With no tab open, Close All is disabled. Opening a single file tab enables it, and
        // closing that tab disables it again.
        QVERIFY(!w->actCloseAll->isEnabled());
        EditorTestEnv::writeFile(env->work(QStringLiteral("one.yml")), "x: 1\n");
        QVERIFY(w->OpenFile(env->work(QStringLiteral("one.yml"))));
        QVERIFY(w->actCloseAll->isEnabled());
        DialogScript script;
        w->actCloseAll->trigger();
        QCOMPARE(w->FrameCount(), 0);
        QVERIFY(!w->actCloseAll->isEnabled());
        // The tab is unmodified, so closing it raises no question.
        QVERIFY(script.questions().isEmpty());
    }

    // Tabs a, b*, c*, d with c active: the close commands of the tab pop-up.
    void closeSeveral_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("asked");
        // Closing the others of c: d and a are unmodified and close silently, and b gets No, so
        // only c stays.
        QTest::newRow("others") << "other" << QList<Answer>{Answer::No} << QStringList{"c.yml*"}
                                << QStringList{"b.yml"};
        // Cancel on b leaves a open while d is gone, which shows the tabs after c go first and the
        // command stops at the cancelled tab.
        QTest::newRow("others, cancel") << "other" << QList<Answer>{Answer::Cancel}
                                        << QStringList{"a.yml", "b.yml*", "c.yml*"} << QStringList{"b.yml"};
        // Closing left of c: Yes saves b, and a closes silently. c and d remain.
        QTest::newRow("left") << "left" << QList<Answer>{Answer::Yes} << QStringList{"c.yml*", "d.yml"}
                              << QStringList{"b.yml"};
        // Closing right of c removes only d, which is unmodified, so there are no questions and no
        // answers are scripted.
        QTest::newRow("right") << "right" << QList<Answer>{} << QStringList{"a.yml", "b.yml*", "c.yml*"}
                               << QStringList{};
    }
    void closeSeveral()
    {
        QFETCH(QString, command);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, left);
        QFETCH(QStringList, asked);
        auto w = env->window();
        TfEdit *c = nullptr;
        for (const QString &n : QStringList{"a", "b", "c", "d"}) {
            EditorTestEnv::writeFile(env->work(n + QStringLiteral(".yml")), "x: 1\n");
            TfEdit *f = w->OpenFile(env->work(n + QStringLiteral(".yml")));
            if (n == QLatin1String("b") || n == QLatin1String("c"))
                type(f, QStringLiteral("# edit\n"));
            if (n == QLatin1String("c"))
                c = f;
        }
        // c is made active before the pop-up is prepared, and the pop-up's state is read from the
        // active tab. All three close commands are enabled because tabs lie on both sides of c.
        w->SetAFrame(c);
        w->PopTabPopup();
        QVERIFY(w->iTabCloseOther->isEnabled());
        QVERIFY(w->iTabCloseLt->isEnabled());
        QVERIFY(w->iTabCloseRt->isEnabled());
        DialogScript script;
        for (Answer a : answers)
            script.answer(a);
        if (command == QLatin1String("other"))
            w->iTabCloseOtherClick();
        else if (command == QLatin1String("left"))
            w->iTabCloseLtClick();
        else
            w->iTabCloseRtClick();
        QCOMPARE(captions(w.get()), left);
        // The active tab is still c after any of the commands.
        QCOMPARE(w->AFrame(), c);
        QStringList names;
        for (const auto &q : script.questions())
            names << q.text.mid(QStringLiteral("Do you want to save changes to ").size()).chopped(1);
        QCOMPARE(names, asked);
        QVERIFY(script.unexpected().isEmpty());
    }

    void popupStates()
    {
        auto w = env->window();
        // A lone untitled tab leaves nothing to close, sort or copy a path from, so those commands
        // are disabled.
        w->actNewFileExecute();
        w->PopTabPopup();
        QVERIFY(!w->iTabCloseOther->isEnabled());
        QVERIFY(!w->iTabSort->isEnabled());
        QVERIFY(!w->iTabReload->isEnabled()); // an untitled tab has nothing to reload
        QVERIFY(!w->iTabPath->isEnabled());
        // a.yml opens to the right of the untitled tab and becomes active. There is a tab to its
        // left but none to its right.
        w->OpenFile(env->work(QStringLiteral("a.yml")));
        w->PopTabPopup();
        QVERIFY(w->iTabReload->isEnabled());
        QVERIFY(w->iTabCloseLt->isEnabled());
        QVERIFY(!w->iTabCloseRt->isEnabled());
    }

    // The tab menu's "Reload file": a tab without edits reads its file again at once; with
    // unsaved edits it asks first, and No (the default) keeps them.
    void tabMenuReload_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("not edited") << false << QList<Answer>{} << true;
        QTest::newRow("edited, keep") << true << QList<Answer>{Answer::No} << false;
        QTest::newRow("edited, reload") << true << QList<Answer>{Answer::Yes} << true;
    }
    void tabMenuReload()
    {
        QFETCH(bool, edited);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, reloaded);
        auto w = env->window();
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        if (edited)
            type(a, QStringLiteral("# edit\n"));
        // The file on disk is replaced after it was opened, so a reload can be told apart from the
        // old text.
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "changed: 1\n");
        DialogScript script;
        for (Answer x : answers)
            script.answer(x);
        // The action is looked up by its object name. The QVERIFY makes the test fail if no child
        // has that name.
        QAction *reload = w->findChild<QAction *>(QStringLiteral("iTabReload"));
        QVERIFY(reload);
        w->PopTabPopup();
        QVERIFY(reload->isEnabled());
        reload->trigger();
        // The question count equals the number of scripted answers: none for an unedited tab and
        // one otherwise.
        QCOMPARE(script.questions().size(), int(answers.size()));
        if (edited) {
            const Dialogs::Question q = script.questions().at(0);
            QCOMPARE(q.caption, QStringLiteral("Reload file"));
            QCOMPARE(q.text, QStringLiteral("a.yml\r\nThe tab holds unsaved changes, which a reload discards\r\n"
                                            "Do you want to reload it?"));
            QCOMPARE(q.kind, Dialogs::Kind::Confirmation);
            QVERIFY(q.hasDefaultButton);
            QCOMPARE(q.defaultButton, Answer::No);
        }
        // A reload shows exactly the new disk text and clears the modified state. A kept edit
        // leaves the old text with "# edit" on top and the "*" on the tab.
        QCOMPARE(a->Memo1->text() == QStringLiteral("changed: 1\n"), reloaded);
        QCOMPARE(a->Modified(), !reloaded);
        QCOMPARE(w->PgCtrlEdit->tabText(0), reloaded ? QStringLiteral("a.yml") : QStringLiteral("a.yml*"));
        QVERIFY(script.unexpected().isEmpty());
    }

    void copyPathAndSort()
    {
        auto w = env->window();
        EditorTestEnv::writeFile(env->work(QStringLiteral("file10.yml")), "");
        EditorTestEnv::writeFile(env->work(QStringLiteral("File9.yml")), "");
        // The files are opened in this order, so a.yml, opened last, is the active tab when the
        // path is copied.
        for (const QString &n : QStringList{"file10.yml", "b.yml", "File9.yml", "a.yml"})
            w->OpenFile(env->work(n));
        w->iTabPathClick();
        QCOMPARE(QApplication::clipboard()->text(), env->work(QStringLiteral("a.yml")));
        w->iTabSortClick();
        // The sort ignores case and compares digit runs as numbers. "a.yml" comes before
        // "File9.yml" although "F" sorts before "a" byte-wise, and 9 comes before 10 although "1"
        // sorts before "9".
        QCOMPARE(captions(w.get()), (QStringList{"a.yml", "b.yml", "File9.yml", "file10.yml"}));
        // After the sort the same file is still active.
        QCOMPARE(w->AFrame()->FileName(), env->work(QStringLiteral("a.yml")));
    }

    // A save keeps the view: caret, selection and first visible line as they were.
    void saveKeepsView_data()
    {
        QTest::addColumn<bool>("asNew");
        QTest::addColumn<bool>("backwards"); // the caret before the anchor
        QTest::addColumn<bool>("wrap");      // long lines wrapped
        QTest::newRow("save") << false << false << false;
        QTest::newRow("save, caret before the anchor") << false << true << false;
        QTest::newRow("save as") << true << false << false;
        QTest::newRow("save, long lines wrapped") << false << false << true;
        QTest::newRow("save as, long lines wrapped") << true << true << true;
    }
    void saveKeepsView()
    {
        QFETCH(bool, asNew);
        QFETCH(bool, backwards);
        QFETCH(bool, wrap);
        QString text = QStringLiteral("matches:\n");
        // 300 entries of two lines each, plus the header, give 601 lines. With wrap, each replace
        // line gains 12 × 15 = 180 characters, which is enough to wrap.
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("  - trigger: \":t%1\"\n    replace: \"some text %1%2\"\n")
                        .arg(i)
                        .arg(wrap ? QStringLiteral(" and more words").repeated(12) : QString());
        EditorTestEnv::writeFile(env->work(QStringLiteral("big.yml")), text.toUtf8());
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("big.yml")));
        QVERIFY(f);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        SyntaxMemo *m = f->Memo1;
        // The wrap mode is set explicitly on the editor for each row.
        m->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
        m->setCursorPosition(300, 4);
        m->insert(QStringLiteral("x"));
        if (backwards)
            m->setSelection(302, 6, 300, 2);
        else
            m->setSelection(300, 2, 302, 6);
        m->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 280L);
        QTest::qWait(300); // the editor wraps the lines it does not show while idle
        // The anchor, the caret, the first display line and the document line it shows are
        // recorded before the save, for the comparison after it.
        const long anchor = m->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
        const long caret = m->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const long first = m->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long firstText = m->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, first);
        DialogScript script;
        if (asNew) {
            // Save As gets copy.yml from the script in place of the file dialog.
            script.path(env->work(QStringLiteral("copy.yml")));
            w->actSaveAsExecute();
        } else {
            w->actSaveExecute();
        }
        QVERIFY(script.unexpected().isEmpty());
        QVERIFY(!f->Modified());
        // A second wait lets the editor finish re-wrapping after the save before the view is
        // compared.
        QTest::qWait(300);
        QCOMPARE(m->SendScintilla(QsciScintillaBase::SCI_GETANCHOR), anchor);
        QCOMPARE(m->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
        // The same line of the text at the top, and the same part of it when it is wrapped.
        const long shown = m->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        QCOMPARE(m->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, shown), firstText);
        // Besides the same document line, the same display line must be at the top, which means
        // the same wrapped part of that line.
        QCOMPARE(shown, first);
    }

    // Untitled text saved as a.yml, which tab "a.yml" holds.
    void saveAsOntoOpenFile_data()
    {
        QTest::addColumn<bool>("otherModified");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("asked");
        // The untitled text is saved as a.yml. No to "Confirm overwrite" stops there, and the file
        // keeps its old bytes.
        QTest::newRow("declined") << false << QList<Answer>{Answer::No} << false << QStringList{"Confirm overwrite"};
        QTest::newRow("agreed") << false << QList<Answer>{Answer::Yes} << true << QStringList{"Confirm overwrite"};
        // With the a.yml tab modified, agreeing to overwrite asks about that tab's changes. No
        // drops them and the write goes on.
        QTest::newRow("agreed, other modified, drop its edits")
            << true << QList<Answer>{Answer::Yes, Answer::No} << true << QStringList{"Confirm overwrite", "Confirm save"};
        // Cancel on that second question stops the whole Save As, so the file is not written.
        QTest::newRow("agreed, other modified, cancel")
            << true << QList<Answer>{Answer::Yes, Answer::Cancel} << false
            << QStringList{"Confirm overwrite", "Confirm save"};
        QTest::newRow("declined, other modified") << true << QList<Answer>{Answer::No} << false
                                                  << QStringList{"Confirm overwrite"};
    }
    void saveAsOntoOpenFile()
    {
        QFETCH(bool, otherModified);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, written);
        QFETCH(QStringList, asked);
        auto w = env->window();
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        if (otherModified)
            type(a, QStringLiteral("# other\n"));
        TfEdit *n = w->actNewFileExecute();
        // setText replaces the untitled tab's text, which is what Save As must write.
        n->Memo1->setText(QStringLiteral("new: text\n"));
        // The old bytes are kept so that a declined or cancelled Save As can be checked to leave
        // the file exactly as it was.
        const QByteArray before = EditorTestEnv::readFile(env->work(QStringLiteral("a.yml")));
        DialogScript script;
        // The script answers the save dialog with a.yml, and the answers list answers the
        // questions that follow it.
        script.path(env->work(QStringLiteral("a.yml")));
        for (Answer x : answers)
            script.answer(x);
        w->actSaveAsExecute();
        QStringList got = questionCaptions(script);
        got.removeFirst(); // the save dialog
        QCOMPARE(got, asked);
        QVERIFY(script.unexpected().isEmpty());
        if (written) {
            QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("a.yml"))), QByteArray("new: text\n"));
            // Once the file is written, the old a.yml tab is gone and the former untitled tab
            // holds a.yml with no mark and is active.
            QCOMPARE(captions(w.get()), (QStringList{"a.yml"}));
            QCOMPARE(w->AFrame(), n);
        } else {
            QCOMPARE(EditorTestEnv::readFile(env->work(QStringLiteral("a.yml"))), before);
            QCOMPARE(w->FrameCount(), 2);
            // If the write did not happen, both tabs stay and the a.yml tab keeps any edits it
            // had.
            QCOMPARE(a->Modified(), otherModified);
        }
    }

    void saveAsCancelledClosesNothing()
    {
        auto w = env->window();
        w->OpenFile(env->work(QStringLiteral("a.yml")));
        w->actNewFileExecute();
        DialogScript script;
        // The file dialog is cancelled, so nothing is written, no tab closes and the untitled tab
        // keeps its name.
        script.pathCancel();
        w->actSaveAsExecute();
        QCOMPARE(captions(w.get()), (QStringList{"a.yml", "Untitled01"}));
    }

    void tabLimit()
    {
        auto w = env->window();
        // 99 untitled tabs are the most the window allows, and each of these calls must succeed.
        for (int i = 0; i < 99; ++i)
            QVERIFY(w->actNewFileExecute());
        DialogScript script;
        script.answer(Answer::OK);
        // The hundredth call returns null after one error dialog, which is answered with OK. The
        // tab count stays 99.
        QCOMPARE(w->actNewFileExecute(), nullptr);
        QCOMPARE(w->FrameCount(), 99);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Maximum frame count"));
        QCOMPARE(script.questions().at(0).text,
                 QStringLiteral("You have 99 open editor frames\r\nMore frames cannot be added"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
    }

    void analyzerByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<LexerKind>("kind");
        QTest::addColumn<bool>("yamlTools");
        // Only a lower-case ".yml" enables the YAML tools. Other extensions choose their analyzer
        // by exact, case-sensitive match.
        QTest::newRow("yml") << "m.yml" << LexerKind::Yaml << true;
        QTest::newRow("bat") << "m.bat" << LexerKind::Batch << false;
        QTest::newRow("cmd") << "m.cmd" << LexerKind::Batch << false;
        QTest::newRow("md") << "m.md" << LexerKind::Markdown << false;
        QTest::newRow("mdx") << "m.mdx" << LexerKind::Markdown << false;
        QTest::newRow("ps1") << "m.ps1" << LexerKind::PowerShell << false;
        // Unknown extensions, and upper-case forms such as ".YML" or ".MD", keep the YAML analyzer
        // but leave the YAML tools disabled.
        QTest::newRow("txt keeps YAML") << "m.txt" << LexerKind::Yaml << false;
        QTest::newRow("upper case YML is not exact") << "m.YML" << LexerKind::Yaml << false;
        QTest::newRow("upper case MD") << "m.MD" << LexerKind::Yaml << false;
    }
    void analyzerByExtension()
    {
        QFETCH(QString, name);
        QFETCH(LexerKind, kind);
        QFETCH(bool, yamlTools);
        auto w = env->window();
        EditorTestEnv::writeFile(env->work(name), "matches:\n");
        TfEdit *f = w->OpenFile(env->work(name));
        QVERIFY(f);
        QCOMPARE(f->Memo1->analyzer(), kind);
        QCOMPARE(w->BtnYaml->isEnabled(), yamlTools);
        if (!yamlTools) {
            // Without the YAML tools, the trigger tree shows a single placeholder item instead of
            // triggers.
            QCOMPARE(w->TVFile->topLevelItemCount(), 1);
            QCOMPARE(w->TVFile->topLevelItem(0)->text(0), QStringLiteral("Open a YML file to see triggers"));
        }
        // The YAML tools follow the active tab both ways.
        w->OpenFile(env->work(QStringLiteral("a.yml")));
        QVERIFY(w->BtnYaml->isEnabled());
        // Making the first file active again restores its own state of the YAML tools.
        w->SetAFrame(f);
        QCOMPARE(w->BtnYaml->isEnabled(), yamlTools);
    }

    // An untitled tab saved under a .txt name loses its colouring: the analyzer becomes None. This
    // differs from opening an existing .txt file, which keeps YAML in analyzerByExtension.
    void savedTextFileLosesColouring()
    {
        auto w = env->window();
        TfEdit *f = w->actNewFileExecute();
        f->Memo1->setText(QStringLiteral("plain"));
        DialogScript script;
        // Save on an untitled tab asks for a path, and the script supplies plain.txt.
        script.path(env->work(QStringLiteral("plain.txt")));
        w->actSaveExecute();
        QCOMPARE(f->FileName(), env->work(QStringLiteral("plain.txt")));
        QCOMPARE(f->Memo1->analyzer(), LexerKind::None);
        QVERIFY(!w->BtnYaml->isEnabled());
    }

    // Open, type "x" at the start, save: the bytes on disk.
    void bytesAfterSave_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        // The edit is one "x" at the start. Everything else must come back byte for byte: CRLF
        // line ends, a missing final break and trailing blank lines.
        QTest::newRow("lf") << QByteArray("a: 1\nb: 2\n") << QByteArray("xa: 1\nb: 2\n");
        QTest::newRow("crlf") << QByteArray("a: 1\r\nb: 2\r\n") << QByteArray("xa: 1\r\nb: 2\r\n");
        QTest::newRow("no last break") << QByteArray("a: 1\nb: 2") << QByteArray("xa: 1\nb: 2");
        // A file is written back in the encoding it was read in.
        QTest::newRow("signature kept") << QByteArray("\xEF\xBB\xBF" "a: \xC3\xA9\n") << QByteArray("\xEF\xBB\xBF" "xa: \xC3\xA9\n");
        QTest::newRow("blank lines kept") << QByteArray("a: 1\n\n\n") << QByteArray("xa: 1\n\n\n");
    }
    void bytesAfterSave()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        const QString name = env->work(QStringLiteral("bytes.yml"));
        EditorTestEnv::writeFile(name, file);
        auto w = env->window();
        TfEdit *f = w->OpenFile(name);
        type(f, QStringLiteral("x"));
        DialogScript script;
        w->actSaveExecute();
        // A plain Save of a tab that has a file name raises no dialog.
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(EditorTestEnv::readFile(name), saved);
        // The signature check on the written file must agree with whether the input began with the
        // signature.
        QCOMPARE(TfMain::UTF8FileBOM(name), file.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!f->Modified());
    }

    // A file of several names (hard links): the save gives every name the edit and keeps the
    // one file (its inode, its count of names); nothing is left beside it.
    void saveKeepsHardLinks_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("openedAs"); // which name the tab opened
        QTest::addColumn<bool>("outsideFolder"); // the other name elsewhere
        QTest::newRow("two names") << 2 << 0 << false;
        QTest::newRow("opened through the link") << 2 << 1 << false;
        QTest::newRow("three names") << 3 << 2 << false;
        QTest::newRow("other name in another folder") << 2 << 0 << true;
    }
    void saveKeepsHardLinks()
    {
        QFETCH(int, names);
        QFETCH(int, openedAs);
        QFETCH(bool, outsideFolder);
        const QByteArray text = "matches:\n  - trigger: \":l\"\n    replace: linked\n";
        // The first name is always linked.yml in the work folder. The others are made as hard
        // links to it.
        QStringList all{env->work(QStringLiteral("linked.yml"))};
        EditorTestEnv::writeFile(all[0], text);
        for (int i = 1; i < names; ++i) {
            // With outsideFolder, the extra names are made through env->path instead of env->work.
            all << (outsideFolder ? env->path(QStringLiteral("other%1.yml").arg(i))
                                  : env->work(QStringLiteral("other%1.yml").arg(i)));
            // ::link adds another name for the same inode and returns 0 on success. All names then
            // show one file, and a write through any name is seen through all of them.
            QVERIFY(::link(QFile::encodeName(all[0]).constData(), QFile::encodeName(all.last()).constData()) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(QFile::encodeName(all[0]).constData(), &before) == 0);
        // The work folder's file list, hidden files included, is recorded so that any file a save
        // leaves beside the original shows up.
        const QStringList filesBefore = QDir(env->work()).entryList(QDir::Files | QDir::Hidden);
        auto w = env->window();
        TfEdit *f = w->OpenFile(all[openedAs]);
        QVERIFY(f);
        type(f, QStringLiteral("# edited\n"));
        DialogScript script;
        w->actSaveExecute();
        QVERIFY(script.questions().isEmpty());
        QVERIFY(!f->Modified());
        for (const QString &name : all)
            QCOMPARE(EditorTestEnv::readFile(name), "# edited\n" + text);
        struct stat after {};
        QVERIFY(::stat(QFile::encodeName(all[0]).constData(), &after) == 0);
        // An unchanged inode and link count show the save wrote into the existing file. Writing a
        // new file and renaming it over one name would give that name a new inode and leave the
        // others with the old text.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(QDir(env->work()).entryList(QDir::Files | QDir::Hidden), filesBefore);
        // the next edit, through the same tab, reaches every name too
        type(f, QStringLiteral("# again\n"));
        w->actSaveExecute();
        for (const QString &name : all)
            QCOMPARE(EditorTestEnv::readFile(name), "# again\n# edited\n" + text);
    }

    void utf8Signature()
    {
        // The file holds the three signature bytes and then one character.
        EditorTestEnv::writeFile(env->work(QStringLiteral("bom.yml")), "\xEF\xBB\xBFx");
        QVERIFY(TfMain::UTF8FileBOM(env->work(QStringLiteral("bom.yml"))));
        QVERIFY(!TfMain::UTF8FileBOM(env->work(QStringLiteral("a.yml"))));
        // A missing file throws EFileError instead of returning false.
        QVERIFY_THROWS_EXCEPTION(EFileError, TfMain::UTF8FileBOM(env->work(QStringLiteral("none.yml"))));
    }

    void tabsIntoSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selFrom"); // -1: no selection
        QTest::addColumn<int>("selTo");
        QTest::addColumn<QString>("result");
        // With TabSize 4, the leading tab becomes 4 spaces. After "a:", at column 6, the tab fills
        // to column 8 with 2 spaces. In "x\t\ty" the tabs become 3 and 4 spaces, 7 in all.
        QTest::newRow("whole text") << "\ta:\tb\nx\t\ty" << -1 << -1 << "    a:  b\nx       y";
        // Positions 3 to 6 cover only the second line's tab, because the third line's tab is at
        // position 6 and lies outside the selection.
        QTest::newRow("selection only") << "\ta\n\tb\n\tc" << 3 << 6 << "\ta\n    b\n\tc";
        // The tab at position 2 starts the selection and becomes 2 spaces, to column 4. The tab at
        // position 4 is outside the selection and stays.
        QTest::newRow("tab at the selection start") << "ab\tc\td" << 2 << 4 << "ab  c\td";
        // "é" takes two bytes but one column, so the tab after it fills from column 1 to column 4
        // with 3 spaces.
        QTest::newRow("after a wide character") << QString::fromUtf8("\xC3\xA9\tx") << -1 << -1
                                                << QString::fromUtf8("\xC3\xA9   x");
    }
    void tabsIntoSpaces()
    {
        QFETCH(QString, text);
        QFETCH(int, selFrom);
        QFETCH(int, selTo);
        QFETCH(QString, result);
        // The ini is written before the window is created, so the window starts with a tab size of
        // 4.
        env->writeIni(QStringLiteral("TabSize=4\n"));
        auto w = env->window();
        TfEdit *f = w->actNewFileExecute();
        f->Memo1->setText(text);
        // SCI_SETSEL takes byte positions. The rows that use a selection hold only ASCII text, so
        // bytes and characters match.
        if (selFrom >= 0)
            f->Memo1->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(selFrom), long(selTo));
        QVERIFY(w->actUnTabSel->isEnabled());
        w->actUnTabSel->trigger();
        QCOMPARE(f->Memo1->text(), result);
        // One step undoes it.
        f->Memo1->undo();
        QCOMPARE(f->Memo1->text(), text);
    }

    // The folder watch is running again after every kind of save, also one
    // that failed.
    void watchRunsAfterSave_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fails");
        QTest::newRow("save") << "save" << false;
        QTest::newRow("save as") << "saveas" << false;
        QTest::newRow("save all") << "saveall" << false;
        QTest::newRow("close, yes") << "close" << false;
        // A Save As into a folder that does not exist must fail with EFileError, and the watch
        // must still be running afterwards.
        QTest::newRow("failed write") << "saveas" << true;
    }
    void watchRunsAfterSave()
    {
        QFETCH(QString, command);
        QFETCH(bool, fails);
        auto w = env->window();
        // The watch is found by its object name, and it is already running before any save.
        auto *watch = w->findChild<DirectoryWatch *>(QStringLiteral("FDirectoryWatch"));
        QVERIFY(watch);
        QVERIFY(watch->isRunning());
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        type(a, QStringLiteral("# edit\n"));
        DialogScript script;
        if (command == QLatin1String("saveas"))
            script.path(fails ? env->work(QStringLiteral("no/such/folder/x.yml")) : env->work(QStringLiteral("c.yml")));
        if (command == QLatin1String("close"))
            script.answer(Answer::Yes);
        bool threw = false;
        try {
            if (command == QLatin1String("save"))
                w->actSaveExecute();
            else if (command == QLatin1String("saveas"))
                w->actSaveAsExecute();
            else if (command == QLatin1String("saveall"))
                w->actSaveAllExecute();
            else
                w->actCloseExecute();
        } catch (const EFileError &) {
            threw = true;
        }
        // An exception must come out exactly in the row meant to fail, and the watch must be
        // running in every row.
        QCOMPARE(threw, fails);
        QVERIFY(watch->isRunning());
        if (command == QLatin1String("close")) {
            QCOMPARE(w->FrameCount(), 0);
            QVERIFY(EditorTestEnv::readFile(env->work(QStringLiteral("a.yml"))).startsWith("# edit"));
        } else {
            // After a save the tab is no longer modified. After the failed write it keeps its
            // edits and stays modified.
            QCOMPARE(a->Modified(), fails);
        }
    }

    // Save All tries every modified tab; those it could not write are named together at the
    // end, each with its reason, and keep their text.
    void saveAllNamesEveryFailure()
    {
        auto w = env->window();
        // Two of the four paths lie in folders gone1 and gone2, which are removed after the files
        // are opened. The other two are a.yml and b.yml from init.
        QStringList paths{env->work(QStringLiteral("a.yml")), env->path(QStringLiteral("gone1/x.yml")),
                          env->work(QStringLiteral("b.yml")), env->path(QStringLiteral("gone2/y.yml"))};
        QList<TfEdit *> tabs;
        for (const QString &p : paths) {
            QVERIFY(QDir().mkpath(QFileInfo(p).absolutePath()));
            // a.yml and b.yml already exist, so only the two files in the new folders are written
            // here.
            if (!QFileInfo::exists(p))
                EditorTestEnv::writeFile(p, "matches: []\n");
            tabs << w->OpenFile(p);
            QVERIFY(tabs.last());
            type(tabs.last(), QStringLiteral("# edit\n"));
        }
        QVERIFY(QDir(env->path(QStringLiteral("gone1"))).removeRecursively());
        QVERIFY(QDir(env->path(QStringLiteral("gone2"))).removeRecursively());
        DialogScript script;
        // Both removed files raise a "File removed" question, and Yes asks to save each one
        // anyway. The final error dialog is answered with OK.
        script.answer(Answer::Yes).answer(Answer::Yes).answer(Answer::OK); // save the removed ones anyway
        bool threw = false;
        try {
            w->actSaveAll->trigger();
        } catch (const std::exception &) {
            threw = true;
        }
        // The failures are reported in a dialog. No exception leaves the Save All action.
        QVERIFY(!threw);
        QCOMPARE(questionCaptions(script), (QStringList{"File removed", "File removed", "Files not saved"}));
        const Dialogs::Question q = script.questions().at(2);
        QCOMPARE(q.kind, Dialogs::Kind::Error);
        QVERIFY2(q.text.startsWith(QStringLiteral("Save All could not save these 2 files:\r\n")), qPrintable(q.text));
        const QStringList lines = q.text.split(QStringLiteral("\r\n"));
        // The header line and one line per failed file make three lines.
        QCOMPARE(lines.size(), 3);
        for (int i : {1, 3}) {
            const QString line = lines.at(i == 1 ? 1 : 2);
            QVERIFY2(line.startsWith(QStringLiteral("Cannot write file \"%1\": ").arg(QDir::toNativeSeparators(paths.at(i)))),
                     qPrintable(line));
            // The fixed text around the path, "Cannot write file \"" (19 characters) plus "\": "
            // (3 characters), is 22 characters. A longer line means a reason follows.
            QVERIFY2(line.size() > QDir::toNativeSeparators(paths.at(i)).size() + 22, qPrintable(line)); // a reason
        }
        // The two files that exist are saved despite the failures and lose their mark.
        for (int i : {0, 2}) {
            QVERIFY(EditorTestEnv::readFile(paths.at(i)).startsWith("# edit"));
            QVERIFY(!tabs.at(i)->Modified());
        }
        // The two failed tabs keep their text and stay modified.
        for (int i : {1, 3}) {
            QVERIFY(tabs.at(i)->Modified());
            QVERIFY(tabs.at(i)->Memo1->text().startsWith(QLatin1String("# edit")));
        }
        QVERIFY(script.unexpected().isEmpty());
    }

    // A file that cannot be opened leaves the window on the tab that was in front, its title
    // and its editor included.
    void failedOpenKeepsTheActiveTab_data()
    {
        QTest::addColumn<int>("active");
        QTest::newRow("the first tab in front") << 0;
        QTest::newRow("the last tab in front") << 1;
    }
    void failedOpenKeepsTheActiveTab()
    {
        QFETCH(int, active);
        auto w = env->window();
        QVERIFY(w->OpenFile(env->work(QStringLiteral("a.yml"))));
        QVERIFY(w->OpenFile(env->work(QStringLiteral("b.yml"))));
        w->PgCtrlEdit->setCurrentIndex(active);
        TfEdit *front = w->AFrame();
        // With ShowPath set, the window title is the product name, " - " and the active file's
        // path with native separators.
        const QString title = QStringLiteral("Matchsmith - ") + QDir::toNativeSeparators(front->FileName());
        QCOMPARE(w->windowTitle(), title);
        const QString binary = env->work(QStringLiteral("binary.yml"));
        // The explicit length of 10 keeps the NUL byte, which would end a C string. The file is 8
        // characters, a NUL and a line break.
        EditorTestEnv::writeFile(binary, QByteArray("matches:\0\n", 10));
        bool threw = false;
        try {
            // Opening the file with the NUL byte throws EFileError and must not disturb the
            // window.
            w->OpenFile(binary);
        } catch (const EFileError &) {
            threw = true;
        }
        QVERIFY(threw);
        // No tab was added, and the tab that was in front, its window title and its editor are
        // unchanged.
        QCOMPARE(captions(w.get()), (QStringList{"a.yml", "b.yml"}));
        QCOMPARE(w->AFrame(), front);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->CurrentEditor(), front->Memo1);
    }

    void captionOfModifiedUntitled()
    {
        auto w = env->window();
        TfEdit *u = w->actNewFileExecute();
        type(u, QStringLiteral("x"));
        w->OpenFile(env->work(QStringLiteral("a.yml")));
        // Opening a.yml makes it active, so the title shows its path.
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - ") + env->work(QStringLiteral("a.yml")));
        w->PgCtrlEdit->setCurrentIndex(0);
        // Switching back to the modified untitled tab puts its caption, with the "*", into the
        // title. The active frame and the current editor follow the switch.
        QCOMPARE(w->windowTitle(), QStringLiteral("Matchsmith - Untitled01*"));
        QCOMPARE(w->AFrame(), u);
        QCOMPARE(w->CurrentEditor(), u->Memo1);
    }
};

// Builds the application object and runs every private slot as a test. Each data function runs
// before its test, and init and cleanup run around each row.
QTEST_MAIN(TestTabs)
#include "tst_tabs.moc"
