// The value model: kinds, typed conversions, the tag check, texts, parent links, freeing.
#include "YAMLClasses.h"
#include "YAMLTagInfo.h"
#include "YAMLUtils.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// Builds an unparented scalar; a tag given here is checked on creation and can change the kind and
// the text, as tagCheck shows.
IYAMLValuePtr Scalar(TYAMLValueType type, const QByteArray& text, const QByteArray& tag = QByteArray())
{
    return TYAMLValue::Create(nullptr, type, S(text), S(tag));
}

} // namespace

class TestValues : public QObject {
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void asInteger_data();
    void asInteger();
    void asIntegerErrors_data();
    void asIntegerErrors();
    void asFloat_data();
    void asFloat();
    void asFloatIgnoresLocale();
    void asCurrency_data();
    void asCurrency();
    void asBoolean_data();
    void asBoolean();
    void kindMismatch_data();
    void kindMismatch();
    void conversions_data();
    void conversions();
    void dateTimes();
    void tagCheck_data();
    void tagCheck();
    void tagCheckErrors_data();
    void tagCheckErrors();
    void tagSettersRunNoCheck();
    void tagInfoConstructor();
    void toString_data();
    void toString();
    void asString();
    void lookupsOnNonMappings();
    void parentLinks();
    void parentOfReplacedAndLooseNodes();
    void deepTreesAreFreed_data();
    void deepTreesAreFreed();
    void collectionComments();
};

void TestValues::kinds_data()
{
    QTest::addColumn<int>("type");
    // Each letter in the row's text names one Is* test that must answer true; all the others must
    // answer false.
    QTest::addColumn<QByteArray>("flags"); // N B I F S Q M T X A Z: which Is* answer true; c scalar, n numeric
    QTest::newRow("null") << int(vtNull) << QByteArray("N c");
    QTest::newRow("boolean") << int(vtBoolean) << QByteArray("B c");
    QTest::newRow("integer") << int(vtInteger) << QByteArray("I c n");
    QTest::newRow("float") << int(vtFloat) << QByteArray("F c n");
    QTest::newRow("string") << int(vtString) << QByteArray("S c");
    // A timestamp uses Z, since T is not used.
    QTest::newRow("timestamp") << int(vtTimestamp) << QByteArray("Z c");
    // An alias counts as neither scalar nor numeric.
    QTest::newRow("alias") << int(vtAlias) << QByteArray("A");
    QTest::newRow("sequence") << int(vtSequence) << QByteArray("Q");
    QTest::newRow("mapping") << int(vtMapping) << QByteArray("M");
    QTest::newRow("set") << int(vtSet) << QByteArray("X");
}

void TestValues::kinds()
{
    QFETCH(int, type);
    QFETCH(QByteArray, flags);
    IYAMLValuePtr v;
    switch (type) {
    case vtSequence: v = TYAMLSequence::Create(nullptr); break;
    case vtMapping: v = TYAMLMapping::Create(nullptr); break;
    case vtSet: v = TYAMLSet::Create(nullptr); break;
    // Every type that isn't a collection, alias included, is made as a scalar with text "x"; no
    // reader is called, so that text needs to be no valid value.
    default: v = Scalar(TYAMLValueType(type), "x"); break;
    }
    const QList<QByteArray> f = flags.split(' ');
    QCOMPARE(int(v->GetValueType()), type);
    QCOMPARE(v->IsNull(), f.contains("N"));
    QCOMPARE(v->IsBoolean(), f.contains("B"));
    QCOMPARE(v->IsInteger(), f.contains("I"));
    QCOMPARE(v->IsFloat(), f.contains("F"));
    QCOMPARE(v->IsString(), f.contains("S"));
    QCOMPARE(v->IsTimestamp(), f.contains("Z"));
    QCOMPARE(v->IsAlias(), f.contains("A"));
    QCOMPARE(v->IsSequence(), f.contains("Q"));
    QCOMPARE(v->IsMapping(), f.contains("M"));
    QCOMPARE(v->IsSet(), f.contains("X"));
    QCOMPARE(v->IsScalar(), f.contains("c"));
    QCOMPARE(v->IsNumeric(), f.contains("n"));
}

