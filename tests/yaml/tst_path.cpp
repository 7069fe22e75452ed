// Path queries: every operator and filter form, single matches, and every
// compile error text.
#include "YAMLClasses.h"
#include "YAMLParser.h"
#include "YAMLPath.h"

#include <QtTest>

#include <clocale>

using namespace Orvane::YAML;

namespace {

// Fixture for every query below. The second match has an empty name and a negative x. The third
// match has no tags or name but has a ratio and a nested trigger one level deeper. The key "a "
// ends in a blank and is distinct from "a". list holds 0 to 4, so slice and index results can be
// read directly as positions.
const char* const kDoc = R"(matches:
  - trigger: ":a"
    replace: A
    size: 1
    tags: []
    name: first
  - trigger: ":b"
    replace: B
    size: 3
    tags: [x]
    name: ""
    x: -1
  - trigger: ":c"
    replace: C
    size: 5
    ratio: 2.5
    nested:
      trigger: ":deep"
list: [0, 1, 2, 3, 4]
a:
  - b: xyz
"a ": spaced
)";

// Parses the fixture once, on first use, and hands out the same root every time, so the tests
// share one tree and must not change it.
IYAMLValuePtr Root()
{
    // A function-local static is initialised once even if several threads call Root.
    static IYAMLDocumentPtr doc = ParseYAMLDocument(CreateStringInputReader(kDoc), nullptr);
    return doc->GetRoot();
}

// Turns a match into one comparable string: "<root>" for the fixture root, "{n}" for a mapping and
// "[n]" for a sequence with n entries, and the raw text for a scalar.
QString Shown(const IYAMLValuePtr& v)
{
    // Tested before the mapping case, because the root is itself a mapping and would otherwise
    // show as a member count; this relies on Root returning the same pointer each call.
    if (v == Root())
        return "<root>";
    if (v->IsMapping())
        return "{" + QString::number(v->GetCount()) + "}";
    if (v->IsSequence())
        return "[" + QString::number(v->GetCount()) + "]";
    return QString::fromStdString(v->GetRawValue());
}

// Runs a path through the static query entry and returns the shown form of each match, in the
// order the query returned them.
QStringList Run(const std::string& path)
{
    auto result = TYAMLPathProcessor::Query(Root(), path);
    QStringList out;
    for (int i = 0; i < result->GetCount(); ++i)
        out << Shown(result->GetItem(i));
    return out;
}

} // namespace

