// Text utilities: character classes, indentation, ISO 8601 date-times, number texts.
#include "YAMLUtils.h"
#include "YamlTestUtil.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Orvane::YAML;
using namespace YamlTest;

namespace {
// A zone with summer time: +60 minutes from November to March, +120 from April to October (the
// month of the value decides, whether it is UTC or local).
int SummerZone(TDateTime value, bool)
{
    // Decodes the value only to read its month; the bool argument is ignored, so a value in UTC
    // and one in local time get the same offset.
    int y, m, d, h, n, s, ms;
    DecodeDateTime(value, y, m, d, h, n, s, ms);
    // For example, 2024-05-01 gives month 5 and so 120 minutes, and 2024-01-15 gives month 1 and
    // so 60 minutes.
    return (m >= 4 && m <= 10) ? 120 : 60;
}
} // namespace

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test, so a fixed offset or SummerZone injected by one test can't change the
    // answers of a later one; nullptr puts back the provider used when none is injected.
    void cleanup() { SetLocalOffsetProvider(nullptr); }

    void charClasses_data();
    void charClasses();
    void indentString_data();
    void indentString();

    void encodeDecode_data();
    void encodeDecode();

    void parseISO8601_data();
    void parseISO8601();
    void parseISO8601Errors_data();
    void parseISO8601Errors();
    void formatISO8601_data();
    void formatISO8601();
    void formatParseRoundTrip_data();
    void formatParseRoundTrip();

    void formatFloat_data();
    void formatFloat();
    void yamlFloatText_data();
    void yamlFloatText();
    void formatCurrency_data();
    void formatCurrency();
    void strToInt64_data();
    void strToInt64();
    void strToFloat_data();
    void strToFloat();
};

void TestUtils::charClasses_data()
{
    // The unit is a code point and the mask is the exact set of ccXxx flags expected, so a row
    // fails on a missing flag and on an extra one.
    QTest::addColumn<uint>("unit");
    QTest::addColumn<uint>("mask");
    QTest::newRow("dash") << uint('-') << uint(ccWordChar);
    QTest::newRow("underscore") << uint('_') << uint(ccWordChar);
    QTest::newRow("seven") << uint('7') << uint(ccDigit | ccHexDigit | ccLetterOrDigit | ccWordChar | ccOctalDigit);
    QTest::newRow("one") << uint('1')
                         << uint(ccDigit | ccHexDigit | ccLetterOrDigit | ccWordChar | ccOctalDigit | ccBinaryDigit);
    QTest::newRow("nine") << uint('9') << uint(ccDigit | ccHexDigit | ccLetterOrDigit | ccWordChar);
    QTest::newRow("small f") << uint('f') << uint(ccHexDigit | ccLetter | ccLetterOrDigit | ccWordChar);
    QTest::newRow("capital G") << uint('G') << uint(ccLetter | ccLetterOrDigit | ccWordChar);
    QTest::newRow("space") << uint(' ') << uint(ccBlank);
    QTest::newRow("tab") << uint('\t') << uint(ccBlank);
    QTest::newRow("LF") << uint('\n') << uint(ccLineBreak);
    QTest::newRow("CR") << uint('\r') << uint(ccLineBreak);
    // Punctuation outside the listed classes, such as ':', gets no flag at all.
    QTest::newRow("colon") << uint(':') << 0u;
    // Code points above 0x7F get mask 0 in every row, including letters such as é and Cyrillic а,
    // so the classes cover ASCII only.
    QTest::newRow("e acute") << 0xE9u << 0u;
    QTest::newRow("Cyrillic a") << 0x430u << 0u;
    QTest::newRow("beyond the table") << 0x1F600u << 0u;
}

void TestUtils::charClasses()
{
    QFETCH(uint, unit);
    QFETCH(uint, mask);
    // The char32_t overload is checked for every row, including 0x1F600.
    QCOMPARE(uint(CharClass(char32_t(unit))), mask);
    // Only ASCII units are also fed through the char overload; a byte above 0x7F would be one
    // piece of a UTF-8 sequence and not a whole character.
    if (unit < 0x80)
        QCOMPARE(uint(CharClass(char(unit))), mask); // a UTF-8 byte gives the same answer
}

void TestUtils::indentString_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::newRow("zero") << 0 << 0;
    // A negative count is not an error; it gives an empty string, just as zero does.
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("sixteen") << 16 << 16;
    QTest::newRow("seventeen") << 17 << 17;
    // Counts on both sides of 16 and a large one all must give exactly that many blanks.
    QTest::newRow("large") << 300 << 300;
}

