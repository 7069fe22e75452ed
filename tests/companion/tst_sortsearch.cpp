// Sorting a file's matches (by trigger, by kind with default and stored priorities, what a sort
// keeps, what it refuses) and the trigger search across the active folder with opening a hit.
#include "../common/SpecialFiles.h"
#include "ReadableFile.h"
#include "Clock.h"
#include "MatchSort.h"
#include "MdTestUtil.h"
#include "Metadata.h"
#include "TriggerSearch.h"
#include "fmChgOpts.h"
#include "fmYmlExt.h"

#include <stdexcept>

using namespace Orvane::YAML;

namespace {

// The sort writes a "Saved at" header line; with the clock pinned, a second sort writes the same
// line, which the same-bytes checks depend on.
const QDateTime FixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

// Assumes the root is a mapping with a "matches" sequence; the callers only use it on files a sort
// has just written.
IYAMLSequencePtr matchesOf(const IYAMLDocumentPtr &doc)
{
    return doc->GetRoot()->GetValue("matches")->AsSequence();
}

// encodeName turns the path into the local 8-bit file name that the std::string loader takes.
IYAMLDocumentPtr load(const QString &path)
{
    return LoadYAMLFile(QFile::encodeName(path).toStdString());
}

// The first trigger of every match of a file, in order.
QStringList firstTriggers(const QString &path)
{
    // value(0) gives an empty string for a match with no trigger, so every match still takes one
    // entry and the positions line up.
    QStringList out;
    const IYAMLSequencePtr seq = matchesOf(load(path));
    for (int i = 0; i < seq->GetCount(); ++i)
        out << triggersearch::MatchTriggers(seq->GetItem(i)->AsMapping()).value(0);
    return out;
}

// A value with its kind, tag and comment, mappings by key in their order.
QString dumpTyped(const IYAMLValuePtr &v)
{
    // A null value dumps as "nil". Otherwise the head is the type name, then the tag in angle
    // brackets and the comment after '#' when present; a scalar adds "=" and its text, and a
    // collection recurses inside braces. Mapping keys come in their stored order, so reordering
    // the keys inside a match changes the dump.
    if (!v)
        return QStringLiteral("nil");
    QString head = QString::fromLatin1(ValueTypeName(v->GetValueType()));
    if (!v->GetTag().empty())
        head += QLatin1Char('<') + QString::fromStdString(v->GetTag()) + QLatin1Char('>');
    if (!v->GetComment().empty())
        head += QLatin1Char('#') + QString::fromStdString(v->GetComment());
    if (v->IsScalar())
        return head + QLatin1Char('=') + QString::fromStdString(v->AsString());
    QStringList parts;
    if (v->IsMapping()) {
        const IYAMLMappingPtr m = v->AsMapping();
        for (int i = 0; i < m->GetCount(); ++i)
            parts << QString::fromStdString(m->GetKey(i)) + QLatin1Char(':') + dumpTyped(m->GetValue(m->GetKey(i)));
    } else {
        const IYAMLSequencePtr s = v->AsSequence();
        for (int i = 0; i < s->GetCount(); ++i)
            parts << dumpTyped(s->GetItem(i));
    }
    return head + QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Every match keyed by its first trigger, dumped.
QMap<QString, QString> matchDumps(const QString &path)
{
    // A QMap orders by key, so comparing two of these maps checks every match's content while
    // ignoring match order. Two matches with the same first trigger would keep only the last; the
    // triggers in the mixed fixture all differ, :Beta and :beta included.
    QMap<QString, QString> out;
    const IYAMLSequencePtr seq = matchesOf(load(path));
    for (int i = 0; i < seq->GetCount(); ++i) {
        const IYAMLMappingPtr m = seq->GetItem(i)->AsMapping();
        out.insert(triggersearch::MatchTriggers(m).value(0), dumpTyped(m));
    }
    return out;
}

// The root keys other than `matches`, dumped.
QString otherRootKeys(const QString &path)
{
    // Everything at the root apart from matches, joined with '|', so a sort that drops or changes
    // another root key is caught.
    const IYAMLMappingPtr root = load(path)->GetRoot()->AsMapping();
    QStringList parts;
    for (int i = 0; i < root->GetCount(); ++i) {
        const std::string key = root->GetKey(i);
        if (key != "matches")
            parts << QString::fromStdString(key) + QLatin1Char('=') + dumpTyped(root->GetValue(key));
    }
    return parts.join(QLatin1Char('|'));
}

// Yes and No click their own buttons, and any other value clicks Cancel. The answer is returned by
// pointer so the caller can keep it alive across the modal call and ask seen() afterwards.
std::unique_ptr<mdtest::ModalAnswer<TfChgOpts>> answerChgOpts(int answer)
{
    return std::make_unique<mdtest::ModalAnswer<TfChgOpts>>([answer](TfChgOpts *d) {
        (answer == TfChgOpts::ResultYes ? d->BtnYes : answer == TfChgOpts::ResultNo ? d->BtnNo : d->BtnCancel)->click();
    });
}

// These are the files searchFolder copies into the match folder and lists in the metadata; search
// results are expected in this name order.
const QStringList SearchFiles = {"block.yml", "case.yml",  "escape.yml", "flow.yml",
                                 "multi.yml", "regex.yml", "replace.yml"};

} // namespace

class TstSortSearch : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;
    using Fixture = mdtest::WindowOnFile;

    // Each "Key=Value" entry is split at its first '=', and the key goes under [Sort]. section(…,
    // 1) keeps the rest of the text, so a value holding '=' stays whole. An empty list still
    // rewrites the file through updateFile().
    static void writeSortSettings(const QString &ini, const QStringList &pairs)
    {
        IniFile f(ini);
        for (const QString &p : pairs) {
            const QString key = p.section(QLatin1Char('='), 0, 0);
            f.writeString(QStringLiteral("Sort"), key, p.section(QLatin1Char('='), 1));
        }
        QVERIFY(f.updateFile());
    }

    // A window on a folder holding the search fixtures, all listed as written by Matchdash.
    static void searchFolder(mdtest::Env &env)
    {
        // Each fixture is copied under its own name, then the whole list is written to the
        // metadata file so the window treats all of them as its own files.
        env.noAdvice();
        for (const QString &n : SearchFiles)
            env.copyFixture(QStringLiteral("search/") + n, n);
        metadata::WriteFiles(SearchFiles, env.match(metadata::FileName));
    }

    static QStringList hitRows(TfMain &w)
    {
        QStringList out;
        for (int i = 0; i < w.LVSrch->count(); ++i)
            out << w.LVSrch->item(i)->text();
        return out;
    }

private slots:
    // One TfError lives for the whole run: it is made before the first test and deleted after the
    // last.
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // ---- sort ---------------------------------------------------------------------------------

