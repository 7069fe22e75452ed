// The document, its options, version and tag directives, and the load and write entry points.
#include "YAML.h"
#include "YAMLClasses.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <fstream>
#include <sstream>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// The file is created or truncated and the bytes are written unchanged. A failed open is recorded
// as a test failure and returns from this helper before anything is written.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The fourteen option values as one text, to compare two option objects.
QByteArray Describe(const IYAMLEmitOptionsPtr& o)
{
    // The fields are joined with commas in the same order as ChangeOption numbers them, so option
    // n is the n-th field. Booleans print as 0 or 1 and the encoding prints through an int cast.
    // For example, after ChangeOption(o, 1) the second field reads 4 instead of 2.
    return QByteArray::number(o->GetFormat()) + "," + QByteArray::number(o->GetIndentSize()) + "," +
           QByteArray::number(o->GetQuoteStrings()) + "," + QByteArray::number(o->GetEmitDocumentMarkers()) + "," +
           QByteArray::number(o->GetMaxLineLength()) + "," + QByteArray::number(int(o->GetEncoding())) + "," +
           QByteArray::number(o->GetWriteBOM()) + "," + QByteArray::number(o->GetEmitTags()) + "," +
           QByteArray::number(o->GetEmitExplicitNull()) + "," + QByteArray::number(o->GetEmitTagDirectives()) + "," +
           QByteArray::number(o->GetEmitYAMLDirective()) + "," + QByteArray::number(o->GetPrettyPrint()) + "," +
           QByteArray::number(o->GetBlockScalarStyle()) + "," + QByteArray::number(o->GetBlockChompingIndicator());
}

// Changes option number n (0 to 13) away from its default.
void ChangeOption(const IYAMLEmitOptionsPtr& o, int n)
{
    // An n outside 0 to 13 matches no case and changes nothing. Each case sets a value that
    // differs from its field in kDefaults, so a single change always alters the Describe text.
    switch (n) {
    case 0: o->SetFormat(yofMixed); break;
    case 1: o->SetIndentSize(4); break;
    case 2: o->SetQuoteStrings(true); break;
    case 3: o->SetEmitDocumentMarkers(true); break;
    case 4: o->SetMaxLineLength(120); break;
    case 5: o->SetEncoding(TYAMLEncoding::UTF16LE); break;
    case 6: o->SetWriteBOM(true); break;
    case 7: o->SetEmitTags(false); break;
    case 8: o->SetEmitExplicitNull(true); break;
    case 9: o->SetEmitTagDirectives(true); break;
    case 10: o->SetEmitYAMLDirective(true); break;
    case 11: o->SetPrettyPrint(false); break;
    case 12: o->SetBlockScalarStyle(bssLiteral); break;
    case 13: o->SetBlockChompingIndicator(bciKeep); break;
    }
}

// This is the Describe text of freshly created options. Indent 2 and line length 80 are the second
// and fifth fields. The eighth and twelfth fields (EmitTags, PrettyPrint) are 1 because
// ChangeOption turns them off to move them away from the default.
const QByteArray kDefaults = "0,2,0,0,80,0,0,1,0,0,0,1,0,0";
} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that suffix.
class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void newDocument();
    void constructorKeepsParts();
    void versionCompatibility_data();
    void versionCompatibility();
    void tagDirectives();
    void optionSetterMinimums_data();
    void optionSetterMinimums();
    void cloneIsIndependent_data();
    void cloneIsIndependent();
    void sharedDefaults();
    void documentOptionsApplyToItsWrites();
    void writeDoesNotChangeDocumentOptions();
    void jsonModeByExtension_data();
    void jsonModeByExtension();
    void loadStream();
    void missingFile();
    void parseExceptionText_data();
    void parseExceptionText();
    void rootConversions();
    void query();
};