void TestValues::asInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("hex") << QByteArray("0x1F") << qint64(31);
    QTest::newRow("hex capital X") << QByteArray("0X1f") << qint64(31);
    // Hex text of up to eight digits is read as 32 bits, so 0xFFFFFFFF is -1 and not 4294967295.
    QTest::newRow("eight F digits: -1") << QByteArray("0xFFFFFFFF") << qint64(-1);
    // Leading zeros in hex don't count against the digit limit, while 0x1FFFFFFFF in
    // asIntegerErrors fails.
    QTest::newRow("leading zeros in hex") << QByteArray("0x000000001") << qint64(1);
    QTest::newRow("octal") << QByteArray("0o17") << qint64(15);
    QTest::newRow("binary") << QByteArray("0b101") << qint64(5);
    QTest::newRow("negative") << QByteArray("-12") << qint64(-12);
    QTest::newRow("plus") << QByteArray("+12") << qint64(12);
    QTest::newRow("leading zeros") << QByteArray("0044123") << qint64(44123);
    // Decimal text is read as unsigned 64 bits and then taken as signed: 2^64 - 1 becomes -1.
    QTest::newRow("largest unsigned: -1") << QByteArray("18446744073709551615") << qint64(-1);
    // 2^63 lies beyond the signed range and comes out as the most negative qint64.
    QTest::newRow("above signed range") << QByteArray("9223372036854775808") << std::numeric_limits<qint64>::min();
    // Empty text reads as 0 instead of failing.
    QTest::newRow("empty") << QByteArray("") << qint64(0);
    // The value readers trim blanks, whereas TryStrToInt64 rejects a leading blank.
    QTest::newRow("blanks trimmed") << QByteArray(" 42 ") << qint64(42);
}

void TestValues::asInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, value);
    QCOMPARE(qint64(Scalar(vtInteger, text)->AsInteger()), value);
}

void TestValues::asIntegerErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    // Octal and binary texts name the bad digit; all other failures give the general message.
    QTest::newRow("octal digit 9") << QByteArray("0o19") << QByteArray("Invalid octal digit \"9\" in value \"0o19\"");
    QTest::newRow("binary digit 2") << QByteArray("0b102") << QByteArray("Invalid binary digit \"2\" in value \"0b102\"");
    QTest::newRow("nine hex digits") << QByteArray("0x1FFFFFFFF") << QByteArray("'0x1FFFFFFFF' is not a valid integer value");
    QTest::newRow("word") << QByteArray("abc") << QByteArray("'abc' is not a valid integer value");
    QTest::newRow("underscores") << QByteArray("1_000") << QByteArray("'1_000' is not a valid integer value");
    QTest::newRow("fraction") << QByteArray("1.5") << QByteArray("'1.5' is not a valid integer value");
}

void TestValues::asIntegerErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    const IYAMLValuePtr v = Scalar(vtInteger, text);
    // MessageOf returns the text of the exception the call throws, so the full message is
    // compared.
    QCOMPARE(MessageOf([&] { v->AsInteger(); }), message);
}

void TestValues::asFloat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    QTest::newRow(".NaN") << QByteArray(".NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow(".nan") << QByteArray(".nan") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow(".inf") << QByteArray(".inf") << std::numeric_limits<double>::infinity();
    // The YAML special texts are read regardless of case and with an optional sign.
    QTest::newRow("+.INF") << QByteArray("+.INF") << std::numeric_limits<double>::infinity();
    QTest::newRow("-.Inf") << QByteArray("-.Inf") << -std::numeric_limits<double>::infinity();
    // The capital texts that FormatFloat writes are read back too.
    QTest::newRow("INF of the general float text") << QByteArray("INF") << std::numeric_limits<double>::infinity();
    QTest::newRow("-INF") << QByteArray("-INF") << -std::numeric_limits<double>::infinity();
    QTest::newRow("NAN") << QByteArray("NAN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("1.5") << QByteArray("1.5") << 1.5;
    QTest::newRow("1.50") << QByteArray("1.50") << 1.5;
    QTest::newRow("exponent") << QByteArray("1e5") << 1e5;
    QTest::newRow("trimmed") << QByteArray(" 2.25 ") << 2.25;
}

void TestValues::asFloat()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    const double v = Scalar(vtFloat, text)->AsFloat();
    // NaN never equals itself under ==, so NaN rows are checked with isnan.
    if (std::isnan(value))
        QVERIFY(std::isnan(v));
    else
        QCOMPARE(v, value);
}