void TestUtils::indentString()
{
    QFETCH(int, count);
    QFETCH(int, length);
    const std::string s = IndentString(count);
    QCOMPARE(int(s.size()), length);
    // Checks that the string holds nothing but blanks, so no tab or other filler gets in.
    QVERIFY(s.find_first_not_of(' ') == std::string::npos);
    // IndentView must agree in length with IndentString for every count, including the negative
    // one.
    QCOMPARE(int(IndentView(count).size()), length);
}

void TestUtils::encodeDecode_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("mo");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("mi");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("ms");
    QTest::addColumn<double>("value");
    // The value counts days from 1899-12-30, and the fraction is the part of the day: 6 am is 6/24
    // = 0.25.
    QTest::newRow("day zero") << 1899 << 12 << 30 << 0 << 0 << 0 << 0 << 0.0;
    QTest::newRow("day zero, 6 am") << 1899 << 12 << 30 << 6 << 0 << 0 << 0 << 0.25;
    // Before day zero the whole part is still the day (-1) and the fraction adds to its magnitude,
    // so 6 am on 1899-12-29 is -1.25 and not -0.75.
    QTest::newRow("day before, 6 am") << 1899 << 12 << 29 << 6 << 0 << 0 << 0 << -1.25;
    QTest::newRow("2024-05-01 noon") << 2024 << 5 << 1 << 12 << 0 << 0 << 0 << 45413.5;
    // MinDateTime, 0100-01-01, is the earliest date the round trip is checked on.
    QTest::newRow("smallest") << 100 << 1 << 1 << 0 << 0 << 0 << 0 << -657434.0;
    QTest::newRow("leap day") << 2000 << 2 << 29 << 0 << 0 << 0 << 0 << 36585.0;
}

void TestUtils::encodeDecode()
{
    QFETCH(int, y);
    QFETCH(int, mo);
    QFETCH(int, d);
    QFETCH(int, h);
    QFETCH(int, mi);
    QFETCH(int, s);
    QFETCH(int, ms);
    QFETCH(double, value);
    const TDateTime v = EncodeDateTime(y, mo, d, h, mi, s, ms);
    // Compares the doubles exactly, so the encoding must produce these values with no rounding
    // error; then decoding must return every field, milliseconds included.
    QCOMPARE(v.Value, value);
    int y2, mo2, d2, h2, mi2, s2, ms2;
    DecodeDateTime(v, y2, mo2, d2, h2, mi2, s2, ms2);
    QCOMPARE(y2, y);
    QCOMPARE(mo2, mo);
    QCOMPARE(d2, d);
    QCOMPARE(h2, h);
    QCOMPARE(mi2, mi);
    QCOMPARE(s2, s);
    QCOMPARE(ms2, ms);
}