class TestPath : public QObject {
    Q_OBJECT

private slots:
    void queries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("matches");
        // A lone root operator matches the root node itself, not its children.
        QTest::newRow("root") << "$" << QStringList{"<root>"};
        QTest::newRow("child and index") << "$.matches[0].trigger" << QStringList{":a"};
        QTest::newRow("wildcard") << "$.matches[*].trigger" << QStringList{":a", ":b", ":c"};
        QTest::newRow("dot wildcard") << "$.list.*" << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("quoted wildcard") << "$.list['*']" << QStringList{"0", "1", "2", "3", "4"};
        // Empty brackets act as a wildcard, the same as [*] or .*.
        QTest::newRow("empty brackets") << "$.list[]" << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("mapping wildcard") << "$.a[0][*]" << QStringList{"xyz"};
        // Descent reaches every depth and keeps document order, so the nested ":deep" comes after
        // the three top-level triggers.
        QTest::newRow("recursive descent") << "$..trigger" << QStringList{":a", ":b", ":c", ":deep"};
        // The index applies only to sequences met during descent. The single mapping under a gives
        // {1}, and the mapping itself is not indexed.
        QTest::newRow("recursive descent index") << "$.a..[0]" << QStringList{"{1}"};
        QTest::newRow("slice") << "$.list[1:3]" << QStringList{"1", "2"};
        QTest::newRow("negative start") << "$.list[-2:]" << QStringList{"3", "4"};
        // A stop below the start is read as no stop, so [3:1] gives the same as [3:].
        QTest::newRow("stop below start") << "$.list[3:1]" << QStringList{"3", "4"};
        QTest::newRow("step") << "$.list[::2]" << QStringList{"0", "2", "4"};
        QTest::newRow("start and step") << "$.list[1::2]" << QStringList{"1", "3"};
        QTest::newRow("stop beyond end") << "$.list[3:99]" << QStringList{"3", "4"};
        // Indices are returned in the order written, and one past the end is dropped without
        // error.
        QTest::newRow("index list") << "$.list[4, 0,9]" << QStringList{"4", "0"};
        QTest::newRow("index beyond end") << "$.list[7]" << QStringList{};
        QTest::newRow("missing key") << "$.nope.deeper" << QStringList{};
        QTest::newRow("index on mapping") << "$.matches[0][0]" << QStringList{};
        QTest::newRow("quoted names") << "$['matches'][1][\"replace\"]" << QStringList{"B"};
        QTest::newRow("blank before operator") << "$ .list[0]" << QStringList{"0"};
        // Compare with the row above: a blank before "[" stays in the member name, so "matches "
        // is looked up and nothing is found.
        QTest::newRow("blank before bracket") << "$.matches [1].replace" << QStringList{};
        // The trailing blank belongs to the name and selects the key "a ", not "a".
        QTest::newRow("name keeps blank") << "$.a " << QStringList{"spaced"};
        QTest::newRow("filter greater") << "$.matches[?(@.size > 2)].trigger" << QStringList{":b", ":c"};
        QTest::newRow("filter negative") << "$.matches[?(@.x == -1)].trigger" << QStringList{":b"};
        // A member that is absent counts as empty: :c has no tags key and still matches, while :b
        // with [x] does not.
        QTest::newRow("filter empty") << "$.matches[?(@.tags empty)].trigger" << QStringList{":a", ":c"};
        QTest::newRow("filter empty false") << "$.matches[?(@.tags empty false)].trigger" << QStringList{":b"};
        // Only a non-empty value is truthy here: the empty name of :b and the missing name of :c
        // both fail.
        QTest::newRow("filter truthiness") << "$.matches[?(@.name)].trigger" << QStringList{":a"};
        QTest::newRow("filter and") << "$.matches[?(@.size >= 3 && @.size < 5)].trigger" << QStringList{":b"};
        QTest::newRow("filter or") << "$.matches[?(@.size == 1 || @.size == 5)].trigger" << QStringList{":a", ":c"};
        QTest::newRow("filter not") << "$.matches[?(!(@.size > 2))].trigger" << QStringList{":a"};
        QTest::newRow("filter not equal") << "$.matches[?(@.size != 3)].trigger" << QStringList{":a", ":c"};
        QTest::newRow("filter less equal") << "$.matches[?(@.size <= 3)].trigger" << QStringList{":a", ":b"};
        QTest::newRow("filter float") << "$.matches[?(@.ratio == 2.5)].trigger" << QStringList{":c"};
        // Integer sizes compare against a float literal; only size 1 is below 2.5.
        QTest::newRow("filter int and float") << "$.matches[?(@.size < 2.5)].trigger" << QStringList{":a"};
        QTest::newRow("filter contains") << "$.matches[?(@.replace contains 'B')].trigger" << QStringList{":b"};
        QTest::newRow("filter string equal") << "$.matches[?(@.replace == \"C\")].trigger" << QStringList{":c"};
        QTest::newRow("filter word literal") << "$.matches[?(@.replace == B)].trigger" << QStringList{":b"};
        // size gives a string's length: each top-level trigger has two characters, so all three
        // match, and ":deep" is not a top-level trigger.
        QTest::newRow("filter size") << "$.matches[?(@.trigger size 2)].replace" << QStringList{"A", "B", "C"};
        QTest::newRow("filter size of list") << "$.matches[?(@.tags size 1)].trigger" << QStringList{":b"};
        // The right operand is a path from the root: $.list[2] is 2, so sizes 3 and 5 match.
        QTest::newRow("filter root path") << "$.matches[?(@.size > $.list[2])].trigger" << QStringList{":b", ":c"};
        QTest::newRow("filter current item") << "$.list[?(@ > 2)]" << QStringList{"3", "4"};
        // Upper-case TRUE compiles as a literal but equals no name in the fixture.
        QTest::newRow("filter bool literal") << "$.matches[?(@.name == TRUE)].trigger" << QStringList{};
        // A filter on a mapping tests each of its values; only replace equals 'C'.
        QTest::newRow("filter on mapping values") << "$.matches[2][?(@ == 'C')]" << QStringList{"C"};
        // The regex, in and NIN forms compile without error but match nothing on this fixture.
        QTest::newRow("regex gives nothing") << "$.matches[?(@.replace =~ 'x\")].trigger" << QStringList{};
        QTest::newRow("in gives nothing") << "$.matches[?(@.size in 1)]" << QStringList{};
        QTest::newRow("nin gives nothing") << "$.matches[?(@.size NIN 1)]" << QStringList{};
    }
    // Compares the whole ordered list, so a change in match order fails as surely as a wrong
    // match.
    void queries()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, matches);
        QCOMPARE(Run(path.toStdString()), matches);
    }

    // A number with a point in a filter reads the same under a locale that writes a comma.
    void floatLiteralIgnoresLocale()
    {
        // Passing nullptr only queries the current setting. It is copied at once because a later
        // setlocale call may overwrite the returned text.
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        const std::string saved = old ? old : "C";
        // A failed setlocale leaves the locale unchanged, so skipping after three failures needs
        // no restore.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE") &&
            !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma on this machine");
        QStringList got;
        // Any exception is turned into a result, so control always reaches the restore below
        // before QCOMPARE can return from the function.
        try {
            got = Run("$.matches[?(@.ratio == 2.5)].trigger");
        } catch (...) {
            got << QStringLiteral("(error)");
        }
        // Restored before the comparison so the other tests never run under the changed locale.
        std::setlocale(LC_NUMERIC, saved.c_str());
        QCOMPARE(got, QStringList{":c"});
    }

    void errors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "A YAML path must start with a root ($) operator.";
        QTest::newRow("no root") << "matches" << "A YAML path must start with a root ($) operator.";
        // A second "$" after the start is reported as a repeated root, not as a bad operator.
        QTest::newRow("two roots") << "$.a$" << "Multiple root operators ($) in YAML path.";
        QTest::newRow("bad operator") << "$a" << "Operator in YAML path must start with dot (.) or bracket ([).";
        // A trailing blank after a bracket starts a new operator that is neither "." nor "[",
        // unlike a blank after a dot name.
        QTest::newRow("blank at end") << "$.a[0] " << "Operator in YAML path must start with dot (.) or bracket ([).";
        QTest::newRow("descent at end") << "$.." << "Recursive descent operator (..) in YAML path must be followed by another operator.";
        QTest::newRow("empty name") << "$." << "Child operator in YAML path is missing a member name.";
        QTest::newRow("empty quoted name") << "$['']" << "Child operator in YAML path is missing a member name.";
        QTest::newRow("end quote") << "$['abc" << "Missing end quote in YAML path.";
        // A quoted star is read as a quoted name, so quote errors still apply to it.
        QTest::newRow("wildcard end quote") << "$['*]" << "Missing end quote in YAML path.";
        QTest::newRow("quote mismatch") << "$['abc\"]" << "Quote mismatch in YAML path.";
        QTest::newRow("wildcard quote mismatch") << "$['*\"]" << "Quote mismatch in YAML path.";
        QTest::newRow("close bracket") << "$['a'" << "Missing close bracket (]) in YAML path.";
        QTest::newRow("negative index") << "$.list[-1]" << "Negative array index in YAML path not allowed.";
        QTest::newRow("negative in list") << "$.list[1,-2]" << "Negative array index in YAML path not allowed.";
        QTest::newRow("bad list element") << "$.a[1,x]" << "Invalid index in YAML path.";
        QTest::newRow("bad list end") << "$.a[1,2;" << "Invalid index in YAML path.";
        QTest::newRow("text in brackets") << "$.a[x]" << "Invalid text between brackets in YAML path.";
        QTest::newRow("text after integer") << "$.a[1 x]" << "Invalid text between brackets in YAML path.";
        QTest::newRow("slice end") << "$.a[1:x]" << "Invalid slice end value in YAML path.";
        QTest::newRow("slice step") << "$.a[1:2:x]" << "Invalid slice step value in YAML path.";
        QTest::newRow("slice arguments") << "$.a[1:2:3:4]" << "Too many slice arguments in YAML path.";
        QTest::newRow("slice bracket") << "$.a[1:2" << "Missing close bracket (]) in YAML path.";
        // A filter must open with "(" directly after "?".
        QTest::newRow("filter parenthesis") << "$.a[?@.b]" << "Invalid filter expression in YAML path.";
        QTest::newRow("filter closing") << "$.a[?(@.b == 1]" << "Missing closing parenthesis in filter expression.";
        QTest::newRow("inner closing") << "$.a[?((@.b == 1)]" << "Missing closing parenthesis in filter expression.";
        QTest::newRow("filter bracket") << "$.a[?(@.b == 1)" << "Missing close bracket (]) in YAML path.";
        QTest::newRow("filter operator") << "$.a[?(@.b like 1)]" << "Invalid filter operator in YAML path.";
        QTest::newRow("missing operand") << "$.a[?(@.b ==" << "Invalid operand in filter expression.";
        QTest::newRow("bad operand") << "$.a[?(@.b == #)]" << "Invalid operand in filter expression.";
        QTest::newRow("bad number") << "$.a[?(@.b == 1-2)]" << "Invalid operand in filter expression.";
        // Bare words are refused when they begin like a boolean literal, although the single word
        // B is accepted in the queries above.
        QTest::newRow("bad word") << "$.a[?(@.b == fals)]" << "Invalid operand in filter expression.";
        QTest::newRow("word starting like a boolean") << "$.a[?(@.b == first)]" << "Invalid operand in filter expression.";
        QTest::newRow("string end quote") << "$.a[?(@.b == 'x" << "Missing end quote in YAML path.";
        // A nesting this deep is refused with the general filter message, not the
        // missing-parenthesis one that "inner closing" gets.
        QTest::newRow("deep parentheses") << QString("$.a[?") + QString(5000, '(') << "Invalid filter expression in YAML path.";
    }
    // Compiling happens in the constructor, so the error must come from it. Any other exception
    // type escapes the catch and fails the test, and the message must match exactly.
    void errors()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        try {
            TYAMLPathProcessor p(path.toStdString());
            QFAIL("no error raised");
        } catch (const EYAMLPathError& e) {
            QCOMPARE(QString(e.what()), message);
        }
    }

    void compiledOperators()
    {
        // The leading "$" adds no entry to the list. Descent is its own entry, followed by the
        // child name it applies to.
        TYAMLPathProcessor p("$..trigger[2:5:2][1,3]");
        const auto& ops = p.Operators();
        QCOMPARE(ops.size(), std::size_t(4));
        QCOMPARE(ops[0].OperatorType, TYAMLPathProcessor::TOperatorType::RecursiveDescent);
        QCOMPARE(ops[1].OperatorType, TYAMLPathProcessor::TOperatorType::ChildName);
        QCOMPARE(QString::fromStdString(ops[1].Name), QString("trigger"));
        QCOMPARE(ops[2].OperatorType, TYAMLPathProcessor::TOperatorType::Slice);
        // For a slice, the start is kept in Index, next to Stop and Step.
        QCOMPARE(ops[2].Index, 2);
        QCOMPARE(ops[2].Stop, 5);
        QCOMPARE(ops[2].Step, 2);
        QCOMPARE(ops[3].OperatorType, TYAMLPathProcessor::TOperatorType::IndexList);
        QCOMPARE(ops[3].Indices, (std::vector<int>{1, 3}));
    }

    void querySingle()
    {
        IYAMLValuePtr match;
        // With several matches, the single form returns the first in document order.
        QVERIFY(TYAMLPathProcessor::QuerySingle(Root(), "$..trigger", match));
        QCOMPARE(Shown(match), QString(":a"));
        // On no match it returns false and still sets match to a null value, not to an empty
        // pointer.
        QVERIFY(!TYAMLPathProcessor::QuerySingle(Root(), "$.nope", match));
        QVERIFY(match && match->IsNull());
        // Unlike the constructor in errors(), the static form reports a bad path as no match
        // instead of throwing.
        QVERIFY(!TYAMLPathProcessor::QuerySingle(Root(), "", match));
        QVERIFY(match && match->IsNull());
        // the same compiled path answers again
        TYAMLPathProcessor p("$.list[?(@ > 1)]");
        // The first list entry above 1 is 2. The two equal counts below show that a compiled path
        // keeps no state between queries.
        QVERIFY(p.QuerySingle(Root(), match));
        QCOMPARE(Shown(match), QString("2"));
        QCOMPARE(p.Query(Root())->GetCount(), 3);
        QCOMPARE(p.Query(Root())->GetCount(), 3);
    }

    // Results are the nodes themselves; their parents stay as they were.
    void resultsAreTheNodes()
    {
        // Query returns a sequence whose items are the matched nodes themselves.
        auto result = TYAMLPathProcessor::Query(Root(), "$.matches[1]");
        QCOMPARE(result->GetCount(), 1);
        auto matches = Root()->AsMapping()->GetSequence("matches");
        // The test compares pointers, not contents, so a copy would fail it.
        QVERIFY(result->GetItem(0) == matches->GetItem(1));
        // Gathering a node into the result does not change its parent to the result sequence.
        QVERIFY(result->GetItem(0)->GetParent() == std::dynamic_pointer_cast<IYAMLValue>(matches));
        // The result sequence itself reports the queried root as its parent.
        QVERIFY(result->GetParent() == Root());
        // An invalid path gives an empty result here rather than an exception.
        auto empty = TYAMLPathProcessor::Query(Root(), "");
        QCOMPARE(empty->GetCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPath)
#include "tst_path.moc"
