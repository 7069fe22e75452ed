#include "ReadableFile.h"

#include "FilePaths.h"


#include <QByteArray>
#include <QFile>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadableFile {

namespace {

std::atomic<qint64> Limit{MaxBytes};

// Why the entry of st is not read, "" when it may be.
QString refusalOf(const struct stat &st)
{
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("It is a named pipe (FIFO), not a regular file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("It is a socket, not a regular file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("It is a device, not a regular file");
    if (S_ISDIR(st.st_mode))
        return QString();
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("It is not a regular file");
    if (const qint64 max = Limit.load(); qint64(st.st_size) > max)
        return QStringLiteral("It is %1, above the limit of %2").arg(sizeText(qint64(st.st_size)), sizeText(max));
    return QString();
}

} // namespace

QString refusal(const struct stat &st)
{
    return refusalOf(st);
}

int openEntry(int dirFd, const char *name, struct stat *st, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return -1;
    };
    // The entry first, so that a device or a socket is not opened at all; then the descriptor,
    // in case the entry was replaced in between.
    if (::fstatat(dirFd, name, st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st->st_mode))
            return fail(QStringLiteral("It is a link, which is not followed"));
        if (const QString why = refusalOf(*st); !why.isEmpty())
            return fail(why);
    }
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            return fail(QStringLiteral("It is a link, which is not followed"));
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QString why;
    if (::fstat(fd, st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(st->st_mode))
        why = QStringLiteral("It is a folder, not a file");
    else
        why = refusalOf(*st);
    if (why.isEmpty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!why.isEmpty()) {
        ::close(fd);
        return fail(why);
    }
    return fd;
}

QString refusal(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(FilePaths::encodeName(path).constData(), &st) != 0)
        return QString();
    return refusalOf(st);
}

QString sizeText(qint64 bytes)
{
    constexpr qint64 KB = 1024, MB = KB * 1024, GB = MB * 1024;
    const auto scaled = [bytes](qint64 unit, const char *name) {
        // Whole units without a decimal ("256 MB"), others with one ("1.5 MB").
        const QString n = bytes % unit == 0 ? QString::number(bytes / unit)
                                            : QString::number(double(bytes) / double(unit), 'f', 1);
        return n + QLatin1Char(' ') + QLatin1String(name);
    };
    if (bytes >= GB)
        return scaled(GB, "GB");
    if (bytes >= MB)
        return scaled(MB, "MB");
    if (bytes >= KB)
        return scaled(KB, "KB");
    return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

namespace {

// Hands the descriptor fd, opened without waiting, to file once why (the refusal found on it) is
// empty: reads from there on are plain blocking reads. Otherwise, or when that fails, fd is closed
// and false returned with *problem set to the reason.
bool adopt(QFile &file, int fd, QString why, QString *problem)
{
    if (why.isEmpty()) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (why.isEmpty()) {
        if (file.isOpen())
            file.close();
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return true;
        why = file.errorString();
    }
    ::close(fd);
    if (problem)
        *problem = why;
    return false;
}

} // namespace

bool open(QFile &file, const QString &path, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (const QString why = refusal(path); !why.isEmpty())
        return fail(why);
    // Without waiting: a FIFO opens at once (and is refused below) instead of waiting for a writer.
    const int fd = ::open(FilePaths::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno))); // the system's reason, as QFile gives it
    struct stat st;
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        why = QStringLiteral("It is a folder, not a file");
    else
        why = refusalOf(st);
    return adopt(file, fd, why, problem);
}

qint64 limit()
{
    return Limit.load();
}

bool readAll(const QString &path, QByteArray *bytes, QString *problem, const std::function<bool(int percent)> &progress)
{
    bytes->clear();
    if (problem)
        problem->clear();
    QFile file;
    QString why;
    if (!open(file, path, &why)) {
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
            why = QStringLiteral("File not found");
        if (problem)
            *problem = why;
        return false;
    }
    // The size the rule allowed; a file that grows meanwhile is read to its end all the same.
    const qint64 size = file.size();
    constexpr qint64 Chunk = 4 * 1024 * 1024;
    QByteArray data;
    data.reserve(qsizetype(size + Chunk)); // room for the last, empty read
    for (;;) {
        if (progress && !progress(size > 0 ? int(std::min<qint64>(100, data.size() * 100 / size)) : 0))
            return false;
        const qsizetype at = data.size();
        data.resize(at + Chunk);
        const qint64 got = file.read(data.data() + at, Chunk);
        if (got < 0) {
            if (problem)
                *problem = file.errorString();
            return false;
        }
        data.resize(at + qsizetype(got));
        if (got == 0)
            break;
        if (data.size() > limit()) {
            if (problem)
                *problem = QStringLiteral("It grew above the limit of %1 while it was read").arg(sizeText(limit()));
            return false;
        }
    }
    *bytes = std::move(data);
    return true;
}