void TestUtils::parseISO8601_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("asUTC");
    // Minutes added to UTC to get local time; 120 means local is two hours ahead.
    QTest::addColumn<int>("offset"); // the injected local offset in minutes
    QTest::addColumn<QDateTime>("expected");
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        // Qt::UTC is used only so that QDateTime compares the plain fields without applying any
        // zone of its own.
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("date only: midnight") << QByteArray("2024-05-01") << false << 120 << at(2024, 5, 1);
    QTest::newRow("eight digits") << QByteArray("20240501") << false << 120 << at(2024, 5, 1);
    // The parser reads each field at fixed character positions, so a date with single-digit month
    // and day doesn't give May 1; the row pins the result this text gives.
    QTest::newRow("fixed positions") << QByteArray("2024-5-1") << false << 0 << at(2024, 1, 1);
    // The zone is removed: 10:30 at -05:00 is 10:30 + 5:00 = 15:30 UTC.
    QTest::newRow("negative zone to UTC") << QByteArray("2024-05-01T10:30:00-05:00") << true << 120 << at(2024, 5, 1, 15, 30);
    // Asked for local time, the UTC 15:30 gets the injected +120 minutes and becomes 17:30.
    QTest::newRow("negative zone to local") << QByteArray("2024-05-01T10:30:00-05:00") << false << 120
                                            << at(2024, 5, 1, 17, 30);
    QTest::newRow("zone without colon") << QByteArray("2024-05-01T10:30:00+0530") << true << 0 << at(2024, 5, 1, 5, 0);
    // With hours only, +05 means five hours, so 10:30 - 5:00 = 05:30.
    QTest::newRow("zone hours only") << QByteArray("2024-05-01T10:30:00+05") << true << 0 << at(2024, 5, 1, 5, 30);
    QTest::newRow("half second") << QByteArray("2024-05-01T10:30:00.5Z") << true << 120 << at(2024, 5, 1, 10, 30, 0, 500);
    // The fraction is kept to milliseconds: .123456 gives 123 ms.
    QTest::newRow("six fraction digits") << QByteArray("2024-05-01T10:30:00.123456Z") << true << 0
                                         << at(2024, 5, 1, 10, 30, 0, 123);
    // A comma works as the decimal mark too: ,25 gives 250 ms.
    QTest::newRow("comma fraction") << QByteArray("2024-05-01T10:30:00,25Z") << true << 0 << at(2024, 5, 1, 10, 30, 0, 250);
    QTest::newRow("Z to local") << QByteArray("2024-05-01T10:30:00Z") << false << 120 << at(2024, 5, 1, 12, 30);
    // Text without a zone counts as local time, so asking for local leaves it as written.
    QTest::newRow("blank separator, local") << QByteArray("2024-05-01 10:30") << false << 120 << at(2024, 5, 1, 10, 30);
    // Asked for UTC, local text without a zone has the offset taken off: 10:30 - 2:00 = 08:30.
    QTest::newRow("no zone to UTC") << QByteArray("2024-05-01 10:30") << true << 120 << at(2024, 5, 1, 8, 30);
    // Only a capital Z marks UTC; a small z is treated as no zone at all, so the value is local
    // time.
    QTest::newRow("small z is no zone (local)") << QByteArray("2024-05-01T10:30:00z") << false << 120 << at(2024, 5, 1, 10, 30);
    QTest::newRow("small z is no zone (UTC)") << QByteArray("2024-05-01T10:30:00z") << true << 120 << at(2024, 5, 1, 8, 30);
    QTest::newRow("compact time") << QByteArray("20240501T103015") << false << 0 << at(2024, 5, 1, 10, 30, 15);
    QTest::newRow("trimmed") << QByteArray("  2024-05-01T01:02:03Z  ") << true << 0 << at(2024, 5, 1, 1, 2, 3);
    // Removing the zone can move the date: 23:30 at -01:00 is 00:30 on May 2 in UTC.
    QTest::newRow("zone crosses midnight") << QByteArray("2024-05-01T23:30:00-01:00") << true << 0 << at(2024, 5, 2, 0, 30);
}

void TestUtils::parseISO8601()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, asUTC);
    QFETCH(int, offset);
    QFETCH(QDateTime, expected);
    // The lambda ignores the value and its mode, so every conversion in this row uses the same
    // fixed offset.
    SetLocalOffsetProvider([offset](TDateTime, bool) { return offset; });
    const TDateTime v = ParseISO8601(S(text), asUTC);
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(v, y, mo, d, h, mi, s, ms);
    // The parsed value is decoded into fields and compared through QDateTime, so a mismatch is
    // printed as a readable date.
    QCOMPARE(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC), expected);
}

void TestUtils::parseISO8601Errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no such day") << QByteArray("2024-02-30")
                                 << QByteArray("Error creating datetime from ISO 8601 string \"2024-02-30\": ");
    QTest::newRow("seven digits") << QByteArray("2024051") << QByteArray("Invalid ISO 8601 date format: 2024051");
    // The message quotes the text as it was given, blanks included, not the trimmed text.
    QTest::newRow("blanks only") << QByteArray("   ") << QByteArray("Invalid ISO 8601 date format:    ");
    QTest::newRow("month 13") << QByteArray("2024-13-01")
                              << QByteArray("Invalid date/time values in ISO 8601 string: 2024-13-01");
    QTest::newRow("hour 24") << QByteArray("2024-05-01T24:00:00")
                             << QByteArray("Invalid date/time values in ISO 8601 string: 2024-05-01T24:00:00");
    // Letters in the year don't give a format error; the row expects the error for values out of
    // range.
    QTest::newRow("year 0") << QByteArray("abcd-05-01") << QByteArray("Invalid date/time values in ISO 8601 string: abcd-05-01");
}

void TestUtils::parseISO8601Errors()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, message);
    try {
        ParseISO8601(S(text), true);
        QFAIL("no exception");
    } catch (const Exception& e) {
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the message may differ.
        QVERIFY2(std::string(e.what()).rfind(S(message), 0) == 0, e.what());
    }
}