void TestValues::asFloatIgnoresLocale()
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The text setlocale returned may be overwritten by the next setlocale call, so it is copied
    // first; a null result falls back to "C".
    const std::string saved = old ? old : "C";
    // Tries three common names for a locale whose decimal mark is a comma and skips the test if
    // none exists.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE") &&
        !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        QSKIP("no locale with a decimal comma on this machine");
    const double v = Scalar(vtFloat, "1.5")->AsFloat();
    const std::string text = FloatToYAMLText(2.5);
    const std::string small = FloatToYAMLText(-1.25e-7);
    const std::string large = FloatToYAMLText(3.5e20);
    // The locale is restored before any check, because a failing QCOMPARE returns at once and
    // would leave the comma locale set for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QCOMPARE(v, 1.5);
    QCOMPARE(B(text), QByteArray("2.5"));
    // Texts made under the comma locale must equal those made after it is restored, so the locale
    // changes nothing.
    QCOMPARE(B(small), B(FloatToYAMLText(-1.25e-7)));
    QCOMPARE(B(large), B(FloatToYAMLText(3.5e20)));
    QVERIFY(!small.empty() && small.find(',') == std::string::npos);
}

void TestValues::asCurrency_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("tenThousandths");
    QTest::newRow("1.5") << QByteArray("1.5") << qint64(15000);
    // The value is rounded to four places: 0.00005 is half a step and gives 1.
    QTest::newRow("rounded to four places") << QByteArray("0.00005") << qint64(1);
    QTest::newRow("negative") << QByteArray("-12.3456") << qint64(-123456);
    // Infinity and NaN give zero instead of an error.
    QTest::newRow(".inf is 0") << QByteArray(".inf") << qint64(0);
    QTest::newRow(".nan is 0") << QByteArray(".nan") << qint64(0);
}

void TestValues::asCurrency()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, tenThousandths);
    QCOMPARE(qint64(Scalar(vtFloat, text)->AsCurrency().Value), tenThousandths);
}

void TestValues::asBoolean_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("value");
    QTest::newRow("On") << QByteArray("On") << true;
    QTest::newRow("TRUE") << QByteArray("TRUE") << true;
    QTest::newRow("yes") << QByteArray("yes") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("No") << QByteArray("No") << false;
    // Text that is neither true nor false reads as false instead of failing.
    QTest::newRow("anything else") << QByteArray("maybe") << false;
}

void TestValues::asBoolean()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, value);
    QCOMPARE(Scalar(vtBoolean, text)->AsBoolean(), value);
}

void TestValues::kindMismatch_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("reader");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("float of integer") << int(vtInteger) << QByteArray("float") << QByteArray("Value is not a float");
    QTest::newRow("integer of float") << int(vtFloat) << QByteArray("integer") << QByteArray("Value is not an integer");
    QTest::newRow("integer of string 5") << int(vtString) << QByteArray("integer") << QByteArray("Value is not an integer");
    QTest::newRow("boolean of string") << int(vtString) << QByteArray("boolean") << QByteArray("Value is not a boolean");
    // AsCurrency reads only the float kind and reports the float message, even for an integer.
    QTest::newRow("currency of integer") << int(vtInteger) << QByteArray("currency") << QByteArray("Value is not a float");
    QTest::newRow("date of string") << int(vtString) << QByteArray("local") << QByteArray("Value is not a timestamp");
    QTest::newRow("UTC date of string") << int(vtString) << QByteArray("utc") << QByteArray("Value is not a timestamp");
}

