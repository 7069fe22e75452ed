// FileWriter: the one routine that writes a user's file whole or not at all.
#include "FileWriter.h"

#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <fcntl.h>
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

TDiskState ReadDiskState(const QString &path)
{
    TDiskState d;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        d.dev = qint64(st.st_dev);
        d.ino = qint64(st.st_ino);
        d.size = qint64(st.st_size);
        d.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    struct stat fs {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) == 0) {
        d.folderDev = qint64(fs.st_dev);
        d.folderIno = qint64(fs.st_ino);
    }
    return d;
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

} // namespace

void WriteFile(const QString &path, const QByteArray &bytes, const TWriteOptions &options)
{
    // Qt's file classes write a name that is not UTF-8 as another name: a new file beside the
    // one the user holds, which would stay as it was.
    if (FilePaths::hasRawBytes(path))
        throw TFileWriteError(FilePaths::displayName(path),
                              QStringLiteral("its name is not valid UTF-8; save it under another name"));
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isFile())
        throw TFileWriteError(path, QStringLiteral("it is not a regular file"), EISDIR);
    const QByteArray native = QFile::encodeName(path);
    // The mode of the file replaced; the owner's write bit only while writing, when asked for.
    struct stat old {};
    const bool replacing = ::stat(native.constData(), &old) == 0 && S_ISREG(old.st_mode);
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