LimitForTests::LimitForTests(qint64 bytes) : FBefore(Limit.exchange(bytes)) {}

LimitForTests::~LimitForTests()
{
    Limit.store(FBefore);
}

bool headIsBinary(QByteArrayView head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return false; // UTF-16: its NUL bytes are halves of characters
    return head.contains('\0');
}

namespace {

// Whether a part of a file's bytes holds a NUL; utf16: the file is UTF-16, and part starts at
// an even offset of it.
bool partHoldsNul(QByteArrayView part, bool utf16)
{
    if (!utf16)
        return part.contains('\0');
    // A zero character is a zero byte at an even offset followed by another.
    for (qsizetype at = part.indexOf('\0'); at >= 0; at = part.indexOf('\0', at + 1)) {
        if (at % 2 == 1)
            continue;
        if (at + 1 < part.size() && part.at(at + 1) == '\0')
            return true;
    }
    return false;
}

bool isUtf16(QByteArrayView head)
{
    return head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

} // namespace

bool holdsNul(QByteArrayView bytes)
{
    return partHoldsNul(bytes, isUtf16(bytes));
}

QString notTextReason()
{
    return QStringLiteral("It holds a NUL byte, so it is not a text file");
}

QString textRefusal(const QString &path)
{
    if (QString why = refusal(path); !why.isEmpty())
        return why;
    struct stat st;
    if (path.isEmpty() || ::stat(FilePaths::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    QFile file;
    QString why;
    if (!open(file, path, &why))
        return QString(); // not readable: the callers' own open says why in their words
    // The whole file, a part at a time; each part is of an even size, so that a UTF-16 text's
    // characters stay aligned from one to the next.
    constexpr qint64 Part = 1024 * 1024;
    QByteArray part(qsizetype(Part), Qt::Uninitialized);
    bool first = true, utf16 = false;
    for (;;) {
        qint64 got = 0;
        while (got < Part) {
            const qint64 n = file.read(part.data() + got, Part - got);
            if (n <= 0)
                break;
            got += n;
        }
        const QByteArrayView v(part.constData(), qsizetype(got));
        if (first)
            utf16 = isUtf16(v);
        first = false;
        if (partHoldsNul(v, utf16))
            return notTextReason();
        if (got < Part)
            return QString();
    }
}

namespace {

QString linkReason()
{
    return QStringLiteral("It is a symbolic link, which is not followed");
}

QString ownRefusalOf(const struct stat &st, qint64 maxBytes)
{
    if (S_ISLNK(st.st_mode))
        return linkReason();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("It is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return refusalOf(st);
    if (qint64(st.st_size) > maxBytes)
        return QStringLiteral("It is %1, above the limit of %2").arg(sizeText(qint64(st.st_size)), sizeText(maxBytes));
    return QString();
}

} // namespace

QString ownFileRefusal(const QString &path, qint64 maxBytes)
{
    struct stat st;
    if (path.isEmpty() || ::lstat(FilePaths::encodeName(path).constData(), &st) != 0)
        return QString();
    return ownRefusalOf(st, maxBytes);
}

bool openOwnFile(QFile &file, const QString &path, qint64 maxBytes, QString *problem)
{
    const auto fail = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (problem)
        problem->clear();
    struct stat st;
    if (path.isEmpty() || ::lstat(FilePaths::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR || path.isEmpty() ? false
                                                                     : fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (QString why = ownRefusalOf(st, maxBytes); !why.isEmpty())
        return fail(why);
    // Neither a link nor a pipe put in the name's place meanwhile is followed or waited for.
    const int fd = ::open(FilePaths::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        return fail(errno == ELOOP ? linkReason()
                                   : QString::fromLocal8Bit(std::strerror(errno)));
    }
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else
        why = ownRefusalOf(st, maxBytes);
    return adopt(file, fd, why, problem);
}

} // namespace ReadableFile
