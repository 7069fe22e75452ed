// The emitter: layouts, quoting, source texts, block scalars, flow, tags, markers, writers.
#include "YAML.h"
#include "YAMLClasses.h"
#include "YAMLStreamWriter.h"
#include "YAMLUtils.h"
#include "YAMLWriter.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <fstream>
#include <sstream>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// An unreadable file gives an empty array, which is why callers check for non-empty text before
// comparing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Lines joined with CR LF, the last one ended too.
QByteArray Crlf(const QByteArrayList& lines)
{
    // Every line gets CR LF, the last one included, so {"a", "b"} becomes "a\r\nb\r\n".
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

std::shared_ptr<TYAMLDocument> DocWith(const IYAMLValuePtr& root)
{
    // Null version and null directive list give version 1.2 and no directives, with fresh default
    // options.
    return TYAMLDocument::Create(root, nullptr, nullptr);
}

void MatchdashOptions(const IYAMLDocumentPtr& doc)
{
    // These options fit the layout of the fixture file: indent 2, UTF-8, and literal block scalars
    // with keep chomping.
    doc->GetOptions()->SetIndentSize(2);
    doc->GetOptions()->SetEncoding(TYAMLEncoding::UTF8);
    doc->GetOptions()->SetBlockScalarStyle(bssLiteral);
    doc->GetOptions()->SetBlockChompingIndicator(bciKeep);
}

// Writes the document, reads the text back and compares the trees.
QByteArray RoundTripDifference(const IYAMLDocumentPtr& doc, QByteArray* text = nullptr)
{
    std::string written;
    // ReadBackDifference fills written with the emitted text; an empty result means the text read
    // back as the same tree.
    QByteArray diff = ReadBackDifference(doc, written);
    if (text)
        *text = B(written);
    // When the read-back was refused, the written text is appended so that the failure message
    // shows what could not be read.
    if (diff.startsWith("refused: "))
        diff += "\n" + B(written);
    return diff;
}

std::shared_ptr<TYAMLDocument> BuildMatchFile()
{
    // The tree holds four matches under one sequence with two comment lines above its items. They
    // are a plain pair, a multi-line text with a final break plus a boolean, a form with nested
    // mappings and a vars list, and a triggers list with a text that has no final break.
    const auto root = TYAMLMapping::Create(nullptr);
    const IYAMLSequencePtr matches = root->AddOrSetSequence("matches", std::string());
    matches->AddComment("header one");
    matches->AddComment("header two");
    IYAMLMappingPtr m = matches->AddMapping(std::string());
    m->AddOrSetValue("trigger", std::string(":hi"), std::string());
    m->AddOrSetValue("replace", std::string("Hello"), std::string());
    m = matches->AddMapping(std::string());
    m->AddOrSetValue("trigger", std::string(":ml"), std::string());
    m->AddOrSetValue("replace", std::string("line one\nline two\n"), std::string());
    m->AddOrSetValue("word", true, std::string());
    m = matches->AddMapping(std::string());
    m->AddComment("a form");
    // The chained calls build form_fields → name → type: text in one statement, each call
    // returning the mapping it added.
    m->AddOrSetMapping("form_fields", std::string())->AddOrSetMapping("name", std::string())->AddOrSetValue("type", "text", "");
    m->AddOrSetValue("trigger", std::string(":f"), std::string());
    m->AddOrSetValue("form", std::string("Hi [[name]]"), std::string());
    const IYAMLMappingPtr var = m->AddOrSetSequence("vars", std::string())->AddMapping(std::string());
    var->AddOrSetValue("name", "d", "");
    var->AddOrSetValue("type", "date", "");
    var->AddOrSetMapping("params", std::string())->AddOrSetValue("format", "%Y-%m-%d", "");
    m = matches->AddMapping(std::string());
    const IYAMLSequencePtr triggers = m->AddOrSetSequence("triggers", std::string());
    triggers->AddValue(":a", "");
    triggers->AddValue(":b", "");
    // A text with no final line break needs strip chomping in block style, unlike the text at 444,
    // which ends with a break.
    m->AddOrSetValue("replace", std::string("no final break\nhere"), std::string());
    return DocWith(root);
}
} // namespace

class TestEmitter : public QObject {
    Q_OBJECT

private slots:
    void matchdashLayout();
    void matchdashFileRewritesItself();
    void layoutsReadBack_data();
    void layoutsReadBack();
    void emptyAndNullRoots_data();
    void emptyAndNullRoots();
    void emptyCollectionValues();
    void quoting_data();
    void quoting();
    void sourceTextKept_data();
    void sourceTextKept();
    void unconvertibleValuesWrittenAsText_data();
    void unconvertibleValuesWrittenAsText();
    void editedValuesUseTheirKind();
    void blockScalars_data();
    void blockScalars();
    void quoteAll();
    void explicitNull();
    void mixedFormat();
    void flowFormat();
    void tagsOnCollections();
    void tagsOnScalars();
    void emptySetKeepsItsKind();
    void comments();
    void commentLinesStayWhereTheyStood_data();
    void commentLinesStayWhereTheyStood();
    void changedCommentTextsWin();
    void commentsAfterClosingBrackets_data();
    void commentsAfterClosingBrackets();
    void headerAndFirstItemLinesApart();
    void oneLineCollectionsAndOtherComments();
    void markersAndDirectives();
    void fileAndStreamAgree();
    void everyLineEndsWithCrLf();
    void utf16Writer_data();
    void utf16Writer();
    void optionsAreCloned();
};

