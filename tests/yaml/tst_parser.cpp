// The parser: the trees it builds, scalar kinds, comments, anchors, tags,
// directives, ParseAll, hostile input, and every error text with its position.
#include "YAMLClasses.h"
#include "YAMLParser.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <sstream>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {

// Renders a value tree as one compact string so a single QCOMPARE checks shape, scalar kinds, tags
// and key order together. Nulls print as ~, strings in quotes, typed scalars as i(), f(), b() or
// t() around their raw text, mappings in braces, sequences in brackets and sets as set[...]. For
// example, "a: 1\nb:\n  - x" prints as {a: i(1), b: ['x']}.
QString Dump(const IYAMLValuePtr& v)
{
    // A tag is printed with a trailing space before the node only when GetTag is non-empty, so
    // untagged nodes print bare, as in "!!str '5'" against "'5'".
    QString tag = v->GetTag().empty() ? QString() : QString::fromStdString(v->GetTag()) + " ";
    // Newlines in the raw text are turned into a backslash and n, so block scalar contents stay on
    // one line and the expected strings in the tables can spell them as \\n.
    const QString raw = QString::fromStdString(v->GetRawValue()).replace("\n", "\\n");
    switch (v->GetValueType()) {
    case vtNull: return tag + "~";
    case vtString: return tag + "'" + raw + "'";
    case vtInteger: return tag + "i(" + raw + ")";
    case vtFloat: return tag + "f(" + raw + ")";
    case vtBoolean: return tag + "b(" + raw + ")";
    case vtTimestamp: return tag + "t(" + raw + ")";
    case vtMapping: {
        auto m = v->AsMapping();
        QStringList parts;
        // Keys are visited by index, so each expected string also pins the key order, which the
        // duplicate and merge rows depend on.
        for (int i = 0; i < m->GetCount(); ++i)
            parts << QString::fromStdString(m->GetKey(i)) + ": " + Dump(m->GetValue(m->GetKey(i)));
        return tag + "{" + parts.join(", ") + "}";
    }
    case vtSequence:
    case vtSet: {
        // Sequences and sets are both read through TYAMLSequence; only IsSet decides whether the
        // brackets get the set prefix.
        auto s = std::dynamic_pointer_cast<TYAMLSequence>(v);
        QStringList parts;
        for (int i = 0; i < s->GetCount(); ++i)
            parts << Dump(s->GetItem(i));
        return tag + (v->IsSet() ? "set[" : "[") + parts.join(", ") + "]";
    }
    // Any other value type prints "?", which matches no expected tree, so an unknown kind fails
    // the comparison visibly.
    default: return "?";
    }
}

// Parses one document from a string reader. The first flag selects JSON rules, and the errors
// table uses the second flag for the rows that expect duplicated keys to raise errors.
IYAMLDocumentPtr Parse(const std::string& text, bool json = false, bool dupError = false)
{
    return ParseYAMLDocument(CreateStringInputReader(text), ParserOptions(json, dupError));
}

// Parses in the given mode and dumps the root, throwing the parser's exception unchanged if the
// text is rejected.
QString DumpText(const std::string& text, bool json = false)
{
    return Dump(Parse(text, json)->GetRoot());
}

// Builds long hostile inputs for the nesting rows. For example, Repeat("- ", 3) gives "- - - ",
// and an n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