void TestUtils::formatISO8601_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("asUTC");
    // -1000 isn't a real offset; the test body reads it as an order to install SummerZone.
    QTest::addColumn<int>("offset"); // -1000: the summer-time zone
    QTest::addColumn<QByteArray>("expected");
    const double may = EncodeDateTime(2024, 5, 1, 10, 30, 0).Value;
    // The value 0.0, day zero at midnight, formats as an empty string rather than as a date.
    QTest::newRow("zero is empty") << 0.0 << true << 0 << QByteArray();
    QTest::newRow("UTC") << may << true << 120 << QByteArray("2024-05-01T10:30:00Z");
    QTest::newRow("milliseconds") << EncodeDateTime(2024, 5, 1, 10, 30, 0, 250).Value << true << 0
                                  << QByteArray("2024-05-01T10:30:00.250Z");
    // In local mode the fields are written as stored; with a zero offset no suffix at all is
    // added, neither Z nor +00:00.
    QTest::newRow("local at UTC: no suffix") << may << false << 0 << QByteArray("2024-05-01T10:30:00");
    QTest::newRow("local east") << may << false << 120 << QByteArray("2024-05-01T10:30:00+02:00");
    // Negative offsets get a minus sign, and minutes are kept: -330 minutes is -05:30.
    QTest::newRow("local west, half hour") << may << false << -330 << QByteArray("2024-05-01T10:30:00-05:30");
    // SummerZone is asked per value: May lies in April to October and gets +120 minutes, so
    // +02:00.
    QTest::newRow("summer offset in May") << may << false << -1000 << QByteArray("2024-05-01T10:30:00+02:00");
    // January gets SummerZone's 60 minutes, so the suffix is +01:00.
    QTest::newRow("winter offset in January") << EncodeDateTime(2024, 1, 15, 8, 0, 0).Value << false << -1000
                                              << QByteArray("2024-01-15T08:00:00+01:00");
    QTest::newRow("smallest date-time") << MinDateTime.Value << true << 0 << QByteArray("0100-01-01T00:00:00Z");
}

void TestUtils::formatISO8601()
{
    QFETCH(double, value);
    QFETCH(bool, asUTC);
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    if (offset == -1000)
        SetLocalOffsetProvider(SummerZone);
    else
        SetLocalOffsetProvider([offset](TDateTime, bool) { return offset; });
    // Comparing as QByteArray prints both texts on failure; the empty expected text of the zero
    // row equals an empty std::string.
    QCOMPARE(QByteArray::fromStdString(FormatISO8601(TDateTime(value), asUTC)), expected);
}

void TestUtils::formatParseRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("summer afternoon") << EncodeDateTime(2024, 7, 14, 15, 45, 12, 345).Value;
    QTest::newRow("winter morning") << EncodeDateTime(2023, 12, 31, 0, 0, 1).Value;
    QTest::newRow("before day zero") << EncodeDateTime(1850, 6, 15, 6, 30, 0).Value;
    QTest::newRow("smallest") << MinDateTime.Value;
}

void TestUtils::formatParseRoundTrip()
{
    QFETCH(double, value);
    // SummerZone gives the local rows different offsets: the July value +120 minutes and the
    // December value +60.
    SetLocalOffsetProvider(SummerZone);
    for (const bool utc : {false, true}) {
        const std::string text = FormatISO8601(TDateTime(value), utc);
        // Parsing in the same mode as the format must return the value; local text carries its own
        // offset suffix, which the parser then removes.
        const TDateTime back = ParseISO8601(text, utc);
        // 1e-8 days is about 0.86 ms, so the milliseconds of each value, such as 345, must come
        // back, while double rounding is allowed for.
        QVERIFY2(std::fabs(back.Value - value) < 1e-8, text.c_str());
    }
}

void TestUtils::formatFloat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("1.5") << 1.5 << QByteArray("1.5");
    QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
    QTest::newRow("integral") << 100.0 << QByteArray("100");
    QTest::newRow("negative") << -2.5 << QByteArray("-2.5");
    // Fifteen significant digits at most: one third prints as fifteen 3s.
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.333333333333333");
    // Exponents are written with a capital E, no plus sign and no leading zeros.
    QTest::newRow("large") << 1e20 << QByteArray("1E20");
    QTest::newRow("fifteen digits") << 123456789012345.0 << QByteArray("123456789012345");
    // A value needing more than fifteen digits switches to exponent form and is rounded to
    // fifteen: ...345678 becomes ...346E17.
    QTest::newRow("beyond fifteen digits") << 123456789012345678.0 << QByteArray("1.23456789012346E17");
    // Small values stay fixed at 0.00001 but switch to exponent form by 1.5E-6.
    QTest::newRow("small fixed") << 0.00001 << QByteArray("0.00001");
    QTest::newRow("small scientific") << 1.5e-6 << QByteArray("1.5E-6");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // Special values are written in capitals, which is not YAML's own form; FloatToYAMLText gives
    // that form.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray("NAN");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("INF");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-INF");
}

