// The Triggers page of the main window: the tree follows the active tab, its placeholders, the
// search box, sorting from its pop-up, caret and click, and the item colours of the theme.
#include "EditorTestEnv.h"

#include "Dialogs.h"
#include "SyntaxMemo.h"
#include "SyntaxTreeView.h"
#include "fEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

const QString NoYml = QStringLiteral("Open a YML file to see triggers");
const QString NoTriggers = QStringLiteral("No triggers in current file");

// The tree fills once it is needed: the helpers read it as it is shown.
QStringList nodes(const TfMain *w)
{
    w->TVFile->ensureFilled();
    QStringList out;
    for (int i = 0; i < w->TVFile->topLevelItemCount(); ++i)
        out << w->TVFile->topLevelItem(i)->text(0);
    return out;
}

QString selectedNode(const TfMain *w)
{
    w->TVFile->ensureFilled();
    const auto sel = w->TVFile->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

// Whether a right click on the tree opens its pop-up menu (closed again at once).
bool offersPopup(TfMain *w)
{
    emit w->TVFile->customContextMenuRequested(QPoint(5, 5));
    const bool shown = w->PopTV->isVisible();
    w->PopTV->hide();
    return shown;
}

const char *const Matches = "matches:\n"
                            "  - trigger: \":zeta\"\n"
                            "    replace: last letter\n"
                            "  - trigger: \":alpha\"\n"
                            "    replace: first letter\n"
                            "  - regex: \"(?P<n>\\\\d+)EUR\"\n"
                            "    replace: \"{{n}} euro\"\n"
                            "  - triggers: [\":mid\", \":MIDDLE\"]\n"
                            "    replace: middle\n";

} // namespace

