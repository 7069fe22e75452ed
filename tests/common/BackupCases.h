// The entries of a match folder that a zip backup may not copy as it copies a match file (a link
// out of the folder, a named pipe, a socket, a file above the size limit, an unreadable file, a
// name that is not UTF-8, a linked folder), made for the backup tests of both programs, with what
// the closing question says of each; the members of an archive read by their raw names; and the
// ways a file changes under a backup (through Zipper's read hook).
#pragma once

#include "ReadableFile.h"
#include "SpecialFiles.h"
#include "Zipper.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

namespace backupcases {

// Text of a file outside the backed-up folder that no archive may hold.
inline const QByteArray OutsideText = "SECRET-TEXT-FROM-OUTSIDE-THE-FOLDER";

struct Member
{
    QByteArray name; // as stored, bytes
    QByteArray bytes;
    bool link = false;
};

// The members of an archive with their raw names and bytes; ok is false when it does not open.
inline QList<Member> members(const QString &archive, bool *ok = nullptr)
{
    QList<Member> out;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (ok)
        *ok = za != nullptr;
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        Member m;
        m.name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX)
            m.link = S_ISLNK(attributes >> 16);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0) {
            m.bytes.resize(qsizetype(st.size));
            if (zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
                const zip_int64_t got = zip_fread(f, m.bytes.data(), st.size);
                m.bytes.truncate(qsizetype(std::max<zip_int64_t>(got, 0)));
                zip_fclose(f);
            }
        }
        out << m;
    }
    zip_discard(za);
    return out;
}

inline QList<QByteArray> names(const QList<Member> &ms)
{
    QList<QByteArray> out;
    for (const Member &m : ms)
        out << m.name;
    std::sort(out.begin(), out.end());
    return out;
}

// While it lives, a file without read permission cannot be read by this thread nor by the threads
// it starts, even as root: the read-override capabilities leave the effective set (and come back
// from the permitted set afterwards). ok() says whether such a file is now unreadable here.
class NoReadOverride
{
public:
    NoReadOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~NoReadOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    NoReadOverride(const NoReadOverride &) = delete;
    NoReadOverride &operator=(const NoReadOverride &) = delete;
    // Whether path, made without read permission, is unreadable now.
    static bool unreadable(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd < 0 && errno == EACCES;
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// The kinds of entry the table of a backup test runs through.
inline void addKindRows()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"link out of the folder", "named pipe", "socket", "above the limit", "unreadable",
                             "name not UTF-8", "linked folder"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// One entry made in a folder, and what the backup is to make of it.
struct Made
{
    QByteArray member;  // its member name when it is stored, else empty
    bool link = false;  // stored as a link
    QByteArray target;  // a link's target, its member's bytes
    QString line;       // the line of the closing question that names it
    bool whole = true;  // the backup still holds the folder as it is ("Backup created")
    bool subfolders = false; // the kind needs the answer Yes to "include subfolders"
    QString skip;       // why the case cannot be made here
    std::shared_ptr<void> cleanup; // removes what a temporary folder cannot (a name not UTF-8)
};

// Makes an entry of kind in folder (outside: a folder beside it, for what links point to).
// watch frees a FIFO that a faulty backup would wait on. name is the file's name for kinds that
// take a plain name ("x.yml").
inline Made make(const QString &kind, const QString &folder, const QString &outside,
                 std::unique_ptr<specialfiles::FifoWatch> &watch, const QString &name = QStringLiteral("x.yml"),
                 std::unique_ptr<NoReadOverride> *noOverride = nullptr)
{
    Made made;
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(outside);
    const QString secret = QDir(outside).filePath(QStringLiteral("private.yml"));
    QFile s(secret);
    if (s.open(QIODevice::WriteOnly))
        s.write("matches:\n  - trigger: \":pw\"\n    replace: " + OutsideText + "\n");
    s.close();
    if (kind == QLatin1String("link out of the folder")) {
        QFile::link(secret, path);
        made.member = name.toUtf8();
        made.link = true;
        made.target = QFile::encodeName(secret);
        made.line = QStringLiteral("  ") + name + QStringLiteral(" -> ") + secret;
    } else if (kind == QLatin1String("linked folder")) {
        const QString target = QDir(outside).filePath(QStringLiteral("more"));
        QDir().mkpath(target);
        QFile::copy(secret, QDir(target).filePath(QStringLiteral("inside.yml")));
        QFile::link(target, QDir(folder).filePath(QStringLiteral("linked")));
        made.member = "linked";
        made.link = true;
        made.target = QFile::encodeName(target);
        made.line = QStringLiteral("  linked -> ") + target;
        made.subfolders = true;
    } else if (kind == QLatin1String("named pipe")) {
        specialfiles::makeFifo(path);
        watch = std::make_unique<specialfiles::FifoWatch>(path);
        made.line = QStringLiteral("  ") + name + QStringLiteral(": It is a named pipe (FIFO), not a regular file");
        made.whole = false;
    } else if (kind == QLatin1String("socket")) {
        if (!specialfiles::makeSocket(path))
            made.skip = QStringLiteral("no socket can be made here");
        made.line = QStringLiteral("  ") + name + QStringLiteral(": It is a socket, not a regular file");
        made.whole = false;
    } else if (kind == QLatin1String("above the limit")) {
        specialfiles::makeSparse(path, 300LL * 1024 * 1024, "matches:\n");
        made.line = QStringLiteral("  ") + name + QStringLiteral(": It is 300 MB, above the limit of 256 MB");
        made.whole = false;
    } else if (kind == QLatin1String("unreadable")) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("matches:\n");
        f.close();
        QFile::setPermissions(path, QFileDevice::Permissions());
        if (noOverride)
            *noOverride = std::make_unique<NoReadOverride>();
        if (!NoReadOverride::unreadable(path))
            made.skip = QStringLiteral("a file without read permission is readable here");
        made.line = QStringLiteral("  ") + name + QStringLiteral(": Permission denied");
        made.whole = false;
    } else if (kind == QLatin1String("name not UTF-8")) {
        const QByteArray raw = QFile::encodeName(folder) + "/caf\xE9.yml";
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const QByteArray text = "matches:\n  - trigger: \":cafe\"\n";
            (void)!::write(fd, text.constData(), size_t(text.size()));
            ::close(fd);
        }
        made.cleanup = std::shared_ptr<void>(nullptr, [raw](void *) { ::unlink(raw.constData()); });
        made.member = "caf\xE9.yml";
        made.target = "matches:\n  - trigger: \":cafe\"\n";
        made.line = QStringLiteral("  caf\uFFFD.yml");
    }
    return made;
}

