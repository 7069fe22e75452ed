// Text utilities of the YAML library: character classes, indentation, ISO 8601 date-times and the
// locale-free number texts the model and the emitter share.
#pragma once

#include "YAML.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Orvane::YAML {

// ---------------------------------------------------------------------------------------------
// Character classes: one mask per UTF-16 code unit; only ASCII units have bits.

inline constexpr std::uint16_t ccBlank = 0x01;       // space, tab
inline constexpr std::uint16_t ccDigit = 0x02;       // 0-9
inline constexpr std::uint16_t ccHexDigit = 0x04;    // 0-9 A-F a-f
inline constexpr std::uint16_t ccLetter = 0x08;      // A-Z a-z
inline constexpr std::uint16_t ccLetterOrDigit = 0x10;
inline constexpr std::uint16_t ccLineBreak = 0x20;   // LF, CR
inline constexpr std::uint16_t ccWordChar = 0x40;    // letters, digits, "-", "_"
inline constexpr std::uint16_t ccOctalDigit = 0x80;  // 0-7
inline constexpr std::uint16_t ccBinaryDigit = 0x100; // 0, 1

namespace detail {
constexpr std::array<std::uint16_t, 65536> MakeCharClassTable()
{
    std::array<std::uint16_t, 65536> t{};
    t[' '] |= ccBlank;
    t['\t'] |= ccBlank;
    t['\n'] |= ccLineBreak;
    t['\r'] |= ccLineBreak;
    for (int c = '0'; c <= '9'; ++c)
        t[c] |= ccDigit | ccHexDigit | ccLetterOrDigit | ccWordChar;
    for (int c = '0'; c <= '7'; ++c)
        t[c] |= ccOctalDigit;
    t['0'] |= ccBinaryDigit;
    t['1'] |= ccBinaryDigit;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] |= ccLetter | ccLetterOrDigit | ccWordChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] |= ccLetter | ccLetterOrDigit | ccWordChar;
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] |= ccHexDigit;
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] |= ccHexDigit;
    t['-'] |= ccWordChar;
    t['_'] |= ccWordChar;
    return t;
}
} // namespace detail

inline constexpr std::array<std::uint16_t, 65536> CharClassTable = detail::MakeCharClassTable();

// The class mask of a code unit (a UTF-8 byte, a UTF-16 unit or a code point); 0 outside the table.
template <typename C>
constexpr std::uint16_t CharClass(C c)
{
    const auto u = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<C>>(c));
    return u < 65536 ? CharClassTable[u] : 0;
}
template <typename C> constexpr bool IsBlankChar(C c) { return CharClass(c) & ccBlank; }
template <typename C> constexpr bool IsDigitChar(C c) { return CharClass(c) & ccDigit; }
template <typename C> constexpr bool IsHexDigitChar(C c) { return CharClass(c) & ccHexDigit; }
template <typename C> constexpr bool IsLetterChar(C c) { return CharClass(c) & ccLetter; }
template <typename C> constexpr bool IsLetterOrDigitChar(C c) { return CharClass(c) & ccLetterOrDigit; }
template <typename C> constexpr bool IsLineBreakChar(C c) { return CharClass(c) & ccLineBreak; }
template <typename C> constexpr bool IsWordChar(C c) { return CharClass(c) & ccWordChar; }
template <typename C> constexpr bool IsOctalDigitChar(C c) { return CharClass(c) & ccOctalDigit; }
template <typename C> constexpr bool IsBinaryDigitChar(C c) { return CharClass(c) & ccBinaryDigit; }

// ---------------------------------------------------------------------------------------------
// Indentation and builders

// count blanks; empty for 0 or less.
std::string IndentString(int count);
// A view of count blanks (count 0..1024; longer counts are clipped), without building a string.
std::string_view IndentView(int count);
// Empties a reused text builder, keeping its capacity.
inline void ClearBuilder(std::string& builder) { builder.clear(); }

// ---------------------------------------------------------------------------------------------
// Date-times

// Calendar fields <-> date-time. EncodeDateTime raises Exception for a date the calendar lacks.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec);

// The local zone's offset from UTC in minutes. valueIsUTC tells whether value is a UTC instant
// or a local wall-clock time. Tests may install their own provider; null restores the system's.
using TLocalOffsetProvider = std::function<int(TDateTime value, bool valueIsUTC)>;
void SetLocalOffsetProvider(TLocalOffsetProvider provider);
int LocalOffsetMinutes(TDateTime value, bool valueIsUTC);

// ISO 8601 text of a date-time: local form with the zone offset, UTC form with "Z"; 0 is "".
std::string FormatISO8601(TDateTime value, bool asUTC = false);
// The date-time of an ISO 8601 text; raises Exception on a bad text.
TDateTime ParseISO8601(const std::string& text, bool asUTC = false);

// ---------------------------------------------------------------------------------------------
// Locale-free number texts ("." decimal separator, no grouping)

// General form, up to 15 significant digits, "E" before an exponent; "INF", "-INF", "NAN".
std::string FormatFloat(double value);
// Up to four decimals, no trailing zeros ("1.5", "-0.0001", "12").
std::string FormatCurrency(TCurrency value);

// The texts the model stores for floats and amounts: always read back as floats ("5.0", "1.5E20",
// ".inf", "-.inf", ".nan").
std::string FloatToYAMLText(double value);
std::string CurrencyToYAMLText(TCurrency value);

// Decimal with optional sign, or hexadecimal after "$" or "0x" (read as 64 bits).
bool TryStrToInt64(std::string_view text, std::int64_t& value);
bool TryStrToUInt64(std::string_view text, std::uint64_t& value);
// Optional sign, digits with an optional "." part, optional exponent; blanks around allowed.
bool TryStrToFloat(std::string_view text, double& value);
// The same text read as an amount rounded to four decimals.
bool TryStrToCurrency(std::string_view text, TCurrency& value);

// Blank-trimmed view (characters up to U+0020).
std::string_view TrimView(std::string_view text);
// Texts without regard to case: ASCII letters folded to lower case, every other byte compared as
// it is, the same under every locale (std::tolower follows the locale: under tr_TR it leaves "I"
// as it is).
constexpr char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
bool SameText(std::string_view a, std::string_view b);
// Negative, 0 or positive as a sorts before, with or after b, case ignored as above.
int CompareText(std::string_view a, std::string_view b);
// The text with its ASCII letters folded.
std::string FoldedText(std::string_view text);

} // namespace Orvane::YAML
