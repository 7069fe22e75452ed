// Saving keeps what the user wrote: comment lines where they stood, key values the panel cannot
// show, the file's own line ends. The key and comment rules are tested on the save's function;
// the window's edit, delete and new are tested on a fixture byte for byte.
#include "Clock.h"
#include "MatchPanel.h"
#include "MdTestUtil.h"
#include "VersionInfo.h"
#include "YAMLIO.h"
#include "YAMLLexer.h"
#include "fmFields.h"

#include <QDirIterator>

#include <functional>

using namespace Orvane::YAML;

namespace {

const QDateTime FixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

QByteArray emitted(const IYAMLDocumentPtr &doc)
{
    const IYAMLEmitOptionsPtr o = doc->GetOptions();
    o->SetIndentSize(2);
    o->SetBlockScalarStyle(bssLiteral);
    o->SetBlockChompingIndicator(bciKeep);
    QByteArray text = QByteArray::fromStdString(doc->ToYAMLString());
    text.replace("\r\n", "\n");
    return text;
}

using mdtest::lines;
using mdtest::plain;

QByteArray joined(const QByteArrayList &l)
{
    return l.join('\n') + '\n';
}

QByteArrayList header()
{
    return {"# Saved with Matchdash version " + VersionInfo::self().productVersion().toUtf8(),
            "# Saved at 2026-03-04 05:06:07", "---"};
}

// The comment lines of a text in their order, as the reader finds them (a "#" line inside a block
// scalar is content, not a comment), the Matchdash header aside.
QByteArrayList commentLines(const QByteArray &bytes)
{
    QByteArrayList out;
    const QByteArrayList lines = bytes.split('\n');
    TYAMLLexer lexer(CreateStringInputReader(bytes.toStdString()), DefaultParserOptions());
    for (TYAMLToken t = lexer.NextToken(); t.TokenKind != TYAMLTokenKind::Eof; t = lexer.NextToken()) {
        // whole comment lines only
        if (t.TokenKind != TYAMLTokenKind::Comment || !lines.value(t.Line - 1).trimmed().startsWith('#'))
            continue;
        const QByteArray text = QByteArray::fromStdString("#" + t.Prefix);
        if (!text.startsWith("# Saved with Matchdash version ") && !text.startsWith("# Saved at "))
            out << text;
    }
    return out;
}

// Every comment of a text in its order as the reader finds it, each marked as a line of its own
// ("line #...") or as the end of a line ("end #..."), the Matchdash header aside.
QByteArrayList allComments(const QByteArray &bytes)
{
    QByteArrayList out;
    const QByteArrayList lines = bytes.split('\n');
    TYAMLLexer lexer(CreateStringInputReader(bytes.toStdString()), DefaultParserOptions());
    for (TYAMLToken t = lexer.NextToken(); t.TokenKind != TYAMLTokenKind::Eof; t = lexer.NextToken()) {
        if (t.TokenKind != TYAMLTokenKind::Comment)
            continue;
        const QByteArray text = QByteArray::fromStdString("#" + t.Prefix).trimmed();
        if (text.startsWith("# Saved with Matchdash version ") || text.startsWith("# Saved at "))
            continue;
        out << (lines.value(t.Line - 1).trimmed().startsWith('#') ? "line " : "end ") + text;
    }
    return out;
}

} // namespace

class TstComments : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

