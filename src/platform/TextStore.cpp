#include "TextStore.h"

#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QStringDecoder>

TextStore::TextStore(const QString &root) : FRoot(root)
{
    while (FRoot.size() > 2 && FRoot.endsWith(QLatin1Char('/')))
        FRoot.chop(1);
}

QString TextStore::itemPath(const QString &title) const
{
    if (title.isEmpty() || title == QLatin1String(".") || title == QLatin1String("..")
        || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\')))
        return QString();
    return FRoot + QLatin1Char('/') + title;
}

QStringList TextStore::titles() const
{
    return QDir(FRoot).entryList(QDir::Files, QDir::Name);
}

bool TextStore::contains(const QString &title) const
{
    const QString path = itemPath(title);
    if (path.isEmpty())
        return false;
    const QResource res(path);
    return res.isValid() && QFileInfo(path).isFile();
}

QString TextStore::text(const QString &title) const
{
    if (!contains(title))
        return QString();
    const QByteArray bytes = QResource(itemPath(title)).uncompressedData();
    QStringDecoder decode(QStringDecoder::Utf8);
    QString out = decode(bytes);
    // The store's texts never start with a mark, whatever the decoder leaves.
    if (out.startsWith(QChar(0xFEFF)))
        out.remove(0, 1);
    return out;
}

QStringList TextStore::lines(const QString &title) const
{
    return splitLines(text(title));
}

bool TextStore::isCompressed(const QString &title) const
{
    if (!contains(title))
        return false;
    return QResource(itemPath(title)).compressionAlgorithm() == QResource::ZlibCompression;
}

QStringList TextStore::splitLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        out << text.mid(start);
    return out;
}