void TestDocument::newDocument()
{
    // With no arguments the document gets an empty sequence root with no parent and no tag,
    // default options, version 1.2 and no tag directives.
    const auto doc = TYAMLDocument::Create();
    QVERIFY(doc->IsSequence());
    QCOMPARE(doc->GetRoot()->GetCount(), 0);
    QVERIFY(!doc->GetRoot()->GetParent());
    QVERIFY(doc->GetRoot()->GetTag().empty());
    QCOMPARE(Describe(doc->GetOptions()), kDefaults);
    QCOMPARE(B(doc->GetVersion()->ToString()), QByteArray("1.2"));
    QVERIFY(doc->GetVersion()->IsCompatible(TYAMLVersionDirective::YAML_1_1()));
    QVERIFY(!doc->HasTagDirectives());
    // Each document has its own options object.
    QVERIFY(doc->GetOptions() != TYAMLDocument::Create()->GetOptions());
    // Repeated calls hand back the same object, so a setter called through one GetOptions() result
    // is seen by later writes of the document.
    QCOMPARE(doc->GetOptions().get(), doc->GetOptions().get());
}

void TestDocument::constructorKeepsParts()
{
    const auto root = TYAMLMapping::Create(nullptr);
    // The list is passed by pointer; the document is expected to copy it rather than keep the
    // caller's vector.
    TYAMLTagDirectives list{TYAMLTagDirective::Create("!e!", "tag:example,2024:")};
    const auto doc = TYAMLDocument::Create(root, TYAMLVersionDirective::Create(1, 1), &list);
    // The mapping pointer is cast to IYAMLValue* so that both sides of QCOMPARE have the same
    // pointer type; equality shows the document holds the very object passed in.
    QCOMPARE(doc->GetRoot().get(), dynamic_cast<IYAMLValue*>(root.get()));
    QCOMPARE(B(doc->GetVersion()->ToString()), QByteArray("1.1"));
    // The item is appended after construction, so a count of 1 proves that the document took its
    // own copy of the list.
    list.push_back(TYAMLTagDirective::Create("!f!", "tag:f:"));
    QCOMPARE(int(doc->GetTagDirectives().size()), 1); // the caller keeps its list
    QCOMPARE(B(doc->GetTagDirectives()[0]->GetPrefix()), QByteArray("!e!"));
    // A null version falls back to 1.2, the same version that a document made with no arguments
    // has.
    const auto noVersion = TYAMLDocument::Create(root, nullptr, nullptr);
    QCOMPARE(B(noVersion->GetVersion()->ToString()), QByteArray("1.2"));
    const TYAMLTagDirectives empty;
    // An empty list gives no directives, just as a null list pointer does.
    QVERIFY(!TYAMLDocument::Create(root, nullptr, &empty)->HasTagDirectives());
    QVERIFY(doc->IsMapping());
    QVERIFY(!doc->IsScalar());
    QVERIFY(!doc->IsNull());
}

void TestDocument::versionCompatibility_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("otherMajor");
    QTest::addColumn<int>("otherMinor");
    QTest::addColumn<bool>("compatible");
    QTest::newRow("1.2 / 1.1") << 1 << 2 << 1 << 1 << true;
    QTest::newRow("1.1 / 1.2") << 1 << 1 << 1 << 2 << true;
    QTest::newRow("1.2 / 1.2") << 1 << 2 << 1 << 2 << true;
    QTest::newRow("1.3 / 1.2") << 1 << 3 << 1 << 2 << false;
    QTest::newRow("1.2 / 1.0") << 1 << 2 << 1 << 0 << false;
    QTest::newRow("2.1 / 1.2") << 2 << 1 << 1 << 2 << false;
}

void TestDocument::versionCompatibility()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, otherMajor);
    QFETCH(int, otherMinor);
    QFETCH(bool, compatible);
    const auto v = TYAMLVersionDirective::Create(major, minor);
    QCOMPARE(v->IsCompatible(TYAMLVersionDirective::Create(otherMajor, otherMinor)), compatible);
    // ToString joins major and minor with a dot, so Create(1, 3) prints "1.3".
    QCOMPARE(B(v->ToString()), QByteArray::number(major) + "." + QByteArray::number(minor));
    // A null version is never compatible, whatever the row's own version is.
    QVERIFY(!v->IsCompatible(nullptr));
}