void TestUtils::formatFloat()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FormatFloat(value)), expected);
}

void TestUtils::yamlFloatText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    // An integral value keeps ".0", so the text is not read back as an integer.
    QTest::newRow("integral keeps a fraction") << 5.0 << QByteArray("5.0");
    QTest::newRow("fraction") << 1.5 << QByteArray("1.5");
    QTest::newRow("exponent") << 1e20 << QByteArray("1E20");
    // The special values use YAML's float texts, lower case with a leading dot.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QByteArray(".nan");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray(".inf");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QByteArray("-.inf");
}

void TestUtils::yamlFloatText()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FloatToYAMLText(value)), expected);
}

void TestUtils::formatCurrency_data()
{
    // TCurrency holds a count of ten-thousandths: 15000 is 1.5000.
    QTest::addColumn<qint64>("tenThousandths");
    QTest::addColumn<QByteArray>("expected");
    // Trailing zeros of the four places are dropped, and so is the dot when nothing is left:
    // 120000 gives 12.
    QTest::newRow("one and a half") << qint64(15000) << QByteArray("1.5");
    QTest::newRow("smallest step") << qint64(-1) << QByteArray("-0.0001");
    QTest::newRow("whole") << qint64(120000) << QByteArray("12");
    QTest::newRow("zero") << qint64(0) << QByteArray("0");
    // The most negative count must print exactly, although its magnitude doesn't fit in a positive
    // qint64.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << QByteArray("-922337203685477.5808");
}

void TestUtils::formatCurrency()
{
    QFETCH(qint64, tenThousandths);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FormatCurrency(TCurrency(tenThousandths))), expected);
}

void TestUtils::strToInt64_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("decimal") << QByteArray("12") << true << qint64(12);
    QTest::newRow("negative") << QByteArray("-12") << true << qint64(-12);
    QTest::newRow("plus") << QByteArray("+7") << true << qint64(7);
    // A leading $ also marks hexadecimal: $1F is 31.
    QTest::newRow("dollar hex") << QByteArray("$1F") << true << qint64(31);
    QTest::newRow("0x hex") << QByteArray("0x1F") << true << qint64(31);
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
    // One past the int64 maximum fails rather than wrapping around.
    QTest::newRow("too large") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("fraction") << QByteArray("1.5") << false << qint64(0);
    QTest::newRow("empty") << QByteArray("") << false << qint64(0);
    // Unlike the value readers, this function does not trim blanks.
    QTest::newRow("leading blank") << QByteArray(" 1") << false << qint64(0);
    QTest::newRow("two signs") << QByteArray("--1") << false << qint64(0);
    QTest::newRow("underscore") << QByteArray("1_000") << false << qint64(0);
}

void TestUtils::strToInt64()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    std::int64_t v = 0;
    // On failure only the result is checked; v is not compared, so the value left there is not
    // part of the contract.
    QCOMPARE(TryStrToInt64(S(text), v), ok);
    if (ok)
        QCOMPARE(qint64(v), value);
}

void TestUtils::strToFloat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("fraction") << QByteArray("1.5") << true << 1.5;
    QTest::newRow("exponent") << QByteArray("1e5") << true << 1e5;
    QTest::newRow("signed exponent") << QByteArray("-2.5E-3") << true << -0.0025;
    // Digits may be missing on one side of the dot, as in -.5 or 1., but not on both: a lone dot
    // fails.
    QTest::newRow("no integral digits") << QByteArray("-.5") << true << -0.5;
    QTest::newRow("trailing dot") << QByteArray("1.") << true << 1.0;
    // Only the dot is the decimal mark; 1,5 fails whatever the locale.
    QTest::newRow("comma is no separator") << QByteArray("1,5") << false << 0.0;
    QTest::newRow("exponent without digits") << QByteArray("1e") << false << 0.0;
    QTest::newRow("word") << QByteArray("abc") << false << 0.0;
    QTest::newRow("dot alone") << QByteArray(".") << false << 0.0;
    // Overflow is not a failure: 1e400 reads as infinity and the function returns true.
    QTest::newRow("overflow") << QByteArray("1e400") << true << std::numeric_limits<double>::infinity();
}

void TestUtils::strToFloat()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(TryStrToFloat(S(text), v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// No QApplication is created, as these tests need no event loop; the moc include below is needed
// because the test class is declared in this file.
QTEST_APPLESS_MAIN(TestUtils)
#include "tst_utils.moc"