void TestValues::kindMismatch()
{
    QFETCH(int, type);
    QFETCH(QByteArray, reader);
    QFETCH(QByteArray, message);
    // The text "5" would read as a number; every failure here comes from the kind alone.
    const IYAMLValuePtr v = Scalar(TYAMLValueType(type), "5");
    QByteArray got;
    if (reader == "float")
        got = MessageOf([&] { v->AsFloat(); });
    else if (reader == "integer")
        got = MessageOf([&] { v->AsInteger(); });
    else if (reader == "boolean")
        got = MessageOf([&] { v->AsBoolean(); });
    else if (reader == "currency")
        got = MessageOf([&] { v->AsCurrency(); });
    else if (reader == "local")
        got = MessageOf([&] { v->AsLocalDateTime(); });
    else
        got = MessageOf([&] { v->AsUTCDateTime(); });
    QCOMPARE(got, message);
    // A failed read leaves the value's raw text as it was.
    QCOMPARE(B(v->GetRawValue()), QByteArray("5")); // unchanged
}

void TestValues::conversions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<QByteArray>("mapping");
    QTest::addColumn<QByteArray>("collection");
    QTest::addColumn<QByteArray>("set");
    const QByteArray ok("ok");
    // The mapping message alone ends with " : ".
    QTest::newRow("scalar") << int(vtString) << QByteArray("Value is not a sequence") << QByteArray("Value is not a mapping : ")
                            << QByteArray("Value is not a collection") << QByteArray("Value is not a set");
    QTest::newRow("sequence") << int(vtSequence) << ok << QByteArray("Value is not a mapping : ") << ok
                              << QByteArray("Value is not a set");
    // A set converts to a set and to a collection but not to a sequence.
    QTest::newRow("set") << int(vtSet) << QByteArray("Value is not a sequence") << QByteArray("Value is not a mapping : ")
                         << ok << ok;
    QTest::newRow("mapping") << int(vtMapping) << QByteArray("Value is not a sequence") << ok << ok
                             << QByteArray("Value is not a set");
}

void TestValues::conversions()
{
    QFETCH(int, type);
    QFETCH(QByteArray, sequence);
    QFETCH(QByteArray, mapping);
    QFETCH(QByteArray, collection);
    QFETCH(QByteArray, set);
    IYAMLValuePtr v;
    switch (type) {
    case vtSequence: v = TYAMLSequence::Create(nullptr); break;
    case vtMapping: v = TYAMLMapping::Create(nullptr); break;
    case vtSet: v = TYAMLSet::Create(nullptr); break;
    default: v = Scalar(vtString, "x"); break;
    }
    // A conversion that succeeds hands out the same object.
    const auto same = [&](auto p) { return dynamic_cast<IYAMLValue*>(p.get()) == v.get() ? QByteArray("ok") : "other object"; };
    const auto run = [&](auto f) {
        try {
            return same(f());
        } catch (const std::exception& e) {
            // The catch turns any thrown message into the result, so each row pins either "ok" or
            // the exact message.
            return QByteArray(e.what());
        }
    };
    QCOMPARE(run([&] { return v->AsSequence(); }), sequence);
    QCOMPARE(run([&] { return v->AsMapping(); }), mapping);
    QCOMPARE(run([&] { return v->AsCollection(); }), collection);
    QCOMPARE(run([&] { return v->AsSet(); }), set);
}

void TestValues::dateTimes()
{
    // With a fixed +60 minutes, the 10:30 UTC value must read as 11:30 in local time.
    SetLocalOffsetProvider([](TDateTime, bool) { return 60; });
    const IYAMLValuePtr v = Scalar(vtTimestamp, "2024-05-01T10:30:00Z");
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(v->AsUTCDateTime(), y, mo, d, h, mi, s, ms);
    QCOMPARE(h, 10);
    DecodeDateTime(v->AsLocalDateTime(), y, mo, d, h, mi, s, ms);
    QCOMPARE(h, 11);
    SetLocalOffsetProvider(nullptr);
    // Only the first 45 bytes, the fixed part of the message, are compared, as the rest comes from
    // the date routine.
    QCOMPARE(MessageOf([] { Scalar(vtTimestamp, "2024-02-30")->AsUTCDateTime(); }).left(45),
             QByteArray("Error creating datetime from ISO 8601 string "));
}