void TestDocument::tagDirectives()
{
    const auto doc = TYAMLDocument::Create();
    // This is a reference to the document's own list, not a copy, so pushing onto it changes the
    // document's directives.
    TYAMLTagDirectives& list = doc->GetTagDirectives();
    QVERIFY(list.empty());
    QCOMPARE(&doc->GetTagDirectives(), &list); // the same list on every call
    const auto d = TYAMLTagDirective::Create("!e!", "tag:example,2024:");
    QCOMPARE(B(d->GetPrefix()), QByteArray("!e!"));
    QCOMPARE(B(d->GetHandle()), QByteArray("tag:example,2024:"));
    // ToString is the prefix, one blank, then the handle, following the order of Create's two
    // arguments as the getters name them.
    QCOMPARE(B(d->ToString()), QByteArray("!e! tag:example,2024:"));
}

void TestDocument::optionSetterMinimums_data()
{
    QTest::addColumn<int>("indentIn");
    QTest::addColumn<int>("indentOut");
    QTest::addColumn<int>("lineIn");
    QTest::addColumn<int>("lineOut");
    // An indent below 1 is raised to 1, and a line length below 80 is raised to 80. For example,
    // -5 becomes 1 and 40 becomes 80; values at or above the minimum are kept unchanged.
    QTest::newRow("below") << 0 << 1 << 40 << 80;
    QTest::newRow("negative") << -5 << 1 << -1 << 80;
    QTest::newRow("at minimum") << 1 << 1 << 80 << 80;
    QTest::newRow("above") << 3 << 3 << 200 << 200;
}

void TestDocument::optionSetterMinimums()
{
    QFETCH(int, indentIn);
    QFETCH(int, indentOut);
    QFETCH(int, lineIn);
    QFETCH(int, lineOut);
    const IYAMLEmitOptionsPtr o = CreateEmitOptions();
    o->SetIndentSize(indentIn);
    o->SetMaxLineLength(lineIn);
    QCOMPARE(o->GetIndentSize(), indentOut);
    QCOMPARE(o->GetMaxLineLength(), lineOut);
}

void TestDocument::cloneIsIndependent_data()
{
    QTest::addColumn<int>("option");
    // There is one row per option number, 0 to 13, matching ChangeOption's cases.
    for (int n = 0; n < 14; ++n)
        QTest::addRow("option %d", n) << n;
}

void TestDocument::cloneIsIndependent()
{
    QFETCH(int, option);
    const IYAMLEmitOptionsPtr original = CreateEmitOptions();
    ChangeOption(original, option);
    const QByteArray changed = Describe(original);
    QVERIFY(changed != kDefaults);
    // The clone must carry the single changed field, so Describe of the clone equals the
    // original's text.
    IYAMLEmitOptionsPtr clone = original->Clone();
    QCOMPARE(Describe(clone), changed); // every value copied
    // A second field is changed in the clone only; the modulo wraps option 13 round to field 0, so
    // the field always differs from the one already changed.
    ChangeOption(clone, (option + 1) % 14);
    QCOMPARE(Describe(original), changed); // the clone's change stays in the clone
    const IYAMLEmitOptionsPtr fresh = CreateEmitOptions();
    // A third field is changed in the original only, so the two now differ in at least the fields
    // changed at 201 and 204.
    ChangeOption(original, (option + 2) % 14);
    QVERIFY(Describe(clone) != Describe(original));
    clone.reset();
    // Encoding is field 5. The original holds UTF16LE when option is 5, or when option is 3
    // because (3 + 2) % 14 is 5. For option 4 the change lands only in the clone, which was
    // released at 206, so the original stays UTF8.
    QCOMPARE(original->GetEncoding(), option == 5 || (option + 2) % 14 == 5 ? TYAMLEncoding::UTF16LE : TYAMLEncoding::UTF8);
    // fresh was created before the original's second change and still reads as defaults, so
    // CreateEmitOptions hands out a separate object each time.
    QCOMPARE(Describe(fresh), kDefaults);
}

void TestDocument::sharedDefaults()
{
    // The shared emit defaults match a fresh options object. The shared parser defaults overwrite
    // duplicate keys and leave JSON mode off, and each call returns the same parser options
    // object.
    QCOMPARE(Describe(DefaultEmitOptions()), kDefaults);
    QCOMPARE(int(DefaultParserOptions()->GetDuplicateKeyBehavior()), int(dkOverwrite));
    QVERIFY(!DefaultParserOptions()->GetJSONMode());
    QCOMPARE(DefaultParserOptions().get(), DefaultParserOptions().get());
}

