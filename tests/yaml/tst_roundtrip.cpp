// Round trip: every tree the emitter writes reads back with the same kinds and texts, for
// generated documents under every layout option and for every hub sample file the library reads.
#include "YAML.h"
#include "YAMLClasses.h"
#include "YAMLUtils.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <yaml.h>

#include <filesystem>
#include <random>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// libyaml's event parse of a text: empty when it reads, else its complaint. Espanso itself reads
// the files Matchdash writes with a standard YAML reader, so what we write must be standard YAML.
QByteArray LibyamlComplaint(const std::string& text)
{
    // yaml_parser_initialize returns zero on failure, and the parser must not be used or deleted
    // then.
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser))
        return "no parser";
    // libyaml reads the bytes in place; text must outlive the parser, which it does because both
    // end with this call.
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    QByteArray complaint;
    // Pulls events until the stream end or the first error; a single parse error ends the loop.
    for (;;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event)) {
            // problem_mark.line counts from zero, so one is added to give the line as an editor
            // shows it.
            complaint = QByteArray(parser.problem ? parser.problem : "error") + " at line " +
                        QByteArray::number(qulonglong(parser.problem_mark.line + 1));
            break;
        }
        // The type is read before the event is deleted, because deleting it clears the event.
        const bool end = event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
        if (end)
            break;
    }
    yaml_parser_delete(&parser);
    return complaint;
}

// Texts that trip plain scalars, keys and block scalars.
const char* const kHardTexts[] = {
    "(tm)", "(c)", "$(date)", "TRUE", "NULL", "INF", "NAN", "-_-", "C#", "http://x.org/a#b", "a: b", "x #y", "a:",
    ":a", "- item", "-", "?", "? x", "---", "...", "Yes", "No", "no", "on", "Off", "~", "null", "true", "123", "-7",
    "0044123", "1.5", "1.50", "1e5", "0x1F", "0o17", "0b101", ".inf", "-.inf", ".nan", "1_000", "2024-05-01",
    "2024-05-01T10:30:00Z", "12:30", " x", "x ", "it's", "a\\b", "\"q\"", "tab\there", "", "@home", "%Y-%m-%d",
    "Hi [[name]]", "{x}", "a, b", "&anchor", "*alias", "!tag", "|", ">", "`cmd`", "#hash", "a # b", "<<", "=",
    "line one\nline two", "line one\nline two\n", "ends\n\n", "\nleading", " indented\nsecond", "crlf\r\nline",
    "cr\ronly", "\t\ttabs", "caf\xc3\xa9", "\xe2\x9c\x93 check", "\xf0\x9f\x98\x80", "nbsp\xc2\xa0here",
    "sep\xe2\x80\xa8line", "bom\xef\xbb\xbfmid", "nul\x01" "ctl", "\x1b[1m", "# a\n# b\n", "key: value\n- item\n",
    "(((x)))", "$$$", "a|b|c", "100%", "\\n",
};

// What is wrong with writing doc and reading it back: a difference of the trees, the reader's
// refusal, or libyaml's complaint about the text; empty when nothing is. text receives the text.
QByteArray RoundTripFault(const IYAMLDocumentPtr& doc, std::string& text)
{
    // libyaml is asked only when the library's own read-back finds no difference, so a report
    // names one fault, the library's first.
    QByteArray diff = ReadBackDifference(doc, text);
    if (diff.isEmpty()) {
        const QByteArray complaint = LibyamlComplaint(text);
        if (!complaint.isEmpty())
            diff = "libyaml refuses it: " + complaint;
    }
    return diff;
}

// Encodes one code point as UTF-8 by its range. For example 0xE9 is below 0x800, so it gives
// 0xC0|3 = 0xC3 and then 0x80|0x29 = 0xA9. The code does not check values above 0x10FFFF or
// surrogates; callers must avoid them.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Builds random documents from one seeded engine. The same seed always gives the same sequence of
// documents, as long as the order of Pick calls stays unchanged; reordering any call changes every
// document after it.
class TGenerator {
public:
    explicit TGenerator(std::uint32_t seed) : FRandom(seed) {}

    // Uniform over 0 to n-1 inclusive; n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }

    std::string RandomUnicode()
    {
        // Each row is an inclusive range of code points. A row is chosen uniformly, then a point
        // inside it, so small rows are drawn as often as large ones.
        static const char32_t ranges[][2] = {{0x20, 0x7E},     {0x00, 0x1F},     {0x7F, 0x7F},   {0x80, 0xFF},
                                             {0x0100, 0x024F}, {0x0300, 0x036F}, {0x0400, 0x04FF}, {0x2000, 0x206F},
                                             {0x3040, 0x30FF}, {0x4E00, 0x4FFF}, {0xFEFF, 0xFEFF}, {0xE000, 0xF8FF},
                                             {0x1F300, 0x1F6FF}, {0x10000, 0x10FFFF}};
        std::string out;
        // Zero to eleven code points, so an empty string can come out.
        const int length = Pick(12);
        for (int i = 0; i < length; ++i) {
            const auto& r = ranges[Pick(int(std::size(ranges)))];
            char32_t cp = r[0] + char32_t(Pick(int(r[1] - r[0] + 1)));
            // Surrogate code points cannot be encoded in UTF-8, so any that come up are replaced
            // by U+FFFD.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            AppendUtf8(out, cp);
        }
        return out;
    }

