// FileWriter: the one routine that writes a user's file whole or not at all.
#include "FileWriter.h"

#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

// (The path is quoted: it may hold blanks, and a message box keeps a quoted path whole.)
TFileWriteError::TFileWriteError(const QString &path, const QString &reason)
    : std::runtime_error(QStringLiteral("Cannot write \"%1\": %2")
                             .arg(FilePaths::displayPath(path), reason).toStdString()),
      m_path(path), m_reason(reason)
{
}

TFileWriteError::TFileWriteError(const QString &path, const QString &reason, int errorNumber)
    : TFileWriteError(path, reason)
{
    m_errno = errorNumber;
}

bool TFileWriteError::Lasting() const
{
    switch (m_errno) {
    case 0:           // not known: worth another try
    case EAGAIN:      // (EWOULDBLOCK)
    case EINTR:
    case EBUSY:
    case ETXTBSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS:
    case ETIMEDOUT:
    case ESTALE:
        return false;
    default:
        return true;
    }
}

QString TFileWriteError::Message() const
{
    return QString::fromStdString(what());
}

namespace FileWriter {

namespace {

// The writes under way, and the exit asked for meanwhile (-1: none).
std::mutex g_writesMutex;
int g_writes = 0;
int g_exitCode = -1;

class WriteUnderWay
{
public:
    WriteUnderWay()
    {
        const std::lock_guard<std::mutex> lock(g_writesMutex);
        ++g_writes;
    }
    ~WriteUnderWay()
    {
        const std::lock_guard<std::mutex> lock(g_writesMutex);
        if (--g_writes == 0 && g_exitCode >= 0)
            ::_exit(g_exitCode);
    }
    WriteUnderWay(const WriteUnderWay &) = delete;
    WriteUnderWay &operator=(const WriteUnderWay &) = delete;
};

TDeviceFactory &Factory()
{
    static TDeviceFactory factory;
    return factory;
}

TSyncHook &SyncHook()
{
    static TSyncHook hook;
    return hook;
}

int SyncFd(int fd)
{
    return SyncHook() ? SyncHook()(fd) : ::fsync(fd);
}

// A sync that the file system cannot do (EINVAL: a special file system; EROFS)
// is no failure of the write.
bool SyncFailed(int rc)
{
    return rc != 0 && errno != EINVAL && errno != EROFS;
}

// Syncs the folder holding path, so that a rename into it is on the disk.
// Answers the reason when that failed, "" otherwise.
QString SyncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("its folder cannot be opened to sync it to the disk (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const int rc = SyncFd(fd);
    const int err = errno;
    ::close(fd);
    errno = err;
    if (SyncFailed(rc))
        return QStringLiteral("its folder could not be synced to the disk (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(err)));
    return QString();
}

QString ReasonOf(const QSaveFile &f, const QString &fallback)
{
    const QString s = f.errorString();
    return s.isEmpty() || s == QStringLiteral("Unknown error") ? fallback : s;
}

} // namespace

bool SyncDescriptor(int fd)
{
    return !SyncFailed(SyncFd(fd));
}

mode_t ProcessUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8) & 0777);
    return 022;
}

void ExitWhenNoWrite(int code)
{
    const std::lock_guard<std::mutex> lock(g_writesMutex);
    if (g_writes == 0)
        ::_exit(code);
    g_exitCode = code;
}

void SetDeviceFactoryForTests(TDeviceFactory factory)
{
    Factory() = std::move(factory);
}

void SetSyncHookForTests(TSyncHook hook)
{
    SyncHook() = std::move(hook);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    WriteFile(path, bytes, TWriteOptions{});
}

void WriteFile(const QString &path, const QByteArray &bytes, const std::function<void(int percent)> &progress)
{
    TWriteOptions options;
    options.progress = progress;
    WriteFile(path, bytes, options);
}