void TestEmitter::matchdashLayout()
{
    const auto doc = BuildMatchFile();
    MatchdashOptions(doc);
    // MS_FIXTURES_DIR is a string literal joined to the path at compile time.
    const QByteArray expected = ReadFile(MS_FIXTURES_DIR "/yaml/model/matchdash_save.yml");
    QVERIFY(!expected.isEmpty());
    // The built tree must produce the fixture byte for byte, CR LF endings included.
    QCOMPARE(B(doc->ToYAMLString()), expected);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::matchdashFileRewritesItself()
{
    // This is the reverse direction: the fixture is loaded, its comments are kept on the sequence,
    // and it is written with the same options back to identical bytes.
    const IYAMLDocumentPtr doc = LoadYAMLFile(MS_FIXTURES_DIR "/yaml/model/matchdash_save.yml");
    const IYAMLSequencePtr matches = doc->GetRoot()->GetValue("matches")->AsSequence();
    QCOMPARE(matches->GetCount(), 4);
    QVERIFY(matches->HasComments());
    MatchdashOptions(doc);
    QCOMPARE(B(doc->ToYAMLString()), ReadFile(MS_FIXTURES_DIR "/yaml/model/matchdash_save.yml"));
}

void TestEmitter::layoutsReadBack_data()
{
    QTest::addColumn<int>("indent");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("style");
    // The loops give 5 indents × 3 formats × 3 block styles, which is 45 rows.
    for (const int indent : {1, 2, 3, 4, 8})
        for (const int format : {int(yofBlock), int(yofMixed), int(yofFlow)})
            for (const int style : {int(bssNone), int(bssLiteral), int(bssFolded)})
                QTest::addRow("indent %d, format %d, style %d", indent, format, style) << indent << format << style;
}

void TestEmitter::layoutsReadBack()
{
    QFETCH(int, indent);
    QFETCH(int, format);
    QFETCH(int, style);
    const auto doc = BuildMatchFile();
    // More shapes: nested sequences, a mapping in a later pair, an empty mapping item, a set.
    const IYAMLMappingPtr root = doc->AsMapping();
    const IYAMLSequencePtr nested = root->AddOrSetSequence("nested", std::string());
    nested->AddSequence(std::string())->AddValue(std::int32_t(1), std::string());
    nested->AddMapping(std::string());
    const IYAMLMappingPtr item = nested->AddMapping(std::string());
    item->AddOrSetValue("a", std::string("x"), std::string());
    // A text ending in two line breaks needs keep chomping in block style and must survive in
    // every format.
    item->AddOrSetMapping("b", std::string())->AddOrSetValue("c", std::string("multi\nline\n\n"), std::string());
    item->AddOrSetSequence("d", std::string())->AddValue(std::string("y\nz"), std::string());
    const IYAMLSetPtr set = root->AddOrSetSet("set", std::string());
    set->AddValue(std::string("one"), std::string());
    set->AddValue(std::int32_t(2), std::string());
    // The row stores plain ints so QTest can carry them; they are cast back to the option enums
    // here.
    doc->GetOptions()->SetIndentSize(indent);
    doc->GetOptions()->SetFormat(TYAMLOutputFormat(format));
    doc->GetOptions()->SetBlockScalarStyle(TYAMLBlockScalarStyle(style));
    QByteArray text;
    const QByteArray diff = RoundTripDifference(doc, &text);
    // On failure the message carries both the difference and the written text.
    QVERIFY2(diff.isEmpty(), (diff + "\n" + text).constData());
}

void TestEmitter::emptyAndNullRoots_data()
{
    QTest::addColumn<QByteArray>("root");
    QTest::addColumn<QByteArray>("expected");
    // Empty collections are written in flow form, "{}" and "[]". A null root is an empty line, and
    // a plain text root is its text.
    QTest::newRow("empty mapping") << QByteArray("mapping") << QByteArray("{}\r\n");
    QTest::newRow("empty sequence") << QByteArray("sequence") << QByteArray("[]\r\n");
    QTest::newRow("null") << QByteArray("null") << QByteArray("\r\n");
    QTest::newRow("plain scalar") << QByteArray("scalar") << QByteArray("hello\r\n");
}

void TestEmitter::emptyAndNullRoots()
{
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, expected);
    // r starts as a null pointer; every branch assigns it, the last one for any other row name.
    IYAMLValuePtr r;
    if (root == "mapping")
        r = TYAMLMapping::Create(nullptr);
    else if (root == "sequence")
        r = TYAMLSequence::Create(nullptr);
    else if (root == "null")
        r = TYAMLValue::CreateNull();
    else
        r = TYAMLValue::Create(nullptr, vtString, "hello");
    const auto doc = DocWith(r);
    QCOMPARE(B(doc->ToYAMLString()), expected);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::emptyCollectionValues()
{
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetSequence("key", std::string());
    root->AddOrSetMapping("map", std::string());
    root->AddOrSetValue("none", std::string(), std::string());
    const auto doc = DocWith(root);
    // a root key that holds nothing ends at its colon
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"key:", "  []", "map:", "  {}", "none:"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::quoting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    // Texts whose plain form would read back differently or be refused.
    QTest::newRow("(tm)") << QByteArray("(tm)") << QByteArray("'(tm)'");
    QTest::newRow("(c)") << QByteArray("(c)") << QByteArray("'(c)'");
    QTest::newRow("$(date)") << QByteArray("$(date)") << QByteArray("'$(date)'");
    QTest::newRow("TRUE") << QByteArray("TRUE") << QByteArray("'TRUE'");
    QTest::newRow("NULL") << QByteArray("NULL") << QByteArray("'NULL'");
    QTest::newRow("INF") << QByteArray("INF") << QByteArray("'INF'");
    QTest::newRow("NAN") << QByteArray("NAN") << QByteArray("'NAN'");
    QTest::newRow("-_-") << QByteArray("-_-") << QByteArray("'-_-'");
    QTest::newRow("C#") << QByteArray("C#") << QByteArray("'C#'");
    QTest::newRow("url with #") << QByteArray("http://x.org/a#b") << QByteArray("'http://x.org/a#b'");
    QTest::newRow("colon blank") << QByteArray("a: b") << QByteArray("'a: b'");
    QTest::newRow("comment") << QByteArray("x #y") << QByteArray("'x #y'");
    QTest::newRow("sequence item") << QByteArray("- item") << QByteArray("'- item'");
    QTest::newRow("set item") << QByteArray("? x") << QByteArray("'? x'");
    QTest::newRow("dash alone") << QByteArray("-") << QByteArray("'-'");
    QTest::newRow("document start") << QByteArray("---") << QByteArray("'---'");
    QTest::newRow("document end") << QByteArray("...") << QByteArray("'...'");
    QTest::newRow("Yes") << QByteArray("Yes") << QByteArray("'Yes'");
    QTest::newRow("No") << QByteArray("No") << QByteArray("'No'");
    QTest::newRow("Null") << QByteArray("Null") << QByteArray("'Null'");
    QTest::newRow("true") << QByteArray("true") << QByteArray("'true'");
    QTest::newRow("True") << QByteArray("True") << QByteArray("'True'");
    QTest::newRow("tilde") << QByteArray("~") << QByteArray("'~'");
    QTest::newRow("integer") << QByteArray("123") << QByteArray("'123'");
    QTest::newRow("leading zeros") << QByteArray("0044123") << QByteArray("'0044123'");
    QTest::newRow("float") << QByteArray("1.5") << QByteArray("'1.5'");
    QTest::newRow("exponent") << QByteArray("1e5") << QByteArray("'1e5'");
    QTest::newRow("hex") << QByteArray("0x10") << QByteArray("'0x10'");
    QTest::newRow("binary") << QByteArray("0b101") << QByteArray("'0b101'");
    QTest::newRow(".inf") << QByteArray(".inf") << QByteArray("'.inf'");
    QTest::newRow("timestamp") << QByteArray("2024-05-01") << QByteArray("'2024-05-01'");
    QTest::newRow("leading blank") << QByteArray(" x") << QByteArray("' x'");
    QTest::newRow("trailing blank") << QByteArray("x ") << QByteArray("'x '");
    // Inside single quotes an apostrophe is written twice, so "it's" becomes 'it''s'.
    QTest::newRow("apostrophe") << QByteArray("it's") << QByteArray("'it''s'");
    // A backslash cannot be kept inside single quotes as an escape, so the text goes into double
    // quotes with the backslash doubled.
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("\"a\\\\b\"");
    QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("\"a\\tb\"");
    // The double quote becomes \" and the control byte 0x01 becomes \x01.
    QTest::newRow("double quote and control") << QByteArray("\"\x01") << QByteArray("\"\\\"\\x01\"");
    // The row builds its QByteArray with an explicit length of 3, so the NUL byte is kept in the
    // text and written as \0.
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray("\"a\\0b\"");
    QTest::newRow("escape char") << QByteArray("\x1b[0m") << QByteArray("\"\\e[0m\"");
    QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8" "b") << QByteArray("\"a\\Lb\"");
    QTest::newRow("no-break space") << QByteArray("a\xc2\xa0" "b") << QByteArray("\"a\\_b\"");
    QTest::newRow("next line") << QByteArray("a\xc2\x85" "b") << QByteArray("\"a\\Nb\"");
    QTest::newRow("C1 control") << QByteArray("a\xc2\x84" "b") << QByteArray("\"a\\x84b\"");
    QTest::newRow("noncharacter") << QByteArray("a\xef\xbf\xbf") << QByteArray("\"a\\uFFFF\"");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf" "x") << QByteArray("\"\\uFEFFx\"");
    // Empty text is written as two single quotes, so it does not read back as null.
    QTest::newRow("empty") << QByteArray("") << QByteArray("''");
    QTest::newRow("at sign") << QByteArray("@home") << QByteArray("'@home'");
    QTest::newRow("percent start") << QByteArray("%Y") << QByteArray("'%Y'");
    QTest::newRow("brackets") << QByteArray("Hi [[name]]") << QByteArray("'Hi [[name]]'");
    QTest::newRow("comma") << QByteArray("Hello, world") << QByteArray("'Hello, world'");
    QTest::newRow("ampersand start") << QByteArray("&x") << QByteArray("'&x'");
    // With the default block style none, a multi-line text is double-quoted, with \n and \r\n
    // escaped.
    QTest::newRow("multi-line, no block style") << QByteArray("a\nb\r\nc") << QByteArray("\"a\\nb\\r\\nc\"");
    // Texts that a YAML 1.1 loader (those of other Espanso tools) resolves to another kind, or
    // refuses: the value and merge keys, booleans in any case, nulls, numbers with "_", in
    // binary, octal and base 60, floats with a dot at either end, dates.
    QTest::newRow("equals sign") << QByteArray("=") << QByteArray("'='");
    QTest::newRow("merge key") << QByteArray("<<") << QByteArray("'<<'");
    QTest::newRow("Y") << QByteArray("Y") << QByteArray("'Y'");
    QTest::newRow("N") << QByteArray("N") << QByteArray("'N'");
    QTest::newRow("yEs") << QByteArray("yEs") << QByteArray("'yEs'");
    QTest::newRow("oN") << QByteArray("oN") << QByteArray("'oN'");
    QTest::newRow("OfF") << QByteArray("OfF") << QByteArray("'OfF'");
    QTest::newRow("nUlL") << QByteArray("nUlL") << QByteArray("'nUlL'");
    QTest::newRow("underscore number") << QByteArray("1_000") << QByteArray("'1_000'");
    QTest::newRow("signed underscore number") << QByteArray("+685_230") << QByteArray("'+685_230'");
    QTest::newRow("octal with underscore") << QByteArray("0_17") << QByteArray("'0_17'");
    QTest::newRow("hex with underscores") << QByteArray("0x_0A_74_AE") << QByteArray("'0x_0A_74_AE'");
    QTest::newRow("binary with underscores") << QByteArray("0b1010_0111") << QByteArray("'0b1010_0111'");
    QTest::newRow("base 60") << QByteArray("190:20:30") << QByteArray("'190:20:30'");
    QTest::newRow("base 60 float") << QByteArray("20:30.15") << QByteArray("'20:30.15'");
    QTest::newRow("float with underscores") << QByteArray("685_230.15") << QByteArray("'685_230.15'");
    QTest::newRow("float exponent with underscore") << QByteArray("685.230_15e+03") << QByteArray("'685.230_15e+03'");
    QTest::newRow("trailing dot") << QByteArray("1.") << QByteArray("'1.'");
    QTest::newRow("leading dot") << QByteArray(".5") << QByteArray("'.5'");
    QTest::newRow("signed leading dot") << QByteArray("-.5") << QByteArray("'-.5'");
    QTest::newRow(".Inf") << QByteArray(".Inf") << QByteArray("'.Inf'");
    QTest::newRow("-.INF") << QByteArray("-.INF") << QByteArray("'-.INF'");
    QTest::newRow(".NaN") << QByteArray(".NaN") << QByteArray("'.NaN'");
    QTest::newRow("impossible date") << QByteArray("2024-13-45") << QByteArray("'2024-13-45'");
    QTest::newRow("date with time") << QByteArray("2001-12-14 21:59:43.10 -5") << QByteArray("'2001-12-14 21:59:43.10 -5'");
    // Texts that stay plain.
    QTest::newRow("time of day") << QByteArray("12:30") << QByteArray("'12:30'");
    QTest::newRow("url") << QByteArray("https://example.org/path") << QByteArray("'https://example.org/path'");
    QTest::newRow("y") << QByteArray("y") << QByteArray("'y'");
    // Rows whose written form equals the text are left plain; the others in this group are still
    // quoted.
    QTest::newRow("plain words") << QByteArray("Hello there") << QByteArray("Hello there");
    QTest::newRow("few underscores") << QByteArray("a_b_c") << QByteArray("a_b_c");
    QTest::newRow("equals in a text") << QByteArray("a=b") << QByteArray("a=b");
    QTest::newRow("equals first") << QByteArray("=a") << QByteArray("=a");
    QTest::newRow("less-than signs in a text") << QByteArray("<<a") << QByteArray("'<<a'");
    QTest::newRow("yes in a text") << QByteArray("yes please") << QByteArray("yes please");
    QTest::newRow("version number") << QByteArray("1.2.3") << QByteArray("1.2.3");
    QTest::newRow("dot alone") << QByteArray(".") << QByteArray(".");
    QTest::newRow("date with a one-digit month") << QByteArray("2001-1-2") << QByteArray("2001-1-2");
    QTest::newRow("underscore first") << QByteArray("_1") << QByteArray("_1");
    QTest::newRow("few parentheses") << QByteArray("Hello (world)") << QByteArray("Hello (world)");
    QTest::newRow("dollar sign") << QByteArray("costs $5") << QByteArray("costs $5");
    QTest::newRow("non-ASCII") << QByteArray("caf\xc3\xa9 \xe2\x9c\x93") << QByteArray("caf\xc3\xa9 \xe2\x9c\x93");
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
}

