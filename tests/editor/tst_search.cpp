// Find, replace, go to line and printing through the real main window.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "FindReplace.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

using Dialogs::Answer;
using Dialogs::DialogScript;

// Each slot drives a real main window built by the test environment; init and cleanup give every
// test function, and every data row, a fresh environment with its own settings file and the two
// match files, so no state carries over between them.
class TestSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

    // Runs the pdftotext tool with -layout and "-" so the page text comes back on standard output;
    // if the tool has not finished within 30 seconds the empty string is returned, which then
    // fails the callers' contains checks instead of blocking.
    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        // a.yml has six lines, counting the empty one after the last newline: 0 "matches:", 1 the
        // ":cat" trigger, 2 replace "Cat", 3 the ":catalog" trigger, 4 replace "cat list", 5
        // empty; the find, replace and go-to tests below count on these positions.
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")),
                                 "matches:\n  - trigger: \":cat\"\n    replace: \"Cat\"\n"
                                 "  - trigger: \":catalog\"\n    replace: \"cat list\"\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("b.yml")), "matches:\n  - trigger: \":dog\"\n");
    }
    void cleanup() { env.reset(); }

    // With no tab open, every search, go-to and print command is disabled; opening a file enables
    // them, and the find and replace dialogs are always bound to the editor of the current tab.
    void commandsFollowTheTabs()
    {
        auto w = env->window();
        w->show();
        for (QAction *a : {w->ecFind, w->ecReplace, w->ecFindNext, w->ecFindPrev, w->ecGoTo, w->ecPrint, w->ecPrnPre})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!w->TBtnFind->isEnabled());
        TfEdit *a = w->OpenFile(env->work(QStringLiteral("a.yml")));
        for (QAction *act : {w->ecFind, w->ecReplace, w->ecFindNext, w->ecFindPrev, w->ecGoTo, w->ecPrint, w->ecPrnPre})
            QVERIFY2(act->isEnabled(), qPrintable(act->objectName()));
        QVERIFY(w->TBtnFind->isEnabled());
        QVERIFY(w->TBtnRepl->isEnabled());
        QVERIFY(w->TBtnPrint->isEnabled());
        QCOMPARE(w->ecFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(w->ecReplace->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        QCOMPARE(w->ecFindNext->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(w->ecFindPrev->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
        QCOMPARE(w->FindDialog()->memo(), a->Memo1);
        TfEdit *b = w->OpenFile(env->work(QStringLiteral("b.yml")));
        QCOMPARE(w->FindDialog()->memo(), b->Memo1);
        QCOMPARE(w->ReplaceDialog()->memo(), b->Memo1);
        w->PgCtrlEdit->setCurrentIndex(0);
        QCOMPARE(w->FindDialog()->memo(), a->Memo1);
        // After a close the last tab is searched.
        TfEdit *c = w->actNewFileExecute();
        // c was opened third, so with a.yml in front, closing it leaves c, the last tab, as the
        // one the find dialog must search, not the closed editor.
        w->PgCtrlEdit->setCurrentIndex(0);
        w->actCloseExecute();
        QCOMPARE(w->FindDialog()->memo(), c->Memo1);
        QVERIFY(b);
        // Closing every tab turns the commands off again.
        w->actCloseAllExecute();
        QVERIFY(!w->ecFind->isEnabled());
    }

    void findThroughTheWindow_data()
    {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QList<int>>("lines"); // caret lines of Ctrl+F's search and then F3, F3, Shift+F3
        QTest::newRow("case ignored") << false << false << false << QList<int>{1, 2, 3, 2};
        QTest::newRow("match case") << true << false << false << QList<int>{1, 3, 4, 3};
        QTest::newRow("whole word") << false << true << false << QList<int>{1, 2, 4, 2};
        QTest::newRow("backward, wraps round the start") << false << false << true << QList<int>{4, 3, 2, 3};
    }
    void findThroughTheWindow()
    {
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(bool, backward);
        QFETCH(QList<int>, lines);
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("a.yml")));
        f->Memo1->setCaret(0, 0);
        w->ecFind->trigger();
        QVERIFY(w->FindDialog()->isVisible());
        w->FindDialog()->EditFind->setEditText(QStringLiteral("cat"));
        w->FindDialog()->ChkCase->setChecked(matchCase);
        w->FindDialog()->ChkWord->setChecked(wholeWord);
        (backward ? w->FindDialog()->RadBack : w->FindDialog()->RadFwd)->setChecked(true);
        w->FindDialog()->BtnFindNext->click();
        QCOMPARE(f->Memo1->caretLine(), lines.at(0));
        // The selection is lowered because with match case off the hit may be "Cat".
        QCOMPARE(f->Memo1->selectedText().toLower(), QStringLiteral("cat"));
        w->ecFindNext->trigger();
        QCOMPARE(f->Memo1->caretLine(), lines.at(1));
        w->ecFindNext->trigger();
        QCOMPARE(f->Memo1->caretLine(), lines.at(2));
        w->ecFindPrev->trigger();
        QCOMPARE(f->Memo1->caretLine(), lines.at(3));
        // Searching only moves the caret and selection, so the file stays unmodified.
        QVERIFY(!f->Modified());
    }

    // Whole word with case ignored matches ":cat", "Cat" and the "cat" of "cat list" but not
    // ":catalog", so three replacements are reported; one undo must bring back the whole original
    // text, so the replace-all forms a single undo step.
    void replaceAllThenOneUndo()
    {
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("a.yml")));
        const QString before = f->Memo1->text();
        w->ecReplace->trigger();
        QVERIFY(w->ReplaceDialog()->isVisible());
        // Opening replace leaves the find dialog hidden, so the two are not shown together.
        QVERIFY(!w->FindDialog()->isVisible());
        w->ReplaceDialog()->EditFind->setEditText(QStringLiteral("cat"));
        w->ReplaceDialog()->EditReplace->setEditText(QStringLiteral("lion"));
        w->ReplaceDialog()->ChkWord->setChecked(true);
        DialogScript script;
        // The count message is modal; the script answers it with OK in advance so the click
        // returns.
        script.answer(Answer::OK);
        w->ReplaceDialog()->BtnReplaceAll->click();
        QCOMPARE(script.questions().value(0).text, QStringLiteral("3 occurrences replaced"));
        // The expected text applies the three whole-word replacements to the original; ":catalog"
        // stays as it is.
        QCOMPARE(f->Memo1->text(), QString(before).replace(QStringLiteral(":cat\""), QStringLiteral(":lion\""))
                                       .replace(QStringLiteral("\"Cat\""), QStringLiteral("\"lion\""))
                                       .replace(QStringLiteral("\"cat list"), QStringLiteral("\"lion list")));
        QVERIFY(f->Modified());
        f->Memo1->undo();
        QCOMPARE(f->Memo1->text(), before);
    }

    void readOnlyRunHasNoReplace()
    {
        // A start with the file and the "r" argument keeps find available but disables replace.
        auto w = env->window({env->work(QStringLiteral("a.yml")), QStringLiteral("r")});
        w->show();
        QVERIFY(w->AFrame());
        QVERIFY(w->ecFind->isEnabled());
        QVERIFY(!w->ecReplace->isEnabled());
    }

    // Ctrl+E starts an incremental search that copies the find dialog's direction and case options
    // at the moment it starts, and the typed text is written back into the dialog's search field;
    // after Escape ends it, the changed options are taken up by the next Ctrl+E.
    void incrementalSearchTakesTheDialogsOptions()
    {
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("a.yml")));
        w->FindDialog()->RadBack->setChecked(true);
        w->FindDialog()->ChkCase->setChecked(true);
        f->Memo1->setFocus();
        QTest::keyClick(f->Memo1, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(f->Memo1->incSearchActive());
        QVERIFY(f->Memo1->incSearchBackward());
        QVERIFY(f->Memo1->incSearchMatchCase());
        QTest::keyClicks(f->Memo1, QStringLiteral("Ca"));
        QCOMPARE(w->FindDialog()->searchText(), QStringLiteral("Ca"));
        QTest::keyClick(f->Memo1, Qt::Key_Escape);
        w->FindDialog()->RadFwd->setChecked(true);
        w->FindDialog()->ChkCase->setChecked(false);
        QTest::keyClick(f->Memo1, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!f->Memo1->incSearchBackward());
        QVERIFY(!f->Memo1->incSearchMatchCase());
    }

    void goToLine()
    {
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("a.yml")));
        DialogScript script;
        // The script is used in order: "4" serves the first trigger; for the second, "99" and "x"
        // are each refused with a message answered OK before "5" is taken, giving six questions,
        // inputs at 0, 1, 3 and 5 and the two range messages at 2 and 4, whose bound 6 is the line
        // count of a.yml.
        script.input(QStringLiteral("4")).input(QStringLiteral("99")).answer(Answer::OK).input(QStringLiteral("x"));
        script.answer(Answer::OK).input(QStringLiteral("5"));
        w->ecGoTo->trigger();
        QCOMPARE(f->Memo1->caretLine(), 3);
        // Out of range and not a number: said, and asked again until a line of the file is given.
        w->ecGoTo->trigger();
        QCOMPARE(f->Memo1->caretLine(), 4);
        QCOMPARE(script.questions().size(), 6);
        QCOMPARE(script.questions().at(2).text, QStringLiteral("Enter a line number from 1 to 6"));
        QCOMPARE(script.questions().at(4).text, QStringLiteral("Enter a line number from 1 to 6"));
        // A cancel at the question goes nowhere.
        script.inputCancel();
        w->ecGoTo->trigger();
        QCOMPARE(f->Memo1->caretLine(), 4);
        QCOMPARE(script.questions().size(), 7);
        QCOMPARE(script.unexpected().size(), 0);
    }

    // ---- printing -----------------------------------------------------------------

    void printedPdfHoldsTheTextInLightColours()
    {
        // Fails at once with a reason when the text tool is absent, instead of failing later on an
        // empty text.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils, installed by scripts/setup) is needed");
        env->writeIni(QStringLiteral("AppTheme=6\n")); // Graphite, a dark theme
        auto w = env->window();
        w->show();
        TfEdit *f = w->OpenFile(env->work(QStringLiteral("a.yml")));
        QCOMPARE(w->SADYTag, 1);
        // The settings bytes before printing, compared at the end to show that printing writes
        // nothing to the file.
        const QByteArray ini = EditorTestEnv::readFile(env->ini());
        const QString pdf = env->path(QStringLiteral("out.pdf"));
        // Printing to a PDF file at screen resolution lets the test read the printed text back and
        // render the page.
        QsciPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QVERIFY(w->PrintFrame(f, &printer));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QLatin1String("trigger: \":catalog\"")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("replace: \"cat list\"")));
        // Light on white: the page is nearly all white, its text dark.
        QProcess render;
        // Renders the PDF at 40 dpi into a single PNG named page.png beside it, for the colour
        // check below.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                   QStringLiteral("-singlefile"), pdf, env->path(QStringLiteral("page"))});
        QVERIFY(render.waitForFinished(30000));
        const QImage page(env->path(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        // Each pixel's gray level is counted as white above 240 and dark below 128; the page
        // passes when more than nine tenths are white (for a 100x100 page, more than 9000 pixels)
        // and at least one is dark, so the dark theme's background is not printed.
        int white = 0, dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const int l = qGray(page.pixel(x, y));
                white += l > 240;
                dark += l < 128;
            }
        QVERIFY2(white > page.width() * page.height() * 9 / 10, "the page is not white");
        QVERIFY(dark > 0);
        // The window kept its theme and the settings file its bytes.
        QCOMPARE(w->ThemeIndex, 6);
        QCOMPARE(w->SADYTag, 1);
        QVERIFY(f->Memo1->analyzerIsDark());
        QCOMPARE(EditorTestEnv::readFile(env->ini()), ini);
    }

    // The preview dialog is modal, so a zero-delay timer fires from inside its event loop; there
    // it records the window's minimised state and theme while the preview is open, then rejects
    // the dialog so that trigger() returns. seen stays false if no preview became the active modal
    // widget.
    void printPreviewLeavesThemeIniAndWindowAlone()
    {
        env->writeIni(QStringLiteral("AppTheme=6\n"));
        auto w = env->window();
        w->show();
        w->OpenFile(env->work(QStringLiteral("a.yml")));
        const QByteArray ini = EditorTestEnv::readFile(env->ini());
        bool seen = false, minimised = true;
        int theme = -1;
        QTimer::singleShot(0, this, [&] {
            if (auto *dlg = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                seen = true;
                minimised = w->isMinimized();
                theme = w->ThemeIndex;
                dlg->reject();
            }
        });
        w->ecPrnPre->trigger();
        QVERIFY(seen);
        QVERIFY(!minimised);
        QCOMPARE(theme, 6);
        QCOMPARE(w->ThemeIndex, 6);
        QVERIFY(!w->isMinimized());
        QCOMPARE(EditorTestEnv::readFile(env->ini()), ini);
    }
};

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