    std::string Text()
    {
        // Half the time one hard text alone, a quarter of the time random text, and a quarter a
        // hard text followed by random text.
        switch (Pick(4)) {
        case 0: return RandomUnicode();
        case 1: return kHardTexts[Pick(int(std::size(kHardTexts)))] + RandomUnicode();
        default: return kHardTexts[Pick(int(std::size(kHardTexts)))];
        }
    }

    std::string Key()
    {
        std::string k = Text();
        return k == "<<" ? "merge" : k; // "<<" is the merge key
    }

    // Makes a scalar of a random kind with text of that kind: types 0 to 6 each have a one-in-nine
    // chance, and strings take the remaining two-in-nine.
    IYAMLValuePtr Scalar(const IYAMLValuePtr& parent)
    {
        static const char* const booleans[] = {"true", "false", "True", "False", "yes", "no", "On", "off", "YES", "NO"};
        static const char* const integers[] = {"0", "-5", "+3", "0044123", "0x1F", "0xFFFFFFFF", "0o17", "0b101",
                                               "123456789012345678", "-9223372036854775808"};
        static const char* const floats[] = {"1.5", "1.50", "-0.25", "1e5", "2.5E-3", ".inf", "-.inf", ".NaN", "+.inf", "10.0"};
        static const char* const stamps[] = {"2024-05-01", "2024-05-01T10:30:00Z", "2024-05-01 10:30:00",
                                             "2024-05-01T10:30:00+02:00", "1999-12-31T23:59:59.5Z"};
        switch (Pick(9)) {
        // Half of nulls have empty text, a quarter "~" and a quarter "null".
        case 0: return TYAMLValue::Create(parent, vtNull, Pick(2) ? std::string() : std::string(Pick(2) ? "~" : "null"));
        case 1: return TYAMLValue::Create(parent, vtBoolean, booleans[Pick(int(std::size(booleans)))]);
        case 2: return TYAMLValue::Create(parent, vtInteger, integers[Pick(int(std::size(integers)))]);
        // The engine gives 32 unsigned bits; subtracting 2^31 spreads the value over the signed
        // 32-bit range, negatives included.
        case 3: return TYAMLValue::Create(parent, vtInteger, std::to_string(std::int64_t(FRandom()) - (1LL << 31)));
        case 4: return TYAMLValue::Create(parent, vtFloat, floats[Pick(int(std::size(floats)))]);
        case 5: {
            // ldexp scales by a power of two from -40 to 39. For example 3 with exponent -1 gives
            // 1.5, so the texts cover very small and very large magnitudes.
            const double d = std::ldexp(double(FRandom()) - 2147483648.0, Pick(80) - 40);
            return TYAMLValue::Create(parent, vtFloat, FloatToYAMLText(d));
        }
        case 6: return TYAMLValue::Create(parent, vtTimestamp, stamps[Pick(int(std::size(stamps)))]);
        default: return TYAMLValue::Create(parent, vtString, Text());
        }
    }

    // Adds random children to a collection, filling each child collection before it is attached to
    // node.
    void Fill(const IYAMLValuePtr& node, int depth)
    {
        // Zero to five children near the top, and zero to two below depth 3, which keeps documents
        // small.
        const int count = Pick(depth > 3 ? 3 : 6);
        for (int i = 0; i < count; ++i) {
            IYAMLValuePtr child;
            // Below depth 4 only scalars are made, which ends the recursion. Above it, mapping,
            // sequence and set each have a one-in-twelve chance.
            const int kind = depth > 4 ? 9 : Pick(12);
            // kind is drawn before this test even for sets, so the random sequence is the same
            // whichever branch runs.
            if (node->IsSet()) {
                // Set members are scalars: the reader takes no collection as a set member.
                node->AsSet()->AddValue(Pick(3) ? TYAMLValue::Create(node, vtString, Text()) : Scalar(node));
                continue;
            }
            if (kind == 0)
                child = TYAMLMapping::Create(node, Pick(6) ? std::string() : std::string("!m"));
            else if (kind == 1)
                child = TYAMLSequence::Create(node, Pick(6) ? std::string() : std::string("!s"));
            else if (kind == 2)
                child = TYAMLSet::Create(node, Pick(2) ? std::string() : std::string("!!set"));
            else
                child = Scalar(node);
            if (!child->IsScalar())
                Fill(child, depth + 1);
            // Mappings take keyed pairs through the private interface; every other non-set
            // collection here is a sequence.
            if (node->IsMapping())
                std::dynamic_pointer_cast<IYAMLMappingPrivate>(node)->AddOrSetPair(Key(), child);
            else
                node->AsSequence()->AddValue(child);
        }
    }