void TestEmitter::quoting()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const auto root = TYAMLMapping::Create(nullptr);
    // The text is written once as a mapping value and once as a sequence item, and both must use
    // the same written form.
    root->AddOrSetValue("k", S(text));
    const IYAMLSequencePtr list = root->AddOrSetSequence("l", std::string());
    list->AddValue(S(text), std::string());
    const auto doc = DocWith(root);
    // The expected text is "k: " + form, then "l:", then the item indented by two.
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"k: " + written, "l:", "  - " + written}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    // The same text as a key.
    const auto keyed = TYAMLMapping::Create(nullptr);
    // The same text used as a key must take the same quoting as a value, followed by ": true".
    keyed->AddOrSetValue(S(text), true);
    const auto keyDoc = DocWith(keyed);
    QCOMPARE(B(keyDoc->ToYAMLString()), Crlf({written + ": true"}));
    QCOMPARE(RoundTripDifference(keyDoc), QByteArray());
}

void TestEmitter::sourceTextKept_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("written"); // empty: the value as it was read
    QTest::newRow("yes") << QByteArray("yes") << QByteArray();
    QTest::newRow("Off") << QByteArray("Off") << QByteArray();
    QTest::newRow("1.50") << QByteArray("1.50") << QByteArray();
    QTest::newRow("0044123") << QByteArray("0044123") << QByteArray();
    QTest::newRow("0xFFFFFFFF") << QByteArray("0xFFFFFFFF") << QByteArray();
    QTest::newRow("0o17") << QByteArray("0o17") << QByteArray();
    // a text for this reader, a number for a YAML 1.1 loader: quoted, so that every reader
    // finds the text
    QTest::newRow("1_000") << QByteArray("1_000") << QByteArray("'1_000'");
    QTest::newRow("-.inf") << QByteArray("-.inf") << QByteArray();
    QTest::newRow("1e5") << QByteArray("1e5") << QByteArray();
    QTest::newRow("~") << QByteArray("~") << QByteArray();
    QTest::newRow("Null") << QByteArray("Null") << QByteArray();
    QTest::newRow("date") << QByteArray("2024-05-01") << QByteArray();
    QTest::newRow("date-time") << QByteArray("2024-05-01T10:30:00Z") << QByteArray();
}

