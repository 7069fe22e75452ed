// Conversions between plain text and backslash escapes, on UTF-16 code units.
//
//   "\x" + 2 hex digits       one code unit U+0000..U+00FF   written by TxtToHex, read by HexToTxt
//   "\u" + 4 hex digits       one code unit                  written by TxtToUni and TxtToHex,
//                                                            read by UniToTxt and HexToTxt
//   "\U00" + 6 hex digits     one code point up to U+10FFFF  written by TxtToUni and TxtToHex,
//                                                            read by UniToTxt and HexToTxt
//
// None of them keeps state or fails: what is not a complete escape of the reading conversion is
// copied unchanged. UniToTxt leaves an escape as written when it would give a lone surrogate
// (a high surrogate not followed by a low one, a low one not preceded by a high one) or a value
// above U+10FFFF, so the result is always well-formed text when the input was.
#pragma once

#include <QChar>
#include <QString>

// Every code unit of 128 to 255, every control character (below 32 and 127), the backslash and
// the double quote as "\x" + two upper-case hex digits, a code unit above 255 as "\u" + four, a
// character above U+FFFF as "\U" + eight: each escape reads back as itself, in HexToTxt and
// between YAML's double quotes. A separator (QChar(0) for none) stands after every escape that
// something follows.
QString TxtToHex(const QString &text, QChar separator);

// Every code unit below 32 or above 127 as "\u" + four lower-case hex digits; a character above
// U+FFFF (a surrogate pair) as one "\U" + eight lower-case hex digits, as YAML reads it.
QString TxtToUni(const QString &text);

// Every "\x" followed by two hex digits (either case) becomes the character of that value; the
// "\u" and "\U" escapes that TxtToHex writes are read as UniToTxt reads them.
QString HexToTxt(const QString &input);

// Every "\u" + four hex digits and every "\U00" + six hex digits (either case) becomes its character.
QString UniToTxt(const QString &input);