    // Picks a root (three in five a mapping, one in five each a sequence or a scalar), fills it,
    // and sets random emit options, so each layout option meets many trees.
    IYAMLDocumentPtr Document()
    {
        IYAMLValuePtr root;
        switch (Pick(5)) {
        case 0: root = TYAMLSequence::Create(nullptr); break;
        case 1: root = Scalar(nullptr); break;
        default: root = TYAMLMapping::Create(nullptr); break;
        }
        if (!root->IsScalar())
            Fill(root, 0);
        const IYAMLDocumentPtr doc = TYAMLDocument::Create(root, nullptr, nullptr);
        const IYAMLEmitOptionsPtr o = doc->GetOptions();
        o->SetIndentSize(1 + Pick(4));
        // Each cast takes 0 to 2, so these enums need at least three values starting at zero.
        o->SetFormat(TYAMLOutputFormat(Pick(3)));
        o->SetBlockScalarStyle(TYAMLBlockScalarStyle(Pick(3)));
        o->SetBlockChompingIndicator(TYAMLBlockChompingIndicator(Pick(3)));
        o->SetQuoteStrings(Pick(8) == 0);
        o->SetEmitTags(Pick(4) != 0);
        o->SetEmitExplicitNull(Pick(2) == 0);
        o->SetEmitDocumentMarkers(Pick(4) == 0);
        o->SetEmitYAMLDirective(Pick(6) == 0);
        return doc;
    }

private:
    // Engine shared by every Pick and by the raw draws in Scalar.
    std::mt19937 FRandom;
};
} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void generatedDocuments();
    void hubSampleFiles();
};

void TestRoundTrip::generatedDocuments()
{
    // A fixed seed; MDYAML_RT_SEED runs another one to explore.
    const std::uint32_t seed = qEnvironmentVariableIsSet("MDYAML_RT_SEED") ? qEnvironmentVariableIntValue("MDYAML_RT_SEED") : 20261215u;
    qInfo("round-trip seed: %u", seed);
    TGenerator gen(seed);
    int differences = 0;
    QByteArray first;
    // Every document is checked even after a failure, so the final message gives the total count.
    const int documents = 3000;
    for (int n = 0; n < documents; ++n) {
        const IYAMLDocumentPtr doc = gen.Document();
        std::string text;
        const QByteArray diff = RoundTripFault(doc, text);
        if (!diff.isEmpty()) {
            // Only the first failing document keeps its full text for the final message.
            if (++differences == 1)
                first = "document " + QByteArray::number(n) + ": " + diff + "\n" + B(text);
            // At most twenty failures are logged, and their texts only when MDYAML_RT_TEXT is set.
            if (differences <= 20)
                qWarning("document %d: %s%s", n, diff.constData(), qEnvironmentVariableIsSet("MDYAML_RT_TEXT") ? ("\n" + B(text)).constData() : "");
        }
    }
    QVERIFY2(differences == 0, (QByteArray::number(differences) + " of " + QByteArray::number(documents) +
                                " documents differ; first: " + first).constData());
}

void TestRoundTrip::hubSampleFiles()
{
    // MS_TEST_DATA_DIR comes from the build; a missing directory fails at once instead of reading
    // zero files.
    const std::filesystem::path hub = std::filesystem::path(MS_TEST_DATA_DIR) / "espanso-hub-sample";
    QVERIFY2(std::filesystem::exists(hub), "the hub sample is missing from tests/data");
    int read = 0;
    int refused = 0;
    QByteArrayList differences;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(hub)) {
        const std::string ext = entry.path().extension().string();
        // The extension test is case-sensitive and exact, so other spellings are skipped.
        if (!entry.is_regular_file() || (ext != ".yml" && ext != ".yaml"))
            continue;
        IYAMLDocumentPtr doc;
        try {
            // Files the reader refuses are counted, not failed; only files it accepts must survive
            // a round trip.
            doc = LoadYAMLFile(entry.path().string());
        } catch (const EYAMLParseException&) {
            ++refused; // the dialect's refusals are the reader's concern
            continue;
        }
        ++read;
        // Matchdash's save options, then the defaults, then a flow layout.
        for (int layout = 0; layout < 3; ++layout) {
            // The same document is written three times. Each pass sets all three options it
            // changes, so earlier passes do not leak into later ones.
            const IYAMLEmitOptionsPtr o = doc->GetOptions();
            o->SetBlockScalarStyle(layout == 0 ? bssLiteral : bssNone);
            o->SetBlockChompingIndicator(layout == 0 ? bciKeep : bciClip);
            o->SetFormat(layout == 2 ? yofFlow : yofBlock);
            std::string text;
            // Every failing file and layout is collected, so one run lists them all.
            const QByteArray diff = RoundTripFault(doc, text);
            if (!diff.isEmpty())
                differences << QByteArray::fromStdString(entry.path().string()) + " (layout " +
                                   QByteArray::number(layout) + "): " + diff;
        }
    }
    qInfo("hub sample: %d files read and written back, %d refused by the reader", read, refused);
    // Guards against a sample that yields no readable file, which would otherwise pass with
    // nothing checked.
    QVERIFY(read > 0);
    QVERIFY2(differences.isEmpty(), differences.join('\n').constData());
}

QTEST_APPLESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