void TestEmitter::sourceTextKept()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, written);
    // An empty written column means the value's source text must come back unchanged.
    if (written.isEmpty())
        written = value;
    // The source already uses CR LF and the default layout, so a faithful write can equal it byte
    // for byte.
    const std::string source = "key: " + S(value) + "\r\nlist:\r\n  - " + S(value) + "\r\n";
    const IYAMLDocumentPtr doc = LoadYAMLString(source);
    // Texts such as "yes", "1.50" or "0044123" keep their source spelling instead of being
    // reformatted; "1_000" is the only row that is written quoted.
    QCOMPARE(B(doc->ToYAMLString()), "key: " + written + "\r\nlist:\r\n  - " + written + "\r\n");
}

void TestEmitter::unconvertibleValuesWrittenAsText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    // Each row pairs a kind with text that does not parse as that kind. The integer texts stay
    // plain, "1,5" is quoted for its comma, "maybe" as a boolean is written as false, and the
    // timestamp text is quoted for its ": ".
    QTest::newRow("integer abc") << int(vtInteger) << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("integer 9 hex digits") << int(vtInteger) << QByteArray("0x1FFFFFFFF") << QByteArray("0x1FFFFFFFF");
    QTest::newRow("float with comma") << int(vtFloat) << QByteArray("1,5") << QByteArray("'1,5'");
    QTest::newRow("boolean maybe") << int(vtBoolean) << QByteArray("maybe") << QByteArray("false");
    QTest::newRow("timestamp word") << int(vtTimestamp) << QByteArray("soon: now") << QByteArray("'soon: now'");
    QTest::newRow("octal with 9") << int(vtInteger) << QByteArray("0o19") << QByteArray("0o19");
}

void TestEmitter::unconvertibleValuesWrittenAsText()
{
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const auto root = TYAMLMapping::Create(nullptr);
    // The value is created with root as parent, the row's kind and text that does not convert to
    // that kind.
    root->AddOrSetPair("k", TYAMLValue::Create(root, TYAMLValueType(type), S(text)));
    std::string out;
    // A throw while writing becomes a test failure carrying the exception's message.
    try {
        out = DocWith(root)->ToYAMLString();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(B(out), Crlf({"k: " + written}));
    const IYAMLDocumentPtr back = LoadYAMLString(out); // what is written reads
    // Only that the written value reads back as a scalar is checked, not its kind.
    QVERIFY(back->GetRoot()->GetValue("k")->IsScalar());
}

void TestEmitter::editedValuesUseTheirKind()
{
    // A float or integer value whose text is not in the reader's form is written in its kind's
    // form, so it reads back as the same kind.
    const auto root = TYAMLMapping::Create(nullptr);
    // The float text "INF" is written as .inf and the float "5" as 5.0. The integer "$1F" is
    // written as 31, that is 1×16+15.
    root->AddOrSetPair("f", TYAMLValue::Create(root, vtFloat, "INF"));
    root->AddOrSetPair("g", TYAMLValue::Create(root, vtFloat, "5"));
    root->AddOrSetPair("i", TYAMLValue::Create(root, vtInteger, "$1F"));
    root->AddOrSetValue("d", 5.0);
    // A currency of 3 units is written as the float 3.0.
    root->AddOrSetValue("c", TCurrency::FromUnits(3));
    const auto doc = DocWith(root);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"f: .inf", "g: 5.0", "i: 31", "d: 5.0", "c: 3.0"}));
    const IYAMLDocumentPtr back = LoadYAMLString(doc->ToYAMLString());
    // Each float key reads back as a float, and "i" reads back as an integer.
    for (const char* k : {"f", "g", "d", "c"})
        QVERIFY2(back->GetRoot()->GetValue(k)->IsFloat(), k);
    QVERIFY(back->GetRoot()->GetValue("i")->IsInteger());
}

void TestEmitter::blockScalars_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("chomping");
    QTest::addColumn<QByteArrayList>("lines");
    // The chomping mode travels as an int in the rows and is cast back at 843.
    const int keep = int(bciKeep);
    const int clip = int(bciClip);
    // With one final break, keep writes "|+" and clip writes "|". With no final break, "|-" is
    // written whatever mode is chosen.
    QTest::newRow("final break, keep") << QByteArray("a\nb\n") << keep << QByteArrayList{"k: |+", "  a", "  b"};
    QTest::newRow("final break, clip") << QByteArray("a\nb\n") << clip << QByteArrayList{"k: |", "  a", "  b"};
    QTest::newRow("no final break") << QByteArray("a\nb") << keep << QByteArrayList{"k: |-", "  a", "  b"};
    // Clip would drop the second final break, so "|+" is written even though clip was asked for;
    // the empty last line is the indent alone.
    QTest::newRow("two final breaks, clip") << QByteArray("a\n\n") << clip << QByteArrayList{"k: |+", "  a", "  "};
    QTest::newRow("inner empty line") << QByteArray("a\n\nb\n") << keep << QByteArrayList{"k: |+", "  a", "  ", "  b"};
    QTest::newRow("leading empty line") << QByteArray("\nb\n") << keep << QByteArrayList{"k: |+", "  ", "  b"};
    QTest::newRow("hash and colon lines") << QByteArray("# not a comment\nkey: value\n") << keep
                                          << QByteArrayList{"k: |+", "  # not a comment", "  key: value"};
    QTest::newRow("inner indentation") << QByteArray("a\n  b\n") << keep << QByteArrayList{"k: |+", "  a", "    b"};
    QTest::newRow("trailing blanks") << QByteArray("a  \nb\n") << keep << QByteArrayList{"k: |+", "  a  ", "  b"};
    QTest::newRow("document marker line") << QByteArray("---\n...\n") << keep << QByteArrayList{"k: |+", "  ---", "  ..."};
    // These last rows cannot be written in block form. A first line that starts with a blank, CR
    // LF, breaks only, a control character, or a blank first line are all written double-quoted
    // with escapes.
    QTest::newRow("first line indented: quoted") << QByteArray(" lead\nx") << keep << QByteArrayList{"k: \" lead\\nx\""};
    QTest::newRow("CR LF: quoted") << QByteArray("a\r\nb\r\n") << keep << QByteArrayList{"k: \"a\\r\\nb\\r\\n\""};
    QTest::newRow("line breaks only: quoted") << QByteArray("\n\n") << keep << QByteArrayList{"k: \"\\n\\n\""};
    QTest::newRow("control character: quoted") << QByteArray("a\x07\nb") << keep << QByteArrayList{"k: \"a\\a\\nb\""};
    QTest::newRow("blank line first: quoted") << QByteArray("  \nb") << keep << QByteArrayList{"k: \"  \\nb\""};
}