// How the archive's central directory records each member's compression: the method (8:
// deflate, 0: stored) and, for deflate, the option its flags carry (0 normal, 1 maximum, 2 fast,
// 3 super fast). Empty when the archive cannot be read.
struct Compression
{
    QByteArray name;
    int method = -1;
    int option = -1;
};
inline QList<Compression> compressions(const QString &archive)
{
    QList<Compression> out;
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray z = f.readAll();
    const auto u16 = [&z](qsizetype at) {
        return at >= 0 && at + 2 <= z.size() ? int(uchar(z[at])) | int(uchar(z[at + 1])) << 8 : -1;
    };
    const qsizetype end = z.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return out;
    const int count = u16(end + 10);
    qsizetype at = qsizetype(u16(end + 16)) | qsizetype(u16(end + 18)) << 16;
    for (int i = 0; i < count; ++i) {
        if (z.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            return {};
        const int flags = u16(at + 8);
        const int nameLength = u16(at + 28);
        out << Compression{z.mid(at + 46, nameLength), u16(at + 10), (flags >> 1) & 3};
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    return out;
}

// Writes count match files "big0.yml", "big1.yml" ... of size bytes each into folder: text
// that compresses as match files do, different in each file. True when all were written.
inline bool writeLargeFiles(const QString &folder, int count, qint64 size)
{
    for (int i = 0; i < count; ++i) {
        QByteArray text = "matches:\n";
        text.reserve(qsizetype(size) + 128);
        for (int n = 0; text.size() < size; ++n)
            text += "  - trigger: \":t" + QByteArray::number(i) + "x" + QByteArray::number(n) + "\"\n    replace: \"line "
                    + QByteArray::number(n * 7919 % 100003) + " of file " + QByteArray::number(i) + "\"\n";
        text.truncate(qsizetype(size));
        QFile f(QDir(folder).filePath(QStringLiteral("big%1.yml").arg(i)));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return false;
    }
    return true;
}

// Sets Zipper's read hook while it lives.
class ReadHook
{
public:
    explicit ReadHook(Zipper::TReadHook hook) { Zipper::SetReadHookForTests(std::move(hook)); }
    ~ReadHook() { Zipper::SetReadHookForTests(nullptr); }
    ReadHook(const ReadHook &) = delete;
    ReadHook &operator=(const ReadHook &) = delete;
};

// Writes bytes to path in place (the same file, cut and written anew), as an editor that does not
// save through a new file does.
inline void rewrite(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace backupcases
