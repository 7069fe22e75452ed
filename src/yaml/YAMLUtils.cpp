/*
 * Provides text helpers shared by the YAML code: indentation views, date-time conversion, ISO 8601
 * text, locale-free number texts and ASCII case folding. Date-times are day counts with the time
 * of day as fraction. Split and Join turn them into a day index plus milliseconds of the day, and
 * both the calendar functions and the linear-millisecond arithmetic build on that. Local zone
 * offsets come from a provider guarded by one mutex, or from the C library when none is set, and
 * both ISO 8601 functions rely on them. Number parsing funnels through TryStrToUInt64 and
 * TryStrToFloat, which the integer, field and currency readers reuse.
 */
#include "YAMLUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>

namespace Orvane::YAML {

// ---------------------------------------------------------------------------------------------
// Indentation

namespace {
// One shared string of 1024 blanks, built on first use; IndentView hands out views into it, and
// those views stay valid for the whole run.
const std::string& Blanks()
{
    static const std::string blanks(1024, ' ');
    return blanks;
}
} // namespace

std::string IndentString(int count)
{
    if (count <= 0)
        return std::string();
    return std::string(static_cast<size_t>(count), ' ');
}

std::string_view IndentView(int count)
{
    if (count <= 0)
        return std::string_view();
    // Counts above 1024 are clipped, so IndentView(2000) gives 1024 blanks.
    const size_t n = std::min<size_t>(static_cast<size_t>(count), Blanks().size());
    return std::string_view(Blanks().data(), n);
}

// ---------------------------------------------------------------------------------------------
// Date-times
//
// A date-time's integral part counts days from 1899-12-30; its fraction is the time of day, also
// for days before 1899-12-30 (-1.25 is 1899-12-29 06:00). Arithmetic on instants goes through a
// linear count of milliseconds so that it is right on both sides of day 0.

namespace {
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kEpochDelta = 25569; // days from 1899-12-30 to 1970-01-01

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February are counted as the last months of the previous year, so a leap day
    // falls at the end of that year. era is the 400-year cycle (146097 days) that holds y, rounded
    // down for negative years.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: March gives (153*0+2)/5 = 0 and April gives
    // (153*1+2)/5 = 31, so day d of April is 31 + d - 1.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil over the same day 0. The year again starts in March, and m <= 2 moves
// January and February back into the following civil year.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    // Floors the division for negative day counts, so doe stays in 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12; TryEncodeDate checks the month before it calls this.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Calendar day index (days from 1899-12-30) and milliseconds of the day.
void Split(TDateTime value, std::int64_t& day, std::int64_t& ms)
{
    const double v = value.Value;
    const double whole = std::trunc(v);
    day = static_cast<std::int64_t>(whole);
    // The fraction is taken as a magnitude, so -1.25 gives day -1 and 21600000 ms, just as 1.25
    // gives day 1 and 21600000 ms.
    ms = std::llround(std::fabs(v - whole) * static_cast<double>(kMsPerDay));
    // Rounding can reach a full day: a fraction of 0.9999999999 gives 86400000 ms.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        // The next calendar day: day index + 1 for days from 0 on; for earlier days the time
        // runs towards day 0 as well.
        day += 1;
    }
}

// Inverse of Split: day -1 with 21600000 ms gives -1 - 0.25 = -1.25, while day 1 gives 1.25.
TDateTime Join(std::int64_t day, std::int64_t ms)
{
    const double t = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    return TDateTime(day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t);
}

// -1.25 becomes -86400000 + 21600000 = -64800000, which is 18 hours before day 0, so adding
// milliseconds moves evenly across day 0.
std::int64_t ToLinearMs(TDateTime value)
{
    std::int64_t day, ms;
    Split(value, day, ms);
    return day * kMsPerDay + ms;
}

TDateTime FromLinearMs(std::int64_t linear)
{
    std::int64_t day = linear / kMsPerDay;
    std::int64_t ms = linear % kMsPerDay;
    // Division truncates toward zero: -64800000 splits into day 0 with remainder -64800000. This
    // step turns that into day -1 with 21600000 ms, which is -1.25 again.
    if (ms < 0) {
        ms += kMsPerDay;
        day -= 1;
    }
    return Join(day, ms);
}

// minutes may be negative. Adding 30 to -1.25 gives linear -63000000, which is day -1 at 23400000
// ms, or about -1.2708.
TDateTime AddMinutes(TDateTime value, int minutes)
{
    return FromLinearMs(ToLinearMs(value) + static_cast<std::int64_t>(minutes) * 60000);
}

// valueIsUTC chooses between converting an instant with localtime_r and resolving a wall-clock
// time with mktime. Both paths read tm_gmtoff, which is seconds east of UTC, and divide it into
// minutes.
int SystemOffsetMinutes(TDateTime value, bool valueIsUTC)
{
    const std::int64_t linear = ToLinearMs(value);
    // Seconds since 1970, rounded down: the last term corrects the truncation of a negative
    // remainder, so -1500 ms gives -2 s rather than -1.
    const std::int64_t seconds = linear / 1000 - kEpochDelta * 86400 - (linear % 1000 < 0 ? 1 : 0);
    if (valueIsUTC) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm tmLocal{};
        // A failed conversion reports offset 0.
        if (!localtime_r(&t, &tmLocal))
            return 0;
        return static_cast<int>(tmLocal.tm_gmtoff / 60);
    }
    // A local wall-clock time: find the instant it names and the offset in force then.
    std::int64_t day = 0, ms = 0;
    Split(value, day, ms);
    int y, mo, d;
    CivilFromDays(day - kEpochDelta, y, mo, d);
    std::tm tmLocal{};
    tmLocal.tm_year = y - 1900;
    tmLocal.tm_mon = mo - 1;
    tmLocal.tm_mday = d;
    tmLocal.tm_hour = static_cast<int>(ms / 3600000);
    tmLocal.tm_min = static_cast<int>(ms / 60000 % 60);
    tmLocal.tm_sec = static_cast<int>(ms / 1000 % 60);
    // tm_isdst -1 lets mktime decide whether daylight saving applies, and mktime then fills
    // tm_gmtoff for the instant the wall-clock time names.
    tmLocal.tm_isdst = -1;
    // -1 is also the time_t of a real instant, so it counts as failure only when tm_gmtoff was
    // left at 0.
    if (std::mktime(&tmLocal) == static_cast<std::time_t>(-1) && tmLocal.tm_gmtoff == 0)
        return 0;
    return static_cast<int>(tmLocal.tm_gmtoff / 60);
}