void TestEmitter::blockScalars()
{
    QFETCH(QByteArray, text);
    QFETCH(int, chomping);
    QFETCH(QByteArrayList, lines);
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("k", S(text));
    const auto doc = DocWith(root);
    // Literal style turns block scalars on; the row picks the chomping mode.
    doc->GetOptions()->SetBlockScalarStyle(bssLiteral);
    doc->GetOptions()->SetBlockChompingIndicator(TYAMLBlockChompingIndicator(chomping));
    QCOMPARE(B(doc->ToYAMLString()), Crlf(lines));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::quoteAll()
{
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("k", "plain");
    root->AddOrSetValue("n", std::int32_t(3));
    const auto doc = DocWith(root);
    doc->GetOptions()->SetQuoteStrings(true);
    // With QuoteStrings, keys and text values are single-quoted, while the integer 3 stays plain.
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"'k': 'plain'", "'n': 3"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::explicitNull()
{
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("a", std::string(), std::string());
    root->AddOrSetSequence("s", std::string())->AddValue(TYAMLValue::CreateNull());
    const auto doc = DocWith(root);
    // With explicit null, an empty value and a null item are written as "null", where the default
    // leaves "a:" bare as at 600.
    doc->GetOptions()->SetEmitExplicitNull(true);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"a: null", "s:", "  - null"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::mixedFormat()
{
    const auto root = TYAMLMapping::Create(nullptr);
    const IYAMLSequencePtr small = root->AddOrSetSequence("small", std::string());
    // Three items go in flow form and six in block form under yofMixed, as the expected text
    // shows.
    for (int i = 1; i <= 3; ++i)
        small->AddValue(std::int32_t(i), std::string());
    const IYAMLSequencePtr six = root->AddOrSetSequence("six", std::string());
    for (int i = 1; i <= 6; ++i)
        six->AddValue(std::int32_t(i), std::string());
    const IYAMLMappingPtr pair = root->AddOrSetMapping("pair", std::string());
    // In flow form "x, y" is quoted for its comma, and the empty text b is written as null.
    pair->AddOrSetValue("a", std::string("x, y"));
    pair->AddOrSetValue("b", std::string(), std::string());
    const IYAMLSequencePtr withDate = root->AddOrSetSequence("dated", std::string());
    // The sequence holding a timestamp stays in block form under yofMixed, as the expected text
    // shows.
    withDate->AddValue(TYAMLValue::Create(withDate, vtTimestamp, "2024-05-01"));
    const auto doc = DocWith(root);
    doc->GetOptions()->SetFormat(yofMixed);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"small: [1, 2, 3]", "six:", "  - 1", "  - 2", "  - 3", "  - 4", "  - 5", "  - 6",
                                           "pair: {a: 'x, y', b: null}", "dated:", "  - 2024-05-01"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::flowFormat()
{
    const auto doc = BuildMatchFile();
    doc->GetOptions()->SetFormat(yofFlow);
    QByteArray text;
    QCOMPARE(RoundTripDifference(doc, &text), QByteArray());
    // Only the start of the flow text is checked. The multi-line text is double-quoted with
    // escaped breaks, and ":hi" is single-quoted.
    QVERIFY2(text.startsWith("{matches: [{trigger: ':hi', replace: Hello}, {trigger: ':ml', replace: \"line one\\nline two\\n\", word: true}"), text.constData());
}

void TestEmitter::tagsOnCollections()
{
    const auto root = TYAMLMapping::Create(nullptr);
    // The tag follows the key's colon and the contents go on the next lines. Set entries are
    // written as "? a", and a tagged item's tag follows its dash.
    const IYAMLSetPtr set = root->AddOrSetSet("s", std::string("!!set"));
    set->AddValue(std::string("a"), std::string());
    set->AddValue(std::string("b"), std::string());
    root->AddOrSetMapping("m", std::string("!point"))->AddOrSetValue("x", std::int32_t(1));
    const IYAMLSequencePtr list = root->AddOrSetSequence("l", std::string("!list"));
    list->AddMapping(std::string("!item"))->AddOrSetValue("z", std::int32_t(2));
    list->AddSequence(std::string("!inner"))->AddValue(std::int32_t(3), std::string());
    const auto doc = DocWith(root);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"s: !!set", "  ? a", "  ? b", "m: !point", "  x: 1", "l: !list", "  - !item",
                                           "    z: 2", "  - !inner", "    - 3"}));
    QByteArray text;
    QCOMPARE(RoundTripDifference(doc, &text), QByteArray());
    const IYAMLDocumentPtr back = LoadYAMLString(S(text));
    // A local tag such as "!point" survives the read-back of the written text.
    QCOMPARE(B(back->GetRoot()->GetValue("m")->GetTag()), QByteArray("!point"));
    // Without tags the set still reads back as a set.
    doc->GetOptions()->SetEmitTags(false);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    // A tagged root collection.
    const auto tagged = DocWith(TYAMLMapping::Create(nullptr, std::string("!root")));
    tagged->AsMapping()->AddOrSetValue("a", true);
    QCOMPARE(B(tagged->ToYAMLString()), Crlf({"!root", "a: true"}));
    QCOMPARE(B(LoadYAMLString(tagged->ToYAMLString())->GetRoot()->GetTag()), QByteArray("!root"));
}

void TestEmitter::tagsOnScalars()
{
    const auto root = TYAMLMapping::Create(nullptr);
    // "!!str" keeps '123' quoted, and the timestamp is written in its Z form with !!timestamp. A
    // full URI tag uses the !<...> form, and the tag "!a b", which holds a blank, is left out of
    // the output.
    root->AddOrSetValue("s", std::string("123"), std::string("!!str"));
    root->AddOrSetValue("when", EncodeDateTime(2024, 5, 1, 10, 30, 0));
    root->AddOrSetPair("uri", TYAMLValue::Create(root, vtString, "x", "tag:example.org,2024:thing"));
    root->AddOrSetPair("bad", TYAMLValue::Create(root, vtString, "yy", "!a b"));
    const auto doc = DocWith(root);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"s: !!str '123'", "when: !!timestamp 2024-05-01T10:30:00Z",
                                           "uri: !<tag:example.org,2024:thing> x", "bad: yy"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    doc->GetOptions()->SetEmitTags(false);
    // The first 14 bytes are "s: '123'" (8), CR LF (2) and "when" (4). Without the tag, '123' is
    // still quoted so it does not read back as an integer.
    QCOMPARE(B(doc->ToYAMLString()).left(14), QByteArray("s: '123'\r\nwhen"));
}

void TestEmitter::emptySetKeepsItsKind()
{
    // "[]" would read back as a sequence, and a tag line before "!!set {}" would give two tags.
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetSet("s", std::string());
    root->AddOrSetSet("t", std::string("!!set"));
    root->AddOrSetSequence("q", std::string("!list"));
    // The set gets a null and an empty text; the expected text holds the single entry "? null".
    const auto set = TYAMLSet::Create(nullptr);
    set->AddValue(TYAMLValue::CreateNull());
    set->AddValue(std::string(""), std::string());
    root->AddOrSetPair("nulls", set);
    const IYAMLSequencePtr items = root->AddOrSetSequence("items", std::string());
    items->AddSet(std::string("!!set"));
    items->AddMapping(std::string("!m"));
    const auto doc = DocWith(root);
    // Every empty set is written as "!!set {}", with the tag added even when the set had none. An
    // empty tagged sequence is written as "!list []", and tagged empty items use the same inline
    // form.
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"s: !!set {}", "t: !!set {}", "q: !list []", "nulls:", "  ? null", "items:",
                                           "  - !!set {}", "  - !m {}"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    // An empty set at the root becomes a single "!!set {}" line.
    const auto rootSet = DocWith(TYAMLSet::Create(nullptr, std::string("!!set")));
    QCOMPARE(B(rootSet->ToYAMLString()), Crlf({"!!set {}"}));
    QCOMPARE(RoundTripDifference(rootSet), QByteArray());
}

void TestEmitter::comments()
{
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("a", std::string("x"));
    // A line break in a same-line comment is written as a blank, so the comment stays on the
    // value's line.
    root->GetValue("a")->SetComment("same line\nwith a break");
    const IYAMLSequencePtr list = root->AddOrSetSequence("l", std::string());
    // AddComment gives a line above the items, indented at the item level.
    list->AddComment("list comment");
    list->AddValue(std::int32_t(1), std::string())->SetComment("one");
    const auto doc = DocWith(root);
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"a: x # same line with a break", "l:", "  # list comment", "  - 1 # one"}));
    const IYAMLDocumentPtr back = LoadYAMLString(doc->ToYAMLString());
    // The same-line comment does not become part of the value "x".
    QCOMPARE(B(back->GetRoot()->GetValue("a")->AsString()), QByteArray("x"));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

