#include "FilePaths.h"

#include <QStringDecoder>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilePaths {

bool isSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QDir::cleanPath(QFileInfo(a).absoluteFilePath());
    const QString cb = QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    return ca == cb;
}

QString toNative(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString withoutTrailingSeparator(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QDir::separator())))
        p.chop(1);
    return p;
}

QString withTrailingSeparator(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString p = withoutTrailingSeparator(path);
    if (p == QStringLiteral("/"))
        return p;
    return p + QDir::separator();
}

QString executableFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return withoutTrailingSeparator(dir);
}

bool isFolderWritable(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString probe = withTrailingSeparator(folder) + QStringLiteral("chk.tmp");
    const QByteArray local = QFile::encodeName(probe);
    // O_EXCL: never touch an existing chk.tmp (the probe must not remove a
    // file it did not create).
    const int fd = ::open(local.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(local.constData());
    return true;
}

namespace {

// The length of the UTF-8 sequence at p (1 to 4), 0 when the bytes there are none: a lead byte
// without its continuation bytes, an overlong form, a surrogate or a code point above U+10FFFF.
int utf8Length(const unsigned char *p, qsizetype left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int n;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

constexpr char16_t RawBase = 0xDC00; // a byte b that is no UTF-8 is kept as RawBase + b

bool isRaw(char16_t c)
{
    return c >= RawBase + 0x80 && c <= RawBase + 0xFF;
}

} // namespace

QString decodeName(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype i = 0;
    qsizetype plainFrom = 0;
    const auto flush = [&](qsizetype to) {
        if (to <= plainFrom)
            return;
        // A leading U+FEFF is a character of the name, not a mark to drop.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        out += utf8.decode(bytes.sliced(plainFrom, to - plainFrom));
    };
    while (i < bytes.size()) {
        const int n = utf8Length(p + i, bytes.size() - i);
        if (n > 0) {
            i += n;
            continue;
        }
        flush(i);
        out += QChar(char16_t(RawBase + p[i]));
        ++i;
        plainFrom = i;
    }
    flush(i);
    return out;
}

QByteArray encodeName(const QString &path)
{
    if (!hasRawBytes(path))
        return path.toUtf8();
    QByteArray out;
    out.reserve(path.size());
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // a lone low surrogate (no high one before it) in the raw range is a kept byte
        if (isRaw(c) && !(i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode()))) {
            out += QStringView(path).sliced(plainFrom, i - plainFrom).toUtf8();
            out += char(c - RawBase);
            plainFrom = i + 1;
        }
    }
    out += QStringView(path).sliced(plainFrom).toUtf8();
    return out;
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isRaw(path.at(i).unicode()) && !(i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode())))
            return true;
    }
    return false;
}

QString displayName(const QString &path)
{
    if (!hasRawBytes(path))
        return path;
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (isRaw(out.at(i).unicode()) && !(i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode())))
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString displayPath(const QString &path)
{
    return QDir::toNativeSeparators(displayName(path));
}

QStringList entryNames(const QString &folder)
{
    QStringList names;
    DIR *d = ::opendir(encodeName(folder).constData());
    if (!d)
        return names;
    while (const dirent *e = ::readdir(d)) {
        const QByteArrayView n(static_cast<const char *>(e->d_name));
        if (n == "." || n == "..")
            continue;
        names << decodeName(n);
    }
    ::closedir(d);
    return names;
}

bool isRegularFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entryExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(encodeName(path).constData(), &st) == 0;
}

bool renameEntry(const QString &from, const QString &to)
{
    return !from.isEmpty() && !to.isEmpty() && ::rename(encodeName(from).constData(), encodeName(to).constData()) == 0;
}

bool removeEntry(const QString &path)
{
    return !path.isEmpty() && ::unlink(encodeName(path).constData()) == 0;
}

QStringList filesIn(const QString &folder, const std::function<bool(const QString &name)> &nameFits, bool subfolders,
                    bool hidden)
{
    QStringList out;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString dir = pending.takeFirst();
        const QString base = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        for (const QString &n : entryNames(dir)) {
            if (!hidden && n.startsWith(QLatin1Char('.')))
                continue;
            const QString path = base + n;
            const QByteArray bytes = encodeName(path);
            struct stat st;
            if (::lstat(bytes.constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (subfolders)
                    pending << path;
                continue;
            }
            if (nameFits(n) && isRegularFile(path))
                out << path;
        }
    }
    return out;
}

} // namespace FilePaths