void TestDocument::documentOptionsApplyToItsWrites()
{
    // Two documents are loaded from identical text so that only the options change at 223 can
    // explain a difference in their output.
    const IYAMLDocumentPtr a = LoadYAMLString("list:\n  - x\n");
    const IYAMLDocumentPtr b = LoadYAMLString("list:\n  - x\n");
    a->GetOptions()->SetIndentSize(4);
    // Only a picks up indent 4. Both outputs end their lines with CR LF even though the source
    // text used LF.
    QCOMPARE(B(a->ToYAMLString()), QByteArray("list:\r\n    - x\r\n"));
    QCOMPARE(B(b->ToYAMLString()), QByteArray("list:\r\n  - x\r\n"));
    // WriteDocumentToString writes with the document's own options, giving the same text as
    // ToYAMLString.
    QCOMPARE(B(WriteDocumentToString(a)), B(a->ToYAMLString()));
}

void TestDocument::writeDoesNotChangeDocumentOptions()
{
    const IYAMLDocumentPtr doc = LoadYAMLString("a: 1\n");
    // The encoding is moved off its default before the writes, so any reset of it by WriteToFile
    // or ToYAMLString would show in the description compared at 237.
    doc->GetOptions()->SetEncoding(TYAMLEncoding::UTF16BE);
    const QByteArray before = Describe(doc->GetOptions());
    QTemporaryDir dir;
    // The temporary folder and the file written into it are removed when dir goes out of scope at
    // the end of the test.
    doc->WriteToFile((dir.path() + "/x.yml").toStdString());
    doc->ToYAMLString();
    QCOMPARE(Describe(doc->GetOptions()), before);
}

void TestDocument::jsonModeByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("json");
    // The rows show that the extension match ignores case, that only the file's own extension
    // counts (a folder named ".json.d" does not), and that a bare name "json" with no dot is read
    // as YAML.
    QTest::newRow(".json") << "data.json" << true;
    QTest::newRow(".JSON") << "data.JSON" << true;
    QTest::newRow(".Json") << "data.Json" << true;
    QTest::newRow(".yml") << "matches.yml" << false;
    QTest::newRow("json in folder name only") << "x.json.d/matches.yml" << false;
    QTest::newRow("no extension") << "json" << false;
}

void TestDocument::jsonModeByExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, json);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + "/" + name;
    // mkpath creates the intermediate folder for the "x.json.d" row; for the other rows the path
    // already exists.
    QDir().mkpath(QFileInfo(path).path());
    // A flow mapping with an unquoted key loads as YAML but is refused in JSON mode, so whether
    // the load throws shows which mode the file name chose.
    WriteText(path, "{key: plain}\n"); // an unquoted key: YAML, not JSON
    const IYAMLParserOptionsPtr mine = CreateParserOptions();
    // Both a null options pointer, which falls back to the shared defaults, and caller-made
    // options must give the same result for each row.
    for (const IYAMLParserOptionsPtr& options : {IYAMLParserOptionsPtr(), mine}) {
        bool refused = false;
        try {
            const IYAMLDocumentPtr doc = LoadYAMLFile(path.toStdString(), options);
            QCOMPARE(B(doc->GetRoot()->GetValue("key")->AsString()), QByteArray("plain"));
        } catch (const EYAMLParseException&) {
            refused = true;
        }
        // The load throws exactly when the row's name ends in a JSON extension.
        QCOMPARE(refused, json);
    }
    // Neither the caller's options nor the shared ones were switched.
    QVERIFY(!mine->GetJSONMode());
    QVERIFY(!DefaultParserOptions()->GetJSONMode());
    const QString yml = dir.path() + "/after.yml";
    WriteText(yml, "key: plain\n");
    // A later plain .yml load still parses as YAML, so the JSON mode chosen for an earlier file
    // did not stick to the shared options.
    QCOMPARE(B(LoadYAMLFile(yml.toStdString())->GetRoot()->GetValue("key")->AsString()), QByteArray("plain"));
}