std::mutex& ProviderMutex()
{
    static std::mutex m;
    return m;
}

// Function-local statics are built on first use, once, even under concurrent calls; ProviderMutex
// guards each read and write of this provider.
TLocalOffsetProvider& Provider()
{
    static TLocalOffsetProvider provider;
    return provider;
}

// Goes through TryStrToInt64, so "+7", "-7" and hexadecimal forms such as "$1F" pass as well;
// values outside the int range fail.
bool ParseIntField(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(v);
    return true;
}

int FieldOr(std::string_view text, size_t pos1, size_t count, int fallback)
{
    // pos1 counts from 1; a range beyond the text gives what is left of it.
    if (pos1 - 1 >= text.size())
        return fallback;
    int v = 0;
    // A field that is not a number, such as "ab", also gives fallback. FieldOr("12:34", 4, 2, 0)
    // reads "34" and gives 34.
    return ParseIntField(text.substr(pos1 - 1, count), v) ? v : fallback;
}
} // namespace

// Accepts years 1..9999 only, and the day must exist in that month, so day 29 of February passes
// only in leap years. The result is a whole day count from TDateTime's day 0, negative for dates
// before it.
bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // DaysFromCivil counts from the epoch that kEpochDelta describes, so adding kEpochDelta
    // re-bases the count onto TDateTime's day 0.
    result = TDateTime(static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDelta));
    return true;
}