void TestValues::tagCheck_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("typeIn");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("typeOut");
    QTest::addColumn<QByteArray>("textOut");
    QTest::newRow("!!str") << QByteArray("!!str") << int(vtInteger) << QByteArray("123") << int(vtString) << QByteArray("123");
    QTest::newRow("!!STR case ignored") << QByteArray("!!STR") << int(vtInteger) << QByteArray("1") << int(vtString)
                                        << QByteArray("1");
    // The long tag form works like the short one, and a matching tag ignores case.
    QTest::newRow("long form of !!str") << QByteArray("tag:yaml.org,2002:str") << int(vtBoolean) << QByteArray("yes")
                                        << int(vtString) << QByteArray("yes");
    QTest::newRow("!!int") << QByteArray("!!int") << int(vtString) << QByteArray("42") << int(vtInteger) << QByteArray("42");
    QTest::newRow("!!int hex") << QByteArray("!!int") << int(vtString) << QByteArray("0x1F") << int(vtInteger)
                               << QByteArray("0x1F");
    QTest::newRow("!!float") << QByteArray("!!float") << int(vtString) << QByteArray("1") << int(vtFloat) << QByteArray("1");
    QTest::newRow("!!float .inf") << QByteArray("!!float") << int(vtString) << QByteArray(".inf") << int(vtFloat)
                                  << QByteArray(".inf");
    QTest::newRow("!!bool") << QByteArray("!!bool") << int(vtString) << QByteArray("Off") << int(vtBoolean) << QByteArray("Off");
    QTest::newRow("!!timestamp") << QByteArray("!!timestamp") << int(vtString) << QByteArray("2024-05-01") << int(vtTimestamp)
                                 << QByteArray("2024-05-01");
    // !!null turns the scalar into a null and empties its text.
    QTest::newRow("!!null empties the text") << QByteArray("!!null") << int(vtString) << QByteArray("x") << int(vtNull)
                                             << QByteArray();
    // A local tag is not one of the standard kinds, so the scalar keeps the kind it was made with.
    QTest::newRow("local tag keeps kind") << QByteArray("!custom") << int(vtInteger) << QByteArray("7") << int(vtInteger)
                                          << QByteArray("7");
}

void TestValues::tagCheck()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, typeIn);
    QFETCH(QByteArray, text);
    QFETCH(int, typeOut);
    QFETCH(QByteArray, textOut);
    const IYAMLValuePtr v = Scalar(TYAMLValueType(typeIn), text, tag);
    QCOMPARE(int(v->GetValueType()), typeOut);
    QCOMPARE(B(v->GetRawValue()), textOut);
    // The tag is kept as written, so the long form is not shortened to !!str.
    QCOMPARE(B(v->GetTag()), tag);
    QVERIFY(v->GetTagInfo());
}

void TestValues::tagCheckErrors_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("int") << QByteArray("!!int") << QByteArray("abc") << QByteArray("Invalid integer value \"abc\" for !!int tag");
    // !!int rejects values beyond 32 bits, though AsInteger reads 64-bit decimals.
    QTest::newRow("int beyond 32 bits") << QByteArray("!!int") << QByteArray("5000000000")
                                        << QByteArray("Invalid integer value \"5000000000\" for !!int tag");
    QTest::newRow("float") << QByteArray("!!float") << QByteArray("1,5")
                           << QByteArray("Invalid float value \"1,5\" for !!float tag");
    QTest::newRow("bool") << QByteArray("!!bool") << QByteArray("maybe")
                          << QByteArray("Invalid boolean value \"maybe\" for !!bool tag");
    QTest::newRow("timestamp") << QByteArray("!!timestamp") << QByteArray("someday")
                               << QByteArray("Invalid timestamp value \"someday\" for !!timestamp tag");
}

void TestValues::tagCheckErrors()
{
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    // Creation itself throws, so a tagged scalar with bad text never comes into being.
    QCOMPARE(MessageOf([&] { Scalar(vtString, text, tag); }), message);
}

