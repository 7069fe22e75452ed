#include "TextCodec.h"

#include <QByteArrayView>
#include <QStringDecoder>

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

} // namespace

QString DecodeText(const QByteArray &bytes)
{
    const QByteArrayView v(bytes);
    if (v.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringDecoder::Utf8, v.sliced(3));
    if (v.startsWith("\xFF\xFE"))
        return decodeWith(QStringDecoder::Utf16LE, v.sliced(2));
    if (v.startsWith("\xFE\xFF"))
        return decodeWith(QStringDecoder::Utf16BE, v.sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(v);
    if (!utf8.hasError())
        return text;
    return DecodeCp1252(bytes);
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