namespace {

// The temporary file a save writes first is named after the file (QSaveFile adds ".XXXXXX"):
// for a name near the folder's limit that name does not fit, and a short name of its own is
// used, renamed over the file at the end.
constexpr int TempSuffixBytes = 7;

bool TempNameFits(const QString &path)
{
    const QFileInfo fi(path);
    long limit = ::pathconf(QFile::encodeName(fi.absolutePath()).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    return QFile::encodeName(fi.fileName()).size() + TempSuffixBytes <= limit;
}

QString ShortSibling(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    for (;;) {
        const QString name = QStringLiteral(".save-%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString candidate = folder.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0)
            return candidate;
    }
}

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The folder part and the name part of a path's bytes.
QByteArray FolderBytes(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameBytes(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file path's bytes lead to, links followed (a file not there yet: its folder's links
// followed), so that a write by the names' bytes replaces the file a link leads to, not the link.
QByteArray ResolvedBytes(const QByteArray &path)
{
    char buf[PATH_MAX];
    if (::realpath(path.constData(), buf))
        return QByteArray(buf);
    if (::realpath(FolderBytes(path).constData(), buf))
        return QByteArray(buf) + '/' + NameBytes(path);
    return path;
}

// A new file of a short name of its own in the folder dfd, opened for writing; its name in *name.
int CreateTemp(int dfd, QByteArray *name, const char *suffix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = QStringLiteral(".save-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')).toLatin1()
                + suffix;
        const int fd = ::openat(dfd, name->constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes size bytes of data to fd from offset on, in pieces when progress is followed;
// false with errno set when the system refused (a write that makes no headway: ENOSPC).
bool WriteAllAt(int fd, const char *data, qint64 size, qint64 offset, const std::function<void(int percent)> &progress)
{
    const qint64 piece = progress ? qint64(4) << 20 : qint64(1) << 30;
    qint64 done = 0;
    while (done < size) {
        if (progress)
            progress(int(done * 100 / size));
        const ssize_t n = ::pwrite(fd, data + done, size_t(std::min(piece, size - done)), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Copies the first size bytes of from to the start of to; false with errno set on failure.
bool CopyBytes(int from, int to, qint64 size)
{
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(from, buf.data(), size_t(std::min<qint64>(buf.size(), size - done)), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // shorter than it was a moment ago
            return false;
        }
        if (!WriteAllAt(to, buf.constData(), n, done, {}))
            return false;
        done += n;
    }
    return true;
}

// Closes a descriptor whose writes are done: a failed close may be a lost write.
bool CloseWritten(int fd)
{
    return ::close(fd) == 0 || errno == EINTR;
}

// A file of several names (hard links): replacing it by a new file would give only this name
// the new text. It is written in place, through the one descriptor every name shares, after
// the new text is whole in a temporary file (there is room for it) and the old text is kept in
// another one; a failure of the write in place writes the old text back. Each temporary file is
// removed once the file is whole again; a copy of the old text that could not be written back
// stays, and the error names it.
void WriteInPlace(const QString &path, const QByteArray &native, const QByteArray &bytes, const TWriteOptions &options)
{
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw TFileWriteError(path, ErrnoText(err), err);
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EISDIR;
        throw TFileWriteError(path, QStringLiteral("it is not a regular file"), err);
    }
    const qint64 oldSize = qint64(st.st_size);
    const QByteArray folder = FolderBytes(ResolvedBytes(native));
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        const int err = errno;
        throw TFileWriteError(path, QStringLiteral("its folder cannot be opened (%1)").arg(ErrnoText(err)), err);
    }
    struct DirCloser
    {
        int fd;
        ~DirCloser() { ::close(fd); }
    } dirCloser{dfd};
    QByteArray newName, oldName;
    const auto removeTemp = [dfd](const QByteArray &name) {
        if (!name.isEmpty())
            ::unlinkat(dfd, name.constData(), 0);
    };
    const auto failBefore = [&](const QString &reason, int err) {
        removeTemp(newName);
        removeTemp(oldName);
        throw TFileWriteError(path, reason, err);
    };
    // 1. The new text whole on the disk beside the file.
    const int nfd = CreateTemp(dfd, &newName, ".new");
    if (nfd < 0) {
        const int err = errno;
        newName.clear();
        failBefore(QStringLiteral("no temporary file can be made beside it (%1)").arg(ErrnoText(err)), err);
    }
    if (!WriteAllAt(nfd, bytes.constData(), bytes.size(), 0, {}) || SyncFailed(SyncFd(nfd))) {
        const int err = errno;
        ::close(nfd);
        failBefore(ErrnoText(err), err);
    }
    if (!CloseWritten(nfd)) {
        const int err = errno;
        failBefore(ErrnoText(err), err);
    }
    // 2. The old text kept until the new one is whole in the file.
    const int ofd = CreateTemp(dfd, &oldName, ".old");
    if (ofd < 0) {
        const int err = errno;
        oldName.clear();
        failBefore(QStringLiteral("no temporary file can be made beside it (%1)").arg(ErrnoText(err)), err);
    }
    struct OldCloser
    {
        int fd;
        ~OldCloser() { ::close(fd); }
    } oldCloser{ofd};
    if (!CopyBytes(fd, ofd, oldSize) || SyncFailed(SyncFd(ofd)) || SyncFailed(SyncFd(dfd))) {
        const int err = errno;
        failBefore(ErrnoText(err), err);
    }
    // 3. Room for the text that grows, before a byte of the file is touched.
    if (bytes.size() > oldSize && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int err = errno;
        failBefore(ErrnoText(err), err);
    }
    // 4. In place, through the descriptor every name of the file shares.
    errno = 0;
    if (WriteAllAt(fd, bytes.constData(), bytes.size(), 0, options.progress)
        && ::ftruncate(fd, off_t(bytes.size())) == 0 && !SyncFailed(SyncFd(fd))) {
        removeTemp(newName);
        removeTemp(oldName);
        SyncFd(dfd);
        return;
    }
    const int err = errno ? errno : EIO;
    // The old text back.
    if (CopyBytes(ofd, fd, oldSize) && ::ftruncate(fd, off_t(oldSize)) == 0 && !SyncFailed(SyncFd(fd))) {
        removeTemp(newName);
        removeTemp(oldName);
        throw TFileWriteError(path, ErrnoText(err), err);
    }
    removeTemp(newName);
    throw TFileWriteError(path,
                          QStringLiteral("%1; its old text could not be written back and is kept in %2")
                              .arg(ErrnoText(err), FilePaths::displayPath(FilePaths::decodeName(folder + '/' + oldName))),
                          err);
}

// A name that is not UTF-8, which Qt's file classes do not reach: the new text goes into a
// temporary file of a name of its own in the same folder and is renamed over the file by the
// names' bytes, as for any other name.
void WriteByBytes(const QString &path, const QByteArray &native, const QByteArray &bytes, const TWriteOptions &options,
                  bool replacing, mode_t oldMode)
{
    const QByteArray resolved = ResolvedBytes(native);
    const QByteArray folder = FolderBytes(resolved), name = NameBytes(resolved);
    const int dfd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        const int err = errno;
        throw TFileWriteError(path, ErrnoText(err), err);
    }
    struct DirCloser
    {
        int fd;
        ~DirCloser() { ::close(fd); }
    } dirCloser{dfd};
    QByteArray tmp;
    const int fd = CreateTemp(dfd, &tmp, ".tmp");
    if (fd < 0) {
        const int err = errno;
        throw TFileWriteError(path, QStringLiteral("the file cannot be created (%1)").arg(ErrnoText(err)), err);
    }
    const auto fail = [&](int err) {
        ::unlinkat(dfd, tmp.constData(), 0);
        throw TFileWriteError(path, ErrnoText(err), err);
    };
    if (!WriteAllAt(fd, bytes.constData(), bytes.size(), 0, options.progress) || SyncFailed(SyncFd(fd))
        || (replacing && ::fchmod(fd, oldMode) != 0)) {
        const int err = errno;
        ::close(fd);
        fail(err);
    }
    if (!replacing) {
        ::fchmod(fd, 0666 & ~ProcessUmask());
    }
    if (!CloseWritten(fd))
        fail(errno);
    if (::renameat(dfd, tmp.constData(), dfd, name.constData()) != 0)
        fail(errno);
    if (SyncFailed(SyncFd(dfd))) {
        const int err = errno;
        throw TFileWriteError(path, QStringLiteral("its folder could not be synced to the disk (%1)").arg(ErrnoText(err)),
                              EIO);
    }
}

} // namespace

TDiskState ReadDiskState(const QString &path)
{
    TDiskState d;
    struct stat st {};
    if (::stat(FilePaths::encodeName(path).constData(), &st) == 0) {
        d.dev = qint64(st.st_dev);
        d.ino = qint64(st.st_ino);
        d.size = qint64(st.st_size);
        d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    struct stat fs {};
    if (::stat(FolderBytes(FilePaths::encodeName(QFileInfo(path).absoluteFilePath())).constData(), &fs) == 0) {
        d.folderDev = qint64(fs.st_dev);
        d.folderIno = qint64(fs.st_ino);
    }
    return d;
}

void WriteFile(const QString &path, const QByteArray &bytes, const TWriteOptions &options)
{
    const WriteUnderWay underWay;
    // By the name's bytes: a name that is not UTF-8 is the file it names.
    const QByteArray native = FilePaths::encodeName(path);
    struct stat old {};
    const bool exists = ::stat(native.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        throw TFileWriteError(path, QStringLiteral("it is not a regular file"), EISDIR);
    // The mode of the file replaced; the owner's write bit only while writing, when asked for.
    const bool replacing = exists;
    const mode_t oldMode = replacing ? (old.st_mode & 07777) : 0;
    bool madeWritable = false;
    if (replacing && options.overwriteReadOnly && !(oldMode & S_IWUSR)) {
        if (::chmod(native.constData(), oldMode | S_IWUSR) != 0) {
            const int err = errno;
            throw TFileWriteError(path, QStringLiteral("it cannot be made writable (%1)")
                                            .arg(QString::fromLocal8Bit(std::strerror(err))), err);
        }
        madeWritable = true;
    }
    const auto restoreOld = [&] {
        if (madeWritable)
            ::chmod(native.constData(), oldMode);
    };
    if (replacing && old.st_nlink > 1) {
        try {
            WriteInPlace(path, native, bytes, options);
        } catch (...) {
            restoreOld();
            throw;
        }
        restoreOld();
        return;
    }
    if (FilePaths::hasRawBytes(path)) {
        try {
            WriteByBytes(path, native, bytes, options, replacing, oldMode);
        } catch (...) {
            restoreOld();
            throw;
        }
        return;
    }
    const QFileInfo fi(path);
    const bool direct = TempNameFits(path);
    const QString target = direct ? path : ShortSibling(path);
    std::unique_ptr<QSaveFile> f = Factory() ? Factory()(target) : std::make_unique<QSaveFile>(target);
    const auto fail = [&](const QString &reason, int err) {
        f->cancelWriting();
        restoreOld();
        throw TFileWriteError(path, reason, err);
    };
    errno = 0;
    if (!f->open(QIODevice::WriteOnly)) {
        int err = errno;
        if (err == 0 && !QFileInfo(fi.absolutePath()).isDir())
            err = ENOENT;
        restoreOld();
        throw TFileWriteError(path, ReasonOf(*f, QStringLiteral("the file cannot be created")), err);
    }
    // In pieces when someone follows the progress.
    const qint64 piece = options.progress ? qint64(4) << 20 : bytes.size();
    qint64 done = 0;
    while (done < bytes.size()) {
        if (options.progress)
            options.progress(int(done * 100 / bytes.size()));
        errno = 0;
        const qint64 n = f->write(bytes.constData() + done, std::min(piece, bytes.size() - done));
        if (n <= 0) {
            const int err = errno ? errno : ENOSPC;
            fail(ReasonOf(*f, QStringLiteral("the disk may be full")), err);
        }
        done += n;
    }
    // Qt's commit() can report success although its buffer never reached the
    // disk (a full file system): flush and sync first, and look at each.
    errno = 0;
    if (!f->flush() || f->error() != QFileDevice::NoError) {
        const int err = errno ? errno : ENOSPC;
        fail(ReasonOf(*f, QStringLiteral("the disk may be full")), err);
    }
    const int fd = f->handle();
    if (fd >= 0 && SyncFailed(SyncFd(fd))) {
        const int err = errno;
        fail(QString::fromLocal8Bit(std::strerror(err)), err);
    }
    // The new file has the old one's mode (QSaveFile would give it the mode the old file has
    // while it is made writable, or none for a temporary name of its own).
    if (fd >= 0 && replacing && ::fchmod(fd, oldMode) != 0) {
        const int err = errno;
        fail(QString::fromLocal8Bit(std::strerror(err)), err);
    }
    errno = 0;
    if (!f->commit()) {
        const int err = errno;
        restoreOld();
        throw TFileWriteError(path, ReasonOf(*f, QStringLiteral("the file could not be replaced")), err);
    }
    if (!direct && ::rename(QFile::encodeName(target).constData(), native.constData()) != 0) {
        const int err = errno;
        ::unlink(QFile::encodeName(target).constData());
        restoreOld();
        throw TFileWriteError(path, QStringLiteral("the file could not be replaced (%1)")
                                        .arg(QString::fromLocal8Bit(std::strerror(err))), err);
    }
    // The rename lives in the folder: until the folder is synced, a power cut
    // may bring back the old file (or none) although the save said done.
    const QString folderReason = SyncFolderOf(path);
    if (!folderReason.isEmpty())
        throw TFileWriteError(path, folderReason, EIO);
}

QString TryWriteFile(const QString &path, const QByteArray &bytes)
{
    try {
        WriteFile(path, bytes);
        return QString();
    } catch (const TFileWriteError &e) {
        return e.Message();
    }
}

} // namespace FileWriter
