// Editing a match in the panel: the modified state, the unsaved-changes question of each
// caller with each answer, new and clone, and the field dialogs.
#include "Clock.h"
#include "CommaText.h"
#include "MdTestUtil.h"
#include "fmYmlExt.h"
#include "Metadata.h"
#include "VersionInfo.h"
#include "fmChgOpts.h"
#include "fDate.h"
#include "fmFields.h"
#include <QMessageBox>

using namespace Orvane::YAML;

namespace {

// Parses the file on disk again on each call, so it reports what the save actually wrote rather
// than what the panel holds; it reads the single "trigger" key of the match at that zero-based
// position under "matches".
QString triggerInFile(const QString &path, int index)
{
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    return QString::fromStdString(doc->GetRoot()->GetValue("matches")->AsSequence()->GetItem(index)->AsMapping()->GetString("trigger"));
}

// Counts the items under the root "matches" key by loading the file from disk again, so each call
// reflects the latest write.
int matchCount(const QString &path)
{
    const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(path).toStdString());
    return doc->GetRoot()->GetValue("matches")->GetCount();
}

// Clicks the button of the answer on the next unsaved-changes question.
std::unique_ptr<mdtest::ModalAnswer<TfChgOpts>> answerChgOpts(int answer)
{
    // Yes clicks BtnYes and No clicks BtnNo; any other value, ResultCancel included, falls through
    // to BtnCancel. Callers keep the returned pointer alive across the action that raises the
    // question and then check seen() to prove the question was asked.
    return std::make_unique<mdtest::ModalAnswer<TfChgOpts>>([answer](TfChgOpts *d) {
        (answer == TfChgOpts::ResultYes ? d->BtnYes : answer == TfChgOpts::ResultNo ? d->BtnNo : d->BtnCancel)->click();
    });
}

} // namespace

// Each test slot builds its own fixture on a copy of a fixture file, so edits and saves in one
// slot do not reach the next; only the viewer member lives across all slots.
class TstMatchEdit : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    using Fixture = mdtest::WindowOnFile;