private slots:
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // The save's function on one match: what the panel cannot show stays, what the user
    // changed is written, and the match's comment lines stay with it and its keys.
    void rebuildKeeps_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray caseMatch = "matches:\n  - trigger: a\n    replace: b\n    propagate_case: true\n    uppercase_style: uppercase\n";
        QTest::newRow("uppercase_style the switch cannot show")
            << caseMatch << QString() << caseMatch;
        QTest::newRow("uppercase_style after the user changed the switch")
            << caseMatch << QStringLiteral("capitalize")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n    propagate_case: true\n    uppercase_style: capitalize_words\n");
        QTest::newRow("case switch turned off")
            << caseMatch << QStringLiteral("case off") << QByteArray("matches:\n  - trigger: a\n    replace: b\n");
        const QByteArray forceMatch = "matches:\n  - trigger: a\n    replace: b\n    force_mode: auto\n";
        QTest::newRow("force_mode the switch cannot show") << forceMatch << QString() << forceMatch;
        const QByteArray wordMatch = "matches:\n  - trigger: a\n    replace: b\n    word: false\n";
        QTest::newRow("word: false") << wordMatch << QString() << wordMatch;
        const QByteArray commented = "matches:\n  # above the match\n  #\n  - trigger: a # on the trigger\n"
                                     "    # above replace\n    replace: b\n    # above label\n    label: c\n";
        QTest::newRow("comments of an unchanged match") << commented << QString() << commented;
        QTest::newRow("comments of an edited match")
            << commented << QStringLiteral("replace")
            << QByteArray("matches:\n  # above the match\n  #\n  - trigger: a # on the trigger\n"
                          "    # above replace\n    replace: changed\n    # above label\n    label: c\n");
        QTest::newRow("same-line comments of an edited match as written")
            << QByteArray("matches:\n  - trigger: a #x\n    replace: b #  two\n    label: c\n") << QStringLiteral("replace")
            << QByteArray("matches:\n  - trigger: a #x\n    replace: changed #  two\n    label: c\n");
        // a comment after a closing "]" or "}" stays after that collection
        QTest::newRow("comment after the triggers of an edited match")
            << QByteArray("matches:\n  - triggers: [a, b]  # two ways\n    replace: b\n") << QStringLiteral("triggers")
            << QByteArray("matches:\n  - triggers: [a, b] # two ways\n    replace: b\n");
        QTest::newRow("comment after an edited match on one line")
            << QByteArray("matches:\n  - { trigger: a, replace: b }  # short one\n") << QStringLiteral("replace")
            << QByteArray("matches:\n  - {trigger: a, replace: changed} # short one\n");
        QTest::newRow("comment lines of a dropped key go to the next one")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n    # about the label\n    label: c\n    # about the word\n    word: true\n")
            << QStringLiteral("no label")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n    # about the label\n    # about the word\n    word: true\n");
        QTest::newRow("comment lines of the last key, dropped, stay at the end")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n    # about the label\n    label: c\n  - trigger: d\n    replace: e\n")
            << QStringLiteral("no label")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n    # about the label\n  - trigger: d\n    replace: e\n");
    }

    void rebuildKeeps()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, change);
        QFETCH(QByteArray, expected);
        const IYAMLDocumentPtr doc = LoadYAMLString(text.toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->AsMapping()->GetSequence("matches")->GetMapping(0);
        TMatchPanelValues v = plain(QStringLiteral("a"), QStringLiteral("b"));
        v.Label = QString::fromStdString(m->ContainsKey("label") ? m->GetString("label") : std::string());
        v.CaseOn = m->ContainsKey("propagate_case");
        v.WordOn = m->ContainsKey("word") && m->GetString("word") == "true";
        v.WordKey = v.WordOn ? QStringLiteral("word") : QString();
        if (change == QLatin1String("capitalize")) {
            v.CaseChanged = true;
            v.CapitalizeWords = true;
        } else if (change == QLatin1String("case off")) {
            v.CaseChanged = true;
            v.CaseOn = false;
        } else if (change == QLatin1String("replace")) {
            v.Replace = QStringLiteral("changed");
        } else if (change == QLatin1String("triggers")) {
            v.TriggerKey = QStringLiteral("triggers");
            v.Trigger = QStringLiteral("a, b");
        } else if (change == QLatin1String("no label")) {
            v.Label.clear();
        }
        RebuildMatch(v, m);
        QCOMPARE(emitted(doc), expected);
    }

    // The comment on the line of a match's dash (a lone "- ") stays on that line when the match
    // is saved, unchanged or edited, wherever the match stands and whatever stands before it.
    void loneDashCommentKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("node");
        QTest::addColumn<bool>("edit"); // its replacement edited
        const QByteArray first = "matches:\n  - # the first\n    trigger: a\n    replace: b\n  - trigger: c\n    replace: d\n";
        const QByteArray second = "matches:\n  - trigger: a\n    replace: b\n  - # the second\n    trigger: c\n    replace: d\n";
        const QByteArray afterVars = "matches:\n  - trigger: a\n    replace: '{{x}}'\n    vars:\n      - name: x\n"
                                     "        type: echo\n        params:\n          echo: z\n"
                                     "  - # after a match with vars\n    trigger: c\n    replace: d\n";
        for (const bool edit : {false, true}) {
            const char *how = edit ? ", edited" : ", unchanged";
            QTest::newRow(qPrintable(QStringLiteral("first match") + how)) << first << 0 << edit;
            QTest::newRow(qPrintable(QStringLiteral("second match") + how)) << second << 1 << edit;
            QTest::newRow(qPrintable(QStringLiteral("after a match with vars") + how)) << afterVars << 1 << edit;
        }
    }
    void loneDashCommentKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, node);
        QFETCH(bool, edit);
        Clock::FixedTime fixed(FixedNow);
        mdtest::WindowOnFile f(QStringLiteral("comments/comments.yml"));
        QVERIFY(mdtest::writeAll(f.path, text));
        f.w->LVFileDblClick();
        f.select(node);
        QByteArrayList expected = header() + lines(text);
        if (edit) {
            const QByteArray was = node == 0 ? "    replace: b" : "    replace: d";
            f.w->MemoRepl->setPlainText(QStringLiteral("changed"));
            expected[expected.indexOf(was)] = "    replace: changed";
        }
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        QCOMPARE(mdtest::readAll(f.path), joined(expected));
    }

    // Edit the second match, delete the third, add a new one: every other comment line is
    // where it was, byte for byte, the schema line stays the first line, and the file reloads
    // with the same matches.
    void editDeleteAddKeepComments()
    {
        Clock::FixedTime fixed(FixedNow);
        mdtest::WindowOnFile f(QStringLiteral("comments/comments.yml"));
        const QByteArrayList original = lines(mdtest::readAll(f.path));
        QCOMPARE(f.w->TVTgr->topLevelItemCount(), 4);
        // the header goes under the file's leading comment lines
        QByteArrayList expected = original.mid(0, 2) + header() + original.mid(2);

        f.select(1);
        f.w->MemoRepl->setPlainText(QStringLiteral("See you"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        expected[expected.indexOf("    replace: Goodbye")] = "    replace: See you";
        QCOMPARE(mdtest::readAll(f.path), joined(expected));
        QCOMPARE(lines(mdtest::readAll(f.path)).first(), original.first());

        f.select(2);
        {
            Dialogs::DialogScript script;
            script.answer(Dialogs::Answer::Yes);
            f.w->BBMtch1DelClick();
            QCOMPARE(script.questions().size(), 1);
        }
        const qsizetype third = expected.indexOf("  # third: the one to delete");
        expected.remove(third, 3);
        QCOMPARE(mdtest::readAll(f.path), joined(expected));

        f.w->CreateNewMatch(1);
        f.w->EditTgr->setText(QStringLiteral(":new"));
        f.w->MemoRepl->setPlainText(QStringLiteral("New one"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const qsizetype end = expected.indexOf("# the end");
        expected.insert(end, "    replace: New one");
        expected.insert(end, "  - trigger: ':new'");
        QCOMPARE(mdtest::readAll(f.path), joined(expected));

        // the file reads back with the same matches
        QStringList nodes;
        for (int i = 0; i < f.w->TVTgr->topLevelItemCount(); ++i)
            nodes << f.w->TVTgr->topLevelItem(i)->text(0);
        QCOMPARE(nodes, (QStringList{"[plain] :hi", "[plain] :bye", "[plain] :four", "[plain] :new"}));
    }

    // A choice or random list keeps every entry and the comments of the entries that stay, when
    // the match is saved after an edit of another field and after an edit of the list in its
    // dialog; a list the panel cannot show whole (a labelled choice, values written as one text)
    // cannot be edited there, says why, and is written back as it was.
    void choiceListsKept_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("list");          // the dialog's lines after the edit; "" = the label is edited
        QTest::addColumn<QString>("refusal");       // the note of a list the panel keeps, "" = editable
        QTest::addColumn<QByteArrayList>("removed"); // lines of the fixture the save takes out
        QTest::addColumn<QByteArrayList>("added");   // lines put in, each after the line before it ("after|line")
        const QString labelled = QStringLiteral("This list holds entries the panel cannot show one to a line (labelled "
                                                "choices, texts of several lines): it cannot be edited here, and a "
                                                "save keeps it as it is written. Edit it in Matchsmith.");
        const QString oneText = QStringLiteral("These values are written as one text: they cannot be edited here, and "
                                               "a save keeps them as they are written. Edit them in Matchsmith.");
        QTest::newRow("labelled choice, label edited")
            << 0 << "" << labelled << QByteArrayList() << QByteArrayList{"            - Other|    label: L"};
        QTest::newRow("labelled choice, list edit refused")
            << 0 << "Plain\nOther\nNew\n" << labelled << QByteArrayList() << QByteArrayList{"            - Other|    label: L"};
        // (a list in brackets with a comment inside is written as a block list)
        QTest::newRow("random in brackets, label edited")
            << 1 << "" << "" << QByteArrayList() << QByteArrayList{"            - b # bc|    label: L"};
        QTest::newRow("random in brackets, item added")
            << 1 << "a\nb\nc\n" << "" << QByteArrayList() << QByteArrayList{"            - b # bc|            - c"};
        QTest::newRow("list with comments, label edited")
            << 2 << "" << "" << QByteArrayList() << QByteArrayList{"            - three # last|    label: L"};
        QTest::newRow("list with comments, item added")
            << 2 << "one\ntwo\nthree\nfour\n" << "" << QByteArrayList()
            << QByteArrayList{"            - three # last|            - four"};
        QTest::newRow("list with comments, item taken out")
            << 2 << "one\nthree\n" << "" << QByteArrayList{"            - two"} << QByteArrayList();
        QTest::newRow("list with comments, item changed")
            << 2 << "one\n2\nthree\n" << "" << QByteArrayList{"            - two"}
            << QByteArrayList{"            # above two|            - '2'"};
        QTest::newRow("list with comments, items swapped")
            << 2 << "one\nthree\ntwo\n" << "" << QByteArrayList{"            - three # last"}
            << QByteArrayList{"            - one # first|            - three # last"};
        QTest::newRow("values as one text, label edited")
            << 3 << "" << oneText << QByteArrayList() << QByteArrayList{"            green|    label: L"};
        QTest::newRow("values as one text, list edit refused")
            << 3 << "red\n" << oneText << QByteArrayList() << QByteArrayList{"            green|    label: L"};
    }
    void choiceListsKept()
    {
        QFETCH(int, node);
        QFETCH(QString, list);
        QFETCH(QString, refusal);
        QFETCH(QByteArrayList, removed);
        QFETCH(QByteArrayList, added);
        Clock::FixedTime fixed(FixedNow);
        mdtest::WindowOnFile f(QStringLiteral("comments/choices.yml"));
        QByteArrayList expected = header() + lines(mdtest::readAll(f.path));
        // every save writes the random list in brackets, which holds a comment, as a block list
        const qsizetype brackets = expected.indexOf("          choices: [\"a\", \"b\"  # bc");
        QVERIFY(brackets > 0);
        expected = expected.mid(0, brackets) + QByteArrayList{"          choices:", "            - a", "            - b # bc"}
                   + expected.mid(brackets + 2);
        for (const QByteArray &line : removed) {
            QVERIFY2(expected.contains(line), line.constData());
            expected.removeOne(line);
        }
        for (const QByteArray &pair : added) {
            const QByteArrayList parts = pair.split('|');
            const qsizetype at = expected.indexOf(parts.at(0));
            QVERIFY2(at >= 0, pair.constData());
            expected.insert(at + 1, parts.at(1));
        }
        f.select(node);
        const bool random = node == 1;
        QPushButton *button = random ? f.w->BtnRnd : f.w->BtnChoice;
        QPlainTextEdit *memo = random ? f.w->MemoRnd : f.w->MemoChoice;
        QVERIFY(memo->isEnabled());
        if (!refusal.isEmpty()) {
            // every entry is shown, the note says why the list cannot be edited, the button is off
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->toolTip(), refusal);
            QCOMPARE(memo->toolTip(), refusal);
            QVERIFY2(memo->toPlainText().endsWith(QLatin1Char('\n') + refusal), qPrintable(memo->toPlainText()));
            if (node == 0)
                QVERIFY(memo->toPlainText().startsWith(QStringLiteral("Plain\nLabelled (id: labelled-id)\nOther\n")));
            else
                QVERIFY(memo->toPlainText().startsWith(QStringLiteral("red\ngreen\n")));
            QVERIFY(!f.w->BBMtch3Save->isEnabled());
            f.w->EditLbl->setText(QStringLiteral("L"));
        } else if (list.isEmpty()) {
            QVERIFY(button->isEnabled());
            f.w->EditLbl->setText(QStringLiteral("L"));
        } else {
            QVERIFY(button->isEnabled());
            if (random) {
                mdtest::ModalAnswer<TfRnd> edit([&](TfRnd *d) { d->MemoRnd->setPlainText(list); d->BtnOK->click(); });
                button->click();
                QVERIFY(edit.seen());
            } else {
                mdtest::ModalAnswer<TfChoice> edit([&](TfChoice *d) { d->MemoChoice->setPlainText(list); d->BtnOK->click(); });
                button->click();
                QVERIFY(edit.seen());
            }
            QCOMPARE(memo->toPlainText(), list);
        }
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        {
            Dialogs::DialogScript script;
            f.w->BBMtch3Save->trigger();
            QVERIFY(script.questions().isEmpty());
        }
        const QByteArray written = mdtest::readAll(f.path);
        if (written != joined(expected))
            qWarning().noquote() << "written:\n" << QString::fromUtf8(written);
        QCOMPARE(written, joined(expected));
        // the file reads back with the same list
        f.select(node);
        if (!refusal.isEmpty())
            QCOMPARE(button->toolTip(), refusal);
        else if (!list.isEmpty())
            QCOMPARE(memo->toPlainText(), list);
    }

    // The triggers and search terms of a match keep their comments and their layout, node for
    // node, when the match is saved after an edit of another field; an edit of the list itself
    // keeps the comments of the entries that stay, and the lines above a removed entry go to the
    // entry in its place.
    void triggerListsKept_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArrayList>("removed"); // lines of the fixture the save takes out
        QTest::addColumn<QByteArrayList>("added");   // lines put in, each after the line before it ("after|line")
        QTest::newRow("replace edited")
            << "replace" << QByteArrayList{"    replace: Thank you"}
            << QByteArrayList{"    - ':thanks' # long|    replace: Thanks a lot"};
        QTest::newRow("label added")
            << "label" << QByteArrayList() << QByteArrayList{"      - thanks|    label: L"};
        QTest::newRow("comment added")
            << "comment" << QByteArrayList() << QByteArrayList{"      - thanks|    comment: C"};
        QTest::newRow("trigger added in its dialog")
            << "triggers dialog" << QByteArrayList() << QByteArrayList{"    - ':thanks' # long|    - ':tx'"};
        QTest::newRow("trigger taken out in the field")
            << "triggers field" << QByteArrayList{"    - ':ty' # short"} << QByteArrayList();
        QTest::newRow("trigger changed in the field")
            << "triggers field changed" << QByteArrayList{"    - ':ty' # short"}
            << QByteArrayList{"    # the short one|    - ':tq' # short"};
        QTest::newRow("search term taken out in its dialog")
            << "terms dialog" << QByteArrayList{"      - gratitude # main"} << QByteArrayList();
        QTest::newRow("search term added in the field")
            << "terms field" << QByteArrayList() << QByteArrayList{"      - thanks|      - merci"};
    }
    void triggerListsKept()
    {
        QFETCH(QString, edit);
        QFETCH(QByteArrayList, removed);
        QFETCH(QByteArrayList, added);
        Clock::FixedTime fixed(FixedNow);
        mdtest::WindowOnFile f(QStringLiteral("comments/lists.yml"));
        QByteArrayList expected = header() + lines(mdtest::readAll(f.path));
        for (const QByteArray &line : removed) {
            QVERIFY2(expected.contains(line), line.constData());
            expected.removeOne(line);
        }
        for (const QByteArray &pair : added) {
            const QByteArrayList parts = pair.split('|');
            const qsizetype at = expected.indexOf(parts.at(0));
            QVERIFY2(at >= 0, pair.constData());
            expected.insert(at + 1, parts.at(1));
        }
        f.select(0);
        QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":ty,:thanks"));
        QCOMPARE(f.w->EditST->text(), QStringLiteral("gratitude,thanks"));
        if (edit == QLatin1String("replace")) {
            f.w->MemoRepl->setPlainText(QStringLiteral("Thanks a lot"));
        } else if (edit == QLatin1String("label")) {
            f.w->EditLbl->setText(QStringLiteral("L"));
        } else if (edit == QLatin1String("comment")) {
            f.w->EditCmt->setText(QStringLiteral("C"));
        } else if (edit == QLatin1String("triggers dialog")) {
            mdtest::ModalAnswer<TfTgrs> answer([](TfTgrs *d) {
                d->MemoTgrs->setPlainText(d->MemoTgrs->toPlainText() + QStringLiteral("\n:tx"));
                d->BtnOK->click();
            });
            f.w->BtnTgrs->click();
            QVERIFY(answer.seen());
        } else if (edit == QLatin1String("triggers field")) {
            f.w->EditTgr->setText(QStringLiteral(":thanks"));
        } else if (edit == QLatin1String("triggers field changed")) {
            f.w->EditTgr->setText(QStringLiteral(":tq,:thanks"));
        } else if (edit == QLatin1String("terms dialog")) {
            mdtest::ModalAnswer<TfST> answer([](TfST *d) {
                d->MemoST->setPlainText(QStringLiteral("thanks"));
                d->BtnOK->click();
            });
            f.w->BtnST->click();
            QVERIFY(answer.seen());
        } else if (edit == QLatin1String("terms field")) {
            f.w->EditST->setText(f.w->EditST->text() + QStringLiteral(",merci"));
        }
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        {
            Dialogs::DialogScript script;
            f.w->BBMtch3Save->trigger();
            QVERIFY(script.questions().isEmpty());
        }
        const QByteArray written = mdtest::readAll(f.path);
        if (written != joined(expected))
            qWarning().noquote() << "written:\n" << QString::fromUtf8(written);
        QCOMPARE(written, joined(expected));
    }

    // Turning the switch of a choice or random variable off and on again leaves it as it was:
    // the panel shows the same name and list, and the save writes what a save of the unchanged
    // match writes. Only off, then Save, removes the variable.
    void listSwitchOffAndOn_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("list"); // the dialog's lines before the switch goes off, "" = none
        QTest::newRow("labelled choice kept as written") << 0 << QString();
        QTest::newRow("random list") << 1 << QString();
        QTest::newRow("choice list with comments") << 2 << QString();
        QTest::newRow("choice list edited in its dialog first") << 2 << QStringLiteral("one\nthree\nfour\n");
        QTest::newRow("values as one text") << 3 << QString();
    }
    void listSwitchOffAndOn()
    {
        QFETCH(int, node);
        QFETCH(QString, list);
        Clock::FixedTime fixed(FixedNow);
        const bool random = node == 1;
        // what a save writes without the switch turned (after the same dialog edit)
        auto save = [&](bool turn, bool onAgain) {
            mdtest::WindowOnFile f(QStringLiteral("comments/choices.yml"));
            f.select(node);
            QCheckBox *sw = random ? f.w->SldrRnd : f.w->SldrChoice;
            QLineEdit *name = random ? f.w->EditRnd : f.w->EditChoice;
            QPlainTextEdit *memo = random ? f.w->MemoRnd : f.w->MemoChoice;
            QPushButton *button = random ? f.w->BtnRnd : f.w->BtnChoice;
            if (!list.isEmpty()) {
                mdtest::ModalAnswer<TfChoice> edit([&](TfChoice *d) { d->MemoChoice->setPlainText(list); d->BtnOK->click(); });
                button->click();
                if (!edit.seen())
                    return QByteArray("dialog not seen");
            }
            const QString shownName = name->text(), shownList = memo->toPlainText(), tip = memo->toolTip();
            const bool editable = button->isEnabled();
            if (turn) {
                sw->click();
                if (sw->isChecked() || !name->text().isEmpty() || !memo->toPlainText().isEmpty())
                    return QByteArray("not emptied by the switch");
                if (onAgain) {
                    sw->click();
                    if (name->text() != shownName || memo->toPlainText() != shownList || memo->toolTip() != tip
                        || button->isEnabled() != editable)
                        return QByteArray("not shown as before: ") + name->text().toUtf8() + " / " + memo->toPlainText().toUtf8();
                }
            }
            if (!f.w->BBMtch3SaveClickToNode(nullptr, 0, false))
                return QByteArray("not saved");
            return mdtest::readAll(f.path);
        };
        const QByteArray unchanged = save(false, false);
        QVERIFY(unchanged.contains("          " + QByteArray(random ? "choices:" : "values:")));
        QCOMPARE(save(true, true), unchanged);
        // off, then Save: the variable goes
        const QByteArray off = save(true, false);
        QCOMPARE(LoadYAMLString(off.toStdString())->GetRoot()->GetValue("matches")->AsSequence()->GetMapping(node)->ContainsKey("vars"),
                 false);
    }

    // The same for every variable kind of the panel: off and on again shows the fields as they
    // were and the save writes what a save of the unchanged match writes; only off, then Save,
    // removes that variable and no other.
    void variableSwitchOffAndOn_data()
    {
        QTest::addColumn<QString>("switchName");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("variable");
        QTest::newRow("clipboard") << "SldrClip" << QStringList{"EditClip"} << "cl";
        QTest::newRow("date") << "SldrDate" << QStringList{"EditDate", "EditFmt", "EditOff", "EditLoc", "EditTz"} << "d";
        QTest::newRow("choice") << "SldrChoice" << QStringList{"EditChoice"} << "ch";
        QTest::newRow("random") << "SldrRnd" << QStringList{"EditRnd"} << "r";
        QTest::newRow("echo") << "SldrEcho" << QStringList{"EditNameEcho", "EditParamsEcho"} << "e";
    }
    void variableSwitchOffAndOn()
    {
        QFETCH(QString, switchName);
        QFETCH(QStringList, fields);
        QFETCH(QString, variable);
        Clock::FixedTime fixed(FixedNow);
        auto save = [&](bool turn, bool onAgain) {
            mdtest::WindowOnFile f(QStringLiteral("comments/every.yml"));
            f.select(0);
            auto *sw = f.w->findChild<QCheckBox *>(switchName);
            if (!sw || !sw->isChecked())
                return QByteArray("switch not found on");
            QStringList shown;
            for (const QString &field : fields)
                shown << f.w->findChild<QLineEdit *>(field)->text();
            if (shown.first().isEmpty())
                return QByteArray("variable not shown");
            if (turn) {
                sw->click();
                for (const QString &field : fields)
                    if (!f.w->findChild<QLineEdit *>(field)->text().isEmpty())
                        return QByteArray("not emptied by the switch: ") + field.toUtf8();
                if (onAgain) {
                    sw->click();
                    QStringList again;
                    for (const QString &field : fields)
                        again << f.w->findChild<QLineEdit *>(field)->text();
                    if (again != shown)
                        return QByteArray("not shown as before: ") + again.join(QLatin1Char('|')).toUtf8();
                }
            }
            if (!f.w->BBMtch3SaveClickToNode(nullptr, 0, false))
                return QByteArray("not saved");
            return mdtest::readAll(f.path);
        };
        const QByteArray unchanged = save(false, false);
        QVERIFY(unchanged.contains("name: " + variable.toUtf8() + "\n"));
        QCOMPARE(save(true, true), unchanged);
        // off, then Save: that variable goes, the others stay
        const QByteArray off = save(true, false);
        const IYAMLSequencePtr vars = LoadYAMLString(off.toStdString())->GetRoot()->GetValue("matches")->AsSequence()
                                          ->GetMapping(0)->GetValue("vars")->AsSequence();
        QStringList names;
        for (int i = 0; i < vars->GetCount(); ++i)
            names << QString::fromStdString(vars->GetMapping(i)->GetValue("name")->AsString());
        QStringList expected{"cl", "d", "ch", "r", "e"};
        expected.removeAll(variable);
        QCOMPARE(names, expected);
    }

    // An empty choice entry shows as "" in the panel and in the list's dialog, and stays with its
    // comments through a save of another field and through an edit of the list.
    void emptyEntryKept_data()
    {
        QTest::addColumn<QString>("list"); // the dialog's lines after the edit; "" = the label is edited
        QTest::addColumn<QByteArrayList>("removed");
        QTest::addColumn<QByteArrayList>("added");
        QTest::newRow("label edited") << QString() << QByteArrayList() << QByteArrayList{"            - b|    label: L"};
        QTest::newRow("entry added") << QStringLiteral("a\n\"\"\nb\nc\n") << QByteArrayList()
                                     << QByteArrayList{"            - b|            - c"};
        QTest::newRow("entry taken out") << QStringLiteral("\"\"\nb\n") << QByteArrayList{"            - a # first"}
                                         << QByteArrayList();
        QTest::newRow("empty entry added") << QStringLiteral("a\n\"\"\nb\n  \"\"\n") << QByteArrayList()
                                           << QByteArrayList{"            - b|            - ''"};
    }
    void emptyEntryKept()
    {
        QFETCH(QString, list);
        QFETCH(QByteArrayList, removed);
        QFETCH(QByteArrayList, added);
        Clock::FixedTime fixed(FixedNow);
        mdtest::WindowOnFile f(QStringLiteral("comments/entries.yml"));
        QByteArrayList expected = header() + lines(mdtest::readAll(f.path));
        expected = expected.mid(0, expected.indexOf("  - trigger: ':m'"));
        for (const QByteArray &line : removed) {
            QVERIFY2(expected.contains(line), line.constData());
            expected.removeOne(line);
        }
        for (const QByteArray &pair : added) {
            const QByteArrayList parts = pair.split('|');
            const qsizetype at = expected.indexOf(parts.at(0));
            QVERIFY2(at >= 0, pair.constData());
            expected.insert(at + 1, parts.at(1));
        }
        f.select(0);
        QCOMPARE(f.w->MemoChoice->toPlainText(), QStringLiteral("a\n\"\"\nb\n"));
        QVERIFY(f.w->BtnChoice->isEnabled());
        if (list.isEmpty()) {
            f.w->EditLbl->setText(QStringLiteral("L"));
        } else {
            QString opened;
            mdtest::ModalAnswer<TfChoice> edit([&](TfChoice *d) {
                opened = d->MemoChoice->toPlainText();
                d->MemoChoice->setPlainText(list);
                d->BtnOK->click();
            });
            f.w->BtnChoice->click();
            QVERIFY(edit.seen());
            QCOMPARE(opened, QStringLiteral("a\n\"\"\nb\n"));
        }
        {
            Dialogs::DialogScript script;
            f.w->BBMtch3Save->trigger();
            QVERIFY(script.questions().isEmpty());
        }
        const QByteArray written = mdtest::readAll(f.path);
        const QByteArray head = written.left(written.indexOf("  - trigger: ':m'"));
        if (head != joined(expected))
            qWarning().noquote() << "written:\n" << QString::fromUtf8(written);
        QCOMPARE(head, joined(expected));
    }

    // A list the panel keeps as it is shows an entry of several lines on several lines, the
    // later ones indented, a labelled entry's label too.
    void keptListShowsLines()
    {
        mdtest::WindowOnFile f(QStringLiteral("comments/entries.yml"));
        f.select(1);
        QVERIFY(!f.w->BtnRnd->isEnabled());
        const QString shown = f.w->MemoRnd->toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("one\ntwo\n  lines\nthree\n  lines (id: x)\n\nThis list holds")),
                 qPrintable(shown));
    }

    // A clone of a match whose list the panel keeps as it is gets the same list.
    void cloneKeepsKeptList_data()
    {
        QTest::addColumn<int>("node");
        QTest::newRow("labelled choice") << 0;
        QTest::newRow("values as one text") << 3;
    }
    void cloneKeepsKeptList()
    {
        QFETCH(int, node);
        mdtest::WindowOnFile f(QStringLiteral("comments/choices.yml"));
        f.select(node);
        const QString shown = f.w->MemoChoice->toPlainText();
        f.w->BBMtch2Clone->trigger();
        QVERIFY(f.w->BBMtch3Save->isEnabled());
        {
            Dialogs::DialogScript script;
            f.w->BBMtch3Save->trigger();
            QVERIFY(script.questions().isEmpty());
        }
        const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(f.path).toStdString());
        const IYAMLSequencePtr matches = doc->GetRoot()->GetValue("matches")->AsSequence();
        QCOMPARE(matches->GetCount(), 6);
        auto values = [&](int i) {
            return matches->GetMapping(i)->GetSequence("vars")->GetMapping(0)->GetMapping("params")->GetValue("values");
        };
        // the same values, entry by entry
        std::function<QString(const IYAMLValuePtr &)> text = [&](const IYAMLValuePtr &v) {
            if (v->IsScalar())
                return QStringLiteral("'%1'").arg(QString::fromStdString(v->AsString()));
            QStringList parts;
            if (v->IsMapping()) {
                const IYAMLMappingPtr m = v->AsMapping();
                for (int i = 0; i < m->GetCount(); ++i)
                    parts << QString::fromStdString(m->GetKey(i)) + QLatin1Char(':') + text(m->GetValue(m->GetKey(i)));
                return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
            }
            const IYAMLSequencePtr seq = v->AsSequence();
            for (int i = 0; i < seq->GetCount(); ++i)
                parts << text(seq->GetItem(i));
            return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        QCOMPARE(text(values(5)), text(values(node)));
        QVERIFY(text(values(node)).contains(node == 0 ? QStringLiteral("{label:'Labelled',id:'labelled-id'}")
                                                      : QStringLiteral("'red\ngreen\n'")));
        QCOMPARE(QString::fromStdString(matches->GetMapping(5)->GetString("trigger")),
                 QStringLiteral("CLONE_") + QString::fromStdString(matches->GetMapping(node)->GetString("trigger")));
        // and the panel shows it as it showed the original
        QCOMPARE(f.currentNode(), 5);
        QCOMPARE(f.w->MemoChoice->toPlainText(), shown);
        QVERIFY(!f.w->BtnChoice->isEnabled());
    }

    // Over one fixture holding every key and list a match can have: a comment line put before each
    // of its lines in turn, and an end-of-line comment after each in turn; each match saved after
    // an edit of each field the panel shows. The file written is the file as the writer gives it
    // back unedited (every comment where it stood), with the edited values changed: a comment on
    // the line of an edited value stays on that line, after the new value.
    void commentsKeptEverywhere()
    {
        Clock::FixedTime fixed(FixedNow);
        // (a save syncs the file to its disk: the many saves of this test go to memory when they can)
        const QByteArray tmp = qgetenv("TMPDIR");
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
        mdtest::WindowOnFile f(QStringLiteral("comments/every.yml"));
        qputenv("TMPDIR", tmp);
        const QByteArrayList source = lines(mdtest::readAll(f.path));
        QCOMPARE(source.size(), 65);
        // the match each line belongs to (-1: the line above the matches)
        auto nodeOf = [](int line) {
            return line == 0 ? -1 : line < 37 ? 0 : line < 42 ? 1 : line < 52 ? 2 : line < 62 ? 3 : 4;
        };
        struct Edit
        {
            const char *name;
            int node;
            std::function<void(TfMain &)> act;
            QByteArrayList changed; // "line|new line": the line, with any comment after it, takes the new value
                                    // ("?line|new line": when the file has that line)
            QByteArrayList added;   // "line|new line": a line put in after the line
        };
        const std::vector<Edit> edits = {
            {"triggers", 0, [](TfMain &w) { w.EditTgr->setText(QStringLiteral(":a2,:b")); }, {"    - ':a'|    - ':a2'"}, {}},
            {"replace", 0, [](TfMain &w) { w.MemoRepl->setPlainText(QStringLiteral("Hi {{cl}} {{d}} {{ch}} {{r}} {{e}}")); },
             {"    replace: 'Hello {{cl}} {{d}} {{ch}} {{r}} {{e}}'|    replace: 'Hi {{cl}} {{d}} {{ch}} {{r}} {{e}}'"}, {}},
            {"label", 0, [](TfMain &w) { w.EditLbl->setText(QStringLiteral("L2")); }, {"    label: L|    label: L2"}, {}},
            {"search terms", 0, [](TfMain &w) { w.EditST->setText(QStringLiteral("s9,s2")); }, {"      - s1|      - s9"}, {}},
            {"comment", 0, [](TfMain &w) { w.EditCmt->setText(QStringLiteral("c2")); }, {"    comment: c|    comment: c2"}, {}},
            {"force mode", 0, [](TfMain &w) { w.RadClip->click(); }, {"    force_mode: keys|    force_mode: clipboard"}, {}},
            {"clipboard name", 0, [](TfMain &w) { w.EditClip->setText(QStringLiteral("cl2")); }, {"      - name: cl|      - name: cl2"}, {}},
            {"date format", 0, [](TfMain &w) { w.EditFmt->setText(QStringLiteral("%M")); }, {"          format: '%H'|          format: '%M'"}, {}},
            {"choice name", 0, [](TfMain &w) { w.EditChoice->setText(QStringLiteral("ch2")); }, {"      - name: ch|      - name: ch2"}, {}},
            {"choice values", 0, [](TfMain &w) { w.MemoChoice->setPlainText(QStringLiteral("red2\ngreen\n")); },
             {"            - red|            - red2"}, {}},
            {"random choices", 0, [](TfMain &w) { w.MemoRnd->setPlainText(QStringLiteral("one\ntwo\nthree\n")); }, {},
             {"            - two|            - three"}},
            {"echo", 0, [](TfMain &w) { w.EditParamsEcho->setText(QStringLiteral("hi2")); }, {"          echo: hi|          echo: hi2"}, {}},
            {"form trigger", 1, [](TfMain &w) { w.EditTgr->setText(QStringLiteral(":f2")); }, {"  - trigger: ':f'|  - trigger: ':f2'"}, {}},
            {"form", 1, [](TfMain &w) { w.MemoForm->setPlainText(QStringLiteral("Hi [[name]]!")); },
             {"    form: 'Hi [[name]]'|    form: 'Hi [[name]]!'"}, {}},
            {"kept list, replace", 2, [](TfMain &w) { w.MemoRepl->setPlainText(QStringLiteral("k: {{k}}")); },
             {"    replace: '{{k}}'|    replace: 'k: {{k}}'"}, {}},
            {"kept list, choice name", 2, [](TfMain &w) { w.EditChoice->setText(QStringLiteral("k2")); }, {"      - name: k|      - name: k2"}, {}},
            // (in block form for the comments inside, else on its key's line with the comment after it)
            {"flow list", 3, [](TfMain &w) { w.EditTgr->setText(QStringLiteral(":x2,:y")); },
             {"?    - ':x'|    - ':x2'", "?  - triggers: [':x', ':y']|  - triggers: [':x2', ':y']"}, {}},
            // the next place of the anchor's value holds it, with the comment on its line
            {"anchor holder, replace", 3, [](TfMain &w) { w.MemoRepl->setPlainText(QStringLiteral("new {{v}}")); },
             {"    replace: &r 'aliased {{v}}'|    replace: 'new {{v}}'", "    replace: *r|    replace: &r 'aliased {{v}}'"}, {}},
            {"aliases, label", 4, [](TfMain &w) { w.EditLbl->setText(QStringLiteral("A")); }, {}, {"    vars: *v|    label: A"}},
        };
        // the line (with or without a comment after it) that starts with text
        auto find = [](const QByteArrayList &l, const QByteArray &text) {
            for (qsizetype i = 0; i < l.size(); ++i) {
                if (l.at(i) == text || l.at(i).startsWith(text + " #"))
                    return i;
            }
            return qsizetype(-1);
        };
        QStringList failures;
        int saves = 0;
        // variant -1: no comment; then before line i, after line i
        for (int variant = -1; variant < 2 * int(source.size()); ++variant) {
            QByteArrayList text = source;
            QString where = QStringLiteral("no comment");
            if (variant >= 0) {
                const int line = variant / 2;
                if (variant % 2 == 0) {
                    const QByteArray &l = text.at(line);
                    text.insert(line, l.left(l.size() - l.trimmed().size()) + "# above " + QByteArray::number(line));
                    where = QStringLiteral("a comment line before line %1").arg(line + 1);
                } else {
                    text[line] += " # after " + QByteArray::number(line);
                    where = QStringLiteral("a comment after line %1").arg(line + 1);
                }
            }
            // what the writer gives back of the file unedited, under Matchdash's header
            QByteArrayList unedited = lines(emitted(LoadYAMLString(joined(text).toStdString())));
            // (a comment after "matches:" stays on its line)
            qsizetype matchesLine = -1;
            for (qsizetype i = 0; i < unedited.size() && matchesLine < 0; ++i) {
                if (unedited.at(i) == "matches:" || unedited.at(i).startsWith("matches: #"))
                    matchesLine = i;
            }
            QVERIFY2(matchesLine >= 0, qPrintable(where));
            unedited = unedited.mid(0, matchesLine) + header() + unedited.mid(matchesLine);
            // each edit of the match the comment is in, and the first edit of each other match
            const int own = variant < 0 ? -2 : nodeOf(variant / 2);
            int lastNode = -1;
            for (const Edit &edit : edits) {
                const bool first = edit.node != lastNode;
                lastNode = edit.node;
                if (own != -2 && edit.node != own && !first)
                    continue;
                const QString name = where + QStringLiteral(", ") + QLatin1String(edit.name) + QStringLiteral(" edited");
                QByteArrayList expected = unedited;
                bool ok = true;
                bool applied = edit.changed.isEmpty();
                for (const QByteArray &pair : edit.changed) {
                    const bool optional = pair.startsWith('?');
                    const QByteArrayList parts = pair.mid(optional ? 1 : 0).split('|');
                    const qsizetype at = find(expected, parts.at(0));
                    ok = ok && (at >= 0 || optional);
                    if (at >= 0) {
                        expected[at] = parts.at(1) + expected.at(at).mid(parts.at(0).size());
                        applied = true;
                    }
                }
                ok = ok && applied;
                for (const QByteArray &pair : edit.added) {
                    const QByteArrayList parts = pair.split('|');
                    const qsizetype at = find(expected, parts.at(0));
                    ok = ok && at >= 0;
                    if (at >= 0)
                        expected.insert(at + 1, parts.at(1));
                }
                QVERIFY2(ok, qPrintable(name + QStringLiteral(": the edit's line is not in the file")));
                QVERIFY(mdtest::writeAll(f.path, joined(text)));
                QVERIFY(mdtest::openFile(*f.w, QStringLiteral("test.yml")));
                QCOMPARE(f.w->TVTgr->topLevelItemCount(), 5);
                f.select(edit.node);
                edit.act(*f.w);
                Dialogs::DialogScript script;
                if (!f.w->BBMtch3SaveClickToNode(nullptr, 0, false) || !script.questions().isEmpty()) {
                    failures << name + QStringLiteral(": not saved");
                    continue;
                }
                ++saves;
                const QByteArray written = mdtest::readAll(f.path);
                // every comment in its order, on a line of its own or after an entry as it stood
                if (const QByteArrayList was = allComments(joined(text)), is = allComments(written); was != is) {
                    qsizetype i = 0;
                    while (i < was.size() && i < is.size() && was.at(i) == is.at(i))
                        ++i;
                    failures << name + QStringLiteral(": comment %1 is '%2', not '%3'")
                                           .arg(i + 1)
                                           .arg(QString::fromUtf8(is.value(i)), QString::fromUtf8(was.value(i)));
                    continue;
                }
                if (written == joined(expected))
                    continue;
                const QByteArrayList got = lines(written);
                qsizetype i = 0;
                while (i < got.size() && i < expected.size() && got.at(i) == expected.at(i))
                    ++i;
                failures << name + QStringLiteral(": line %1 is '%2', not '%3'")
                                       .arg(i + 1)
                                       .arg(QString::fromUtf8(got.value(i)), QString::fromUtf8(expected.value(i)));
            }
        }
        if (!failures.isEmpty())
            qWarning().noquote() << failures.mid(0, 40).join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of the saves differ").arg(failures.size())));
        QVERIFY(saves > 2 * int(source.size()) * 5);
    }

    // A save writes the file's own line ends.
    void lineEndsKept_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
    }
    void lineEndsKept()
    {
        QFETCH(QByteArray, lineEnd);
        mdtest::WindowOnFile f(QStringLiteral("comments/comments.yml"));
        QByteArray bytes = mdtest::readAll(f.path);
        bytes.replace("\n", lineEnd);
        QVERIFY(mdtest::writeAll(f.path, bytes));
        mdtest::openFile(*f.w, QStringLiteral("test.yml"));
        f.select(0);
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const QByteArray written = mdtest::readAll(f.path);
        // every line ends so, and no line otherwise
        QByteArray others = written;
        others.replace(lineEnd, "");
        QVERIFY(!others.contains('\n') && !others.contains('\r'));
        QVERIFY(written.count(lineEnd) > 3);
        QVERIFY(written.endsWith(lineEnd));
    }

    // Over the hub sample: every file Matchdash reads, one match saved unchanged, keeps its
    // comment lines (the header aside).
    void hubCommentLinesKept()
    {
        const QString root = QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample");
        QDirIterator it(root, {QStringLiteral("*.yml")}, QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        QStringList failures;
        mdtest::Env env;
        env.noAdvice();
        while (it.hasNext()) {
            const QString source = it.next();
            try {
                const IYAMLDocumentPtr doc = LoadYAMLFile(QFile::encodeName(source).toStdString());
                const IYAMLValuePtr r = doc->GetRoot();
                if (!r || !r->IsMapping() || !r->AsMapping()->ContainsKey("matches") || !r->GetValue("matches")->IsSequence()
                    || r->GetValue("matches")->GetCount() == 0)
                    continue;
            } catch (...) {
                continue; // a file Matchdash cannot read
            }
            const QString target = env.match(QStringLiteral("hub.yml"));
            QFile::remove(target);
            QVERIFY(QFile::copy(source, target));
            QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            metadata::WriteFiles({QStringLiteral("hub.yml")}, env.match(metadata::FileName));
            TfMain w;
            w.WriteSleep = [](int) {};
            w.show();
            if (!mdtest::openFile(w, QStringLiteral("hub.yml")) || w.TVTgr->topLevelItemCount() == 0)
                continue;
            ++files;
            const QByteArrayList before = commentLines(mdtest::readAll(source));
            if (!w.BBMtch3SaveClickToNode(nullptr, 0, true)) {
                failures << source + QStringLiteral(": not saved");
                continue;
            }
            const QByteArrayList after = commentLines(mdtest::readAll(target));
            if (after != before) {
                qsizetype i = 0;
                while (i < after.size() && i < before.size() && after.at(i) == before.at(i))
                    ++i;
                failures << source + QStringLiteral(": line %1: ").arg(i) + QString::fromUtf8(before.value(i))
                                + QStringLiteral(" // now: ") + QString::fromUtf8(after.value(i));
            }
        }
        QVERIFY(files > 0);
        if (!failures.isEmpty())
            qWarning().noquote() << failures.join(QLatin1Char('\n'));
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" files changed")));
    }
};

QTEST_MAIN(TstComments)
#include "tst_comments.moc"