    void sortKey_data()
    {
        QTest::addColumn<QString>("yaml");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        // The key is the first trigger lower-cased, and the kind is chosen separately; the rows
        // below mark each rule.
        QTest::newRow("trigger lower-cased") << "{trigger: ':HeLLo', replace: x}" << ":hello" << int(matchsort::mkPlain);
        // Lower-casing touches ASCII letters only, so 'Ärger' keeps its capital.
        QTest::newRow("non-ASCII kept") << "{trigger: 'Ärger', replace: x}" << "Ärger" << int(matchsort::mkPlain);
        QTest::newRow("multi by first item") << "{triggers: [':Zed', ':abc'], replace: x}" << ":zed" << int(matchsort::mkMulti);
        // An empty triggers list gives an empty key but is still multi.
        QTest::newRow("multi, empty list") << "{triggers: [], replace: x}" << "" << int(matchsort::mkMulti);
        QTest::newRow("regex") << "{regex: ':R(\\d)', replace: x}" << ":r(\\d)" << int(matchsort::mkRegex);
        // Only the part before the first comma counts, trimmed, so ':b , c' sorts as ':b'.
        QTest::newRow("part before a comma, trimmed") << "{trigger: ':b , c', replace: x}" << ":b" << int(matchsort::mkPlain);
        QTest::newRow("no trigger") << "{replace: x}" << "" << int(matchsort::mkPlain);
        // A form decides the kind even when the trigger is a regex.
        QTest::newRow("form wins") << "{regex: ':f', form: 'Hi [[n]]'}" << ":f" << int(matchsort::mkForm);
        // The first script or shell variable decides; a date variable before it does not count,
        // and the shell variable after it comes too late.
        QTest::newRow("first script var") << "{trigger: ':s', vars: [{name: a, type: date}, {name: o, type: script}, {name: p, type: shell}]}"
                                          << ":s" << int(matchsort::mkScript);
        QTest::newRow("shell var") << "{trigger: ':s', vars: [{name: o, type: shell}]}" << ":s" << int(matchsort::mkShell);
        // variables without script or shell output make a plain match, whatever the trigger kind
        QTest::newRow("regex with a date var is plain") << "{regex: ':d', vars: [{name: n, type: date}]}" << ":d"
                                                        << int(matchsort::mkPlain);
        QTest::newRow("multi with an echo var is plain") << "{triggers: [':m'], vars: [{name: e, type: echo}]}" << ":m"
                                                         << int(matchsort::mkPlain);
        QTest::newRow("regex with an empty vars list is plain") << "{regex: ':e', replace: x, vars: []}" << ":e"
                                                                << int(matchsort::mkPlain);
        QTest::newRow("regex with a shell var is shell") << "{regex: ':h', vars: [{name: o, type: shell}]}" << ":h"
                                                         << int(matchsort::mkShell);
    }

    void sortKey()
    {
        QFETCH(QString, yaml);
        QFETCH(QString, key);
        QFETCH(int, kind);
        // Each row's YAML is a flow mapping, so the document root is the match itself.
        const IYAMLDocumentPtr doc = LoadYAMLString(yaml.toStdString());
        const IYAMLMappingPtr m = doc->GetRoot()->AsMapping();
        QCOMPARE(matchsort::MatchSortKey(m), key);
        QCOMPARE(int(matchsort::MatchKind(m)), kind);
    }