// Data-driven Qt test. Each slot ending in _data adds named rows, and the slot of the same name
// without the suffix runs once per row, reading them with QFETCH.
class TestParser : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs YAML text with the Dump string its root must produce.
    void trees_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tree");
        // Both an empty input and a file of nothing but comments give a null root, not an empty
        // mapping.
        QTest::newRow("empty") << QByteArray("") << "~";
        QTest::newRow("only comments") << QByteArray("# a\n# b\n") << "~";
        QTest::newRow("scalar root") << QByteArray("hello world") << "'hello world'";
        // A repeated key without duplicate errors takes the later value but keeps its first
        // position, so a prints before b with value 3.
        QTest::newRow("duplicate overwrites in place") << QByteArray("a: 1\nb: 2\na: 3") << "{a: i(3), b: i(2)}";
        // The explicit b: 2 written before the merge key wins over the merged b: 1. The merged a
        // is appended after b, and c follows, giving the order b, a, c.
        QTest::newRow("merge keeps earlier keys")
            << QByteArray("base: &base {a: 1, b: 1}\nm:\n  b: 2\n  <<: *base\n  c: 3")
            << "{base: {a: i(1), b: i(1)}, m: {b: i(2), a: i(1), c: i(3)}}";
        // With a list of merge sources the earlier source wins. a comes from x as 1, and only b is
        // taken from y.
        QTest::newRow("merge list") << QByteArray("x: &x {a: 1}\ny: &y {a: 2, b: 2}\nm:\n  <<: [*x, *y]\n")
                                    << "{x: {a: i(1)}, y: {a: i(2), b: i(2)}, m: {a: i(1), b: i(2)}}";
        // When the merge key's value is a scalar, nothing is merged and "<<" stays an ordinary
        // key.
        QTest::newRow("merge of a scalar stays a pair") << QByteArray("<<: text") << "{<<: 'text'}";
        QTest::newRow("empty value before sibling") << QByteArray("key:\nother: 1") << "{key: ~, other: i(1)}";
        QTest::newRow("nested mapping") << QByteArray("key:\n  sub: 1") << "{key: {sub: i(1)}}";
        // A colon not followed by a space stays inside the plain scalar, so 12:30 is one string
        // value rather than a nested pair.
        QTest::newRow("one token with colon") << QByteArray("replace: 12:30") << "{replace: '12:30'}";
        // Dashes at the same indentation as their parent key still form that key's sequence, and
        // the next key at that indentation ends it.
        QTest::newRow("sequence at key indentation")
            << QByteArray("matches:\n- trigger: x\n  replace: y\nimports:\n- a")
            << "{matches: [{trigger: 'x', replace: 'y'}], imports: ['a']}";
        // An empty value before a shallower dash is null. The second item has no replace key at
        // all, rather than an inherited one.
        QTest::newRow("empty value before shallower item")
            << QByteArray("matches:\n  - trigger: a\n    replace:\n  - trigger: b\n")
            << "{matches: [{trigger: 'a', replace: ~}, {trigger: 'b'}]}";
        QTest::newRow("empty item before next item") << QByteArray("- \n- b") << "[~, 'b']";
        QTest::newRow("empty value before dedent") << QByteArray("a:\n  b:\nc: 1") << "{a: {b: ~}, c: i(1)}";
        // An alias of an anchored empty value is null as well.
        QTest::newRow("empty anchored value") << QByteArray("a: &x\nb: *x") << "{a: ~, b: ~}";
        // A tagged empty value becomes an empty string carrying the tag, not a null.
        QTest::newRow("empty tagged value") << QByteArray("a: !!str\nb: 1") << "{a: !!str '', b: i(1)}";
        QTest::newRow("nested sequences") << QByteArray("- - a\n  - b\n- c") << "[['a', 'b'], 'c']";
        QTest::newRow("mapping in item") << QByteArray("- a: 1\n  b: 2\n- c: 3") << "[{a: i(1), b: i(2)}, {c: i(3)}]";
        QTest::newRow("flow in block") << QByteArray("a: [1, x, {k: v}]\nb: {}") << "{a: [i(1), 'x', {k: 'v'}], b: {}}";
        QTest::newRow("pair in flow sequence") << QByteArray("[a: 1, b]") << "[{a: i(1)}, 'b']";
        QTest::newRow("flow trailing comma") << QByteArray("[a, b, ]") << "['a', 'b']";
        QTest::newRow("flow mapping empty value") << QByteArray("{a: , b: 1,}") << "{a: ~, b: i(1)}";
        QTest::newRow("flow over lines") << QByteArray("k: [a,\n  b\n  ]\nj: 1") << "{k: ['a', 'b'], j: i(1)}";
        QTest::newRow("quoted keys") << QByteArray("\"a b\": 1\n'c': 2") << "{a b: i(1), c: i(2)}";
        // Literal | keeps each line break including the final one. Folded strip >- joins lines
        // with a space and drops the final break, so p and q give 'p q'.
        QTest::newRow("block scalar value") << QByteArray("a: |\n  x\n  y\nb: >-\n  p\n  q\n")
                                            << "{a: 'x\\ny\\n', b: 'p q'}";
        QTest::newRow("empty block scalar") << QByteArray("a: |\nb: 1") << "{a: '', b: i(1)}";
        // A comment after the block scalar header is dropped and does not become content.
        QTest::newRow("header comment") << QByteArray("a: | # note\n  x\n") << "{a: 'x\\n'}";
        // A # that is not preceded by a space stays part of a plain value, as in C# and the URL
        // fragment.
        QTest::newRow("hash in value") << QByteArray("lang: C#\nurl: http://x.org/#top") << "{lang: 'C#', url: 'http://x.org/#top'}";
        // !!set on a mapping keeps only the keys, in their order, and drops the values.
        QTest::newRow("set from mapping") << QByteArray("!!set {a: 1, b: 2}") << "!!set set['a', 'b']";
        // Building a set from a sequence drops the later duplicate x and keeps first-seen order.
        QTest::newRow("set from sequence") << QByteArray("s: !!set [x, y, x]") << "{s: !!set set['x', 'y']}";
        // Block ? entries with no values form a root set, and the repeated a is dropped.
        QTest::newRow("block set") << QByteArray("? a\n? b\n? a") << "set['a', 'b']";
        QTest::newRow("document markers") << QByteArray("---\na: 1\n...\n") << "{a: i(1)}";
        QTest::newRow("document start then root") << QByteArray("--- [1]") << "[i(1)]";
        // The alias prints the tag too, because it is the same node as its anchor (see
        // aliasIsSameNode).
        QTest::newRow("tag before anchor kept") << QByteArray("a: !!str &x 5\nb: *x") << "{a: !!str '5', b: !!str '5'}";
        QTest::newRow("local tag") << QByteArray("a: !thing x") << "{a: !thing 'x'}";
        QTest::newRow("tagged mapping") << QByteArray("a: !cls\n  x: 1") << "{a: !cls {x: i(1)}}";
        // Space-separated plain tokens on one line are joined into one scalar, and the whole text
        // is detected as a timestamp.
        QTest::newRow("joined plain tokens") << QByteArray("t: 2001-12-14 21:59:43.10 -5") << "{t: t(2001-12-14 21:59:43.10 -5)}";
        // Windows line ends must give the same tree as plain newlines.
        QTest::newRow("crlf file") << QByteArray("a: 1\r\nb:\r\n  - x\r\n") << "{a: i(1), b: ['x']}";
        // Lone carriage returns also count as line ends.
        QTest::newRow("cr only file") << QByteArray("a: 1\rb:\r  - x\r") << "{a: i(1), b: ['x']}";
        QTest::newRow("alias of a sequence") << QByteArray("a: &x [1, 2]\nb: *x") << "{a: [i(1), i(2)], b: [i(1), i(2)]}";
        // Comment lines between items, at any indentation, neither end the sequence nor add items.
        QTest::newRow("comment lines between items")
            << QByteArray("- a\n# c\n   # deep\n- b") << "['a', 'b']";
    }
    void trees()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tree);
        QCOMPARE(DumpText(text.toStdString()), tree);
    }

    // Each row pairs JSON text with the Dump string its root must produce under JSON rules.
    void jsonTrees_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("tree");
        // Under JSON rules 1 is an integer, 2.5 a float, true a boolean and null a null.
        QTest::newRow("object") << QByteArray("{\"a\": [1, 2.5, true, null, \"x\"], \"b\": {}}")
                                << "{a: [i(1), f(2.5), b(true), ~, 'x'], b: {}}";
        QTest::newRow("over lines") << QByteArray("{\n  \"a\": 1,\n  \"b\": [\n    -2\n  ]\n}\n") << "{a: i(1), b: [i(-2)]}";
        QTest::newRow("empty array") << QByteArray("[]") << "[]";
    }
    void jsonTrees()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, tree);
        QCOMPARE(DumpText(text.toStdString(), true), tree);
    }

    // Calls DetectScalarType directly on bare text, with no parser involved. The expected kind is
    // compared as an int.
    void scalarKinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("kind");
        const int n = vtNull, b = vtBoolean, i = vtInteger, f = vtFloat, s = vtString, t = vtTimestamp;
        // An empty scalar is null in YAML mode, but the json row below expects a string.
        QTest::newRow("empty") << "" << false << n;
        QTest::newRow("tilde") << "~" << false << n;
        QTest::newRow("null") << "null" << false << n;
        QTest::newRow("Null") << "Null" << false << n;
        QTest::newRow("NULL") << "NULL" << false << n;
        QTest::newRow("true") << "true" << false << b;
        QTest::newRow("False") << "False" << false << b;
        QTest::newRow("TRUE") << "TRUE" << false << b;
        QTest::newRow("FALSE") << "FALSE" << false << b;
        QTest::newRow("yes") << "yes" << false << b;
        QTest::newRow("YES") << "YES" << false << b;
        QTest::newRow("No") << "No" << false << b;
        QTest::newRow("NO") << "NO" << false << b;
        QTest::newRow("On") << "On" << false << b;
        QTest::newRow("OFF") << "OFF" << false << b;
        // Only the spelled-out words count as booleans, so a single Y stays text.
        QTest::newRow("Y is text") << "Y" << false << s;
        QTest::newRow(".nan") << ".NaN" << false << f;
        QTest::newRow("-.inf") << "-.Inf" << false << f;
        QTest::newRow("integer") << "42" << false << i;
        QTest::newRow("signed") << "-7" << false << i;
        QTest::newRow("float") << "1.50" << false << f;
        QTest::newRow("exponent") << "1e5" << false << f;
        // Leading zeros do not make a number octal text; 0044123 is still an integer.
        QTest::newRow("leading zeros") << "0044123" << false << i;
        QTest::newRow("hex") << "0xFFFFFFFF" << false << i;
        QTest::newRow("binary") << "0b101" << false << i;
        QTest::newRow("octal") << "0o17" << false << i;
        // A radix prefix needs digits valid for that radix, so 0xyz, 0b102 and 0o18 all fall back
        // to strings.
        QTest::newRow("hex without digits is text") << "0xyz" << false << s;
        QTest::newRow("binary with other digits is text") << "0b102" << false << s;
        QTest::newRow("octal with 8 is text") << "0o18" << false << s;
        // Digit separators are not accepted, so 1_000 is text.
        QTest::newRow("underscores are text") << "1_000" << false << s;
        QTest::newRow("version is text") << "1.2.3" << false << s;
        QTest::newRow("date") << "2024-05-01" << false << t;
        QTest::newRow("date time zone") << "2024-05-01T10:30:00+02:00" << false << t;
        // A date and time separated by a blank still counts as a timestamp, as does the T form.
        QTest::newRow("date blank time") << "2001-12-14 21:59" << false << t;
        // Out-of-range dates are text: month 13 here and year 0099 in the next row.
        QTest::newRow("bad month") << "2024-13-01" << false << s;
        QTest::newRow("year too small") << "0099-01-01" << false << s;
        // Surrounding blanks are ignored when detecting the kind.
        QTest::newRow("padded") << "  42 " << false << i;
        QTest::newRow("json true") << "true" << true << b;
        // JSON accepts only lower-case true, and treats hex digits and empty text as strings.
        QTest::newRow("json True is text") << "True" << true << s;
        QTest::newRow("json number") << "-1.5e3" << true << f;
        QTest::newRow("json hex is text") << "0x10" << true << s;
        QTest::newRow("json empty is text") << "" << true << s;
        QTest::newRow("json null") << "null" << true << n;
    }
    void scalarKinds()
    {
        QFETCH(QString, text);
        QFETCH(bool, json);
        QFETCH(int, kind);
        QCOMPARE(static_cast<int>(DetectScalarType(text.toStdString(), json)), kind);
    }

    // Each row gives input, a parse mode, the exact message and a 1-based line and column. Several
    // columns point one past the offending token rather than at its start.
    void errors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode"); // 0 YAML, 1 JSON, 2 YAML with duplicate-key errors
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // Counting from 1 in "replace: Hello, world", the comma is at column 15. A comma in a
        // block plain value ends the root value instead of joining the text.
        QTest::newRow("comma after value") << QByteArray("replace: Hello, world") << 0
                                           << "Unexpected content after the root value: Comma" << 1 << 15;
        QTest::newRow("nested comma") << QByteArray("matches:\n  - trigger: a\n    replace: Hi, you\n") << 0
                                      << "Unexpected content after the root value: Comma" << 3 << 16;
        // A plain value is not continued on a deeper line. The continuation is reported at its
        // first character, column 3.
        QTest::newRow("multi-line plain") << QByteArray("a: b\n  c\n") << 0
                                          << "Unexpected content after the root value: Value" << 2 << 3;
        QTest::newRow("over-indented key") << QByteArray("a: 1\n  b: 2\n") << 0
                                           << "Unexpected content after the root value: Value" << 2 << 3;
        // A single-document parse rejects a second document at column 1 of the marker line,
        // whether the marker is ---, ... followed by content, or a directive.
        QTest::newRow("second document") << QByteArray("a: 1\n---\nb: 2\n") << 0 << "Unexpected second document" << 2 << 1;
        QTest::newRow("content after end marker") << QByteArray("a: 1\n...\nb: 2\n") << 0 << "Unexpected second document"
                                                  << 3 << 1;
        QTest::newRow("directive after root") << QByteArray("a: 1\n%YAML 1.2\n") << 0 << "Unexpected second document" << 2 << 1;
        QTest::newRow("duplicate key") << QByteArray("a: 1\na: 2") << 2 << "duplicated mapping key : \"a\"" << 2 << 1;
        // A key brought in by a merge counts as present, so an explicit x written after <<: is a
        // duplicate. Written before the merge, as in the trees rows, it wins instead.
        QTest::newRow("duplicate after merge") << QByteArray("b: &b {x: 1}\nm:\n  <<: *b\n  x: 2") << 2
                                               << "duplicated mapping key : \"x\"" << 4 << 3;
        // "a: @home" is 8 characters, so column 9 points just past the token, as column 8 does for
        // the 7-character "a: $(%)".
        QTest::newRow("invalid characters") << QByteArray("a: @home") << 0
                                            << "Invalid characters in unquoted string: \"@home\"" << 1 << 9;
        QTest::newRow("too many specials") << QByteArray("a: $(%)") << 0
                                           << "Invalid characters in unquoted string: \"$(%)\"" << 1 << 8;
        // An undefined alias is reported at its asterisk, column 4.
        QTest::newRow("undefined alias") << QByteArray("a: *nope") << 0 << "Undefined alias \"nope\"" << 1 << 4;
        // The alias sits inside the collection its own anchor names, and the row expects it to be
        // undefined there.
        QTest::newRow("alias inside its anchor") << QByteArray("a: &x [*x]") << 0 << "Undefined alias \"x\"" << 1 << 8;
        QTest::newRow("anchor defined twice") << QByteArray("a: &x 1\nb: &x 2") << 0 << "Anchor \"x\" already defined" << 2 << 8;
        QTest::newRow("set of scalar") << QByteArray("!!set 5") << 0 << "Cannot apply !!set tag to scalar value" << 1 << 8;
        QTest::newRow("block complex key") << QByteArray("?\n  a") << 0
                                           << "complex keys in non flow format are not currently supported" << 1 << 1;
        // A ? followed by a block sequence is reported as an unsupported complex key, positioned
        // on the next line.
        QTest::newRow("collection in a set") << QByteArray("? - a\n") << 0
                                             << "complex keys in non flow format are not currently supported" << 2 << 1;
        // A set cannot hold a collection. The position, column 15, is past the closing bracket of
        // the 14-character input.
        QTest::newRow("set of collections") << QByteArray("!!set [[a], b]") << 0
                                            << "Cannot apply !!set tag to a sequence of collections" << 1 << 15;
        QTest::newRow("stray bracket") << QByteArray("a: ]") << 0
                                       << "Unexpected closing bracket \"]\" - no matching opening bracket" << 1 << 4;
        QTest::newRow("stray brace") << QByteArray("a: }") << 0
                                     << "Unexpected closing brace \"}\" - no matching opening brace" << 1 << 4;
        QTest::newRow("directive as value") << QByteArray("a: %d") << 0
                                            << "Unexpected token in value context : Directive" << 1 << 4;
        QTest::newRow("colon as value") << QByteArray("a: : b") << 0 << "Unexpected token in value context : Colon" << 1 << 4;
        // End of input is reported one column past the last character.
        QTest::newRow("unclosed flow sequence") << QByteArray("[a, b") << 0
                                                << "Unexpected end of file in flow sequence (missing \"]\")" << 1 << 6;
        QTest::newRow("flow sequence separator") << QByteArray("[a {b: 1}]") << 0
                                                 << "Expected \",\" or \"]\" in flow sequence" << 1 << 4;
        QTest::newRow("flow sequence missing comma") << QByteArray("[[a] b]") << 0
                                                     << "Expected \",\" or \"]\" in flow sequence" << 1 << 6;
        QTest::newRow("unclosed flow mapping") << QByteArray("{a: 1,") << 0
                                               << "Unexpected end of file in flow mapping (expected key)" << 1 << 7;
        QTest::newRow("flow mapping key") << QByteArray("{[a]: 1}") << 0 << "Expected key in flow mapping" << 1 << 2;
        // "a 1" is read as one plain key, so the next token the colon check sees is the brace at
        // column 5.
        QTest::newRow("flow mapping colon") << QByteArray("{a 1}") << 0 << "Expected Colon but got RBrace" << 1 << 5;
        QTest::newRow("flow mapping separator") << QByteArray("{a: 1 [x]}") << 0
                                                << "Expected \",\" or \"}\" in flow mapping" << 1 << 7;
        // After a root flow collection closes, the kind of the next token picks the message: text,
        // comma, a second closer or any other token.
        QTest::newRow("text after bracket") << QByteArray("[a] b") << 0 << "Unexpected text after closing bracket" << 1 << 5;
        QTest::newRow("comma after bracket") << QByteArray("[a], b") << 0 << "Unexpected comma after closing bracket" << 1 << 4;
        QTest::newRow("bracket after bracket") << QByteArray("[a]]") << 0
                                               << "Unexpected closing bracket \"]\" - no matching opening bracket" << 1 << 4;
        QTest::newRow("token after bracket") << QByteArray("[a] &x") << 0
                                             << "Unexpected token after closing bracket: Anchor" << 1 << 5;
        QTest::newRow("text after brace") << QByteArray("{a: 1} b") << 0 << "Unexpected text after closing brace" << 1 << 8;
        QTest::newRow("comma after brace") << QByteArray("{a: 1},") << 0 << "Unexpected comma after closing brace" << 1 << 7;
        QTest::newRow("brace after brace") << QByteArray("{a: 1}}") << 0
                                           << "Unexpected closing brace \"}\" - no matching opening brace" << 1 << 7;
        QTest::newRow("token after brace") << QByteArray("{a: 1} !t") << 0
                                           << "Unexpected token after closing brace: Tag" << 1 << 8;
        // Directive errors point at column 1 of the directive line.
        QTest::newRow("yaml twice") << QByteArray("%YAML 1.2\n%YAML 1.2\n---\na") << 0
                                    << "Multiple YAML directives are not allowed in the same document" << 2 << 1;
        QTest::newRow("yaml no dot") << QByteArray("%YAML 12\n---\na") << 0
                                     << "Invalid YAML directive format, expected \"major.minor\"" << 1 << 1;
        QTest::newRow("yaml numbers") << QByteArray("%YAML 1.x\n---\na") << 0 << "Invalid YAML version numbers" << 1 << 1;
        QTest::newRow("yaml 2.0") << QByteArray("%YAML 2.0\n---\na") << 0
                                  << "Unsupported YAML version 2.0 - major version 2 not supported" << 1 << 1;
        // Major version 2 is refused outright, while 1.0 gets a separate incompatible message.
        // directives() shows that 1.5 is accepted.
        QTest::newRow("yaml 1.0") << QByteArray("%YAML 1.0\n---\na") << 0 << "Incompatible YAML version 1.0" << 1 << 1;
        QTest::newRow("tag empty") << QByteArray("%TAG\n---\na") << 0 << "TAG directive requires handle and prefix" << 1 << 1;
        QTest::newRow("tag one part") << QByteArray("%TAG !e!\n---\na") << 0
                                      << "TAG directive requires both handle and prefix" << 1 << 1;
        QTest::newRow("tag handle") << QByteArray("%TAG e! tag:x:\n---\na") << 0 << "TAG handle must start with \"!\"" << 1 << 1;
        QTest::newRow("tag named handle") << QByteArray("%TAG !e tag:x:\n---\na") << 0
                                          << "Named TAG handle must end with \"!\"" << 1 << 1;
        // A value that cannot be read under an explicit !!int tag gives only a generic message, at
        // column 10 past the value.
        QTest::newRow("bad int tag") << QByteArray("a: !!int abc") << 0 << "Unexpected parsing error" << 1 << 10;
        // Under JSON rules an unquoted key is refused both in a flow object and as a block key.
        QTest::newRow("json bare key") << QByteArray("{a: 1}") << 1 << "Object keys must be quoted strings in JSON" << 1 << 2;
        QTest::newRow("json block key") << QByteArray("a: 1") << 1 << "Object keys must be quoted strings in JSON" << 1 << 1;
        // The three comma errors are told apart by where the missing element is: at the end, at
        // the start, or between two commas.
        QTest::newRow("json trailing comma") << QByteArray("[1,]") << 1
                                             << "Missing array element: trailing comma is not allowed in JSON" << 1 << 4;
        QTest::newRow("json leading comma") << QByteArray("[,1]") << 1
                                            << "Missing array element: array cannot start with comma in JSON" << 1 << 2;
        QTest::newRow("json double comma") << QByteArray("[1,,2]") << 1
                                           << "Missing array element: consecutive commas are not allowed in JSON" << 1 << 4;
        QTest::newRow("json pair in array") << QByteArray("[\"a\": 1]") << 1
                                            << "Invalid syntax: object key-value pairs are not allowed in JSON arrays" << 1 << 2;
        QTest::newRow("json literal") << QByteArray("[True]") << 1
                                      << "Invalid literal value in JSON: \"True\". JSON only supports true, false, null, "
                                         "numbers, and quoted strings."
                                      << 1 << 6;
        QTest::newRow("json yes") << QByteArray("{\"a\": yes}") << 1
                                  << "Invalid literal value in JSON: \"yes\". JSON only supports true, false, null, "
                                     "numbers, and quoted strings."
                                  << 1 << 10;
        QTest::newRow("json hex") << QByteArray("[0x1F]") << 1
                                  << "Invalid number format in JSON: \"0x1F\". JSON does not support hex, octal, or binary "
                                     "number literals."
                                  << 1 << 6;
        // A JSON object with an empty value is expected to fail at the closing brace with the
        // stray-brace message.
        QTest::newRow("json empty value") << QByteArray("{\"a\": }") << 1
                                          << "Unexpected closing brace \"}\" - no matching opening brace" << 1 << 7;
    }
    // Mode 1 selects JSON and mode 2 duplicate-key errors. Beyond the separate fields, what() must
    // be exactly the message followed by " at line L, column C".
    void errors()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(int, column);
        try {
            Parse(text.toStdString(), mode == 1, mode == 2);
            // Reaching this line means the input was accepted, which every row treats as a
            // failure.
            QFAIL("no error raised");
        } catch (const EYAMLParseException& e) {
            QCOMPARE(QString::fromStdString(e.Text()), message);
            QCOMPARE(e.Line(), line);
            QCOMPARE(e.Column(), column);
            QCOMPARE(QString::fromStdString(e.what()),
                     QString("%1 at line %2, column %3").arg(message).arg(line).arg(column));
        }
    }

    void comments()
    {
        // Two header lines, a trailing comment on a scalar, a comment line before the second item,
        // and a trailing comment after a flow sequence.
        const std::string text = "# header 1\n# header 2\nmatches:\n  - trigger: a # on trigger\n"
                                 "    replace: b\n  # second match\n  - trigger: [x, y] # on list\n";
        auto root = Parse(text)->GetRoot();
        // the lines at the top of a file are the root's, so they stay at its top
        QCOMPARE(std::dynamic_pointer_cast<IYAMLCollection>(root)->GetComments(), (TYAMLStrings{"header 1", "header 2"}));
        auto matches = root->AsMapping()->GetSequence("matches");
        // The sequence and the first item own no comment lines; the header lines stay with the
        // root only.
        QVERIFY(!matches->HasComments());
        auto first = matches->GetItem(0)->AsMapping();
        QVERIFY(!first->HasComments());
        // A trailing comment is stored on the value it follows, without the # and the leading
        // space. A value with no trailing comment gives an empty string.
        QCOMPARE(QString::fromStdString(first->GetValue("trigger")->GetComment()), QString("on trigger"));
        QCOMPARE(QString::fromStdString(first->GetValue("replace")->GetComment()), QString());
        auto second = matches->GetItem(1)->AsMapping();
        // A comment line placed before a sequence item belongs to the mapping that item starts.
        QCOMPARE(second->GetComments(), (TYAMLStrings{"second match"}));
        QCOMPARE(QString::fromStdString(second->GetValue("trigger")->GetComment()), QString("on list"));
    }

    // Aliases do not copy their anchor. Each yields the same shared pointer, and the node's parent
    // stays the place where the anchor was written.
    void aliasIsSameNode()
    {
        auto root = Parse("a: &x [1, 2]\nb: *x\nc: *x")->GetRoot()->AsMapping();
        QVERIFY(root->GetValue("a") == root->GetValue("b"));
        QVERIFY(root->GetValue("b") == root->GetValue("c"));
        QVERIFY(root->GetValue("a")->GetParent() == std::dynamic_pointer_cast<IYAMLValue>(root));
    }

    // Nested aliases that would stand for an exploding number of nodes are refused.
    void aliasBudget_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("fails");
        QTest::newRow("small") << 3 << false;
        QTest::newRow("laughs") << 9 << true;
    }
    // Level 0 holds 9 scalars and each later level holds 9 aliases of the one before, so level n
    // stands for 9^(n+1) nodes. Three levels come to 729, while nine levels come to 9^9, about 387
    // million, far beyond the 1,000,000 budget.
    void aliasBudget()
    {
        QFETCH(int, levels);
        QFETCH(bool, fails);
        std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x]\n";
        for (int i = 1; i < levels; ++i) {
            const std::string p = "*a" + std::to_string(i - 1);
            text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + p;
            for (int k = 0; k < 8; ++k)
                text += ", " + p;
            text += "]\n";
        }
        try {
            auto doc = Parse(text);
            QVERIFY(!fails);
            // Each level is one root key, so the root's count equals the number of levels.
            QCOMPARE(doc->GetRoot()->GetCount(), levels);
        } catch (const EYAMLParseException& e) {
            QVERIFY(fails);
            QCOMPARE(QString::fromStdString(e.Text()),
                     QString("Alias expansion budget exceeded: aliases stand for more than 1000000 nodes"));
        }
    }

    // The budget counts what aliases stand for, not the nodes written out in the text: a
    // document of more nodes than the budget without a single alias loads, and one alias of
    // it more than the budget allows is refused.
    void aliasBudgetCountsOnlyAliases_data()
    {
        QTest::addColumn<bool>("withAlias");
        QTest::newRow("no alias") << false;
        QTest::newRow("one alias of it") << true;
    }
    void aliasBudgetCountsOnlyAliases()
    {
        QFETCH(bool, withAlias);
        // 1,100,000 written items exceed the 1,000,000 budget without any alias. The single alias
        // added in the second row alone stands for that many nodes.
        const int items = 1100000;
        std::string text = "big: &big [";
        // Each item takes at most two characters, one digit and one comma, plus room for the fixed
        // text around them.
        text.reserve(static_cast<std::size_t>(items) * 2 + 32);
        for (int i = 0; i < items; ++i)
            text += i ? ",1" : "1";
        text += "]\n";
        if (withAlias)
            text += "again: *big\n";
        try {
            auto doc = Parse(text);
            QVERIFY(!withAlias);
            QCOMPARE(doc->GetRoot()->GetValue("big")->GetCount(), items);
        } catch (const EYAMLParseException& e) {
            QVERIFY2(withAlias, e.what());
            QVERIFY(QString::fromStdString(e.Text()).startsWith("Alias expansion budget exceeded"));
        }
    }

    // Rows at two extremes check the depth limit. The unclosed and unterminated rows must fail on
    // depth, not on end of input, so the depth check has to fire while the parser is still
    // descending.
    void nestingDepth_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fails");
        QTest::newRow("flow 100") << QByteArray::fromStdString(Repeat("[", 100) + Repeat("]", 100)) << false;
        QTest::newRow("flow 100000") << QByteArray::fromStdString(Repeat("[", 100000)) << true;
        QTest::newRow("mapping flow 5000") << QByteArray::fromStdString(Repeat("{a: ", 5000)) << true;
        QTest::newRow("dashes 100") << QByteArray::fromStdString(Repeat("- ", 100) + "x") << false;
        QTest::newRow("dashes 50000") << QByteArray::fromStdString(Repeat("- ", 50000) + "x") << true;
        // Stacked tag prefixes before a single scalar also count toward the depth limit.
        QTest::newRow("anchors 50000") << QByteArray::fromStdString(Repeat("!t ", 50000) + "x") << true;
    }
    void nestingDepth()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, fails);
        try {
            Parse(text.toStdString());
            QVERIFY(!fails);
        } catch (const EYAMLParseException& e) {
            QVERIFY2(fails, e.what());
            QCOMPARE(QString::fromStdString(e.Text()), QString("Maximum nesting depth exceeded"));
            QCOMPARE(e.Line(), 1);
        }
    }

    void directives()
    {
        // One %YAML and one %TAG directive; the tag handle !e! is then used on a's value.
        auto doc = Parse("%YAML 1.1\n%TAG !e! tag:example,2024:\n---\na: !e!x 1\n");
        QCOMPARE(QString::fromStdString(doc->GetVersion()->ToString()), QString("1.1"));
        const auto& tags = doc->GetTagDirectives();
        // The directive list holds three entries and the declared one is the third. As checked
        // here, GetPrefix returns the handle text and GetHandle returns the tag:example prefix.
        QCOMPARE(tags.size(), std::size_t(3));
        QCOMPARE(QString::fromStdString(tags[2]->GetPrefix()), QString("!e!"));
        QCOMPARE(QString::fromStdString(tags[2]->GetHandle()), QString("tag:example,2024:"));
        // The value's tag is kept as written, !e!x, not expanded with the prefix.
        QCOMPARE(QString::fromStdString(doc->GetRoot()->GetValue("a")->GetTag()), QString("!e!x"));
        // A higher minor version under major 1 is accepted as written, and a document without a
        // directive reports 1.2.
        QCOMPARE(QString::fromStdString(Parse("%YAML 1.5\n---\na")->GetVersion()->ToString()), QString("1.5"));
        QCOMPARE(QString::fromStdString(Parse("a")->GetVersion()->ToString()), QString("1.2"));
    }

    // Each row lists the Dump of every document the whole-stream parser returns, in order.
    void parseAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("trees");
        // An empty stream still gives one null document.
        QTest::newRow("empty") << QByteArray("") << QStringList{"~"};
        QTest::newRow("one") << QByteArray("a: 1") << QStringList{"{a: i(1)}"};
        QTest::newRow("two") << QByteArray("a: 1\n---\nb: 2\n") << QStringList{"{a: i(1)}", "{b: i(2)}"};
        // A leading --- opens the first document rather than closing an empty one before it, so
        // two markers and x give two documents, not three.
        QTest::newRow("empty documents") << QByteArray("---\n---\nx\n") << QStringList{"~", "'x'"};
        QTest::newRow("three with an empty one") << QByteArray("a\n---\n---\nb") << QStringList{"'a'", "~", "'b'"};
        // Content after a ... line starts a new document without a --- marker.
        QTest::newRow("end markers") << QByteArray("a\n...\nb\n...\n") << QStringList{"'a'", "'b'"};
        QTest::newRow("anchors per document") << QByteArray("a: &x 1\n---\nb: &x 2\n")
                                              << QStringList{"{a: i(1)}", "{b: i(2)}"};
        // A document ended with ... may be followed by new directives for the next one.
        QTest::newRow("directives per document") << QByteArray("%YAML 1.1\n--- a\n...\n%YAML 1.2\n--- b\n")
                                                 << QStringList{"'a'", "'b'"};
    }
    void parseAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, trees);
        // nullptr is passed where the string helper passes ParserOptions.
        auto docs = ParseAllYAMLDocuments(CreateStringInputReader(text.toStdString()), nullptr);
        QStringList got;
        for (const auto& d : docs)
            got << Dump(d->GetRoot());
        QCOMPARE(got, trees);
    }

    void parseAllError()
    {
        try {
            ParseAllYAMLDocuments(CreateStringInputReader("a: 1\n---\nb: *nope\n"), nullptr);
            QFAIL("no error raised");
        } catch (const EYAMLParseException& e) {
            QCOMPARE(QString::fromStdString(e.Text()), QString("Error in document 2: Undefined alias \"nope\""));
            QCOMPARE(e.Line(), 3);
            QCOMPARE(e.Column(), 4);
        }
        try {
            // a directive needs the document before it to be ended with "..."
            ParseAllYAMLDocuments(CreateStringInputReader("scalar\n%YAML 1.2\n--- b\n"), nullptr);
            QFAIL("no error raised");
        } catch (const EYAMLParseException& e) {
            QCOMPARE(QString::fromStdString(e.Text()),
                     QString("Error in document 1: Unexpected content after the root value: Directive"));
            QCOMPARE(e.Line(), 2);
            QCOMPARE(e.Column(), 1);
        }
        // Anchors are scoped to their document, so an alias in document 2 cannot see document 1's
        // &x.
        try {
            ParseAllYAMLDocuments(CreateStringInputReader("a: &x 1\n---\nb: *x\n"), nullptr);
            QFAIL("an anchor of an earlier document must not be found");
        } catch (const EYAMLParseException& e) {
            QCOMPARE(QString::fromStdString(e.Text()), QString("Error in document 2: Undefined alias \"x\""));
        }
    }

    // A match file with the cases a reader must not misread, loaded from disk.
    void matchFileFixture()
    {
        // MS_FIXTURES_DIR supplies the root of the fixture tree, and the match file is read from
        // disk through LoadYAMLFile.
        const std::string file = std::string(MS_FIXTURES_DIR) + "/yaml/reader/mended.yml";
        auto doc = LoadYAMLFile(file);
        // Expected results: # inside values, an empty value as null, a block scalar keeping its
        // inner indentation, an empty block scalar as '', and 12:30 as one string.
        QCOMPARE(Dump(doc->GetRoot()),
                 QString("{matches: [{trigger: ':cs', replace: 'C# and F#'}, "
                         "{trigger: ':url', replace: 'https://example.org/page#part'}, "
                         "{trigger: ':empty', replace: ~}, "
                         "{trigger: ':block', replace: 'first\\n  second\\n'}, "
                         "{trigger: ':noblock', replace: ''}, "
                         "{trigger: ':time', replace: '12:30'}]}"));
        auto matches = doc->GetRoot()->AsMapping()->GetSequence("matches");
        // The file's header comment belongs to the root mapping, and the trailing comment on the
        // first replace is stored on that value.
        QCOMPARE(doc->GetRoot()->AsMapping()->GetComments(), (TYAMLStrings{"Match file with the cases a reader must not misread"}));
        QCOMPARE(QString::fromStdString(matches->GetItem(0)->GetValue("replace")->GetComment()), QString("languages"));
    }

    // A stream gives the same tree as a string.
    void streamAndString()
    {
        // The stream starts with three leading bytes and uses CRLF line ends and non-ASCII UTF-8
        // text. Its 2000 items make the input far longer than a short snippet.
        std::string text = "\xEF\xBB\xBFmatches:\r\n";
        for (int i = 0; i < 2000; ++i)
            text += "  - trigger: \":t" + std::to_string(i) + "\"\r\n    replace: |\r\n      line \xC3\xA9\r\n";
        std::istringstream in(text);
        auto fromStream = ParseYAMLDocument(CreateStreamInputReader(in), nullptr);
        // The string version drops the first three bytes with substr(3), so equal dumps show the
        // stream reader skips those bytes and reads the same content.
        auto fromString = ParseYAMLDocument(CreateStringInputReader(text.substr(3)), nullptr);
        QCOMPARE(Dump(fromStream->GetRoot()), Dump(fromString->GetRoot()));
        // All 2000 items must arrive.
        QCOMPARE(fromStream->GetRoot()->AsMapping()->GetSequence("matches")->GetCount(), 2000);
    }
};

// Runs the tests without a GUI application object, since no widgets are used.
QTEST_GUILESS_MAIN(TestParser)
#include "tst_parser.moc"