class TestTriggerTree : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    std::unique_ptr<TfMain> shownWindow()
    {
        auto w = env->window();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    TfEdit *open(TfMain *w, const QString &name)
    {
        TfEdit *f = w->OpenFile(env->work(name));
        w->PgCtrlFile->setCurrentIndex(1);
        return f;
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("m.yml")), Matches);
        EditorTestEnv::writeFile(env->work(QStringLiteral("empty.yml")), "matches:\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("notes.md")), "- trigger: not yaml here\n");
        EditorTestEnv::writeFile(env->work(QStringLiteral("upper.YML")), Matches);
    }
    void cleanup() { env.reset(); }

    void placeholdersAndPopup()
    {
        auto w = shownWindow();
        QVERIFY(w);
        // No tab: the page shows the placeholder and offers no menu.
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        QVERIFY(!offersPopup(w.get()));

        open(w.get(), QStringLiteral("m.yml"));
        QCOMPARE(w->TriggerNodeCount(), 4);
        QVERIFY(offersPopup(w.get()));

        open(w.get(), QStringLiteral("empty.yml"));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        QVERIFY(!offersPopup(w.get()));

        // Other kinds of file, and an extension in other case, are no YAML file for the tree.
        open(w.get(), QStringLiteral("notes.md"));
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        open(w.get(), QStringLiteral("upper.YML"));
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        QVERIFY(!offersPopup(w.get()));

        // A new untitled tab starts without a tree; closing every tab leaves the placeholder.
        w->actNewFileExecute();
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
        {
            Dialogs::DialogScript script;
            w->actCloseAllExecute();
        }
        QCOMPARE(w->FrameCount(), 0);
        w->PgCtrlFile->setCurrentIndex(0);
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
    }

    void followsTheActiveTab()
    {
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *m = open(w.get(), QStringLiteral("m.yml"));
        TfEdit *e = open(w.get(), QStringLiteral("empty.yml"));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(m));
        QCOMPARE(w->TVFile->memo(), m->Memo1);
        QCOMPARE(nodes(w.get()).first(), QStringLiteral("trigger: \":zeta\""));

        // Typing a match into the bound memo brings it into the tree.
        m->Memo1->setCaret(m->Memo1->lines() - 1, 0);
        m->Memo1->insert(QStringLiteral("  - trigger: \":typed\"\n    replace: t\n"));
        QTRY_COMPARE(w->TriggerNodeCount(), 5);
        QVERIFY(nodes(w.get()).contains(QStringLiteral("trigger: \":typed\"")));

        // Closing the active tab binds the tree to the tab that becomes active.
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(e));
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        {
            Dialogs::DialogScript script; // empty.yml is unchanged: no question
            QVERIFY(w->CloseOneFrame(e));
            QVERIFY(script.questions().isEmpty());
        }
        QCOMPARE(w->AFrame(), m);
        QCOMPARE(w->TVFile->memo(), m->Memo1);
        QCOMPARE(w->TriggerNodeCount(), 5);
    }

    // Opened while another page shows, the tree reads nothing until its page shows; opened on
    // the page, it fills after the text is shown and nothing runs after that. A tab closed
    // before its tree was read leaves nothing to run.
    void fillsWhenItsPageShows()
    {
        auto w = shownWindow();
        QVERIFY(w);
        QSignalSpy refilled(w->TVFile, &SyntaxTreeView::refilled);
        w->PgCtrlFile->setCurrentIndex(0);
        TfEdit *m = w->OpenFile(env->work(QStringLiteral("m.yml")));
        QVERIFY(m);
        refilled.clear();
        QTest::qWait(400); // longer than the refill delay after a text change
        QCOMPARE(refilled.count(), 0);
        QVERIFY(w->TVFile->refillPending());
        w->PgCtrlFile->setCurrentIndex(1);
        QVERIFY(!w->TVFile->refillPending());
        QCOMPARE(w->TVFile->topLevelItemCount(), 4);
        QCOMPARE(w->TVFile->topLevelItem(0)->text(0), QStringLiteral("trigger: \":zeta\""));

        refilled.clear();
        TfEdit *again = w->OpenFile(env->work(QStringLiteral("upper.YML")));
        QVERIFY(again);
        w->OpenFile(env->work(QStringLiteral("empty.yml")));
        QVERIFY(w->TVFile->refillPending());
        QTRY_VERIFY(!w->TVFile->refillPending());
        QCOMPARE(nodes(w.get()), QStringList{NoTriggers});
        const int fills = refilled.count();
        QTest::qWait(400);
        QCOMPARE(refilled.count(), fills);

        w->PgCtrlFile->setCurrentIndex(0);
        w->PgCtrlEdit->setCurrentIndex(w->PgCtrlEdit->indexOf(m));
        QVERIFY(w->TVFile->refillPending());
        {
            Dialogs::DialogScript script;
            w->actCloseAllExecute();
        }
        QCOMPARE(w->FrameCount(), 0);
        QVERIFY(!w->TVFile->refillPending());
        w->PgCtrlFile->setCurrentIndex(1);
        QCOMPARE(nodes(w.get()), QStringList{NoYml});
    }

    void caretAndClick()
    {
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), QStringLiteral("m.yml"));
        f->Memo1->setCaret(6, 2); // inside the regex match
        QCOMPARE(selectedNode(w.get()), QStringLiteral("regex: \"(?P<n>\\\\d+)EUR\""));
        f->Memo1->setCaret(2, 0);
        QCOMPARE(selectedNode(w.get()), QStringLiteral("trigger: \":zeta\""));

        QTreeWidgetItem *alpha = w->TVFile->topLevelItem(1);
        QTest::mouseClick(w->TVFile->viewport(), Qt::LeftButton, {}, w->TVFile->visualItemRect(alpha).center());
        QCOMPARE(f->Memo1->caretLine(), 3);
        QCOMPARE(f->Memo1->caretColumn(), 0);
    }

    // The box searches every node's text from its ninth character on, ignoring case.
    void searchBox_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("selected"); // empty: nothing selected
        QTest::newRow("lower finds upper") << "middle" << "triggers: [\":mid\", \":MIDDLE\"]";
        QTest::newRow("first match in tree order") << "\":" << "trigger: \":zeta\"";
        QTest::newRow("blanks around ignored") << "  ALPHA " << "trigger: \":alpha\"";
        QTest::newRow("the first eight characters are skipped") << "trigger" << "";
        QTest::newRow("regex node") << "eur" << "regex: \"(?P<n>\\\\d+)EUR\"";
        QTest::newRow("not there") << "omega" << "";
        QTest::newRow("empty") << "" << "";
    }
    void searchBox()
    {
        QFETCH(QString, search);
        QFETCH(QString, selected);
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *f = open(w.get(), QStringLiteral("m.yml"));
        f->Memo1->setCaret(0, 0); // no node selected by the caret
        w->activateWindow();
        w->EditTVFind->setFocus();
        QTest::keyClicks(w->EditTVFind, search);
        QCOMPARE(selectedNode(w.get()), selected);
        // The box keeps the focus and its text while the tree selects.
        QTRY_VERIFY(w->EditTVFind->hasFocus());
        QCOMPARE(w->EditTVFind->text(), search);
        QCOMPARE(w->EditTVFind->cursorPosition(), search.size());
    }

    void sortingFromThePopup()
    {
        auto w = shownWindow();
        QVERIFY(w);
        open(w.get(), QStringLiteral("m.yml"));
        const QStringList fileOrder = nodes(w.get());
        QVERIFY(w->iTVNone->isChecked());
        w->iTVText->trigger();
        QVERIFY(w->iTVText->isChecked());
        QVERIFY(!w->iTVNone->isChecked());
        QCOMPARE(nodes(w.get()), (QStringList{"regex: \"(?P<n>\\\\d+)EUR\"", "trigger: \":alpha\"",
                                              "trigger: \":zeta\"", "triggers: [\":mid\", \":MIDDLE\"]"}));
        w->iTVNone->trigger();
        QVERIFY(w->iTVNone->isChecked());
        QVERIFY(!w->iTVText->isChecked());
        QCOMPARE(nodes(w.get()), fileOrder);

        // A new tab's tree is unsorted again.
        w->iTVText->trigger();
        open(w.get(), QStringLiteral("empty.yml"));
        QVERIFY(w->iTVNone->isChecked());
        QVERIFY(!w->TVFile->sortedByName());
    }

    void itemColoursFollowTheTheme()
    {
        auto w = shownWindow();
        QVERIFY(w);
        for (int i = 0; i < 19; ++i) {
            w->iThemeClick(i);
            const auto want = w->SADYTag == 1 ? SyntaxTreeView::ItemPainter::Dark : SyntaxTreeView::ItemPainter::Lite;
            QCOMPARE(w->TVFile->itemPainter(), want);
            QCOMPARE(w->TVFile->palette().color(QPalette::Base).lightness() < 128, w->SADYTag == 1);
        }
    }
};

QTEST_MAIN(TestTriggerTree)
#include "tst_triggertree.moc"