void TestValues::tagSettersRunNoCheck()
{
    const IYAMLValuePtr v = Scalar(vtString, "abc");
    v->SetTag("!!int");
    // Setting a tag after creation doesn't retype the value: it stays a string, although "abc"
    // would fail the !!int check.
    QCOMPARE(int(v->GetValueType()), int(vtString));
    QCOMPARE(B(v->GetTag()), QByteArray("!!int"));
    QCOMPARE(int(v->GetTagInfo()->GetTagType()), int(ytStandard));
    v->SetTagInfo(TYAMLTagInfoFactory::CreateLocalTag("x"));
    // A local tag made from "x" is written back as "!x".
    QCOMPARE(B(v->GetTag()), QByteArray("!x"));
    v->SetTagInfo(nullptr);
    QVERIFY(v->GetTag().empty());
    QVERIFY(!v->GetTagInfo());
    v->SetTag("!y");
    v->ClearTag();
    QVERIFY(v->GetTag().empty());
    QVERIFY(!v->GetTagInfo());
    // An empty tag text gives no tag info.
    v->SetTag("");
    QVERIFY(!v->GetTagInfo());
}

void TestValues::tagInfoConstructor()
{
    // The tag-info overload checks and retypes as the text overload does: "12" tagged int becomes
    // an integer.
    const IYAMLValuePtr v = TYAMLValue::Create(nullptr, vtString, "12", TYAMLTagInfoFactory::CreateStandardTag("int"));
    QCOMPARE(int(v->GetValueType()), int(vtInteger));
    QCOMPARE(B(v->GetTag()), QByteArray("!!int"));
    const IYAMLValuePtr verbatim =
        TYAMLValue::Create(nullptr, vtString, "x", TYAMLTagInfoFactory::CreateUnresolvedTag(""));
    QVERIFY(verbatim->GetTag().empty()); // neither written nor resolved text
    const IYAMLValuePtr none = TYAMLValue::Create(nullptr, vtString, "x", IYAMLTagInfoPtr());
    QVERIFY(none->GetTag().empty());
    QVERIFY(!none->GetTagInfo());
    // A collection keeps its kind whatever the tag says.
    const IYAMLValuePtr seq = TYAMLSequence::Create(nullptr, "!!str");
    QVERIFY(seq->IsSequence());
    QCOMPARE(B(seq->GetTag()), QByteArray("!!str"));
}

void TestValues::toString_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("null") << int(vtNull) << QByteArray() << QByteArray() << QByteArray("null");
    QTest::newRow("string") << int(vtString) << QByteArray("hello") << QByteArray() << QByteArray("hello");
    QTest::newRow("tagged string") << int(vtString) << QByteArray("hello") << QByteArray("!!str") << QByteArray("!!str hello");
    QTest::newRow("integer") << int(vtInteger) << QByteArray("0x1F") << QByteArray() << QByteArray("0x1F");
    QTest::newRow("timestamp") << int(vtTimestamp) << QByteArray("2024-05-01") << QByteArray() << QByteArray("2024-05-01");
    QTest::newRow("alias") << int(vtAlias) << QByteArray("a") << QByteArray() << QByteArray("*a");
    QTest::newRow("sequence") << int(vtSequence) << QByteArray() << QByteArray() << QByteArray("[Sequence]");
    QTest::newRow("mapping") << int(vtMapping) << QByteArray() << QByteArray() << QByteArray("[Mapping]");
    QTest::newRow("set") << int(vtSet) << QByteArray() << QByteArray() << QByteArray("[Set]");
    QTest::newRow("tagged mapping") << int(vtMapping) << QByteArray() << QByteArray("!m") << QByteArray("!m [Mapping]");
}

void TestValues::toString()
{
    QFETCH(int, type);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, expected);
    IYAMLValuePtr v;
    switch (type) {
    case vtSequence: v = TYAMLSequence::Create(nullptr, S(tag)); break;
    case vtMapping: v = TYAMLMapping::Create(nullptr, S(tag)); break;
    case vtSet: v = TYAMLSet::Create(nullptr, S(tag)); break;
    default: v = Scalar(TYAMLValueType(type), text, tag); break;
    }
    // A tag comes before the value with one blank, an alias gets a "*" before its name,
    // collections print a kind name in brackets and a null prints "null".
    QCOMPARE(B(v->ToString()), expected);
}