    // The order of the mixed file after a sort under each setting.
    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("order");
        // By key, ':Beta' and ':beta' tie once lower-cased, and the expected order keeps ':Beta'
        // first; ':c,ignored' sorts as ':c'.
        const QStringList byKey = {":alpha", ":Beta", ":beta", ":c,ignored", ":d(?P<n>\\d)", ":form",
                                   ":r(?P<w>\\w+)", ":script", ":shell", ":zeta"};
        // a match with variables but no script or shell output (the regex with a date var) is plain
        const QStringList byKind = {":Beta", ":beta", ":c,ignored", ":d(?P<n>\\d)", ":zeta", ":r(?P<w>\\w+)",
                                    ":alpha", ":form", ":script", ":shell"};
        QTest::newRow("by trigger (no settings)") << QStringList{} << byKey;
        // With SortTypes=0 the stored positions are read but play no part.
        QTest::newRow("by trigger, positions ignored") << QStringList{"SortTypes=0", "SortPlain=5", "SortShell=0"} << byKey;
        QTest::newRow("by kind, default priorities") << QStringList{"SortTypes=1"} << byKind;
        // SortPlain=5 and SortShell=0 swap the two ends while regex 1, multi 2, form 3 and script
        // 4 keep their defaults, so the order is shell, the regex, the multi :alpha, form, script,
        // then the five plain matches.
        QTest::newRow("by kind, stored priorities")
            << QStringList{"SortTypes=1", "SortPlain=5", "SortShell=0"}
            << QStringList{":shell", ":r(?P<w>\\w+)", ":alpha", ":form", ":script", ":Beta", ":beta", ":c,ignored", ":d(?P<n>\\d)", ":zeta"};
        // Multi 0, plain 1, regex 2, script 3, shell 4 and form 5 give the order :alpha, the five
        // plain matches, the regex, script, shell and form.
        QTest::newRow("by kind, every position moved")
            << QStringList{"SortTypes=1", "SortPlain=1", "SortRegex=2", "SortMulti=0", "SortForm=5", "SortScript=3", "SortShell=4"}
            << QStringList{":alpha", ":Beta", ":beta", ":c,ignored", ":d(?P<n>\\d)", ":zeta", ":r(?P<w>\\w+)", ":script", ":shell", ":form"};
        // Any invalid position makes the whole set fall back to the defaults. SortPlain=1 collides
        // with regex, and 9 lies outside 0 to 5; a non-number falls back only for its own kind,
        // and form's default 3 then gives the default set again.
        QTest::newRow("positions not a permutation: defaults") << QStringList{"SortTypes=1", "SortPlain=1"} << byKind;
        QTest::newRow("position out of range: defaults") << QStringList{"SortTypes=1", "SortShell=9"} << byKind;
        QTest::newRow("position not a number: its default") << QStringList{"SortTypes=1", "SortForm=x"} << byKind;
    }

    void sortOrder()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, order);
        Clock::FixedTime fixed(FixedNow);
        Fixture f(QStringLiteral("sort/mixed.yml"));
        writeSortSettings(f.env.settings, settings);
        const QMap<QString, QString> before = matchDumps(f.path);
        const QString rootBefore = otherRootKeys(f.path);
        {
            // The script is scoped to the first sort, which must ask nothing; the question's text
            // is shown if one is asked.
            Dialogs::DialogScript script;
            f.w->iSortFileClick();
            QVERIFY2(script.questions().isEmpty(), qPrintable(script.questions().value(0).text));
        }
        QCOMPARE(firstTriggers(f.path), order);
        // every match, value, type, tag and the other root keys as they were
        QCOMPARE(matchDumps(f.path), before);
        QCOMPARE(otherRootKeys(f.path), rootBefore);
        // the tree shows the sorted file from its first node, under "All matches"
        QCOMPARE(f.w->CboBoxFltr->currentIndex(), 0);
        QCOMPARE(f.currentNode(), 0);
        QVERIFY(!f.w->FMtchNotSaved);
        QVERIFY(!f.w->FMtchNewMode);
        // The trigger edit joins a match's triggers with commas, so its text before the first
        // comma is the first trigger.
        QCOMPARE(firstTriggers(f.path).value(0), f.w->EditTgr->text().section(QLatin1Char(','), 0, 0));
        // a second sort gives the same bytes
        const QByteArray once = mdtest::readAll(f.path);
        f.w->iSortFileClick();
        QCOMPARE(mdtest::readAll(f.path), once);
    }

    // A comment line right above a match goes with it, the first match's too; the file's
    // leading lines and the lines a blank line parts from the first match stay at the top.
    void sortCommentsTravel()
    {
        Clock::FixedTime fixed(FixedNow);
        Fixture f(QStringLiteral("sort/comments.yml"));
        f.w->iSortFileClick();
        const QByteArray written = mdtest::readAll(f.path);
        QByteArrayList lines = written.split('\n');
        // The sort inserts the two header lines and "---" after the file's first two lines;
        // removing indices 2 to 4 leaves the rest to compare as a whole.
        QVERIFY(lines.at(2).startsWith("# Saved with Matchdash version "));
        QVERIFY(lines.at(3).startsWith("# Saved at "));
        QCOMPARE(lines.at(4), QByteArray("---"));
        lines.remove(2, 3);
        // The two leading comments stay above everything. The line a blank line parts from the
        // first match stays at the top, a comment right above a match moves with it, and comments
        // inside a match stay inside it.
        QCOMPARE(lines.join('\n'), QByteArray("# yaml-language-server: $schema=https://example.org/espanso/match.schema.json\n"
                                              "# My office matches\n"
                                              "matches:\n"
                                              "  # ===== kept at the top =====\n"
                                              "\n"
                                              "  # about alpha\n"
                                              "  - trigger: ':alpha'\n"
                                              "    replace: A\n"
                                              "  - trigger: ':mike'\n"
                                              "    # inside mike\n"
                                              "    replace: M #x\n"
                                              "  # about zulu\n"
                                              "  - trigger: ':zulu'\n"
                                              "    replace: Z\n"));
        // and a second sort gives the same bytes
        f.w->iSortFileClick();
        QCOMPARE(mdtest::readAll(f.path), written);
    }

    // The sort writes a file that a second sort leaves byte for byte: a comment line a blank line
    // parts from the match it belongs to keeps the blank line between it and the lines at the top;
    // a comment after a closing "]" or "}" stays after that collection.
    void sortTwiceSameBytes_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("sorted"); // the file after the header lines
        QTest::newRow("lines at the top, a match's line apart from it")
            << QStringLiteral("sort/apart.yml")
            << QByteArray("# Office matches\n"
                          "matches:\n"
                          "  # ===== kept at the top =====\n"
                          "\n"
                          "  # about alpha, a blank line under it\n"
                          "  - trigger: ':alpha'\n"
                          "    replace: A\n"
                          "  - trigger: ':zulu'\n"
                          "    replace: Z\n");
        QTest::newRow("comments after closing brackets and braces")
            << QStringLiteral("sort/flow.yml")
            << QByteArray("matches:\n"
                          "  - trigger: ':alpha'\n"
                          "    replace: '{{t}}'\n"
                          "    vars:\n"
                          "      - name: t\n"
                          "        type: date\n"
                          "        params: {format: '%H:%M'} # the time\n"
                          "  - trigger: ':echo'\n"
                          "    replace: '='\n"
                          "    search_terms: [] # none yet\n"
                          "  - {trigger: ':mike', replace: M} # one line\n"
                          "  - triggers: [':zulu', ':z'] # two ways\n"
                          "    replace: Z\n");
    }

    void sortTwiceSameBytes()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, sorted);
        Clock::FixedTime fixed(FixedNow);
        Fixture f(fixture);
        f.w->iSortFileClick();
        const QByteArray written = mdtest::readAll(f.path);
        QByteArrayList lines = written.split('\n');
        // The header is found by its "---" line, which needs at least the two header lines above
        // it.
        const qsizetype header = lines.indexOf(QByteArray("---"));
        QVERIFY(header >= 2);
        QVERIFY(lines.at(header - 2).startsWith("# Saved with Matchdash version "));
        QVERIFY(lines.at(header - 1).startsWith("# Saved at "));
        // Drops the two header lines and "---", which hold the version and the time and would
        // otherwise make the expected text depend on them.
        lines.remove(header - 2, 3);
        QCOMPARE(lines.join('\n'), sorted);
        f.w->iSortFileClick();
        QCOMPARE(mdtest::readAll(f.path), written);
    }

    void sortKeepsValueKinds()
    {
        Clock::FixedTime fixed(FixedNow);
        Fixture f(QStringLiteral("sort/mixed.yml"));
        f.w->iSortFileClick();
        const IYAMLSequencePtr seq = matchesOf(load(f.path));
        for (int i = 0; i < seq->GetCount(); ++i) {
            const IYAMLMappingPtr m = seq->GetItem(i)->AsMapping();
            const QString t = triggersearch::MatchTriggers(m).value(0);
            // After the sort each reloaded value keeps its YAML kind: word stays a boolean, offset
            // stays an integer with its digits, and label stays a string.
            if (t == QLatin1String(":zeta"))
                QVERIFY(m->GetValue("word")->IsBoolean());
            if (t.startsWith(QLatin1String(":d("))) {
                const IYAMLValuePtr offset = m->GetValue("vars")->AsSequence()->GetItem(0)->GetValue("params")->GetValue("offset");
                QVERIFY(offset->IsInteger());
                QCOMPARE(QString::fromStdString(offset->AsString()), QStringLiteral("3600"));
            }
            if (t == QLatin1String(":beta"))
                QVERIFY(m->GetValue("label")->IsString());
        }
        // The sorted file is written as Matchdash writes it, with its header and an entry in the
        // metadata list.
        QVERIFY(mdtest::readAll(f.path).startsWith("# Saved with Matchdash version "));
        QVERIFY(metadata::IsListed(f.path));
    }

    void sortRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no file selected") << "none";
        QTest::newRow("another file selected than the one loaded") << "other";
        QTest::newRow("another file clicked") << "clicked";
    }

    void sortRefused()
    {
        QFETCH(QString, how);
        Fixture f(QStringLiteral("sort/mixed.yml"));
        const QString other = f.env.copyFixture(QStringLiteral("sort/mixed.yml"), QStringLiteral("other.yml"));
        // Both files are listed so that other.yml can be selected in the file list while test.yml
        // stays the loaded one.
        metadata::WriteFiles({QStringLiteral("test.yml"), QStringLiteral("other.yml")}, f.env.match(metadata::FileName));
        f.w->RefillFileList();
        const QByteArray loaded = mdtest::readAll(f.path), otherBytes = mdtest::readAll(other);
        // All three ways the selection can differ from the loaded file must give the same message
        // and leave both files alone.
        if (how == QLatin1String("none")) {
            f.w->LVFile->clearSelection();
            f.w->LVFile->setCurrentItem(nullptr);
        } else {
            QVERIFY(mdtest::selectFile(*f.w, QStringLiteral("other.yml")));
            if (how == QLatin1String("clicked"))
                f.w->LVFileClick();
        }
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        f.w->iSortFileClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("No file selected"));
        QCOMPARE(script.questions().first().text, QStringLiteral("Please load a file for match sorting"));
        QCOMPARE(mdtest::readAll(f.path), loaded);
        QCOMPARE(mdtest::readAll(other), otherBytes);
    }

    void sortWithUnsavedEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves, then sorts") << int(Dialogs::Answer::Yes);
        QTest::newRow("no drops the edit, then sorts") << int(Dialogs::Answer::No);
        QTest::newRow("cancel does nothing") << int(Dialogs::Answer::Cancel);
    }

    void sortWithUnsavedEdits()
    {
        QFETCH(int, answer);
        Fixture f(QStringLiteral("sort/mixed.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        // Index 0 of the unsorted file is ':zeta'; changing its trigger marks the match as
        // unsaved.
        f.select(0); // ":zeta"
        f.w->EditTgr->setText(QStringLiteral(":aaa"));
        QVERIFY(f.w->FMtchNotSaved);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer(answer));
        f.w->iSortFileClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Unsaved changes"));
        QCOMPARE(script.questions().first().text,
                 QStringLiteral("You have unsaved changes to the current match. Do you want to save before sorting?"));
        QCOMPARE(script.questions().first().buttons, Dialogs::Buttons::YesNoCancel);
        switch (Dialogs::Answer(answer)) {
        // Yes saves the edit first, so ':aaa' sorts to the top and ':zeta' no longer exists.
        case Dialogs::Answer::Yes:
            QCOMPARE(firstTriggers(f.path).value(0), QStringLiteral(":aaa"));
            QVERIFY(!firstTriggers(f.path).contains(QStringLiteral(":zeta")));
            QVERIFY(!f.w->FMtchNotSaved);
            break;
        // No drops the edit, so ':zeta' survives and the multi match with ':alpha' and ':zz' comes
        // first and is shown.
        case Dialogs::Answer::No:
            QCOMPARE(firstTriggers(f.path).value(0), QStringLiteral(":alpha"));
            QVERIFY(firstTriggers(f.path).contains(QStringLiteral(":zeta")));
            QVERIFY(!f.w->FMtchNotSaved);
            QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":alpha,:zz"));
            break;
        // Cancel neither saves nor sorts, and the edit stays in the field.
        default:
            QCOMPARE(mdtest::readAll(f.path), before);
            QVERIFY(f.w->FMtchNotSaved);
            QCOMPARE(f.w->EditTgr->text(), QStringLiteral(":aaa"));
        }
    }

    // A write that fails leaves the file as it was and the tree showing it.
    void sortWriteFails()
    {
        Fixture f(QStringLiteral("sort/mixed.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        // Every write now throws; the message shown carries the exception's text after "Error
        // saving: ".
        f.w->WriteBytes = [](const QString &, const QByteArray &) { throw std::runtime_error("disk full"); };
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        f.w->iSortFileClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().text, QStringLiteral("Error saving: disk full"));
        QCOMPARE(mdtest::readAll(f.path), before);
        // Both the tree and the loaded matches still have ':zeta' first, so the data in memory was
        // not sorted either; a sorted list would start with ':alpha'.
        QCOMPARE(f.w->NodeTexts().value(0), QStringLiteral("[plain] :zeta"));
        QCOMPARE(triggersearch::MatchTriggers(f.w->FLoaded.Matches->GetItem(0)->AsMapping()).value(0), QStringLiteral(":zeta"));
    }

    // `matches` that is no sequence raises before anything is written.
    void sortOfEmptyMatches()
    {
        // The fixture's matches is no sequence, so the sort must fail with a single error message
        // before it writes anything.
        Fixture f(QStringLiteral("tree/emptymatches.yml"));
        const QByteArray before = mdtest::readAll(f.path);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        f.w->iSortFileClick();
        QCOMPARE(mdtest::readAll(f.path), before);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().kind, Dialogs::Kind::Error);
    }

    // ---- search -------------------------------------------------------------------------------

    void triggerTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("triggers");
        // TriggerTexts returns the decoded trigger, triggers and regex values of each item
        // directly under the root's matches, in file order; the rows below mark what it skips and
        // how quoting and folding decode.
        QTest::newRow("block, quoted and plain") << "matches:\n  - trigger: \":a\"\n    replace: x\n  - trigger: :b # note\n"
                                                 << QStringList{":a", ":b"};
        QTest::newRow("a later key of the item") << "matches:\n  - label: l\n    trigger: ':c'\n    replace: x\n" << QStringList{":c"};
        QTest::newRow("regex escapes") << "matches:\n  - regex: \"(?P<x>\\\\d+)kg\"\n" << QStringList{"(?P<x>\\d+)kg"};
        QTest::newRow("multi, block items") << "matches:\n  - triggers:\n      - \":a b\"\n      - ':c'\n    replace: x\n"
                                            << QStringList{":a b", ":c"};
        QTest::newRow("multi, items at the key's column") << "matches:\n  - triggers:\n    - :a\n    - :b\n    replace: x\n"
                                                          << QStringList{":a", ":b"};
        QTest::newRow("multi, flow list") << "matches:\n  - triggers: [\":a\", ':b', c]\n" << QStringList{":a", ":b", "c"};
        QTest::newRow("flow mapping") << "matches:\n  - {trigger: ':q', replace: 'r, s'}\n  - { regex: \"x\\\"y\", replace: z }\n"
                                      << QStringList{":q", "x\"y"};
        QTest::newRow("flow mapping, plain trigger") << "matches:\n  - {trigger: :hi, replace: there}\n" << QStringList{":hi"};
        QTest::newRow("flow mapping with a list") << "matches:\n  - {triggers: [':a', ':b'], replace: r}\n" << QStringList{":a", ":b"};
        // Lines inside a block scalar are text, so the '- trigger:' in the replace body is not a
        // match.
        QTest::newRow("block scalar skipped")
            << "matches:\n  - trigger: ':r'\n    replace: |\n      - trigger: ':fake'\n\n      trigger: x\n  - trigger: ':s'\n"
            << QStringList{":r", ":s"};
        // A trigger key nested under a variable's params belongs to the variable, not the match.
        QTest::newRow("key under params is no trigger")
            << "matches:\n  - trigger: ':m'\n    vars:\n      - name: v\n        type: match\n        params:\n          trigger: ':p'\n"
            << QStringList{":m"};
        QTest::newRow("key after vars at the match column")
            << "matches:\n  - replace: r\n    vars:\n      - name: v\n        type: echo\n    trigger: ':late'\n" << QStringList{":late"};
        QTest::newRow("single quotes doubled, unicode escape") << "matches:\n  - trigger: 'it''s'\n  - trigger: \"caf\\u00e9\"\n"
                                                               << QStringList{"it's", "caf\u00e9"};
        QTest::newRow("CR LF lines") << "matches:\r\n  - trigger: \":crlf\"\r\n    replace: x\r\n" << QStringList{":crlf"};
        // A plain scalar folds its continuation lines into one, joined by single spaces and with
        // the padding trimmed.
        QTest::newRow("plain, folded over lines") << "matches:\n  - trigger: :long\n      trigger  \n      text\n    replace: x\n"
                                                  << QStringList{":long trigger text"};
        QTest::newRow("plain, a comment ends it") << "matches:\n  - trigger: :a # note\n      not it\n" << QStringList{":a"};
        QTest::newRow("double quotes, folded") << "matches:\n  - trigger: \"hello\n      world\"\n    replace: x\n"
                                               << QStringList{"hello world"};
        // A backslash at a line end inside double quotes joins the lines with no space.
        QTest::newRow("double quotes, escaped line break") << "matches:\n  - trigger: \"ab\\\n      cd\"\n"
                                                           << QStringList{"abcd"};
        // An empty line inside single quotes folds to a line break, so the trigger decodes to
        // "a\nb".
        QTest::newRow("single quotes, an empty line") << "matches:\n  - trigger: 'a\n\n      b'\n  - trigger: ':n'\n"
                                                      << QStringList{"a\nb", ":n"};
        QTest::newRow("multi item, folded") << "matches:\n  - triggers:\n      - \"see\n        you\"\n      - ':c'\n"
                                            << QStringList{"see you", ":c"};
        QTest::newRow("CR LF, folded") << "matches:\r\n  - trigger: \"x\r\n      y\"\r\n    replace: z\r\n" << QStringList{"x y"};
        QTest::newRow("trigger as a root key is no match's") << "trigger: ':root'\nmatches:\n  - trigger: ':in'\n"
                                                              << QStringList{":in"};
    }

    void triggerTexts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, triggers);
        QCOMPARE(triggersearch::TriggerTexts(text), triggers);
    }

    // Every shape above with each line end a file may have (LF, CR LF, CR alone): the same
    // triggers, and a search of the file's bytes finds each of them, whole and in part, in
    // either case, as its decoded triggers do.
    void triggersByEveryLineEnd_data() { triggerTexts_data(); }
    void triggersByEveryLineEnd()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, triggers);
        // CR LF rows are reduced to LF first, so each line end below replaces every line break
        // with itself, including the CR-only case.
        QString lf = text;
        lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        for (const char *end : {"\n", "\r\n", "\r"}) {
            QString written = lf;
            written.replace(QLatin1Char('\n'), QLatin1String(end));
            // The line end's bytes in hex label any failure with the line end it happened under.
            const QByteArray name = QByteArray(end).toHex();
            QVERIFY2(triggersearch::TriggerTexts(written) == triggers, name.constData());
            const QByteArray bytes = written.toUtf8();
            QStringList phrases;
            // Phrases are each trigger, its upper case and, for triggers of three or more
            // characters, their second and third characters; "replace", "x" and "ake" appear
            // outside triggers, and ake is inside the block scalar's ':fake'.
            for (const QString &t : triggers) {
                phrases << t << t.toUpper();
                if (t.size() >= 3)
                    phrases << t.mid(1, 2);
            }
            phrases << QStringLiteral("replace") << QStringLiteral("x") << QStringLiteral("ake");
            for (const QString &p : std::as_const(phrases)) {
                for (bool cs : {false, true}) {
                    const triggersearch::TSearchOptions o{cs, false};
                    // The expected answer is whether any decoded trigger matches the phrase, so
                    // the byte-level check must agree with the decoded triggers in both
                    // directions.
                    const bool want = std::any_of(triggers.cbegin(), triggers.cend(),
                                                  [&](const QString &t) { return triggersearch::TextMatches(t, p, o); });
                    QVERIFY2(triggersearch::FileHasTrigger(bytes, p, o) == want,
                             qPrintable(QStringLiteral("%1 %2 case %3").arg(QString::fromLatin1(name), p).arg(cs)));
                }
            }
        }
    }

    void searchFolder_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("hits");
        // Only trigger values count: text in a replace, in a block scalar, in a variable's params
        // or in the key name itself gives no hit.
        QTest::newRow("block trigger") << ":hello" << false << false << QStringList{"block.yml"};
        QTest::newRow("trigger after another key") << ":later" << false << false << QStringList{"block.yml"};
        QTest::newRow("regex") << "kg" << false << false << QStringList{"regex.yml"};
        QTest::newRow("multi block item") << "see you" << false << false << QStringList{"multi.yml"};
        QTest::newRow("multi flow item") << ":second" << false << false << QStringList{"multi.yml"};
        QTest::newRow("flow, single quotes, start") << ":qu" << false << false << QStringList{"flow.yml"};
        QTest::newRow("flow, middle of the trigger") << "uick" << false << false << QStringList{"flow.yml"};
        QTest::newRow("flow, double quotes") << ":brown" << false << false << QStringList{"flow.yml"};
        QTest::newRow("text only in replace") << "world" << false << false << QStringList{};
        QTest::newRow("flow replace text") << "fox" << false << false << QStringList{};
        QTest::newRow("inside a block scalar") << ":fake" << false << false << QStringList{};
        QTest::newRow("a var's trigger param") << ":param" << false << false << QStringList{};
        QTest::newRow("the key is not the trigger") << "trigger" << false << false << QStringList{};
        QTest::newRow("case off") << ":mixed" << false << false << QStringList{"case.yml"};
        QTest::newRow("case on, other case") << ":mixed" << true << false << QStringList{};
        QTest::newRow("case on, same case") << ":MiXed" << true << false << QStringList{"case.yml"};
        QTest::newRow("case on, regex") << "KG" << true << false << QStringList{};
        QTest::newRow("whole word off") << "hell" << false << false << QStringList{"block.yml"};
        // With whole word on, "hell" inside "hello" is no hit.
        QTest::newRow("whole word on, part of a word") << "hell" << false << true << QStringList{};
        QTest::newRow("whole word on, whole word") << "hello" << false << true << QStringList{"block.yml"};
        QTest::newRow("escaped character") << "café" << false << false << QStringList{"escape.yml"};
        QTest::newRow("doubled single quote") << "it's" << false << false << QStringList{"escape.yml"};
        // Hits come in file-name order.
        QTest::newRow("in several files") << ":b" << false << false << QStringList{"flow.yml", "multi.yml"};
    }

    void searchFolder()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, hits);
        mdtest::Env env;
        searchFolder(env);
        QStringList reported;
        // The callback reports each hit as it is found; it must report exactly the returned list,
        // in the same order.
        const QStringList found = triggersearch::SearchFolder(env.matchFolder, phrase, {caseSensitive, wholeWord},
                                                              [&](const QString &n) { reported << n; });
        QCOMPARE(found, hits);
        QCOMPARE(reported, hits);
    }

    // A trigger written with escapes or folded over lines is found: the quick look at a file's
    // bytes rejects nothing that its decoded triggers hold.
    void escapedOrFolded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("found");
        // opens is false only for the plain scalar folded over lines, which the search finds but
        // the reader refuses.
        QTest::addColumn<bool>("opens"); // Matchdash's reader takes the file (it refuses a plain scalar over lines)
        const QByteArray escaped = "matches:\n  - trigger: \":\\u0041bc\"\n    replace: x\n";
        const QByteArray hex = "matches:\n  - trigger: \"\\x3Ahi\"\n    replace: x\n";
        const QByteArray folded = "matches:\n  - trigger: \"good\n      morning\"\n    replace: x\n";
        const QByteArray plainFolded = "matches:\n  - trigger: good\n      night\n    replace: x\n";
        QTest::newRow("unicode escape") << escaped << ":Abc" << false << true << true;
        QTest::newRow("unicode escape, case on") << escaped << ":Abc" << true << true << true;
        QTest::newRow("unicode escape, part") << escaped << "Ab" << false << true << true;
        QTest::newRow("unicode escape, other text") << escaped << ":Abd" << false << false << true;
        QTest::newRow("hex escape") << hex << ":hi" << false << true << true;
        QTest::newRow("escaped letter, other case") << QByteArray("matches:\n  - trigger: \":\\u0061bc\"\n    replace: x\n")
                                                    << ":ABC" << false << true << true;
        QTest::newRow("escaped letter, other case, case on") << QByteArray("matches:\n  - trigger: \":\\u0061bc\"\n    replace: x\n")
                                                             << ":ABC" << true << false << true;
        QTest::newRow("escaped slash") << QByteArray("matches:\n  - trigger: \"a\\/b\"\n    replace: x\n") << "a/b" << false << true << true;
        QTest::newRow("quoted, folded") << folded << "good morning" << false << true << true;
        QTest::newRow("quoted, folded, across the fold") << folded << "d m" << false << true << true;
        QTest::newRow("plain, folded") << plainFolded << "good night" << false << true << false;
        // A UTF-8 signature before the text does not hide the trigger, and matching with case
        // ignored finds ':Abc' for ':abc'.
        QTest::newRow("with a signature") << "\xEF\xBB\xBF" + escaped << ":abc" << false << true << true;
        QTest::newRow("text only in replace") << folded << "x" << false << false << true;
        QTest::newRow("CR-only line ends") << QByteArray("matches:\r  - trigger: \":cr\"\r    replace: x\r  - trigger: :two\r")
                                           << ":two" << false << true << true;
        QTest::newRow("CR-only, not in a replace") << QByteArray("matches:\r  - trigger: \":cr\"\r    replace: xyz\r")
                                                   << "xyz" << false << false << true;
        QTest::newRow("line end escaped in double quotes") << QByteArray("matches:\n  - trigger: \"ab\\\n      cd\"\n    replace: x\n")
                                                           << "bc" << false << true << true;
        // With case ignored the Kelvin sign folds to k; with case on it does not match.
        QTest::newRow("Kelvin sign folds to k") << QByteArray("matches:\n  - trigger: \":\xE2\x84\xAAm\"\n    replace: x\n")
                                                << ":km" << false << true << true;
        QTest::newRow("Kelvin sign, case on") << QByteArray("matches:\n  - trigger: \":\xE2\x84\xAAm\"\n    replace: x\n")
                                              << ":km" << true << false << true;
        // Only values under trigger or triggers count: 'zing' in a replace or in a choice
        // variable's values is no hit, but as an item of triggers it is one.
        QTest::newRow("below a trigger, another key") << QByteArray("matches:\n  - trigger: \":a\"\n    replace: zing\n")
                                                      << "zing" << false << false << true;
        QTest::newRow("an item of triggers below the key")
            << QByteArray("matches:\n  - triggers:\n    - :x\n    - :zing\n    replace: y\n") << "zing" << false << true << true;
        QTest::newRow("values of a variable below the trigger")
            << QByteArray("matches:\n- triggers: [\":em\"]\n  replace: \"{{o}}\"\n  vars:\n  - name: o\n    type: choice\n"
                          "    params:\n      values:\n        - label: zing\n          id: z\n")
            << "zing" << false << false << true;
    }
    void escapedOrFolded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, found);
        QFETCH(bool, opens);
        // The byte-level check and the search of the decoded file text must give the same answer.
        QCOMPARE(triggersearch::FileHasTrigger(bytes, phrase, {caseSensitive, false}), found);
        QCOMPARE(triggersearch::TextHasTrigger(triggersearch::FileText(bytes), phrase, {caseSensitive, false}), found);
        // and through the search panel, which opens the hit on the match
        mdtest::Env env;
        env.noAdvice();
        // The file is written and listed so that the window's search panel treats it like any
        // other file of the folder.
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("esc.yml")), bytes));
        metadata::WriteFiles({QStringLiteral("esc.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.show();
        w.EditSrch->setText(phrase);
        w.ChkBoxCase->setChecked(caseSensitive);
        Dialogs::DialogScript script;
        w.BtnSrchClick();
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(w.LVSrch->count(), found ? 1 : 0);
        if (!found)
            return;
        w.LVSrch->setCurrentRow(0);
        // Double-clicking the hit loads the file; when the reader refuses it, the file is still
        // the loaded one and the match caption shows the parser error.
        w.LVSrchDblClick();
        QCOMPARE(w.FLoadedFile, QStringLiteral("esc.yml"));
        if (!opens) {
            QCOMPARE(mdtest::currentMatchCaption(w), QStringLiteral("YAML parser error"));
            return;
        }
        // The trigger shown contains the phrase under the same case rule the search used.
        QVERIFY(w.EditTgr->text().contains(phrase, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
        QVERIFY(script.questions().isEmpty());
    }

    // A byte-order mark decides the encoding; without one the bytes are UTF-8.
    void searchEncodings()
    {
        mdtest::Env env;
        const QString text = QStringLiteral("matches:\n  - trigger: \":süß\"\n    replace: x\n");
        // UTF-16 little-endian is built by hand: the FF FE mark, then each code unit low byte
        // first. Every character of this text is a single code unit.
        QByteArray utf16 = "\xFF\xFE";
        for (QChar c : text) {
            utf16 += char(c.unicode() & 0xFF);
            utf16 += char(c.unicode() >> 8);
        }
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("a16.yml")), utf16));
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("b8.yml")), text.toUtf8()));
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("c8bom.yml")), "\xEF\xBB\xBF" + text.toUtf8()));
        // d.txt holds the same text, but it is not a .yml file, so it is not searched.
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("d.txt")), text.toUtf8()));
        // The phrase differs from ':süß' only in case, so case folding must work beyond ASCII in
        // all three encodings.
        QCOMPARE(triggersearch::SearchFolder(env.matchFolder, QStringLiteral("SÜß"), {}),
                 (QStringList{"a16.yml", "b8.yml", "c8bom.yml"}));
    }

    // The panel: the list shows the hits, Clear empties everything, keys in the edit.
    void searchPanel()
    {
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.show();
        QVERIFY(w.PnlSrch->isEnabled());
        w.EditSrch->setText(QStringLiteral(":b"));
        {
            Dialogs::DialogScript script;
            w.BtnSrchClick();
            QVERIFY(script.questions().isEmpty());
        }
        QCOMPARE(hitRows(w), (QStringList{"flow.yml", "multi.yml"}));
        QVERIFY(w.BtnSrch->isEnabled());
        // any key but Enter empties the list; Enter searches
        QTest::keyClick(w.EditSrch, Qt::Key_R);
        QCOMPARE(w.LVSrch->count(), 0);
        QCOMPARE(w.EditSrch->text(), QStringLiteral(":br"));
        // Enter searches the current text; only flow.yml holds ':br'.
        QTest::keyClick(w.EditSrch, Qt::Key_Return);
        QCOMPARE(hitRows(w), QStringList{"flow.yml"});
        w.ChkBoxCase->setChecked(true);
        w.ChkBoxWord->setChecked(true);
        // Clear resets both check boxes, the text and the list together.
        w.BtnClr->click();
        QVERIFY(!w.ChkBoxCase->isChecked());
        QVERIFY(!w.ChkBoxWord->isChecked());
        QVERIFY(w.EditSrch->text().isEmpty());
        QCOMPARE(w.LVSrch->count(), 0);
        // an empty text searches nothing
        w.BtnSrchClick();
        // With no text there is no search and no hit list.
        QCOMPARE(w.LVSrch->count(), 0);
    }

    // The find box over the tree belongs to the file it was typed for, the hit list to the
    // folder that was searched: each empties when another one is shown.
    void findsOfAnotherFileOrFolder_data()
    {
        QTest::addColumn<QString>("shown");  // what is shown after the find and the search
        QTest::addColumn<bool>("findKept");
        QTest::addColumn<bool>("hitsKept");
        QTest::newRow("the same file again") << "same file" << true << true;
        QTest::newRow("another file of the folder") << "other file" << false << true;
        QTest::newRow("another folder") << "other folder" << false << false;
    }
    void findsOfAnotherFileOrFolder()
    {
        QFETCH(QString, shown);
        QFETCH(bool, findKept);
        QFETCH(bool, hitsKept);
        mdtest::Env env;
        searchFolder(env);
        // A second folder holding one file, for the row that switches to another folder.
        const QString other = env.dir.filePath(QStringLiteral("other"));
        QVERIFY(mdtest::writeAll(other + QStringLiteral("/x.yml"), "matches:\n  - trigger: ':x'\n    replace: x\n"));
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("multi.yml")));
        // Typing in the find box selects a node of the open file's tree.
        w.EditTVFind->setText(QStringLiteral(":b"));
        QVERIFY(w.TVTgr->currentItem());
        w.EditSrch->setText(QStringLiteral(":b"));
        w.BtnSrchClick();
        QCOMPARE(hitRows(w), (QStringList{"flow.yml", "multi.yml"}));
        Dialogs::DialogScript script;
        if (shown == QLatin1String("other folder")) {
            // The folder dialog is answered with the other folder, given with a trailing slash;
            // ActiveFlr is compared without it.
            script.path(other + QLatin1Char('/'));
            w.iFlrAny->trigger();
            QCOMPARE(w.ActiveFlr, other);
        } else {
            // The file tab is brought forward before the file is opened again.
            w.PgCtrlFile->setCurrentWidget(w.TabFile);
            QVERIFY(mdtest::openFile(w, shown == QLatin1String("same file") ? QStringLiteral("multi.yml")
                                                                             : QStringLiteral("flow.yml")));
        }
        QVERIFY(script.unexpected().isEmpty());
        // The find text survives only a reopening of the same file; the hit list also survives
        // another file of the same folder.
        QCOMPARE(w.EditTVFind->text(), findKept ? QStringLiteral(":b") : QString());
        QCOMPARE(hitRows(w), hitsKept ? (QStringList{"flow.yml", "multi.yml"}) : QStringList());
    }

    void searchBlanks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("hits");
        // ":later" ends the trigger: with its blank kept, nothing holds ":later "
        QTest::newRow("yes keeps the blank") << int(Dialogs::Answer::Yes) << QStringList{};
        // No searches for the trimmed text, which block.yml holds.
        QTest::newRow("no searches without it") << int(Dialogs::Answer::No) << QStringList{"block.yml"};
    }

    void searchBlanks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, hits);
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.show();
        w.EditSrch->setText(QStringLiteral(":later "));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer(answer));
        w.BtnSrchClick();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Leading or trailing space detected"));
        QCOMPARE(script.questions().first().text,
                 QStringLiteral("Search text includes leading or trailing space\r\nDo you want to include space in the search?"));
        QCOMPARE(hitRows(w), hits);
    }

    // A file of the folder that is not read (a named pipe, a file above the size limit) is
    // passed over unopened and named after the search; the other files are searched as ever.
    void searchPassesOverUnreadFiles_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << "fifo" << "It is a named pipe (FIFO), not a regular file";
        // A sparse file of MaxBytes + 1 bytes is reported as "256.0 MB", because one decimal
        // rounds the extra byte away, and the limit is shown as "256 MB".
        QTest::newRow("above the limit") << "large" << "It is 256.0 MB, above the limit of 256 MB";
    }

    void searchPassesOverUnreadFiles()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        mdtest::Env env;
        env.noAdvice();
        {
            // The scope closes a.yml before the search reads it.
            QFile a(env.match(QStringLiteral("a.yml")));
            QVERIFY(a.open(QIODevice::WriteOnly));
            a.write("matches:\n  - trigger: \":later\"\n    replace: x\n");
        }
        const QString path = env.match(QStringLiteral("x.yml"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (make == QLatin1String("fifo")) {
            // FifoWatch tells whether any reader opened the pipe; passing a pipe over must not
            // open it, or the read would wait for a writer.
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else {
            // a hit if it were read
            QVERIFY(specialfiles::makeSparse(path, ReadableFile::MaxBytes + 1, "matches:\n  - trigger: \":later\"\n"));
        }
        TfMain w;
        w.show();
        w.EditSrch->setText(QStringLiteral(":later"));
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        w.BtnSrchClick();
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        // Only a.yml is a hit; x.yml is named once afterwards with its reason, and the search
        // button is enabled again.
        QCOMPARE(hitRows(w), QStringList{"a.yml"});
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().first().caption, QStringLiteral("Files not searched"));
        QCOMPARE(script.questions().first().text, QStringLiteral("Not searched: x.yml (%1)").arg(reason));
        QVERIFY(w.BtnSrch->isEnabled());
    }

    // Opening a hit shows the node of the matching trigger, not a node whose kind prefix holds it.
    void openHit_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("node");
        // A node's text is "[kind] " followed by the triggers joined by commas; a trigger with a
        // space is quoted, as in the multi row.
        QTest::newRow("second match") << ":later" << false << "block.yml" << "[plain] :later";
        QTest::newRow("multi, second item") << ":bye" << false << "multi.yml" << "[multi] \":see you\",:bye";
        QTest::newRow("flow list") << "second" << false << "multi.yml" << "[multi] :flowitem,:second";
        // "plain" appears only in the kind prefixes, so there is no hit; the file is opened
        // directly and shows its first node.
        QTest::newRow("the prefix is not searched") << "plain" << false << "block.yml" << "[plain] :hello";
        // flow.yml has ':BRown' before ':brown'. With case ignored the first of them is taken;
        // with case on, only ':brown' matches.
        QTest::newRow("case ignored picks the first") << ":brown" << false << "flow.yml" << "[plain] :BRown";
        QTest::newRow("case sensitive picks the same case") << ":brown" << true << "flow.yml" << "[plain] :brown";
    }

    void openHit()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, file);
        QFETCH(QString, node);
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.show();
        w.EditSrch->setText(phrase);
        w.ChkBoxCase->setChecked(caseSensitive);
        w.BtnSrchClick();
        if (phrase == QLatin1String("plain")) {
            // no trigger holds it: no hit; the file opened anyway shows its first node
            QCOMPARE(w.LVSrch->count(), 0);
            w.OpenSearchHit(file);
        } else {
            // Each hit row holds just the file name, so an exact match finds exactly one row.
            const QList<QListWidgetItem *> rows = w.LVSrch->findItems(file, Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            w.LVSrch->setCurrentItem(rows.first());
            w.LVSrchDblClick();
        }
        QCOMPARE(w.FLoadedFile, file);
        QCOMPARE(w.SelectedCaption(), file);
        QVERIFY(w.TVTgr->currentItem());
        QCOMPARE(w.TVTgr->currentItem()->text(0), node);
        // Opening a hit also switches the match pages to the edit tab.
        QCOMPARE(w.PgCtrlMtch->currentWidget(), w.TabEdit);
    }

    void openHitWithUnsavedEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes saves, then opens") << int(TfChgOpts::ResultYes);
        QTest::newRow("no drops the edit, then opens") << int(TfChgOpts::ResultNo);
        QTest::newRow("cancel stays") << int(TfChgOpts::ResultCancel);
    }

    void openHitWithUnsavedEdits()
    {
        QFETCH(int, answer);
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("case.yml")));
        w.EditSrch->setText(QStringLiteral(":brown"));
        w.BtnSrchClick();
        // case.yml holds ':MiXed', so only flow.yml is a hit and the double-click leaves the
        // edited file.
        QCOMPARE(hitRows(w), QStringList{"flow.yml"});
        w.EditTgr->setText(QStringLiteral(":edited"));
        QVERIFY(w.FMtchNotSaved);
        w.LVSrch->setCurrentRow(0);
        // The answer is kept alive until after the double-click so that the change prompt is
        // answered.
        auto a = answerChgOpts(answer);
        w.LVSrchDblClick();
        QVERIFY(a->seen());
        const QString caseFile = env.match(QStringLiteral("case.yml"));
        // Cancel keeps case.yml loaded, the edit in the field and the file unchanged.
        if (answer == TfChgOpts::ResultCancel) {
            QCOMPARE(w.FLoadedFile, QStringLiteral("case.yml"));
            QCOMPARE(w.EditTgr->text(), QStringLiteral(":edited"));
            QVERIFY(w.FMtchNotSaved);
            QCOMPARE(firstTriggers(caseFile), QStringList{":MiXed"});
            return;
        }
        // Yes writes ':edited' to case.yml and No drops it; in both cases flow.yml opens on its
        // first ':brown' node with nothing unsaved.
        QCOMPARE(firstTriggers(caseFile),
                 QStringList{answer == TfChgOpts::ResultYes ? QStringLiteral(":edited") : QStringLiteral(":MiXed")});
        QCOMPARE(w.FLoadedFile, QStringLiteral("flow.yml"));
        QCOMPARE(w.TVTgr->currentItem()->text(0), QStringLiteral("[plain] :BRown"));
        QVERIFY(!w.FMtchNotSaved);
    }

    // The files are searched off the GUI thread behind a progress dialog: its Cancel ends the
    // search with no hits listed and nothing asked; the next search lists them.
    void searchCancelled()
    {
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.show();
        w.EditSrch->setText(QStringLiteral(":b"));
        Dialogs::DialogScript script;
        {
            // CancelProgress presses Cancel on the progress dialog named SearchProgress; it is
            // scoped to this one search.
            mdtest::CancelProgress cancel(QStringLiteral("SearchProgress"));
            w.BtnSrchClick();
            QVERIFY(cancel.cancelled());
        }
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(w.LVSrch->count(), 0);
        QVERIFY(w.BtnSrch->isEnabled());
        // After the cancel the progress dialog is gone and the button is enabled again, so a
        // second search can run and list the hits.
        QVERIFY(!w.findChild<QProgressDialog *>(QStringLiteral("SearchProgress")));
        w.BtnSrchClick();
        QCOMPARE(hitRows(w), (QStringList{"flow.yml", "multi.yml"}));
    }

    // The search asks about unsaved edits before it runs; Cancel means no search.
    void searchWithUnsavedEdits()
    {
        mdtest::Env env;
        searchFolder(env);
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("case.yml")));
        w.EditTgr->setText(QStringLiteral(":edited"));
        w.EditSrch->setText(QStringLiteral(":brown"));
        // Cancel on the change prompt stops the search before it runs, so the list stays empty and
        // the edit stays unsaved.
        auto a = answerChgOpts(TfChgOpts::ResultCancel);
        w.BtnSrchClick();
        QVERIFY(a->seen());
        QCOMPARE(w.LVSrch->count(), 0);
        QVERIFY(w.FMtchNotSaved);
    }

    // A hit whose file is not loaded after all shows no node of the file shown before.
    void openHitNotLoaded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("foreign file, prompt cancelled") << "cancel";
        QTest::newRow("file fails to parse") << "broken";
        QTest::newRow("file gone from the list") << "gone";
    }

    void openHitNotLoaded()
    {
        QFETCH(QString, how);
        mdtest::Env env;
        searchFolder(env);
        // zz.yml holds ':brownie', so the search for ':brown' hits it next to flow.yml.
        QString text = QStringLiteral("matches:\n  - trigger: \":brownie\"\n    replace: x\n");
        if (how == QLatin1String("broken"))
            text += QStringLiteral("  - trigger: [unclosed\n");
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("zz.yml")), text.toUtf8()));
        // zz.yml is listed only in the broken case; unlisted, opening it brings up the TfYmlExt
        // prompt.
        if (how == QLatin1String("broken")) {
            QStringList listed = SearchFiles;
            listed << QStringLiteral("zz.yml");
            metadata::WriteFiles(listed, env.match(metadata::FileName));
        }
        TfMain w;
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("block.yml")));
        QVERIFY(w.TVTgr->topLevelItemCount() > 0);
        w.EditSrch->setText(QStringLiteral(":brown"));
        w.BtnSrchClick();
        QCOMPARE(hitRows(w), (QStringList{"flow.yml", "zz.yml"}));
        // The file is deleted and the list refilled after the search, so the hit points to a file
        // that is no longer there.
        if (how == QLatin1String("gone")) {
            QFile::remove(env.match(QStringLiteral("zz.yml")));
            w.RefillFileList();
        }
        w.LVSrch->setCurrentRow(1);
        std::unique_ptr<mdtest::ModalAnswer<TfYmlExt>> prompt;
        if (how == QLatin1String("cancel"))
            prompt = std::make_unique<mdtest::ModalAnswer<TfYmlExt>>([](TfYmlExt *d) { d->BtnCancel->click(); });
        w.LVSrchDblClick();
        if (how == QLatin1String("gone")) {
            // nothing happens: the shown file stays
            QCOMPARE(w.FLoadedFile, QStringLiteral("block.yml"));
            QVERIFY(w.TVTgr->topLevelItemCount() > 0);
            return;
        }
        if (prompt)
            QVERIFY(prompt->seen());
        // A cancelled prompt or a failed parse empties the tree, so no node of block.yml is left
        // showing.
        QCOMPARE(w.TVTgr->topLevelItemCount(), 0);
        QVERIFY(!w.TVTgr->currentItem());
    }
};

QTEST_MAIN(TstSortSearch)
#include "tst_sortsearch.moc"