private slots:
    // The viewer is created once before the first slot and deleted after the last, so every slot
    // shares the same instance.
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // Required fields decide Save; only a filled panel is marked changed.
    void modifiedState()
    {
        // five.yml holds five plain matches whose triggers are ":a" to ":e" at nodes 0 to 4, as
        // the later checks on file contents show.
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(1);
        // A freshly selected match is unmodified: Save stays off until something changes, while
        // Delete is on because a stored match exists.
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        QVERIFY(f.w->BBMtch1Del->isEnabled());
        f.w->EditTgr->clear(); // a required field emptied: Save off, nothing marked
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        QVERIFY(!f.w->FMtchNotSaved);
        // Text in the replacement does not mark the match while the trigger is still empty, and
        // the caption gets no star.
        f.w->MemoRepl->setPlainText(QStringLiteral("typed"));
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        // Restoring a trigger fills every required field again, so the match is now marked, Save
        // turns on and the caption gains one star.
        f.w->EditTgr->setText(QStringLiteral(":x"));
        QVERIFY(f.w->FMtchNotSaved);
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("test.yml*"));
        // A second edit keeps a single trailing star; the caption does not collect one star per
        // change.
        f.w->EditLbl->setText(QStringLiteral("more"));
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("test.yml*"));
    }

    // The answer travels as an int because QTest columns need a registered type; each row is one
    // button of the question.
    void nodeChange_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves and shows the chosen match") << int(TfChgOpts::ResultYes);
        QTest::newRow("no discards and shows the chosen match") << int(TfChgOpts::ResultNo);
        QTest::newRow("cancel stays on the edited match") << int(TfChgOpts::ResultCancel);
    }

    void nodeChange()
    {
        QFETCH(int, answer);
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(1);
        // Match 1 holds ":b" in the file, so this edit makes the panel differ from the stored
        // match and leaving it must ask.
        f.w->EditTgr->setText(QStringLiteral(":edited"));
        // The answer has to be armed before select(3), because the question is modal and opens
        // inside that call.
        auto a = answerChgOpts(answer);
        f.select(3);
        QVERIFY(a->seen());
        // Only Yes writes the edit; No and Cancel both leave the stored trigger ":b" untouched.
        QCOMPARE(triggerInFile(f.path, 1), answer == TfChgOpts::ResultYes ? QStringLiteral(":edited") : QStringLiteral(":b"));
        if (answer == TfChgOpts::ResultCancel) {
            // Cancel keeps node 1 with the edit still in the panel and still marked unsaved.
            QCOMPARE(f.currentNode(), 1);
            QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":edited"));
            QVERIFY(f.w->FMtchNotSaved);
        } else {
            // Yes and No both move on to node 3, which shows its stored trigger ":d" with nothing
            // marked.
            QCOMPARE(f.currentNode(), 3);
            QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":d"));
            QVERIFY(!f.w->FMtchNotSaved);
            QVERIFY(!mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')));
        }
    }

    void filterChange_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(TfChgOpts::ResultYes);
        QTest::newRow("no") << int(TfChgOpts::ResultNo);
        QTest::newRow("cancel") << int(TfChgOpts::ResultCancel);
    }

    void filterChange()
    {
        QFETCH(int, answer);
        Fixture f(QStringLiteral("save/kinds.yml"));
        // In kinds.yml node 1 is a regex match, so the edit below changes its regex rather than a
        // plain trigger.
        f.select(1); // the regex match
        // The doubled backslash is C++ escaping; the panel receives ":r(?P<n>\d)".
        f.w->EditTgr->setText(QStringLiteral(":r(?P<n>\\d)"));
        auto a = answerChgOpts(answer);
        // Index 2 of the filter combo keeps only regex triggers, which is the change that raises
        // the question.
        f.w->CboBoxFltr->setCurrentIndex(2); // regex triggers
        QVERIFY(a->seen());
        // triggerInFile reads only the "trigger" key, so the regex match is read here by its
        // "regex" key instead.
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const QString regex = QString::fromStdString(
            doc->GetRoot()->GetValue("matches")->AsSequence()->GetItem(1)->AsMapping()->GetString("regex"));
        QCOMPARE(regex, answer == TfChgOpts::ResultYes ? QStringLiteral(":r(?P<n>\\d)") : QStringLiteral(":w(?P<n>\\d+)"));
        if (answer == TfChgOpts::ResultCancel) {
            // Cancel puts the combo back on index 0, whose tree lists all 8 matches of kinds.yml;
            // any other answer leaves the filtered tree with its single regex match.
            QCOMPARE(f.w->CboBoxFltr->currentIndex(), 0);
            QCOMPARE(f.w->TVTgr->topLevelItemCount(), 8);
            QVERIFY(f.w->FMtchNotSaved);
        } else {
            QCOMPARE(f.w->CboBoxFltr->currentIndex(), 2);
            QCOMPARE(f.w->TVTgr->topLevelItemCount(), 1);
            QVERIFY(!f.w->FMtchNotSaved);
        }
    }

    void leaveTriggersTab_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(TfChgOpts::ResultYes);
        QTest::newRow("no") << int(TfChgOpts::ResultNo);
        QTest::newRow("cancel") << int(TfChgOpts::ResultCancel);
    }

    // Showing the file list again with unsaved edits asks; Cancel stays on the trigger tab.
    void leaveTriggersTab()
    {
        QFETCH(int, answer);
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(2);
        f.w->EditTgr->setText(QStringLiteral(":tab"));
        auto a = answerChgOpts(answer);
        // Switching the file page back to the file list is what raises the question while match 2
        // holds ":tab".
        f.w->PgCtrlFile->setCurrentWidget(f.w->TabFile);
        QVERIFY(a->seen());
        // Cancel keeps the trigger tree page in front; Yes and No let the switch to the file list
        // go through.
        QCOMPARE(f.w->PgCtrlFile->currentWidget(), answer == TfChgOpts::ResultCancel ? f.w->TabTV : f.w->TabFile);
        QCOMPARE(triggerInFile(f.path, 2), answer == TfChgOpts::ResultYes ? QStringLiteral(":tab") : QStringLiteral(":c"));
        // Only Cancel leaves the edit pending; Yes saved it and No dropped it.
        QCOMPARE(f.w->FMtchNotSaved, answer == TfChgOpts::ResultCancel);
    }

    // Closing the window with unsaved edits: Yes saves them.
    void closeYesSaves()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(4);
        f.w->EditTgr->setText(QStringLiteral(":closing"));
        auto a = answerChgOpts(TfChgOpts::ResultYes);
        // close() returning true means the close went ahead after the Yes answer, which saved the
        // edit first.
        QVERIFY(f.w->close());
        QVERIFY(a->seen());
        QCOMPARE(triggerInFile(f.path, 4), QStringLiteral(":closing"));
    }

    // A new multi-trigger match is appended in the model and selected as the last node.
    void newMultiTriggerMatch()
    {
        Fixture f(QStringLiteral("save/foreign.yml"));
        // A new multi-trigger match switches the panel to new mode, renames the trigger label to
        // "triggers" and makes the trigger field read-only; setText below still fills it because
        // read-only only blocks typing.
        f.w->iMultiPlain->trigger();
        QVERIFY(f.w->FMtchNewMode);
        QCOMPARE(f.w->LblTgr->text(), QStringLiteral("triggers"));
        QVERIFY(f.w->EditTgr->isReadOnly());
        // Delete is off because the new match is not stored yet, and Save is off until the
        // required fields are filled.
        QVERIFY(!f.w->BBMtch1Del->isEnabled());
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        // Join builds the comma list from two entries, one of them holding a space.
        f.w->EditTgr->setText(commatext::Join({QStringLiteral(":n1"), QStringLiteral("two words")}));
        f.w->MemoRepl->setPlainText(QStringLiteral("New"));
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNewMode);
        // The saved match becomes the last node of the tree.
        QCOMPARE(f.currentNode(), f.w->TVTgr->topLevelItemCount() - 1);
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr root = doc->GetRoot()->AsMapping();
        // foreign.yml's other root keys survive the rewrite of the file.
        QVERIFY(root->ContainsKey("imports"));
        QVERIFY(root->ContainsKey("global_vars"));
        const IYAMLSequencePtr matches = root->GetSequence("matches");
        // The file held two matches, so the new one is the third item at index 2, saved with a
        // "triggers" sequence of two entries.
        QCOMPARE(matches->GetCount(), 3);
        const IYAMLSequencePtr triggers = matches->GetMapping(2)->GetSequence("triggers");
        QCOMPARE(triggers->GetCount(), 2);
        QCOMPARE(QString::fromStdString(triggers->GetString(1)), QStringLiteral("two words"));
    }

    void newShellMatchIsTabOnly()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        // A new shell match opens in tab-only mode on the shell tab: the replacement memo is
        // disabled and the form tab is hidden, so a trigger and a command are enough to enable
        // Save.
        f.w->iPlainShl->trigger();
        QVERIFY(f.w->FTabOnlyMode);
        QCOMPARE(f.w->PgCtrlVar->currentWidget(), f.w->TabShl);
        QVERIFY(f.w->EditTgr->isEnabled());
        QVERIFY(!f.w->MemoRepl->isEnabled());
        QVERIFY(!f.w->PgCtrlVar->isTabVisible(f.w->PgCtrlVar->indexOf(f.w->TabForm)));
        f.w->EditTgr->setText(QStringLiteral(":sh"));
        f.w->EditCmd->setText(QStringLiteral("date"));
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        f.w->BBMtch3Save->trigger();
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        // five.yml holds five matches, so the new one is saved at index 5, with a replacement that
        // inserts the shell variable's output.
        const IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(5);
        QCOMPARE(QString::fromStdString(m->GetString("replace")), QStringLiteral("{{output}}"));
        const IYAMLMappingPtr var = m->GetSequence("vars")->GetMapping(0);
        QCOMPARE(QString::fromStdString(var->GetString("type")), QStringLiteral("shell"));
        QCOMPARE(QString::fromStdString(var->GetMapping("params")->GetString("cmd")), QStringLiteral("date"));
    }

    // A clone shows "CLONE_" and is saved as a new last match; the original stays.
    void cloneMatch()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(0);
        f.w->BBMtch2Clone->trigger();
        // The clone copies the selected match with "CLONE_" in front of its trigger, here ":a".
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral("CLONE_:a"));
        QVERIFY(f.w->FMtchNewMode);
        // the clone exists only in the panel: it counts as an unsaved change
        QVERIFY(f.w->FMtchNotSaved);
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("test.yml*"));
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        f.w->BBMtch3Save->trigger();
        QVERIFY(!f.w->FMtchNotSaved);
        // Saving the clone adds a sixth match at index 5 and leaves the original at index 0
        // unchanged.
        QCOMPARE(matchCount(f.path), 6);
        QCOMPARE(triggerInFile(f.path, 0), QStringLiteral(":a"));
        QCOMPARE(triggerInFile(f.path, 5), QStringLiteral("CLONE_:a"));
        QCOMPARE(f.currentNode(), 5);
    }

    // A clone not yet saved is asked about when another match or another file is chosen.
    void cloneAskedAbout_data()
    {
        // "node" leaves by selecting node 2, which shows ":c"; "file" opens other.yml, whose only
        // match is ":o".
        QTest::addColumn<QString>("leave"); // "node", "file"
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("count");     // matches in the file afterwards
        QTest::addColumn<QString>("shown"); // the trigger the panel shows afterwards
        // Only Yes stores the clone, so only those rows expect 6 matches; Cancel rows keep the
        // clone in the panel.
        QTest::newRow("another match, yes") << "node" << int(TfChgOpts::ResultYes) << 6 << ":c";
        QTest::newRow("another match, no") << "node" << int(TfChgOpts::ResultNo) << 5 << ":c";
        QTest::newRow("another match, cancel") << "node" << int(TfChgOpts::ResultCancel) << 5 << "CLONE_:a";
        QTest::newRow("another file, yes") << "file" << int(TfChgOpts::ResultYes) << 6 << ":o";
        QTest::newRow("another file, no") << "file" << int(TfChgOpts::ResultNo) << 5 << ":o";
        QTest::newRow("another file, cancel") << "file" << int(TfChgOpts::ResultCancel) << 5 << "CLONE_:a";
    }
    void cloneAskedAbout()
    {
        QFETCH(QString, leave);
        QFETCH(int, answer);
        QFETCH(int, count);
        QFETCH(QString, shown);
        Fixture f(QStringLiteral("save/five.yml"));
        // other.yml is written, listed in the metadata beside test.yml and only then loaded into
        // the file list, so it can be picked below.
        QVERIFY(mdtest::writeAll(f.env.match(QStringLiteral("other.yml")), "matches:\n  - trigger: ':o'\n    replace: o\n"));
        metadata::WriteFiles({QStringLiteral("test.yml"), QStringLiteral("other.yml")}, f.env.match(metadata::FileName));
        f.w->RefillFileList();
        f.select(0);
        f.w->BBMtch2Clone->trigger();
        // The answer is armed only after the clone exists, just before the action that leaves it.
        auto asked = answerChgOpts(answer);
        if (leave == QLatin1String("node")) {
            f.select(2);
        } else {
            QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("other.yml")));
            f.w->LVFileDblClick();
        }
        QVERIFY(asked->seen());
        // f.path is still the file the clone came from, also after the "file" rows have opened
        // other.yml.
        QCOMPARE(matchCount(f.path), count);
        if (count == 6)
            QCOMPARE(triggerInFile(f.path, 5), QStringLiteral("CLONE_:a"));
        QCOMPARE(triggerInFile(f.path, 0), QStringLiteral(":a"));
        QCOMPARE(f.w->EditTgr->text(), shown);
        // Both the unsaved mark and new mode survive only a Cancel.
        QCOMPARE(f.w->FMtchNotSaved, answer == TfChgOpts::ResultCancel);
        QCOMPARE(f.w->FMtchNewMode, answer == TfChgOpts::ResultCancel);
    }

    // Yes to the unsaved-changes question saves the match; the tree then names the triggers
    // as the file holds them, so its find box and the Delete question find the saved text.
    void yesShowsSavedTrigger_data()
    {
        QTest::addColumn<QString>("leave"); // "tab", "new", "clone", "search"
        QTest::newRow("leaving the Triggers tab") << "tab";
        QTest::newRow("New") << "new";
        QTest::newRow("Clone") << "clone";
        QTest::newRow("Search") << "search";
    }
    void yesShowsSavedTrigger()
    {
        QFETCH(QString, leave);
        Fixture f(QStringLiteral("save/five.yml"));
        f.select(2);
        // Match 2 held ":c"; the edit to ":saved" is what each way of leaving must ask about.
        f.w->EditTgr->setText(QStringLiteral(":saved"));
        {
            // The inner scope ends the Yes answer once the question is seen, so it cannot answer a
            // later question.
            auto yes = answerChgOpts(TfChgOpts::ResultYes);
            if (leave == QLatin1String("tab")) {
                f.w->PgCtrlFile->setCurrentWidget(f.w->TabFile);
            } else if (leave == QLatin1String("new")) {
                f.w->iPlainPlain->trigger();
            } else if (leave == QLatin1String("clone")) {
                f.w->BBMtch2Clone->trigger();
                // Clone copies the panel as it is after Yes saved it, hence "CLONE_:saved".
                QCOMPARE(f.w->EditTgr->text(), QStringLiteral("CLONE_:saved"));
            } else {
                // The search is run directly through its click handler after the search text is
                // set.
                f.w->EditSrch->setText(QStringLiteral(":a"));
                f.w->BtnSrchClick();
            }
            QVERIFY(yes->seen());
        }
        QCOMPARE(triggerInFile(f.path, 2), QStringLiteral(":saved"));
        // The tree labels each node with its kind in brackets followed by the trigger as the file
        // now holds it.
        QCOMPARE(f.w->NodeTexts(), (QStringList{"[plain] :a", "[plain] :b", "[plain] :saved", "[plain] :d", "[plain] :e"}));
        // the find box finds the saved trigger (a clone in the panel is dropped to get there)
        std::unique_ptr<mdtest::ModalAnswer<TfChgOpts>> no;
        // A No answer is armed only when the panel still holds something unsaved, such as the
        // clone; otherwise no question is expected here.
        if (f.w->FMtchNotSaved)
            no = answerChgOpts(TfChgOpts::ResultNo);
        // Typing in the find box moves the selection to the node whose trigger matches, here node
        // 2.
        f.w->EditTVFind->setText(QStringLiteral(":saved"));
        QCOMPARE(f.currentNode(), 2);
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":saved"));
        // and the Delete question names it
        Dialogs::DialogScript script;
        // The scripted No keeps the match, so this only checks the text of the single question,
        // whose lines are joined by "\r\n".
        script.answer(Dialogs::Answer::No);
        f.w->BBMtch1Del->trigger();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().text,
                 QStringLiteral("The current match has the trigger:\r\n:saved\r\nDo you want to delete the match?"));
    }

    // A click on another node while the panel holds edits: whatever the answer, the node the
    // panel shows is the one selected (a click's own selection comes after the question).
    void clickOnAnotherNode_data()
    {
        QTest::addColumn<bool>("clone"); // the panel holds a clone of match 1, else an edit of it
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shown");  // -1: no node
        QTest::addColumn<QString>("trigger");
        QTest::newRow("yes") << false << int(TfChgOpts::ResultYes) << 3 << ":d";
        QTest::newRow("no") << false << int(TfChgOpts::ResultNo) << 3 << ":d";
        QTest::newRow("cancel keeps the edited match selected") << false << int(TfChgOpts::ResultCancel) << 1 << ":edited";
        QTest::newRow("cancel on a clone keeps no node selected") << true << int(TfChgOpts::ResultCancel) << -1 << "CLONE_:b";
        // the save is refused (no trigger) and its box says why: the edited match stays selected
        QTest::newRow("yes, save refused") << false << int(TfChgOpts::ResultYes) << 1 << "";
    }
    void clickOnAnotherNode()
    {
        QFETCH(bool, clone);
        QFETCH(int, answer);
        QFETCH(int, shown);
        QFETCH(QString, trigger);
        Fixture f(QStringLiteral("save/five.yml"));
        // The click below is a real mouse event, so the window must be exposed before item
        // rectangles have a size.
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        f.select(1);
        const bool refused = trigger.isEmpty();
        if (clone) {
            f.w->BBMtch2Clone->trigger();
        } else if (refused) {
            // The replacement is edited first, while the trigger is still filled, which marks the
            // match; clearing the trigger afterwards keeps the mark but leaves Save nothing to
            // save, so Yes is refused.
            f.w->MemoRepl->setPlainText(f.w->MemoRepl->toPlainText() + QStringLiteral("R"));
            f.w->EditTgr->clear();
        } else {
            f.w->EditTgr->setText(QStringLiteral(":edited"));
        }
        auto a = answerChgOpts(answer);
        // the refused save's box, answered as the user does, in its own event loop
        mdtest::ModalAnswer<QMessageBox> ok([](QMessageBox *box) { box->accept(); });
        const QRect target = f.w->TVTgr->visualItemRect(f.w->TVTgr->topLevelItem(3));
        // An empty rectangle would mean node 3 is not on screen and the click would land nowhere.
        QVERIFY(!target.isEmpty());
        QTest::mouseClick(f.w->TVTgr->viewport(), Qt::LeftButton, {}, target.center());
        QVERIFY(a->seen());
        QCOMPARE(ok.seen(), refused);
        // Pending events run here so the click's own selection, which comes after the question, is
        // settled before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(f.currentNode(), shown);
        // shown -1 means no item may be selected at all; otherwise exactly the shown item is.
        QCOMPARE(f.w->TVTgr->selectedItems(),
                 shown >= 0 ? QList<QTreeWidgetItem *>{f.w->TVTgr->topLevelItem(shown)} : QList<QTreeWidgetItem *>{});
        QCOMPARE(f.w->EditTgr->text(), trigger);
    }

    // No to the question about a new or cloned match not yet saved drops it: the panel shows
    // the file's match again, ready to edit, delete or clone, and a later edit is saved.
    void noDropsNewMatch_data()
    {
        QTest::addColumn<QString>("begin"); // "clone", "new"
        QTest::addColumn<QString>("leave"); // "tab", "search"
        QTest::newRow("clone, YML files tab") << "clone" << "tab";
        QTest::newRow("clone, search") << "clone" << "search";
        QTest::newRow("new match, YML files tab") << "new" << "tab";
    }
    void noDropsNewMatch()
    {
        QFETCH(QString, begin);
        QFETCH(QString, leave);
        Fixture f(QStringLiteral("save/five.yml"));
        // Node 1 holds ":b", the match the panel must return to once No drops the new or cloned
        // one.
        f.select(1);
        if (begin == QLatin1String("clone")) {
            f.w->BBMtch2Clone->trigger();
        } else {
            f.w->iPlainPlain->trigger();
            f.w->EditTgr->setText(QStringLiteral(":new"));
            f.w->MemoRepl->setPlainText(QStringLiteral("N"));
        }
        // The clone counts as an unsaved change at once; the new match does after a trigger and a
        // replacement are typed.
        QVERIFY(f.w->FMtchNotSaved);
        {
            auto no = answerChgOpts(TfChgOpts::ResultNo);
            if (leave == QLatin1String("tab")) {
                f.w->PgCtrlFile->setCurrentWidget(f.w->TabFile);
            } else {
                f.w->EditSrch->setText(QStringLiteral(":a"));
                f.w->BtnSrchClick();
            }
            QVERIFY(no->seen());
        }
        // No stores nothing: the file keeps its five matches.
        QCOMPARE(matchCount(f.path), 5);
        QVERIFY(!f.w->FMtchNewMode);
        QVERIFY(!f.w->FMtchNotSaved);
        QCOMPARE(f.currentNode(), 1);
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":b"));
        // The caption has no star again and the buttons are those of a stored match: Save off,
        // Delete and Clone on.
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("test.yml"));
        QVERIFY(!f.w->BBMtch3Save->isEnabled());
        QVERIFY(f.w->BBMtch1Del->isEnabled());
        QVERIFY(f.w->BBMtch2Clone->isEnabled());
        // an edit now is an edit of that match, saved in its place
        f.w->EditTgr->setText(QStringLiteral(":typed"));
        QVERIFY(f.w->FMtchNotSaved);
        // A script with no queued answers records any question; saving an edit of a stored match
        // must ask none.
        Dialogs::DialogScript script;
        f.w->BBMtch3Save->trigger();
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(triggerInFile(f.path, 1), QStringLiteral(":typed"));
        // The edit replaces match 1 in place, so the count stays at five.
        QCOMPARE(matchCount(f.path), 5);
    }

    // A clone gets a trigger that the file does not hold yet.
    void cloneTriggerIsFree_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("clone");
        // clones.yml holds eight matches, since the saved clone is always read back at index 8 of
        // nine; a free trigger is found by raising the number after "CLONE", so "CLONE_" becomes
        // "CLONE2_" and then "CLONE3_".
        QTest::newRow("no clone yet") << 7 << "CLONE_:c";
        QTest::newRow("one clone exists") << 0 << "CLONE2_:a";
        QTest::newRow("two clones exist") << 2 << "CLONE3_:b";
        // Cloning a clone adds another prefix in front rather than raising a number.
        QTest::newRow("a clone of a clone") << 1 << "CLONE_CLONE_:a";
        // For a multi-trigger match the field shows the comma list, and only its first entry gets
        // the prefix.
        QTest::newRow("multi trigger, by its first trigger") << 5 << "CLONE2_:m,:n";
    }
    void cloneTriggerIsFree()
    {
        QFETCH(int, node);
        QFETCH(QString, clone);
        Fixture f(QStringLiteral("save/clones.yml"));
        f.select(node);
        f.w->BBMtch2Clone->trigger();
        QCOMPARE(f.w->EditTgr->text(), clone);
        f.w->BBMtch3Save->trigger();
        QCOMPARE(matchCount(f.path), 9);
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr saved = doc->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(8);
        // The saved clone is stored under "triggers" when it has several entries and under
        // "trigger" otherwise, so its first entry is taken from whichever key is present.
        const QString first = saved->ContainsKey("triggers") ? QString::fromStdString(saved->GetSequence("triggers")->GetString(0))
                                                             : QString::fromStdString(saved->GetString("trigger"));
        QCOMPARE(first, commatext::Split(clone).value(0));
    }

    // A new match is begun from the top of the panel, where its trigger row is.
    void newScrollsToTop()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        // At the minimum size the panel cannot show everything, so its scroll bar gets a range.
        f.w->resize(f.w->minimumSize());
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        QCoreApplication::processEvents();
        QScrollBar *bar = f.w->ScrollBox->verticalScrollBar();
        // Without a range the scroll check below would pass without testing anything, so the test
        // fails here instead.
        QVERIFY2(bar->maximum() > 0, "the panel fits without scrolling");
        bar->setValue(bar->maximum());
        f.w->iPlainPlain->trigger();
        QCOMPARE(bar->value(), 0);
        // The trigger field counts as fully shown when its visible region is as tall as the field
        // itself.
        QVERIFY(f.w->EditTgr->visibleRegion().boundingRect().height() == f.w->EditTgr->height());
    }

    // A clone keeps the options of its match: word boundary, force mode and case.
    void cloneKeepsOptions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("node");
        QTest::addColumn<QStringList>("options"); // key=value, as the clone is saved
        // The expected options are listed in the same order as the keys scanned below, because the
        // comparison is order-sensitive.
        QTest::newRow("every option") << QStringLiteral("switches/options.yml") << 1
                                      << QStringList{"word=true", "force_mode=keys", "propagate_case=true",
                                                     "uppercase_style=capitalize_words"};
        // merged.yml writes the value as True; the clone is saved with lowercase "true".
        QTest::newRow("written True") << QStringLiteral("switches/merged.yml") << 2
                                      << QStringList{"left_word=true", "propagate_case=true"};
        QTest::newRow("none") << QStringLiteral("switches/options.yml") << 0 << QStringList();
    }

    void cloneKeepsOptions()
    {
        QFETCH(QString, file);
        QFETCH(int, node);
        QFETCH(QStringList, options);
        Fixture f(file);
        f.select(node);
        // The clone is appended, so it is read back at index before.
        const int before = matchCount(f.path);
        f.w->BBMtch2Clone->trigger();
        f.w->BBMtch3Save->trigger();
        QCOMPARE(matchCount(f.path), before + 1);
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(before);
        QStringList saved;
        // Only keys present in the saved clone are collected, so the "none" row expects an empty
        // list.
        for (const char *key : {"word", "left_word", "right_word", "force_mode", "propagate_case", "uppercase_style"}) {
            if (m->ContainsKey(key))
                saved << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromStdString(m->GetString(key));
        }
        QCOMPARE(saved, options);
    }

    void deleteMatch_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("node");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("selected");
        QTest::newRow("third of five") << QStringLiteral("save/five.yml") << 2
                                       << QStringList{":a", ":b", ":d", ":e"} << 2;
        // Deleting the last of five selects the new last node, index 3, because there is no next
        // node.
        QTest::newRow("last of five") << QStringLiteral("save/five.yml") << 4
                                      << QStringList{":a", ":b", ":c", ":d"} << 3;
        // foreign.yml has two matches and keys after "matches"; deleting the first leaves ":two"
        // and the imports list.
        QTest::newRow("keys after matches stay") << QStringLiteral("save/foreign.yml") << 0
                                                 << QStringList{":two"} << 0;
    }

    // Delete removes the item from the model, writes the file and selects the next node.
    void deleteMatch()
    {
        QFETCH(QString, file);
        QFETCH(int, node);
        QFETCH(QStringList, left);
        QFETCH(int, selected);
        Fixture f(file);
        const QString before = QString::fromUtf8(mdtest::readAll(f.path));
        f.select(node);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::Yes);
        f.w->BBMtch1Del->trigger();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Confirm match deletion"));
        QStringList triggers;
        // matchCount reloads the file on each pass of the loop; the list gets one trigger per
        // remaining match.
        for (int i = 0; i < matchCount(f.path); ++i)
            triggers << triggerInFile(f.path, i);
        QCOMPARE(triggers, left);
        QCOMPARE(f.currentNode(), selected);
        QCOMPARE(f.w->EditTgr->text(), left.at(selected));
        // Only files that held an imports list are checked for it after the rewrite.
        if (before.contains(QLatin1String("imports:")))
            QVERIFY(mdtest::readAll(f.path).contains("imports:\n  - other.yml"));
    }

    void deleteOnlyMatch()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        Dialogs::DialogScript script;
        // Five Yes answers are queued, one for each delete question; node 0 is selected again
        // before each delete.
        for (int i = 0; i < 5; ++i)
            script.answer(Dialogs::Answer::Yes);
        for (int i = 0; i < 5; ++i) {
            f.select(0);
            f.w->BBMtch1Del->trigger();
        }
        QCOMPARE(matchCount(f.path), 0);
        // With no matches left, the caption reads "Empty match file" and the status bar counts 0.
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("Empty match file"));
        QCOMPARE(f.w->StatusText(2), QStringLiteral("Matches in filter: 0"));
        // the header, then "matches:" and nothing else
        QByteArrayList written = mdtest::lines(mdtest::readAll(f.path));
        // Four lines: the three header lines ("Saved with", "Saved at" and "---") and then
        // "matches:".
        QCOMPARE(written.size(), 4);
        QCOMPARE(written.last(), QByteArray("matches:"));
    }

    // Deleting the last match of a file with other root keys and comment lines: `matches:` holds
    // nothing, the rest stays, and a new match goes back under it.
    void deleteLastMatchKeepsRest()
    {
        // The clock is fixed so the "Saved at" header line below has a known value.
        Clock::FixedTime fixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray text = "# top\nglobal_vars:\n  - name: g\n    type: echo\n    params:\n      echo: x\n"
                                "matches:\n  # the only one\n  - trigger: ':a'\n    replace: A\n  # end of list\n"
                                "imports:\n  - other.yml\n";
        // The file is overwritten on disk and opened again by the double-click handler, so the
        // panel reads the new text.
        QVERIFY(mdtest::writeAll(f.path, text));
        f.w->LVFileDblClick();
        f.select(0);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::Yes);
        f.w->BBMtch1Del->trigger();
        QCOMPARE(mdtest::currentMatchCaption(*f.w), QStringLiteral("Empty match file"));
        const QByteArray header = "# Saved with Matchdash version " + VersionInfo::self().productVersion().toUtf8()
                                  + "\n# Saved at 2026-03-04 05:06:07\n---\n";
        // The header goes after the leading comment line "# top"; the comments inside "matches:"
        // stay and the keys after it keep their place.
        QCOMPARE(mdtest::readAll(f.path), "# top\n" + header + "global_vars:\n  - name: g\n    type: echo\n    params:\n"
                                          "      echo: x\nmatches:\n  # the only one\n  # end of list\nimports:\n  - other.yml\n");
        f.w->CreateNewMatch(1);
        f.w->EditTgr->setText(QStringLiteral(":new"));
        f.w->MemoRepl->setPlainText(QStringLiteral("New"));
        // The save call must report success; the new match then goes back under "matches:" and the
        // imports list stays at the end.
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(matchCount(f.path), 1);
        QCOMPARE(triggerInFile(f.path, 0), QStringLiteral(":new"));
        QVERIFY(mdtest::readAll(f.path).endsWith("imports:\n  - other.yml\n"));
    }

    void deleteAnsweredNo()
    {
        Fixture f(QStringLiteral("save/five.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        f.select(1);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::No);
        f.w->BBMtch1Del->trigger();
        // Answering No leaves the file byte for byte as it was and the selection on node 1.
        QCOMPARE(mdtest::readAll(f.path), before);
        QCOMPARE(f.currentNode(), 1);
    }

    void commaDialogs_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("entries");
        // A comma inside a line stays part of that one entry, and blanks around an entry are
        // trimmed.
        QTest::newRow("comma and blanks") << QStringList{QStringLiteral("a,b"), QStringLiteral("  c  ")}
                                          << QStringList{QStringLiteral("a,b"), QStringLiteral("c")};
        QTest::newRow("quotes") << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("\"")}
                                << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("\"")};
        // Empty and blank-only lines do not become entries.
        QTest::newRow("empty lines dropped") << QStringList{QString(), QStringLiteral("x"), QStringLiteral("   ")}
                                             << QStringList{QStringLiteral("x")};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    // The triggers dialog through the panel: the memo's lines become the comma list, and back.
    void commaDialogs()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, entries);
        Fixture f(QStringLiteral("save/kinds.yml"));
        // kinds.yml's node 2 holds the triggers ":bye" and "see you", shown one per line in the
        // dialog.
        f.select(2); // the multi-trigger match
        QStringList shown;
        mdtest::ModalAnswer<TfTgrs> edit([&](TfTgrs *d) {
            shown = d->MemoTgrs->toPlainText().split(QLatin1Char('\n'));
            d->MemoTgrs->setPlainText(lines.join(QLatin1Char('\n')));
            d->BtnOK->click();
        });
        f.w->BtnTgrs->click();
        QVERIFY(edit.seen());
        QCOMPARE(shown, (QStringList{QStringLiteral(":bye"), QStringLiteral("see you")}));
        QCOMPARE(commatext::Split(f.w->EditTgr->text()), entries);
        // opening it again shows the same entries, one a line
        mdtest::ModalAnswer<TfTgrs> look([&](TfTgrs *d) {
            // Splitting an empty text gives one empty string, so an empty memo is mapped to an
            // empty list to match the "nothing" row.
            shown = d->MemoTgrs->toPlainText().isEmpty() ? QStringList{} : d->MemoTgrs->toPlainText().split(QLatin1Char('\n'));
            d->BtnCancel->click();
        });
        const QString before = f.w->EditTgr->text();
        f.w->BtnTgrs->click();
        QCOMPARE(shown, entries);
        // Cancel leaves the trigger field exactly as it was.
        QCOMPARE(f.w->EditTgr->text(), before);
    }

    // The date builder opens with the field's format; only its Insert command changes the
    // field (and marks the match), Close and Escape leave field and match as they were.
    void dateFormatFromBuilder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("format");
        QTest::newRow("closed") << "close" << "%Y-%m-%d";
        QTest::newRow("dismissed") << "escape" << "%Y-%m-%d";
        QTest::newRow("inserted") << "insert" << "%d/%m/%Y";
    }
    void dateFormatFromBuilder()
    {
        QFETCH(QString, how);
        QFETCH(QString, format);
        Fixture f(QStringLiteral("save/kinds.yml"));
        // kinds.yml's node 5 has a date format field holding "%Y-%m-%d".
        f.select(5);
        QCOMPARE(f.w->EditFmt->text(), QStringLiteral("%Y-%m-%d"));
        QString atStart;
        mdtest::ModalAnswer<TfDate> build([&](TfDate *d) {
            atStart = d->MemoStr->toPlainText();
            // Each row changes the builder's text; only Insert carries it back to the field, while
            // Close and reject drop it.
            d->MemoStr->setPlainText(QStringLiteral("%d/%m/%Y"));
            if (how == QLatin1String("insert"))
                d->BtnIns->click();
            else if (how == QLatin1String("close"))
                d->BtnClose->click();
            else
                d->reject();
        });
        f.w->BtnFmt->click();
        QVERIFY(build.seen());
        QCOMPARE(atStart, QStringLiteral("%Y-%m-%d"));
        QCOMPARE(f.w->EditFmt->text(), format);
        const bool changed = how == QLatin1String("insert");
        QCOMPARE(f.w->FMtchNotSaved, changed);
        QCOMPARE(mdtest::currentMatchCaption(*f.w).endsWith(QLatin1Char('*')), changed);
        // Save turns on only when Insert changed the field and marked the match.
        QCOMPARE(f.w->BBMtch3Save->isEnabled(), changed);
    }

    void lineDialogs_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("values");
        QTest::newRow("trimmed, empty lines dropped") << QStringLiteral(" red\n\ngreen \n") << QStringLiteral("red\ngreen\n");
        QTest::newRow("empty") << QString() << QString();
    }

    void lineDialogs()
    {
        QFETCH(QString, memo);
        QFETCH(QString, values);
        Fixture f(QStringLiteral("save/kinds.yml"));
        // kinds.yml's node 7 has choice and random fields; the random field holds "one\ntwo\n".
        f.select(7);
        // OK in the choice dialog trims each line, drops the empty ones and ends the text with a
        // line break, as the data rows show.
        mdtest::ModalAnswer<TfChoice> choice([&](TfChoice *d) {
            d->MemoChoice->setPlainText(memo);
            d->BtnOK->click();
        });
        f.w->BtnChoice->click();
        QVERIFY(choice.seen());
        QCOMPARE(f.w->MemoChoice->toPlainText(), values);
        mdtest::ModalAnswer<TfRnd> rnd([&](TfRnd *d) {
            d->MemoRnd->setPlainText(memo);
            d->BtnCancel->click();
        });
        f.w->BtnRnd->click();
        QVERIFY(rnd.seen());
        QCOMPARE(f.w->MemoRnd->toPlainText(), QStringLiteral("one\ntwo\n")); // Cancel changes nothing
    }

    // Deleting a match of a file Matchdash did not write: the file was opened after the prompt,
    // and the reload after the delete does not ask again. A prompt answered Cancel leaves no
    // match on the panel and no match command offered.
    void deleteInForeignFileAsksOnce()
    {
        // The test builds its own environment and main window instead of the fixture, so the file
        // is opened through the normal file list with its prompt.
        mdtest::Env env;
        env.noAdvice();
        const QString path = env.copyFixture(QStringLiteral("save/five.yml"), QStringLiteral("foreign.yml"));
        TfMain w;
        // Writes would otherwise wait between steps; the no-op makes them immediate.
        w.WriteSleep = [](int) {};
        w.show();
        int prompts = 0;
        {
            // The first handler answers OK and exists only while the file opens, so it counts
            // exactly the opening prompt.
            mdtest::ModalAnswer<TfYmlExt> ok([&](TfYmlExt *d) {
                ++prompts;
                d->BtnOK->click();
            });
            QVERIFY(mdtest::openFile(w, QStringLiteral("foreign.yml")));
        }
        QCOMPARE(prompts, 1);
        QCOMPARE(w.TVTgr->topLevelItemCount(), 5);
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
        // This handler counts and cancels any later prompt; prompts staying at 1 after the delete
        // shows the reload did not ask.
        mdtest::ModalAnswer<TfYmlExt> again([&](TfYmlExt *d) {
            ++prompts;
            d->BtnCancel->click();
        });
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::Yes);
        w.BBMtch1Del->trigger();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(prompts, 1);
        QVERIFY(!mdtest::readAll(path).contains(":b"));
        QCOMPARE(w.TVTgr->topLevelItemCount(), 4);
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabEdit);
        // With ":b" gone, node 1 now holds ":c", which the panel shows with Delete still on.
        QCOMPARE(w.EditTgr->text(), QStringLiteral(":c"));
        QVERIFY(w.BBMtch1Del->isEnabled());

        // The prompt of another such file, answered Cancel: nothing of the file before stays.
        env.copyFixture(QStringLiteral("save/five.yml"), QStringLiteral("other.yml"));
        w.RefillFileList();
        // The second copy prompts again; the cancelling handler answers it, bringing the count to
        // 2.
        QVERIFY(mdtest::openFile(w, QStringLiteral("other.yml")));
        QCOMPARE(prompts, 2);
        // After the Cancel the panel shows the file selection page, all match commands are off and
        // the title carries no file name.
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabSel);
        QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("Select a file"));
        QVERIFY(!w.BBMtch1Del->isEnabled());
        QVERIFY(!w.BBMtch2Clone->isEnabled());
        QVERIFY(!w.BBMtch3Save->isEnabled());
        QCOMPARE(w.windowTitle(), QStringLiteral("Matchdash"));
    }
};

// QTEST_MAIN supplies main(), and the moc file is included because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(TstMatchEdit)
#include "tst_matchedit.moc"
