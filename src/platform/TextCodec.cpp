#include "TextCodec.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the others are their Latin-1 characters.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWith(QStringDecoder::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder d(encoding, QStringDecoder::Flag::Stateless);
    return d(bytes);
}

// The damage of UTF-16 bytes (after the byte-order mark, which is offset 2): the first lone
// surrogate and an odd trailing byte, as "a lone surrogate at offset 6; an odd trailing byte".
QString Utf16Damage(QByteArrayView bytes, bool le)
{
    QStringList found;
    const qsizetype units = bytes.size() / 2;
    const auto unit = [&](qsizetype i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return char16_t(le ? (b << 8 | a) : (a << 8 | b));
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u)) {
            found << QStringLiteral("a lone surrogate at offset %1").arg(2 + 2 * i);
            break;
        }
    }
    if (bytes.size() % 2)
        found << QStringLiteral("an odd trailing byte");
    return found.join(QStringLiteral("; "));
}

} // namespace

TDecodedText DecodeTextFile(const QByteArray &bytes)
{
    TDecodedText out;
    const QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF")) {
        // A signature says UTF-8, but bytes that are none are read as they are
        // without one: turned into U+FFFD they would not come back on a save.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out.encoding = TTextEncoding::Utf8Signature;
        out.text = utf8(v.sliced(3));
        if (utf8.hasError()) {
            out.encoding = TTextEncoding::Cp1252Signature;
            out.text = DecodeCp1252(bytes.sliced(3));
        }
    } else if (v.startsWith("\xFF\xFE")) {
        out.encoding = TTextEncoding::Utf16LE;
        out.text = decodeWith(QStringDecoder::Utf16LE, v.sliced(2));
        out.damage = Utf16Damage(v.sliced(2), true);
    } else if (v.startsWith("\xFE\xFF")) {
        out.encoding = TTextEncoding::Utf16BE;
        out.text = decodeWith(QStringDecoder::Utf16BE, v.sliced(2));
        out.damage = Utf16Damage(v.sliced(2), false);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out.text = utf8(v);
        if (utf8.hasError()) {
            out.encoding = TTextEncoding::Cp1252;
            out.text = DecodeCp1252(bytes);
        }
    }
    out.binary = out.text.contains(QChar(0));
    return out;
}

QString DecodeText(const QByteArray &bytes)
{
    return DecodeTextFile(bytes).text;
}

QByteArray EncodeText(const QString &text, TTextEncoding encoding, bool *ok)
{
    if (ok)
        *ok = true;
    switch (encoding) {
    case TTextEncoding::Utf8:
        return text.toUtf8();
    case TTextEncoding::Utf8Signature:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        const bool le = encoding == TTextEncoding::Utf16LE;
        QByteArray out(le ? "\xFF\xFE" : "\xFE\xFF");
        out.reserve(2 + text.size() * 2);
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char hi = char(u >> 8), lo = char(u & 0xFF);
            out.append(le ? lo : hi);
            out.append(le ? hi : lo);
        }
        return out;
    }
    case TTextEncoding::Cp1252:
    case TTextEncoding::Cp1252Signature: {
        QByteArray out(encoding == TTextEncoding::Cp1252Signature ? "\xEF\xBB\xBF" : "");
        out.reserve(out.size() + text.size());
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.append(char(u));
                continue;
            }
            int b = -1;
            for (int i = 0; i < 32 && b < 0; ++i)
                if (Cp1252High[i] == u)
                    b = 0x80 + i;
            if (b < 0) {
                if (ok)
                    *ok = false;
                return QByteArray();
            }
            out.append(char(b));
        }
        return out;
    }
    }
    return text.toUtf8();
}

QString EncodingName(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TTextEncoding::Utf8Signature:
        return QStringLiteral("UTF-8 with signature");
    case TTextEncoding::Utf16LE:
        return QStringLiteral("UTF-16 LE");
    case TTextEncoding::Utf16BE:
        return QStringLiteral("UTF-16 BE");
    case TTextEncoding::Cp1252:
        return QStringLiteral("Windows-1252");
    case TTextEncoding::Cp1252Signature:
        return QStringLiteral("Windows-1252 after a UTF-8 signature");
    }
    return QString();
}

bool IsCp1252(TTextEncoding encoding)
{
    return encoding == TTextEncoding::Cp1252 || encoding == TTextEncoding::Cp1252Signature;
}

QString DecodeCp1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

QStringList SplitTextLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