void TestValues::asString()
{
    QVERIFY(TYAMLValue::CreateNull()->AsString().empty());
    // A null gives empty text even when its raw text is "~", and a collection gives empty text
    // too.
    QVERIFY(Scalar(vtNull, "~")->AsString().empty());
    QVERIFY(TYAMLMapping::Create(nullptr)->AsString().empty());
    QVERIFY(TYAMLSequence::Create(nullptr)->AsString().empty());
    // An integer's text is given as written, leading zeros included, not as a formatted number.
    QCOMPARE(B(Scalar(vtInteger, "0044")->AsString()), QByteArray("0044"));
}

void TestValues::lookupsOnNonMappings()
{
    const IYAMLValuePtr scalar = Scalar(vtString, "x");
    const IYAMLValuePtr seq = TYAMLSequence::Create(nullptr);
    const IYAMLValuePtr set = TYAMLSet::Create(nullptr);
    // Sets report themselves as the sequence type in these messages.
    QCOMPARE(MessageOf([&] { scalar->GetValue("k"); }), QByteArray("Cannot access Values on non-mapping type"));
    QCOMPARE(MessageOf([&] { seq->GetValue("k"); }),
             QByteArray("Cannot access Values on sequence type. Use Nodes[index] instead."));
    QCOMPARE(MessageOf([&] { set->GetValue("k"); }),
             QByteArray("Cannot access Values on sequence type. Use Nodes[index] instead."));
    IYAMLValuePtr out = scalar;
    // TryGetValue throws rather than returning false, writes "values" in lower case and clears out
    // before it throws.
    QCOMPARE(MessageOf([&] { scalar->TryGetValue("k", out); }), QByteArray("Cannot access values on non-mapping type"));
    QVERIFY(!out);
    // The concrete class is used because GetNode is called through TYAMLValue.
    const auto scalarNode = std::static_pointer_cast<TYAMLValue>(TYAMLValue::Create(nullptr, vtString, "x"));
    QCOMPARE(MessageOf([&] { scalarNode->GetNode(0); }), QByteArray("Cannot access Nodes on non-sequence type"));
    const auto map = TYAMLMapping::Create(nullptr);
    QCOMPARE(MessageOf([&] { map->GetNode(0); }),
             QByteArray("Cannot access Nodes on mapping type. Use Values[\"key\"] instead."));
}

void TestValues::parentLinks()
{
    IYAMLValuePtr child;
    IYAMLValuePtr looseNull;
    {
        const IYAMLMappingPtr map = TYAMLMapping::Create(nullptr);
        map->AddOrSetValue("a", std::string("x"));
        child = map->GetValue("a");
        // A missing key gives a null value that still names the map as its parent.
        looseNull = map->GetValue("missing");
        QCOMPARE(child->GetParent().get(), dynamic_cast<IYAMLValue*>(map.get()));
        QCOMPARE(looseNull->GetParent().get(), dynamic_cast<IYAMLValue*>(map.get()));
        // A root made with nullptr has no parent.
        QVERIFY(!map->GetParent());
    }
    // The parent link doesn't keep the map alive: once it is freed, both children report no
    // parent.
    QVERIFY(!child->GetParent());
    QVERIFY(!looseNull->GetParent());
    QCOMPARE(B(child->AsString()), QByteArray("x")); // the child itself lives on
}