// A text in the emitter's own layout comes back byte for byte, every comment line where it
// stood: at the top, above an item, between keys, above a scalar item, after the last entry,
// bare "#" lines and decorations; a line deeper than what follows it is moved left so that it
// cannot fall into a block scalar above it.
void TestEmitter::commentLinesStayWhereTheyStood_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected"); // empty: the text itself
    QTest::newRow("top of file")
        << QByteArray("# yaml-language-server: $schema=https://example.org/s.json\nglobal_vars:\n  - name: x\n"
                      "    type: echo\nmatches:\n  - trigger: a\n    replace: b\n")
        << QByteArray();
    QTest::newRow("above items, bare and decorated")
        << QByteArray("matches:\n  #\n  #-------\n  # first\n  - trigger: a\n    replace: b\n  #second\n"
                      "  - trigger: c\n    replace: d\n")
        << QByteArray();
    QTest::newRow("between keys of a match")
        << QByteArray("matches:\n  - trigger: a\n    # why this replacement\n    replace: b\n    label: l\n")
        << QByteArray();
    QTest::newRow("above a scalar item")
        << QByteArray("matches:\n  - triggers:\n    - a\n    # the other one\n    - b\n    replace: c\n")
        << QByteArray();
    QTest::newRow("after the last entry and before a later key")
        << QByteArray("matches:\n  - trigger: a\n    replace: b\n# about the imports\nimports:\n  - x.yml\n# the end\n")
        << QByteArray();
    QTest::newRow("same-line comments as written")
        << QByteArray("matches:\n  - trigger: a #x\n    replace: b #  two blanks\n    label: l # plain\n    word: true #\tx\n")
        << QByteArray();
    QTest::newRow("block scalar header comment")
        << QByteArray("matches:\n  - trigger: a\n    replace: |- # two lines\n      one\n      two\n") << QByteArray();
    QTest::newRow("on the dash's line of a mapping item")
        << QByteArray("matches:\n  - # the first\n    trigger: a\n    replace: b\n  -   #tight\n    trigger: c\n")
        << QByteArray("matches:\n  - # the first\n    trigger: a\n    replace: b\n  - #tight\n    trigger: c\n");
    QTest::newRow("on the dash's line, lines above it")
        << QByteArray("matches:\n  - trigger: a\n  # above\n  - # on the dash\n    trigger: c\n    vars:\n"
                      "      - # a var\n        name: v\n")
        << QByteArray();
    QTest::newRow("deep line after a block scalar")
        << QByteArray("matches:\n  - trigger: a\n    replace: |-\n          one\n          two\n        # deep\n    label: l\n")
        << QByteArray("matches:\n  - trigger: a\n    replace: |-\n      one\n      two\n    # deep\n    label: l\n");
}

void TestEmitter::commentLinesStayWhereTheyStood()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // An empty expected column means the text must be written back unchanged.
    if (expected.isEmpty())
        expected = text;
    const IYAMLDocumentPtr doc = LoadYAMLString(text.toStdString());
    // These options match the layout of the row texts, so an unchanged tree is written
    // identically.
    MatchdashOptions(doc);
    QByteArray written = B(doc->ToYAMLString());
    // The writer ends lines with CR LF while the rows use LF, so the output is normalised before
    // comparing.
    written.replace("\r\n", "\n");
    QCOMPARE(written, expected);
    // and what was written reads back as the same tree with the same lines
    const IYAMLDocumentPtr back = LoadYAMLString(written.toStdString());
    // A second load and write must give the same text, so the layout is stable after one pass.
    MatchdashOptions(back);
    QByteArray again = B(back->ToYAMLString());
    again.replace("\r\n", "\n");
    QCOMPARE(again, expected);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

// Comment texts a caller changed are written as texts, not as the lines that were read.
void TestEmitter::changedCommentTextsWin()
{
    // The comment between the items belongs to the second match; its stored text drops the "#" and
    // the blanks, while the written line keeps its source form while unchanged.
    const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n  - trigger: a\n  #  old text\n  - trigger: b\n");
    MatchdashOptions(doc);
    const IYAMLMappingPtr match = doc->GetRoot()->AsMapping()->GetSequence("matches")->GetMapping(1);
    QCOMPARE(match->GetComments(), (TYAMLStrings{"old text"}));
    QVERIFY(B(doc->ToYAMLString()).contains("\r\n  #  old text\r\n"));
    // Assigning through the reference that GetComments returns replaces the list; a changed text
    // is written as "# " plus the text, at the item indent.
    match->GetComments() = {"new text"};
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"matches:", "  - trigger: a", "  # new text", "  - trigger: b"}));
    // Clearing removes the line entirely, with no blank line left in its place.
    match->ClearComments();
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"matches:", "  - trigger: a", "  - trigger: b"}));
    // a same-line comment: as written until its text changes
    const IYAMLDocumentPtr inl = LoadYAMLString("a: 1 #x\n");
    MatchdashOptions(inl);
    QCOMPARE(B(inl->ToYAMLString()), Crlf({"a: 1 #x"}));
    // After SetComment the source spelling "#x" is dropped and the new text is written as "# y".
    inl->GetRoot()->GetValue("a")->SetComment("y");
    QCOMPARE(B(inl->ToYAMLString()), Crlf({"a: 1 # y"}));
}

// The value at a path of keys and indexes ("matches/0/triggers").
IYAMLValuePtr At(const IYAMLDocumentPtr& doc, const QByteArray& path)
{
    IYAMLValuePtr v = doc->GetRoot();
    for (const QByteArray& step : path.split('/')) {
        // Empty steps are skipped, so "" returns the root and "a//b" acts as "a/b". Once v is
        // null, every later step is skipped and null is returned.
        if (step.isEmpty() || !v)
            continue;
        bool isIndex = false;
        // A step that parses as an int is taken as a sequence index, so a mapping key made only of
        // digits cannot be reached through this path.
        const int index = step.toInt(&isIndex);
        v = isIndex ? v->AsSequence()->GetItem(index) : v->GetValue(S(step));
    }
    return v;
}