// Builds the whole day first, then the time as milliseconds of the day. Join subtracts the
// fraction for days before 0, which keeps Split's time-of-day rule.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    // For example, 12:34:56.789 gives ((12*60+34)*60+56)*1000+789 = 45296789 ms.
    const std::int64_t ms = ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return Join(static_cast<std::int64_t>(date.Value), ms);
}

// Inverse of EncodeDateTime: 45296789 ms of the day give hour 12, minute 34, second 56 and msec
// 789.
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec)
{
    std::int64_t dayIndex = 0, ms = 0;
    Split(value, dayIndex, ms);
    CivilFromDays(dayIndex - kEpochDelta, year, month, day);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

// Replaces the provider under the mutex; a call already running keeps the copy it took.
void SetLocalOffsetProvider(TLocalOffsetProvider provider)
{
    std::lock_guard<std::mutex> lock(ProviderMutex());
    Provider() = std::move(provider);
}

int LocalOffsetMinutes(TDateTime value, bool valueIsUTC)
{
    // The provider is copied under the lock and called only after the lock is released. A provider
    // may therefore call SetLocalOffsetProvider itself without deadlock, and a replacement never
    // disturbs a call in progress.
    TLocalOffsetProvider provider;
    {
        std::lock_guard<std::mutex> lock(ProviderMutex());
        provider = Provider();
    }
    if (provider)
        return provider(value, valueIsUTC);
    return SystemOffsetMinutes(value, valueIsUTC);
}

std::string FormatISO8601(TDateTime value, bool asUTC)
{
    if (value.Value == 0.0)
        return std::string();
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    char buf[64];
    // Milliseconds appear only when nonzero: 12:34:56 gets no fraction, and 12:34:56.5 is written
    // with ".500".
    if (ms != 0)
        std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", y, mo, d, h, mi, s, ms);
    else
        std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", y, mo, d, h, mi, s);
    std::string result(buf);
    if (asUTC)
        return result + "Z";
    // Uses the offset in force at that wall-clock time, so values in different seasons can get
    // different suffixes. An offset of 0 adds nothing, unlike the "Z" of the UTC form.
    const int offset = LocalOffsetMinutes(value, false);
    if (offset != 0) {
        const int a = offset < 0 ? -offset : offset;
        // -330 minutes gives "-05:30", and 90 gives "+01:30".
        std::snprintf(buf, sizeof buf, "%s%.2d:%.2d", offset > 0 ? "+" : "-", a / 60, a % 60);
        result += buf;
    }
    return result;
}

TDateTime ParseISO8601(const std::string& original, bool asUTC)
{
    // An empty text gives the zero date-time, which FormatISO8601 writes as an empty text.
    if (original.empty())
        return TDateTime(0.0);
    std::string_view text = TrimView(original);

    // Zone designator: the last "Z" or "+", or a "-" beyond the date's own dashes.
    bool hasZone = false;
    int offset = 0;
    // Scans from the end, so the zone's sign is met before any earlier dash. Index 10 and beyond
    // lies past a dashed date, whose own dashes sit at indexes 4 and 7.
    for (size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c == 'Z' || c == '+' || (c == '-' && i >= 10)) {
            hasZone = true;
            std::string_view zone = text.substr(i);
            text = text.substr(0, i);
            if (zone[0] != 'Z') {
                const bool negative = zone[0] == '-';
                std::string_view rest = zone.substr(1);
                int hours = 0, minutes = 0;
                // With a colon, "+05:30" gives 5 h 30 min. Without one, "-0800" gives 8 h 0 min
                // and "+05" gives 5 h. Parts that cannot be read count as 0.
                const size_t colon = rest.find(':');
                if (colon != std::string_view::npos) {
                    if (!ParseIntField(rest.substr(0, colon), hours))
                        hours = 0;
                    if (!ParseIntField(rest.substr(colon + 1, 2), minutes))
                        minutes = 0;
                } else {
                    if (!ParseIntField(rest.substr(0, 2), hours))
                        hours = 0;
                    if (rest.size() >= 4 && !ParseIntField(rest.substr(2, 2), minutes))
                        minutes = 0;
                }
                offset = hours * 60 + minutes;
                if (negative)
                    offset = -offset;
            }
            break;
        }
    }

    // Date and time.
    std::string_view datePart = text;
    std::string_view timePart;
    // The first "T" or "t" splits date from time; a space does so only when neither letter is
    // present.
    size_t split = text.find_first_of("Tt");
    if (split == std::string_view::npos)
        split = text.find(' ');
    if (split != std::string_view::npos) {
        datePart = text.substr(0, split);
        timePart = text.substr(split + 1);
    }

    int year, month, day;
    // Compact dates must be exactly 8 characters (YYYYMMDD), while dashed dates read fields at
    // positions 1, 6 and 9. A missing month or day becomes 1, so "YYYY-MM" gets day 1, but a
    // missing year gives 0 and fails the range check below.
    if (datePart.find('-') == std::string_view::npos) {
        if (datePart.size() != 8)
            throw Exception("Invalid ISO 8601 date format: " + original);
        year = FieldOr(datePart, 1, 4, 0);
        month = FieldOr(datePart, 5, 2, 1);
        day = FieldOr(datePart, 7, 2, 1);
    } else {
        year = FieldOr(datePart, 1, 4, 0);
        month = FieldOr(datePart, 6, 2, 1);
        day = FieldOr(datePart, 9, 2, 1);
    }

    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!timePart.empty()) {
        size_t dot = timePart.find('.');
        if (dot == std::string_view::npos)
            dot = timePart.find(',');
        if (dot != std::string_view::npos) {
            int digits = 0, value = 0;
            // Up to three fraction digits become milliseconds, padded on the right: ".5" gives
            // 500, ".12" gives 120 and ".123456" gives 123, with the rest dropped.
            for (size_t i = dot + 1; i < timePart.size() && digits < 3 && IsDigitChar(timePart[i]); ++i, ++digits)
                value = value * 10 + (timePart[i] - '0');
            for (int i = digits; i < 3 && digits > 0; ++i)
                value *= 10;
            msec = value;
            timePart = timePart.substr(0, dot);
        }
        // The colon form reads fields at positions 1, 4 and 7, so "12:34" leaves seconds at 0. The
        // compact form reads positions 1, 3 and 5, so "1234" gives 12:34.
        if (timePart.find(':') != std::string_view::npos) {
            hour = FieldOr(timePart, 1, 2, 0);
            if (timePart.size() >= 5)
                minute = FieldOr(timePart, 4, 2, 0);
            if (timePart.size() >= 8)
                second = FieldOr(timePart, 7, 2, 0);
        } else {
            hour = FieldOr(timePart, 1, 2, 0);
            if (timePart.size() >= 4)
                minute = FieldOr(timePart, 3, 2, 0);
            if (timePart.size() >= 6)
                second = FieldOr(timePart, 5, 2, 0);
        }
    }

    // The day is checked only against 31 here. EncodeDateTime then rejects days the month lacks,
    // and its message is wrapped in Exception together with the original text.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw Exception("Invalid date/time values in ISO 8601 string: " + original);

    TDateTime result;
    try {
        result = EncodeDateTime(year, month, day, hour, minute, second, msec);
    } catch (const std::exception& e) {
        throw Exception("Error creating datetime from ISO 8601 string \"" + original + "\": " + e.what());
    }

    // A zoned text names wall-clock time in that zone, so subtracting its offset gives UTC:
    // 12:00+02:00 becomes 10:00 UTC. For a local result, the local offset at that UTC instant is
    // added back, giving 11:00 under an offset of +60.
    if (hasZone) {
        const TDateTime utc = AddMinutes(result, -offset);
        if (asUTC)
            return utc;
        return AddMinutes(utc, LocalOffsetMinutes(utc, true));
    }
    // A text without a zone is local wall-clock time; for a UTC result, the offset in force at
    // that local time is subtracted.
    if (asUTC)
        return AddMinutes(result, -LocalOffsetMinutes(result, false));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Numbers