void TestValues::parentOfReplacedAndLooseNodes()
{
    IYAMLValuePtr replaced;
    IYAMLValuePtr cleared;
    IYAMLValuePtr shared;
    {
        const IYAMLSequencePtr seq = TYAMLSequence::Create(nullptr);
        seq->AddValue(std::string("old"), std::string());
        replaced = seq->GetItem(0);
        seq->SetString(0, "new");
        // Replacing the item doesn't reset the parent of the old value.
        QVERIFY(replaced->GetParent()); // still names the sequence while it lives

        const IYAMLMappingPtr other = TYAMLMapping::Create(nullptr);
        other->AddOrSetValue("k", std::string("v"));
        shared = other->GetValue("k");
        // Adding a value to a second container leaves its first parent in place.
        seq->AddValue(shared); // a second place: the first parent stays
        QCOMPARE(shared->GetParent().get(), dynamic_cast<IYAMLValue*>(other.get()));

        const IYAMLMappingPtr map = TYAMLMapping::Create(nullptr);
        map->AddOrSetValue("c", true);
        cleared = map->GetValue("c");
        map->Clear();
        // Clear also leaves the parent link of the removed value in place.
        QVERIFY(cleared->GetParent());
        QCOMPARE(shared->GetParent().get(), dynamic_cast<IYAMLValue*>(other.get()));
    }
    // The links expire only when their containers are freed at the end of the block.
    QVERIFY(!replaced->GetParent());
    QVERIFY(!cleared->GetParent());
    QVERIFY(!shared->GetParent());
}

void TestValues::deepTreesAreFreed_data()
{
    QTest::addColumn<QByteArray>("shape");
    QTest::newRow("sequences") << QByteArray("sequence");
    QTest::newRow("mappings") << QByteArray("mapping");
    QTest::newRow("alternating") << QByteArray("mixed");
}

void TestValues::deepTreesAreFreed()
{
    QFETCH(QByteArray, shape);
    // Far deeper than the stack could unwind recursively.
    const int depth = 200000;
    std::weak_ptr<IYAMLValue> rootWatch;
    std::weak_ptr<IYAMLValue> leafWatch;
    {
        IYAMLValuePtr root;
        IYAMLValuePtr current;
        for (int i = 0; i < depth; ++i) {
            // For mixed, even depths get sequences and odd depths mappings, so the root is a
            // sequence.
            const bool map = shape == "mapping" || (shape == "mixed" && i % 2 == 1);
            IYAMLValuePtr next;
            if (!current) {
                next = map ? IYAMLValuePtr(TYAMLMapping::Create(nullptr)) : IYAMLValuePtr(TYAMLSequence::Create(nullptr));
                root = next;
            } else if (current->IsMapping()) {
                // Each level has exactly one child, under key "k" or as the only item, so the tree
                // is one chain 200000 containers long.
                next = map ? IYAMLValuePtr(current->AsMapping()->AddOrSetMapping("k", std::string()))
                           : IYAMLValuePtr(current->AsMapping()->AddOrSetSequence("k", std::string()));
            } else {
                next = map ? IYAMLValuePtr(current->AsSequence()->AddMapping(std::string()))
                           : IYAMLValuePtr(current->AsSequence()->AddSequence(std::string()));
            }
            current = next;
        }
        rootWatch = root;
        leafWatch = current;
        // Only the tree owns the leaf after this, so its expiry below shows the teardown reached
        // the bottom.
        current.reset();
    }
    // Both expire only if freeing the root reached every level without overflowing the stack.
    QVERIFY(rootWatch.expired());
    QVERIFY(leafWatch.expired());
}

void TestValues::collectionComments()
{
    const IYAMLSequencePtr seq = TYAMLSequence::Create(nullptr);
    QVERIFY(!seq->HasComments());
    // Asking for the list doesn't count as a comment: HasComments stays false while it is empty.
    TYAMLStrings& list = seq->GetComments();
    QVERIFY(list.empty());
    QVERIFY(!seq->HasComments());
    seq->AddComment("one");
    QVERIFY(seq->HasComments());
    QCOMPARE(&seq->GetComments(), &list); // the same list, the caller may change it
    // Changes made through the reference count as the collection's comments.
    list.push_back("two");
    const TYAMLStrings copy{"a", "b", "c"};
    // The list passed in replaces the comments: three strings instead of two.
    seq->SetComments(&copy);
    QCOMPARE(int(seq->GetComments().size()), 3);
    // nullptr removes every comment.
    seq->SetComments(nullptr);
    QVERIFY(!seq->HasComments());
    seq->AddComment("x");
    seq->ClearComments();
    QVERIFY(!seq->HasComments());
}

// No QApplication is created, and the moc include below is needed for the class declared in this
// file.
QTEST_APPLESS_MAIN(TestValues)
#include "tst_values.moc"
