/*
 * Case-insensitive matching for texts and raw bytes. The QStringView functions hand each
 * comparison or search to Qt, either with Qt::CaseInsensitive or with the caller's choice of case.
 * indexOfBytes searches byte arrays itself and folds ASCII letters only. holdsFoldingToAscii and
 * mayMatchFoldingToAscii work as a pair: they let a caller see when a byte search for an ASCII
 * phrase could miss a match that the character rules would find, because the text holds a
 * character outside ASCII that folds onto k or s.
 */
#include "CaseFold.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Qt's case-insensitive comparisons and searches fold each character by Unicode's simple case
// folding, with no locale asked: they are the rule, in one place.

namespace CaseFold {

QString folded(QStringView text)
{
    // toCaseFolded is a QString method, so the view is made a string first.
    return text.toString().toCaseFolded();
}

bool equal(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOf(QStringView text, QStringView phrase, qsizetype from)
{
    return text.indexOf(phrase, from, Qt::CaseInsensitive);
}

qsizetype lastIndexOf(QStringView text, QStringView phrase, qsizetype from)
{
    return text.lastIndexOf(phrase, from, Qt::CaseInsensitive);
}

bool contains(QStringView text, QStringView phrase)
{
    return text.contains(phrase, Qt::CaseInsensitive);
}

bool startsWith(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool endsWith(QStringView text, QStringView suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

qsizetype indexOf(QStringView text, QStringView phrase, qsizetype from, bool caseSensitive)
{
    return text.indexOf(phrase, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

qsizetype lastIndexOf(QStringView text, QStringView phrase, qsizetype from, bool caseSensitive)
{
    return text.lastIndexOf(phrase, from, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool equal(QStringView a, QStringView b, bool caseSensitive)
{
    return a.compare(b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool sameAt(const char *at, const char *needle, qsizetype n, bool caseSensitive)
{
    // A case-sensitive candidate needs only a byte comparison; otherwise both sides go through
    // foldedAscii, so 'Q' and 'q' compare equal while bytes outside ASCII must be identical.
    if (caseSensitive)
        return std::memcmp(at, needle, size_t(n)) == 0;
    for (qsizetype k = 0; k < n; ++k) {
        if (foldedAscii(at[k]) != foldedAscii(needle[k]))
            return false;
    }
    return true;
}

} // namespace

qsizetype indexOfBytes(QByteArrayView bytes, QByteArrayView needle, qsizetype from, bool caseSensitive)
{
    // A negative from counts as 0. An empty needle stands at from, even when from equals the size,
    // but never past the end.
    from = std::max<qsizetype>(0, from);
    const qsizetype n = needle.size();
    if (n == 0)
        return from <= bytes.size() ? from : -1;
    // This also catches a from beyond the end, so none of the searches below starts past the last
    // place a match may start.
    if (bytes.size() - from < n)
        return -1;
    const char *hay = bytes.data();
    const char *ndl = needle.data();
    const qsizetype last = bytes.size() - n; // the last place a match may start
    qsizetype i = from;
    // A needle of digits or punctuation reads the same when folded, so the exact paths (memchr,
    // memcmp) serve it.
    if (!std::any_of(ndl, ndl + n, isAsciiLetter))
        caseSensitive = true; // nothing to fold
    if (n == 1 && caseSensitive) {
        const void *p = std::memchr(hay + i, ndl[0], size_t(last - i + 1));
        return p ? static_cast<const char *>(p) - hay : -1;
    }
#if !defined(__SSE2__)
    if (caseSensitive) {
        // memchr for the first byte, then the rest compared
        while (i <= last) {
            const void *p = std::memchr(hay + i, ndl[0], size_t(last - i + 1));
            if (!p)
                return -1;
            i = static_cast<const char *>(p) - hay;
            if (std::memcmp(hay + i, ndl, size_t(n)) == 0)
                return i;
            ++i;
        }
        return -1;
    }
#else
    // Sixteen places at a time: those where the needle's first and last bytes stand (letters
    // in either case unless caseSensitive) are the candidates, each then compared whole.
    const char first = ndl[0], lastByte = ndl[n - 1];
    const bool firstLetter = !caseSensitive && isAsciiLetter(first);
    const bool lastLetter = !caseSensitive && isAsciiLetter(lastByte);
    // Clearing bit 0x20 maps an ASCII lower-case letter onto its capital, so one comparison takes
    // both cases. For a needle starting with 'a', the wanted byte is 0x41, and the hay bytes 0x41
    // and 0x61 both mask to it; only the two cases of that letter do.
    const __m128i firstWanted = _mm_set1_epi8(firstLetter ? char(foldedAscii(first) & ~0x20) : first);
    const __m128i lastWanted = _mm_set1_epi8(lastLetter ? char(foldedAscii(lastByte) & ~0x20) : lastByte);
    const __m128i firstMask = _mm_set1_epi8(firstLetter ? char(~0x20) : char(~0));
    const __m128i lastMask = _mm_set1_epi8(lastLetter ? char(~0x20) : char(~0));
    // Each pass looks at the 16 places i to i + 15. The condition keeps i + 15 <= last, so the
    // second load, which ends at i + n + 14, stays within bytes.
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(hay + i + n - 1));
        const __m128i hitA = _mm_cmpeq_epi8(_mm_and_si128(a, firstMask), firstWanted);
        const __m128i hitB = _mm_cmpeq_epi8(_mm_and_si128(b, lastMask), lastWanted);
        // Bit k is set where place i + k holds both the needle's first and last byte. sameAt
        // confirms each candidate, lowest bit first, so the earliest match is the one returned.
        unsigned bits = unsigned(_mm_movemask_epi8(_mm_and_si128(hitA, hitB)));
        while (bits) {
            const int k = __builtin_ctz(bits);
            if (sameAt(hay + i + k, ndl, n, caseSensitive))
                return i + k;
            bits &= bits - 1;
        }
    }
#endif
    // This covers the places left after the sixteen-wide passes, or every place when there is no
    // SSE2 and case is ignored.
    for (; i <= last; ++i) {
        if (sameAt(hay + i, ndl, n, caseSensitive))
            return i;
    }
    return -1;
}

bool holdsFoldingToAscii(QStringView text)
{
    // Looks for the two characters the header names, the Kelvin sign and the long s.
    return text.contains(QChar(0x212A)) || text.contains(QChar(0x017F));
}

bool holdsFoldingToAscii(QByteArrayView utf8)
{
    // The same two characters are sought as exact byte sequences in UTF-8 text; the search is
    // case-sensitive so that no folding touches them.
    return indexOfBytes(utf8, "\xE2\x84\xAA", 0, true) >= 0 || indexOfBytes(utf8, "\xC5\xBF", 0, true) >= 0;
}

bool mayMatchFoldingToAscii(QStringView phrase)
{
    for (QChar c : phrase) {
        const char16_t u = c.unicode();
        // Only k and s, in either case, are what those two characters fold to, so any other phrase
        // cannot gain a match from them.
        if (u == 'k' || u == 'K' || u == 's' || u == 'S')
            return true;
    }
    return false;
}

} // namespace CaseFold