// A comment on the line of a closing "]" or "}" is the comment of that collection; it is written
// back on the collection's own line, after the collection, so that it reads back as the same
// collection's comment, and a second write gives the same text.
void TestEmitter::commentsAfterClosingBrackets_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QByteArray>("owner"); // the path of the collection that holds the comment
    QTest::newRow("triggers of a match")
        << QByteArray("matches:\n  - triggers: [\":ura:\", \":underrightarrow:\"]  # e.g.: x\xe2\x83\xaf\n"
                      "    replace: \"\\u20ef\"\n")
        << QByteArray("matches:\n  - triggers: [':ura:', ':underrightarrow:'] # e.g.: x\xe2\x83\xaf\n"
                      "    replace: \xe2\x83\xaf\n")
        << QByteArray("matches/0/triggers");
    QTest::newRow("triggers after the first key")
        << QByteArray("matches:\n  - replace: x\n    triggers: [a, b] # two\n")
        << QByteArray("matches:\n  - replace: x\n    triggers: [a, b] # two\n") << QByteArray("matches/0/triggers");
    QTest::newRow("empty sequence")
        << QByteArray("matches:\n  - trigger: a\n    replace: b\n    search_terms: []  # none yet\n")
        << QByteArray("matches:\n  - trigger: a\n    replace: b\n    search_terms: [] # none yet\n")
        << QByteArray("matches/0/search_terms");
    QTest::newRow("empty mapping")
        << QByteArray("params: {} # later\n") << QByteArray("params: {} # later\n") << QByteArray("params");
    // A flow match loses the blanks inside its braces and its needless quotes, while the comment
    // stays on its line.
    QTest::newRow("match on one line")
        << QByteArray("matches:\n  - { trigger: \":a\", replace: \"b\" }  # short one\n  - trigger: c\n    replace: d\n")
        << QByteArray("matches:\n  - {trigger: ':a', replace: b} # short one\n  - trigger: c\n    replace: d\n")
        << QByteArray("matches/0");
    QTest::newRow("empty match on one line")
        << QByteArray("matches:\n  - {} # to fill\n") << QByteArray("matches:\n  - {} # to fill\n")
        << QByteArray("matches/0");
    QTest::newRow("params of a variable")
        << QByteArray("matches:\n  - trigger: d\n    replace: '{{d}}'\n    vars:\n      - name: d\n        type: date\n"
                      "        params: { format: \"%H:%M\" }  # the time\n")
        << QByteArray("matches:\n  - trigger: d\n    replace: '{{d}}'\n    vars:\n      - name: d\n        type: date\n"
                      "        params: {format: '%H:%M'} # the time\n")
        << QByteArray("matches/0/vars/0/params");
    QTest::newRow("params as the first key of an item")
        << QByteArray("vars:\n  - params: {echo: x} # first\n    name: v\n")
        << QByteArray("vars:\n  - params: {echo: x} # first\n    name: v\n") << QByteArray("vars/0/params");
    QTest::newRow("nested flow")
        << QByteArray("a: {b: [1, 2], c: {d: e}} # all of it\n") << QByteArray("a: {b: [1, 2], c: {d: e}} # all of it\n")
        << QByteArray("a");
    QTest::newRow("item of a sequence")
        << QByteArray("l:\n  - [1, 2] # pair\n  - 3\n") << QByteArray("l:\n  - [1, 2] # pair\n  - 3\n")
        << QByteArray("l/0");
    QTest::newRow("root")
        << QByteArray("[a, b] # root\n") << QByteArray("[a, b] # root\n") << QByteArray("");
    // A flow sequence spread over several lines is written on one line, with the comment after its
    // closing bracket.
    QTest::newRow("flow written over lines")
        << QByteArray("matches:\n  - triggers: [\n      a,\n      b\n    ] # two\n    replace: c\n")
        << QByteArray("matches:\n  - triggers: [a, b] # two\n    replace: c\n") << QByteArray("matches/0/triggers");
}

void TestEmitter::commentsAfterClosingBrackets()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QFETCH(QByteArray, owner);
    const IYAMLDocumentPtr doc = LoadYAMLString(text.toStdString());
    // The comment is read before writing; requiring it to be non-empty shows the parser attached
    // it to the owner given in the row.
    const std::string comment = At(doc, owner)->GetComment();
    QVERIFY(!comment.empty());
    MatchdashOptions(doc);
    QByteArray written = B(doc->ToYAMLString());
    written.replace("\r\n", "\n");
    QCOMPARE(written, expected);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    // it reads back as the same collection's comment, and is written the same again
    const IYAMLDocumentPtr back = LoadYAMLString(written.toStdString());
    // After the read-back, the same collection holds the same comment text.
    QCOMPARE(At(back, owner)->GetComment(), comment);
    MatchdashOptions(back);
    QByteArray again = B(back->ToYAMLString());
    again.replace("\r\n", "\n");
    QCOMPARE(again, expected);
}

// A collection written on one line for its comment takes its comment lines above the key; one
// that holds an entry with a comment stays in block form, so that the entry's comment stays, and
// its own comment becomes a line above its entries.
void TestEmitter::oneLineCollectionsAndOtherComments()
{
    const auto root = TYAMLMapping::Create(nullptr);
    const IYAMLSequencePtr list = root->AddOrSetSequence("l", std::string());
    list->AddValue("a", "");
    list->AddValue("b", "");
    list->AddComment("above");
    // The list has a line above it and a same-line comment. It is written on one line with the
    // line above moved over its key.
    list->SetComment("after");
    const IYAMLSequencePtr inner = root->AddOrSetSequence("m", std::string());
    inner->AddValue("c", "")->SetComment("on c");
    // m holds an item with its own comment, so it stays in block form, and its same-line comment
    // becomes a line above its entries.
    inner->SetComment("after m");
    const auto doc = DocWith(root);
    const QByteArray written = Crlf({"# above", "l: [a, b] # after", "m:", "  # after m", "  - c # on c"});
    QCOMPARE(B(doc->ToYAMLString()), written);
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    const IYAMLDocumentPtr back = LoadYAMLString(doc->ToYAMLString());
    QCOMPARE(back->GetRoot()->GetValue("l")->GetComment(), std::string("after"));
    // After the read-back, m's comment is among the lines above its entries (GetComments), not its
    // same-line comment.
    QCOMPARE(back->GetRoot()->GetValue("m")->AsCollection()->GetComments(), TYAMLStrings{"after m"});
    QCOMPARE(B(back->ToYAMLString()), written);
}

// The comment lines above a sequence's first item read back as the sequence's own, whoever
// held them: of the sequence's lines and the first item's, one group only stays apart by a blank
// line, so that a second write gives the text of the first.
void TestEmitter::headerAndFirstItemLinesApart()
{
    // the header a blank line parts from the sequence's first item, and a match whose line a
    // blank line parts from it
    const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n  # header\n\n  - trigger: b\n  # about a\n\n  - trigger: a\n");
    MatchdashOptions(doc);
    const IYAMLSequencePtr matches = doc->GetRoot()->AsMapping()->GetSequence("matches");
    // Both the header lines and the second match's lines were followed by a blank line in the
    // source, and each records BeforeApart as 1.
    QCOMPARE(matches->GetCommentPlaces()->BeforeApart, std::size_t(1));
    QCOMPARE(matches->GetMapping(1)->GetCommentPlaces()->BeforeApart, std::size_t(1));
    // the second match moves to the front, with its line
    const IYAMLValuePtr a = matches->GetItem(1);
    const IYAMLValuePtr b = matches->GetItem(0);
    matches->SetValue(0, a);
    matches->SetValue(1, b);
    QByteArray written = B(doc->ToYAMLString());
    written.replace("\r\n", "\n");
    // The header keeps its blank line. The moved match's line is written directly above it, since
    // only one group stays apart.
    QCOMPARE(written, QByteArray("matches:\n  # header\n\n  # about a\n  - trigger: a\n  - trigger: b\n"));
    const IYAMLDocumentPtr back = LoadYAMLString(written.toStdString());
    MatchdashOptions(back);
    QByteArray again = B(back->ToYAMLString());
    again.replace("\r\n", "\n");
    QCOMPARE(again, written);
    // a first item's lines keep their blank line where the sequence has no lines of its own
    const IYAMLDocumentPtr alone = LoadYAMLString("matches:\n  - trigger: b\n  # about a\n\n  - trigger: a\n");
    MatchdashOptions(alone);
    const IYAMLSequencePtr two = alone->GetRoot()->AsMapping()->GetSequence("matches");
    const IYAMLValuePtr first = two->GetItem(1), second = two->GetItem(0);
    two->SetValue(0, first);
    two->SetValue(1, second);
    written = B(alone->ToYAMLString());
    written.replace("\r\n", "\n");
    QCOMPARE(written, QByteArray("matches:\n  # about a\n\n  - trigger: a\n  - trigger: b\n"));
}

