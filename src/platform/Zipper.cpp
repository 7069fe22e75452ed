#include "Zipper.h"

#include "CaseFold.h"
#include "FilePaths.h"
#include "FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include "ReadableFile.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// A name matches a mask of "*" (any run) and "?" (any one byte), ASCII letter
// case ignored; the names are bytes, whatever their encoding.
bool matches(const char *mask, const char *name)
{
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*mask == '?' || (*mask && *mask != '*' && CaseFold::foldedAscii(*mask) == CaseFold::foldedAscii(*name))) {
            ++mask;
            ++name;
        } else if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == '\0';
}

// A name is UTF-8 by the rule the file lists read names by.
bool isUtf8(const QByteArray &bytes)
{
    return !FilePaths::hasRawBytes(FilePaths::decodeName(bytes));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor closed when it goes out of scope.
struct Fd
{
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
};

Zipper::TReadHook &readHook()
{
    static Zipper::TReadHook hook;
    return hook;
}

constexpr qint64 BlockBytes = 1024 * 1024;
constexpr int ReadAttempts = 3;

// What a listing found: a file to read, a link to store, or an entry refused by its kind.
struct TEntry
{
    enum class Kind { File, Link, Refused } kind = Kind::File;
    QByteArray folder; // relative to the base folder, "" for the base itself
    QByteArray name;
    qint64 size = 0;
    qint64 mtime = -1;
    QString reason;
    QByteArray target;
    QByteArray path() const { return folder.isEmpty() ? name : folder + '/' + name; }
};

} // namespace

Zipper::~Zipper()
{
    discard();
}

void Zipper::setFileName(const QString &archive)
{
    m_fileName = archive;
}

void Zipper::setBaseDirectory(const QString &folder)
{
    m_baseDirectory = folder;
}

void Zipper::fail(const QString &what) const
{
    throw ZipError(what.toStdString());
}