std::string FormatFloat(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0.0)
        return "0";
    char buf[64];
    // to_chars writes a point whatever the C locale says (snprintf would write a comma in some)
    const auto done = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14);
    *done.ptr = '\0';
    // buf: [-]d.dddddddddddddde[+-]xx
    char* e = std::strchr(buf, 'e');
    // 1234.5 is written as "1.23450000000000e+03", which gives exponent 3, and the digits below
    // trim to "12345".
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    std::string mantissa(buf);
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    // the digits alone: the C library writes the locale's decimal mark ("," under de_DE)
    std::string digits;
    for (const char c : mantissa)
        if (c >= '0' && c <= '9')
            digits += c;
    // Trailing zeros are removed, but at least one digit always stays.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // An exponent of 15 or more, or a magnitude below 0.00001, gives the scientific form: 1e20
    // becomes "1E20" and 0.000001 becomes "1E-6".
    if (exponent >= 15 || std::fabs(value) < 0.00001) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    // Small fractions get leading zeros: exponent -3 with digits "1" gives "0." + two zeros + "1"
    // = "0.001".
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // intDigits digits go before the point, so 1234.5 gets 4 and becomes "1234.5". 100 has digits
    // "1" and 3 integer digits, so two zeros are appended.
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out += '.';
        out.append(digits, intDigits, std::string::npos);
    }
    return out;
}