void TestEmitter::markersAndDirectives()
{
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("a", std::int32_t(1));
    // The "!" and "!!" directives use the standard handles and are not written out; only "!e!"
    // appears.
    TYAMLTagDirectives directives{TYAMLTagDirective::Create("!", "!"), TYAMLTagDirective::Create("!!", "tag:yaml.org,2002:"),
                                  TYAMLTagDirective::Create("!e!", "tag:example,2024:")};
    const auto doc = TYAMLDocument::Create(root, TYAMLVersionDirective::YAML_1_1(), &directives);
    doc->GetOptions()->SetEmitDocumentMarkers(true);
    // With markers on, "---" and "..." surround the content and no directive is written.
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"---", "a: 1", "..."}));
    doc->GetOptions()->SetEmitDocumentMarkers(false);
    doc->GetOptions()->SetEmitYAMLDirective(true);
    doc->GetOptions()->SetEmitTagDirectives(true);
    // With markers off, the directives are still followed by "---", and no "..." ends the
    // document; the version comes from YAML_1_1.
    QCOMPARE(B(doc->ToYAMLString()), Crlf({"%YAML 1.1", "%TAG !e! tag:example,2024:", "---", "a: 1"}));
    QCOMPARE(RoundTripDifference(doc), QByteArray());
}

void TestEmitter::fileAndStreamAgree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto doc = BuildMatchFile();
    doc->GetOptions()->SetEmitYAMLDirective(true);
    const std::string file = (dir.path() + "/out.yml").toStdString();
    doc->WriteToFile(file);
    std::ostringstream stream;
    // The stream writer gets the document's options, so its bytes must equal both the file and
    // ToYAMLString.
    TYAMLWriterImpl(doc->GetOptions()).WriteToStream(doc, stream);
    const QByteArray fromFile = ReadFile(QString::fromStdString(file));
    // BuildMatchFile passes no version, so the directive reads "%YAML 1.2".
    QVERIFY(fromFile.startsWith("%YAML 1.2\r\n---\r\nmatches:\r\n"));
    QCOMPARE(fromFile, B(stream.str()));
    QCOMPARE(fromFile, B(doc->ToYAMLString()));
    // A folder that does not exist cannot take the file.
    bool refused = false;
    try {
        // The write must throw an Exception when the target folder does not exist.
        doc->WriteToFile((dir.path() + "/missing/out.yml").toStdString());
    } catch (const Exception&) {
        refused = true;
    }
    QVERIFY(refused);
}

void TestEmitter::everyLineEndsWithCrLf()
{
    const auto doc = BuildMatchFile();
    MatchdashOptions(doc);
    const std::string text = doc->ToYAMLString();
    QVERIFY(!text.empty());
    // The text must end with CR LF.
    QVERIFY(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
    // Every LF must follow a CR, and every CR must precede an LF.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            QVERIFY2(i > 0 && text[i - 1] == '\r', "a line ends with LF alone");
        if (text[i] == '\r')
            QVERIFY2(i + 1 < text.size() && text[i + 1] == '\n', "a lone CR");
    }
}

void TestEmitter::utf16Writer_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bom");
    // Each row pairs an encoding with the bytes its byte-order mark starts with.
    QTest::newRow("UTF-16 LE") << int(TYAMLEncoding::UTF16LE) << QByteArray("\xff\xfe");
    QTest::newRow("UTF-16 BE") << int(TYAMLEncoding::UTF16BE) << QByteArray("\xfe\xff");
    QTest::newRow("UTF-8") << int(TYAMLEncoding::UTF8) << QByteArray("\xef\xbb\xbf");
}

void TestEmitter::utf16Writer()
{
    QFETCH(int, encoding);
    QFETCH(QByteArray, bom);
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetValue("emoji", std::string("\xf0\x9f\x98\x80 caf\xc3\xa9"));
    const auto doc = DocWith(root);
    doc->GetOptions()->SetEncoding(TYAMLEncoding(encoding));
    doc->GetOptions()->SetWriteBOM(true);
    std::ostringstream stream;
    TYAMLWriterImpl(doc->GetOptions()).WriteToStream(doc, stream);
    const QByteArray bytes = B(stream.str());
    QVERIFY(bytes.startsWith(bom));
    QString decoded;
    if (encoding == int(TYAMLEncoding::UTF8)) {
        // The 3-byte UTF-8 mark is skipped before decoding.
        decoded = QString::fromUtf8(bytes.mid(3));
    } else {
        const QByteArray body = bytes.mid(2);
        // Each two bytes form one UTF-16 unit, with the low byte first in LE; the emoji's
        // surrogate pair lands as two QChars that QString reads as one character. For example, the
        // LE bytes 0x65 0x00 give 'e'.
        for (int i = 0; i + 1 < body.size(); i += 2) {
            const uchar a = uchar(body[i]);
            const uchar b = uchar(body[i + 1]);
            decoded += QChar(encoding == int(TYAMLEncoding::UTF16LE) ? ushort(a | (b << 8)) : ushort((a << 8) | b));
        }
    }
    QCOMPARE(decoded, QString::fromUtf8("emoji: \xf0\x9f\x98\x80 caf\xc3\xa9\r\n"));
    // The reader takes the mark and decodes the text back.
    std::istringstream in(stream.str());
    QCOMPARE(RoundTripDifference(doc), QByteArray());
    QCOMPARE(B(LoadYAMLStream(in)->GetRoot()->GetValue("emoji")->AsString()), QByteArray("\xf0\x9f\x98\x80 caf\xc3\xa9"));
}

void TestEmitter::optionsAreCloned()
{
    const IYAMLEmitOptionsPtr options = CreateEmitOptions();
    // The writer is built before the caller sets indent 8, and its output stays at indent 2, so it
    // holds options apart from the caller's object.
    TYAMLWriterImpl writer(options);
    options->SetIndentSize(8);
    const auto root = TYAMLMapping::Create(nullptr);
    root->AddOrSetMapping("a", std::string())->AddOrSetValue("b", true);
    QCOMPARE(B(writer.WriteToString(IYAMLValuePtr(root))), Crlf({"a:", "  b: true"}));
    // The writer's own options still report 2 after the caller's change.
    QCOMPARE(writer.Options()->GetIndentSize(), 2);
    // A writer used twice starts at the same level.
    QCOMPARE(B(writer.WriteToString(IYAMLValuePtr(root))), Crlf({"a:", "  b: true"}));
}

QTEST_APPLESS_MAIN(TestEmitter)
#include "tst_emitter.moc"