void Zipper::open(OpenMode mode)
{
    discard();
    m_report = TZipReport();
    m_total = m_read = 0;
    m_written = 0;
    m_cancelled = false;
    if (m_fileName.isEmpty())
        fail(QStringLiteral("No zip archive name given"));
    // libzip works on a copy in memory; close() writes the whole archive
    // through the one file writer, so a full disk never leaves a cut archive.
    QByteArray existing;
    const QFileInfo fi(m_fileName);
    const QFileInfo parent(fi.absolutePath());
    if (parent.exists() && !parent.isDir())
        fail(QStringLiteral("Cannot open zip archive \"%1\": \"%2\" is not a folder")
                 .arg(native(m_fileName), native(parent.filePath())));
    // Replace reads nothing: the old archive stays on disk until close() has
    // written the new one whole.
    if (fi.exists() && (mode == OpenMode::Add || !fi.isFile())) {
        QFile f(m_fileName);
        if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Cannot open zip archive \"%1\": %2")
                     .arg(native(m_fileName), fi.isFile() ? f.errorString() : QStringLiteral("it is not a file")));
        existing = f.readAll();
        if (f.error() != QFileDevice::NoError)
            fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), f.errorString()));
    }
    m_existed = fi.exists();
    zip_error_t error;
    zip_error_init(&error);
    // libzip copies nothing: the buffer must outlive the source, so hand it
    // a copy it frees itself.
    void *data = nullptr;
    if (!existing.isEmpty()) {
        data = std::malloc(size_t(existing.size()));
        if (!data)
            fail(QStringLiteral("Cannot open zip archive \"%1\": out of memory").arg(native(m_fileName)));
        std::memcpy(data, existing.constData(), size_t(existing.size()));
    }
    m_source = zip_source_buffer_create(data, zip_uint64_t(existing.size()), 1, &error);
    if (!m_source) {
        std::free(data);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_archive = zip_open_from_source(m_source, ZIP_CREATE, &error);
    if (!m_archive) {
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(m_source);
        m_source = nullptr;
        fail(QStringLiteral("Cannot open zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    zip_error_fini(&error);
    // The source outlives the archive: close() reads the result from it.
    zip_source_keep(m_source);
}

// The walk of addFiles(): lists the base folder (and its subfolders), then reads each file.
struct ZipperWalk
{
    Zipper &zip;
    QByteArray mask;
    bool recurse;
    struct stat skip; // the archive itself, when it is in the folder
    bool haveSkip = false;
    std::vector<TEntry> entries;

    void passOver(const QByteArray &path, const QString &reason)
    {
        zip.m_report.PassedOver.append({QString::fromUtf8(path), reason});
    }

    void list(int dirFd, const QByteArray &folder)
    {
        DIR *dir = ::fdopendir(::dup(dirFd));
        if (!dir) {
            passOver(folder + '/', systemReason(errno));
            return;
        }
        std::vector<QByteArray> names;
        while (const dirent *e = ::readdir(dir))
            if (e->d_name[0] != '.') // hidden, "." and ".." too
                names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        std::vector<QByteArray> subfolders;
        for (const QByteArray &name : names) {
            struct stat st;
            if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            TEntry entry;
            entry.folder = folder;
            entry.name = name;
            if (S_ISDIR(st.st_mode)) {
                if (recurse)
                    subfolders.push_back(name);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                struct stat target;
                const bool linkedFolder = recurse && ::fstatat(dirFd, name.constData(), &target, 0) == 0
                                          && S_ISDIR(target.st_mode);
                if (!linkedFolder && !matches(mask.constData(), name.constData()))
                    continue;
                QByteArray to(4096, '\0');
                const ssize_t n = ::readlinkat(dirFd, name.constData(), to.data(), size_t(to.size()));
                if (n < 0) {
                    passOver(entry.path(), systemReason(errno));
                    continue;
                }
                to.truncate(n);
                entry.kind = TEntry::Kind::Link;
                entry.target = to;
                entry.mtime = qint64(st.st_mtime);
                entries.push_back(entry);
                continue;
            }
            if (!matches(mask.constData(), name.constData()))
                continue;
            if (haveSkip && st.st_dev == skip.st_dev && st.st_ino == skip.st_ino)
                continue;
            entry.reason = ReadableFile::refusal(st);
            entry.kind = entry.reason.isEmpty() ? TEntry::Kind::File : TEntry::Kind::Refused;
            entry.size = qint64(st.st_size);
            if (entry.kind == TEntry::Kind::File)
                zip.m_total += entry.size;
            entries.push_back(entry);
        }
        for (const QByteArray &name : subfolders) {
            const QByteArray path = folder.isEmpty() ? name : folder + '/' + name;
            Fd sub(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.fd < 0) {
                passOver(path + '/', errno == ELOOP || errno == ENOTDIR
                                         ? QStringLiteral("It changed while it was read")
                                         : systemReason(errno));
                continue;
            }
            list(sub.fd, path);
        }
    }

    // Opens a folder below the base one by one step at a time, never through a link.
    static int openFolder(int baseFd, const QByteArray &folder, QString *problem)
    {
        int fd = ::dup(baseFd);
        if (folder.isEmpty() || fd < 0)
            return fd;
        for (const QByteArray &step : folder.split('/')) {
            const int next = ::openat(fd, step.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int error = errno;
            ::close(fd);
            if (next < 0) {
                *problem = error == ELOOP || error == ENOTDIR ? QStringLiteral("Its folder was replaced by a link")
                                                              : systemReason(error);
                return -1;
            }
            fd = next;
        }
        return fd;
    }

    // Reads one file whole; false with *why when it is passed over.
    bool read(int dirFd, const TEntry &entry, QByteArray &bytes, struct stat &st, QString *why)
    {
        const QString shown = QString::fromUtf8(entry.path());
        for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
            if (const Zipper::TReadHook &hook = readHook())
                hook(shown, -1);
            Fd fd(ReadableFile::openEntry(dirFd, entry.name.constData(), &st, why));
            if (fd.fd < 0)
                return false;
            bytes.clear();
            bytes.reserve(qsizetype(std::min<qint64>(qint64(st.st_size), ReadableFile::MaxBytes) + 1));
            bool over = false;
            for (;;) {
                // One byte past the limit tells a file that grew above it.
                const qint64 room = ReadableFile::MaxBytes + 1 - bytes.size();
                if (room <= 0) {
                    over = true;
                    break;
                }
                const qsizetype at = bytes.size();
                bytes.resize(at + qsizetype(std::min(room, BlockBytes)));
                const ssize_t n = ::read(fd.fd, bytes.data() + at, size_t(bytes.size() - at));
                if (n < 0 && errno == EINTR) {
                    bytes.resize(at);
                    continue;
                }
                if (n < 0) {
                    *why = systemReason(errno);
                    return false;
                }
                bytes.resize(at + n);
                if (n == 0)
                    break;
                zip.m_read += n;
                zip.tell();
                if (const Zipper::TReadHook &hook = readHook())
                    hook(shown, bytes.size());
            }
            struct stat after;
            if (::fstat(fd.fd, &after) != 0) {
                *why = systemReason(errno);
                return false;
            }
            if (over || qint64(after.st_size) > ReadableFile::MaxBytes) {
                *why = ReadableFile::refusal(after);
                if (why->isEmpty())
                    *why = QStringLiteral("It grew above the limit of %1 while it was read")
                               .arg(ReadableFile::sizeText(ReadableFile::MaxBytes));
                return false;
            }
            const bool same = qint64(bytes.size()) == qint64(st.st_size) && after.st_size == st.st_size
                              && after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec
                              && after.st_ctim.tv_sec == st.st_ctim.tv_sec && after.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
            if (same)
                return true;
            zip.m_total += qint64(after.st_size); // read again
        }
        *why = QStringLiteral("It changed each time it was read");
        return false;
    }
};

int Zipper::addFiles(const QString &mask)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    const QFileInfo baseInfo(m_baseDirectory);
    if (m_baseDirectory.isEmpty() || !baseInfo.isDir())
        fail(QStringLiteral("Cannot add files to zip archive \"%1\": folder \"%2\" does not exist")
                 .arg(native(m_fileName), native(m_baseDirectory)));
    Fd base(::open(QFile::encodeName(baseInfo.absoluteFilePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (base.fd < 0)
        fail(QStringLiteral("Cannot add files to zip archive \"%1\": folder \"%2\": %3")
                 .arg(native(m_fileName), native(m_baseDirectory), systemReason(errno)));
    ZipperWalk walk{*this, mask.toUtf8(), m_storeOptions == StoreOptions::Recurse, {}, false, {}};
    walk.haveSkip = ::stat(QFile::encodeName(QFileInfo(m_fileName).absoluteFilePath()).constData(), &walk.skip) == 0;
    walk.list(base.fd, QByteArray());
    tell();
    int added = 0;
    Fd folder;
    QByteArray folderName;
    QString folderProblem;
    bool folderOpen = false;
    for (const TEntry &entry : walk.entries) {
        const QByteArray path = entry.path();
        const bool utf8 = isUtf8(path);
        switch (entry.kind) {
        case TEntry::Kind::Refused:
            walk.passOver(path, entry.reason);
            continue;
        case TEntry::Kind::Link:
            addMember(path, entry.target, (S_IFLNK | 0777u) << 16, entry.mtime, true);
            m_report.Links.append(QString::fromUtf8(path) + QStringLiteral(" -> ") + QString::fromUtf8(entry.target));
            break;
        case TEntry::Kind::File: {
            if (!folderOpen || folderName != entry.folder) {
                folderProblem.clear();
                folder.reset(ZipperWalk::openFolder(base.fd, entry.folder, &folderProblem));
                folderName = entry.folder;
                folderOpen = true;
            }
            if (folder.fd < 0) {
                walk.passOver(path, folderProblem.isEmpty() ? systemReason(errno) : folderProblem);
                continue;
            }
            QByteArray bytes;
            struct stat st;
            QString why;
            if (!walk.read(folder.fd, entry, bytes, st, &why)) {
                walk.passOver(path, why);
                continue;
            }
            addMember(path, std::move(bytes), (S_IFREG | (unsigned(st.st_mode) & 07777u)) << 16, qint64(st.st_mtime),
                      false);
            break;
        }
        }
        if (!utf8)
            m_report.RawNames.append(QString::fromUtf8(path));
        ++added;
        ++m_report.Stored;
    }
    return added;
}

void Zipper::addMember(const QByteArray &name, QByteArray bytes, unsigned attributes, qint64 mtime, bool store)
{
    static const char empty[1] = {0};
    m_pending.push_back(std::move(bytes));
    const QByteArray &data = m_pending.back();
    zip_source_t *src = zip_source_buffer(m_archive, data.isEmpty() ? empty : data.constData(), zip_uint64_t(data.size()), 0);
    const QString shown = QString::fromUtf8(name);
    if (!src)
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3")
                 .arg(shown, native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
    const zip_flags_t encoding = isUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    const zip_int64_t index = zip_file_add(m_archive, name.constData(), src, ZIP_FL_OVERWRITE | encoding);
    if (index < 0) {
        const QString why = QString::fromUtf8(zip_strerror(m_archive));
        zip_source_free(src);
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3").arg(shown, native(m_fileName), why));
    }
    const auto i = zip_uint64_t(index);
    if (zip_file_set_external_attributes(m_archive, i, 0, ZIP_OPSYS_UNIX, attributes) < 0
        || (mtime >= 0 && zip_file_set_mtime(m_archive, i, time_t(mtime), 0) < 0)
        || (store && zip_set_file_compression(m_archive, i, ZIP_CM_STORE, 0) < 0))
        fail(QStringLiteral("Cannot add \"%1\" to zip archive \"%2\": %3")
                 .arg(shown, native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
}

void Zipper::tell()
{
    if (!m_progress)
        return;
    // Reading and writing weigh alike.
    const double total = double(std::max<qint64>(m_total, 1));
    const double done = (double(std::min(m_read, m_total)) / total + m_written) / 2;
    if (!m_progress(int(done * 100))) {
        m_cancelled = true;
        throw ZipCancelled(QStringLiteral("The backup was cancelled").toStdString());
    }
}

void Zipper::SetReadHookForTests(TReadHook hook)
{
    readHook() = std::move(hook);
}

void Zipper::setComment(const QString &comment)
{
    if (!m_archive)
        fail(QStringLiteral("The zip archive is not open"));
    const QByteArray bytes = comment.toUtf8();
    if (bytes.size() > 0xFFFF)
        fail(QStringLiteral("The comment of zip archive \"%1\" is too long").arg(native(m_fileName)));
    if (zip_set_archive_comment(m_archive, bytes.constData(), zip_uint16_t(bytes.size())) < 0)
        fail(QStringLiteral("Cannot set the comment of zip archive \"%1\": %2")
                 .arg(native(m_fileName), QString::fromUtf8(zip_strerror(m_archive))));
}

void Zipper::close()
{
    if (!m_archive)
        return;
    if (m_progress) {
        m_cancelled = false;
        zip_register_progress_callback_with_state(
            m_archive, 0.01,
            [](zip_t *, double fraction, void *self) {
                auto *z = static_cast<Zipper *>(self);
                z->m_written = fraction;
                try {
                    z->tell();
                } catch (const ZipCancelled &) {
                    // answered through the cancel callback
                }
            },
            nullptr, this);
        zip_register_cancel_callback_with_state(
            m_archive, [](zip_t *, void *self) { return static_cast<Zipper *>(self)->m_cancelled ? 1 : 0; }, nullptr,
            this);
    }
    if (zip_close(m_archive) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(m_archive));
        discard();
        if (m_cancelled)
            throw ZipCancelled(QStringLiteral("The backup was cancelled").toStdString());
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    }
    m_pending.clear();
    m_archive = nullptr;
    QByteArray bytes;
    QString why;
    // The new archive, read back from memory (none when libzip removed an
    // archive without members).
    if (!zip_source_is_deleted(m_source)) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(m_source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(m_source) < 0) {
            why = QString::fromUtf8(zip_error_strerror(zip_source_error(m_source)));
        } else {
            bytes.resize(qsizetype(st.size));
            zip_uint64_t done = 0;
            while (done < st.size) {
                const zip_int64_t n = zip_source_read(m_source, bytes.data() + done, st.size - done);
                if (n <= 0)
                    break;
                done += zip_uint64_t(n);
            }
            if (done != st.size)
                why = QStringLiteral("the archive could not be read back");
            zip_source_close(m_source);
        }
    }
    zip_source_free(m_source);
    m_source = nullptr;
    if (!why.isEmpty())
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), why));
    // An archive without members is not written (and one that is there is
    // removed), as libzip does with a file of its own.
    if (bytes.isEmpty()) {
        if (m_existed && !QFile::remove(m_fileName))
            fail(QStringLiteral("Cannot remove empty zip archive \"%1\"").arg(native(m_fileName)));
        return;
    }
    try {
        FileWriter::WriteFile(m_fileName, bytes);
    } catch (const TFileWriteError &e) {
        fail(QStringLiteral("Cannot write zip archive \"%1\": %2").arg(native(m_fileName), e.Reason()));
    }
}

void Zipper::discard()
{
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
    m_pending.clear();
    if (m_source) {
        zip_source_free(m_source);
        m_source = nullptr;
    }
}