// Value is the amount times 10000. For -15000 the magnitude is 15000, the integer part is "1", and
// the fraction 5000 is written "5000" and trimmed to "5", giving "-1.5".
std::string FormatCurrency(TCurrency value)
{
    const bool negative = value.Value < 0;
    // The magnitude as unsigned, so the smallest value has one too.
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(value.Value) : static_cast<std::uint64_t>(value.Value);
    std::string out = negative ? "-" : "";
    out += std::to_string(mag / 10000);
    std::uint64_t frac = mag % 10000;
    if (frac != 0) {
        char buf[8];
        // frac is below 10000, so it always fits in four digits with leading zeros: 7 becomes
        // "0007", giving ".0007".
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f(buf);
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        out += '.';
        out += f;
    }
    return out;
}

// Takes one optional "+", then "$" or "0x"/"0X" for hexadecimal, so "$FF" and "0xff" both give
// 255. A minus sign or blanks make the text fail, and the whole text must be consumed. A prefix
// with no digits after it fails, and a value beyond 64 bits fails through from_chars' out-of-range
// error.
bool TryStrToUInt64(std::string_view text, std::uint64_t& value)
{
    if (text.empty())
        return false;
    size_t i = 0;
    if (text[0] == '+')
        i = 1;
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    std::uint64_t v = 0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), v, base);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return false;
    value = v;
    return true;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value)
{
    if (text.empty())
        return false;
    bool negative = false;
    size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    std::string_view rest = text.substr(i);
    // Rejects a second sign, as in "-+5", which TryStrToUInt64 would otherwise accept after the
    // first sign is stripped.
    if (rest.empty() || rest[0] == '+' || rest[0] == '-')
        return false;
    std::uint64_t mag = 0;
    const bool hex = rest[0] == '$' || (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'));
    if (!TryStrToUInt64(rest, mag))
        return false;
    // A minus negates in 64-bit arithmetic, so "-$1" and "$FFFFFFFFFFFFFFFF" both give -1.
    if (hex) {
        // Hexadecimal texts give their 64 bits.
        value = negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
        return true;
    }
    // A negative decimal magnitude may reach 2^63, giving the int64 minimum, but a positive one
    // may reach only 2^63-1. So "-9223372036854775808" passes and "9223372036854775808" fails.
    if (negative) {
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return false;
        value = static_cast<std::int64_t>(0 - mag);
        return true;
    }
    if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return false;
    value = static_cast<std::int64_t>(mag);
    return true;
}

bool TryStrToFloat(std::string_view text, double& value)
{
    text = TrimView(text);
    if (text.empty())
        return false;
    // Validate the shape: sign, digits [. digits] [e sign digits]; at least one digit.
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigitChar(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigitChar(text[i])) {
            ++i;
            ++digits;
        }
    }
    // A point alone has no digit, so ".", "+" and "e5" fail, while ".5" and "5." pass the shape
    // check.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < text.size() && IsDigitChar(text[i])) {
            ++i;
            ++expDigits;
        }
        // An "e" must be followed by digits, so "1e" and "1e+" fail.
        if (expDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    // from_chars accepts no leading "+", so it is skipped here; a "-" is passed through.
    const char* first = text.data();
    if (*first == '+')
        ++first;
    double v = 0;
    const auto res = std::from_chars(first, text.data() + text.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as the platform's conversion does.
        const bool neg = text[0] == '-';
        const std::string_view body = text;
        const size_t e = body.find_first_of("eE");
        // A minus after the "e" means a negative exponent, so "1e-400" gives 0 and "-1e400" gives
        // minus infinity.
        const bool tiny = e != std::string_view::npos && body.find('-', e) != std::string_view::npos;
        v = tiny ? (neg ? -0.0 : 0.0) : (neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    } else if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
        return false;
    }
    value = v;
    return true;
}

