// CaseFold: the one rule by which both programs match texts without regard to letter case, in
// every search, filter and find box.
//
// Letters are compared by Unicode's simple case folding, which is the same under every locale:
// "I" and "i" are one letter under tr_TR too, where the locale's own lower case of "I" is the
// dotless "ı" (a locale's lower-casing, QLocale::toLower or std::tolower, is never used to
// match). The byte functions fold ASCII letters alone, for texts read as raw bytes.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace CaseFold {

// The text as it is matched: each character replaced by its simple case folding.
QString folded(QStringView text);

bool equal(QStringView a, QStringView b);
// The first place at or after from where phrase stands in text, case ignored; -1 when none
// (an empty phrase stands at from).
qsizetype indexOf(QStringView text, QStringView phrase, qsizetype from = 0);
// The last place at or before from (-1: the end) where phrase stands in text; -1 when none.
qsizetype lastIndexOf(QStringView text, QStringView phrase, qsizetype from = -1);
bool contains(QStringView text, QStringView phrase);
bool startsWith(QStringView text, QStringView prefix);
bool endsWith(QStringView text, QStringView suffix);

// The same with the user's choice of case (the "Case sensitive" boxes): exact when
// caseSensitive, else as above.
qsizetype indexOf(QStringView text, QStringView phrase, qsizetype from, bool caseSensitive);
qsizetype lastIndexOf(QStringView text, QStringView phrase, qsizetype from, bool caseSensitive);
bool equal(QStringView a, QStringView b, bool caseSensitive);

// ASCII letters folded to lower case; every other byte stays.
constexpr char foldedAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}
// The first place at or after from where needle stands in bytes, ASCII letters compared
// without case unless caseSensitive; -1 when none. Fast enough to tell a folder's files apart
// by their bytes alone.
qsizetype indexOfBytes(QByteArrayView bytes, QByteArrayView needle, qsizetype from = 0, bool caseSensitive = false);
// Whether text holds a character outside ASCII whose folding is an ASCII letter (the Kelvin
// sign folds to "k", the long s to "s"): a phrase of ASCII letters may match such a text where
// its bytes do not hold the phrase.
bool holdsFoldingToAscii(QStringView text);
bool holdsFoldingToAscii(QByteArrayView utf8);
// Whether an ASCII phrase holds a letter that such a character folds to ("k" or "s").
bool mayMatchFoldingToAscii(QStringView phrase);

} // namespace CaseFold