void TestDocument::loadStream()
{
    std::istringstream in("a: [1, 2]\n");
    // With no options argument the stream is read with the shared defaults; the flow sequence "[1,
    // 2]" gives a count of 2.
    const IYAMLDocumentPtr doc = LoadYAMLStream(in);
    QCOMPARE(doc->GetRoot()->GetValue("a")->GetCount(), 2);
    const IYAMLParserOptionsPtr strict = CreateParserOptions();
    // dkError makes a repeated key a parse error, where the default dkOverwrite would let the
    // second "a" replace the first.
    strict->SetDuplicateKeyBehavior(dkError);
    std::istringstream dup("a: 1\na: 2\n");
    bool refused = false;
    try {
        LoadYAMLStream(dup, strict);
    } catch (const EYAMLParseException&) {
        refused = true;
    }
    QVERIFY(refused);
}

void TestDocument::missingFile()
{
    QTemporaryDir dir;
    bool refused = false;
    try {
        // The parse-exception handler comes first, so a parse exception fails the test even if it
        // would also match the general Exception handler below it.
        LoadYAMLFile((dir.path() + "/none.yml").toStdString());
    } catch (const EYAMLParseException&) {
        QFAIL("a missing file is no parse error");
    } catch (const Exception& e) {
        refused = QByteArray(e.what()).startsWith("Cannot open file \"");
    }
    QVERIFY(refused);
}

void TestDocument::parseExceptionText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("example") << QByteArray("Expected value") << 3 << 7 << QByteArray("Expected value at line 3, column 7");
    QTest::newRow("first place") << QByteArray("x") << 1 << 1 << QByteArray("x at line 1, column 1");
}

void TestDocument::parseExceptionText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QByteArray, message);
    const EYAMLParseException e(text.toStdString(), line, column);
    QCOMPARE(QByteArray(e.what()), message);
    QCOMPARE(e.Line(), line);
    QCOMPARE(e.Column(), column);
    // A real parse error carries its place too.
    try {
        LoadYAMLString("a: 1\nb: [1, 2\n");
        QFAIL("no parse error");
    } catch (const EYAMLParseException& p) {
        QVERIFY(p.Line() >= 2);
        QVERIFY(QByteArray(p.what()).contains(" at line " + QByteArray::number(p.Line()) + ", column " +
                                               QByteArray::number(p.Column())));
    }
}

void TestDocument::rootConversions()
{
    // The root is a one-item sequence, so AsSequence succeeds and AsMapping must throw.
    const IYAMLDocumentPtr doc = LoadYAMLString("- a\n");
    QVERIFY(doc->AsSequence());
    bool raised = false;
    try {
        doc->AsMapping();
    } catch (const Exception& e) {
        // The message must match exactly, so nothing follows the final colon and blank for this
        // root.
        raised = QByteArray(e.what()) == "Value is not a mapping : ";
    }
    QVERIFY(raised);
    // Empty text loads as a null root, and a null root also counts as a scalar.
    const IYAMLDocumentPtr empty = LoadYAMLString("");
    QVERIFY(empty->IsNull());
    QVERIFY(empty->IsScalar());
}

void TestDocument::query()
{
    const IYAMLDocumentPtr doc = LoadYAMLString("matches:\n  - trigger: a\n  - trigger: b\n");
    // The [*] step selects every item, so the query collects one trigger per match, giving 2, with
    // "b" at index 1.
    const IYAMLSequencePtr all = doc->Query("$.matches[*].trigger");
    QCOMPARE(all->GetCount(), 2);
    QCOMPARE(B(all->GetString(1)), QByteArray("b"));
    IYAMLValuePtr one = TYAMLValue::CreateNull();
    // QuerySingle reports whether a match was found and writes the value into its out parameter,
    // which is preset to a null value.
    QVERIFY(doc->QuerySingle("$.matches[0].trigger", one));
    QCOMPARE(B(one->AsString()), QByteArray("a"));
    const IYAMLValuePtr matches = doc->GetRoot()->GetValue("matches");
    // Query on a collection treats "$" as that collection, so "$[1]" here indexes the matches
    // sequence itself.
    QCOMPARE(matches->AsCollection()->Query("$[1].trigger")->GetCount(), 1);
}

QTEST_APPLESS_MAIN(TestDocument)
#include "tst_document.moc"