// Rounds to four decimals: "2.5" gives 25000, and "0.00004" rounds to 0.
bool TryStrToCurrency(std::string_view text, TCurrency& value)
{
    double v = 0;
    if (!TryStrToFloat(text, v))
        return false;
    const double scaled = std::round(v * 10000.0);
    // Keeps the scaled value inside the range of std::int64_t. The negated test also fails on
    // infinity, which TryStrToFloat gives for an overflowing text such as "1e400".
    if (!(std::fabs(scaled) < 9.2233720368547758e18))
        return false;
    value = TCurrency(static_cast<std::int64_t>(scaled));
    return true;
}

// Bytes up to 0x20 include tab, CR, LF and other control bytes. Bytes of 0x80 and above are
// compared as unsigned, so they are kept.
std::string_view TrimView(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return text.substr(b, e - b);
}

// Adds ".0" only when FormatFloat wrote neither a point nor an exponent: 5 becomes "5.0", while
// "1.5" and "1E20" stay as they are.
std::string FloatToYAMLText(double value)
{
    if (std::isnan(value))
        return ".nan";
    if (std::isinf(value))
        return value < 0 ? "-.inf" : ".inf";
    std::string text = FormatFloat(value);
    if (text.find_first_of(".E") == std::string::npos)
        text += ".0";
    return text;
}

// 12 becomes "12.0", while "1.5" stays as it is.
std::string CurrencyToYAMLText(TCurrency value)
{
    std::string text = FormatCurrency(value);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

// Checks equal length first, then compares byte by byte after FoldAscii, so "Key" matches "KEY"
// but non-ASCII bytes must match exactly.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// Returns the difference of the first differing folded bytes, taken as unsigned: "a" against "B"
// gives 'a' - 'b' = -1. When one text is a prefix of the other, the shorter sorts first and -1 or
// 1 is returned.
int CompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = static_cast<unsigned char>(FoldAscii(a[i]));
        const int cb = static_cast<unsigned char>(FoldAscii(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Two texts have equal FoldedText exactly when SameText holds for them.
std::string FoldedText(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

} // namespace Orvane::YAML
