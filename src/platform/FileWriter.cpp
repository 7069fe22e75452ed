// FileWriter: the one routine that writes a user's file whole or not at all.
#include "FileWriter.h"

#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// (The path is quoted: it may hold blanks, and a message box keeps a quoted path whole.)
TFileWriteError::TFileWriteError(const QString &path, const QString &reason)
    : std::runtime_error(QStringLiteral("Cannot write \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), reason).toStdString()),
      m_path(path), m_reason(reason)
{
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
    WriteFile(path, bytes, {});
}

void WriteFile(const QString &path, const QByteArray &bytes, const std::function<void(int percent)> &progress)
{
    // Qt's file classes write a name that is not UTF-8 as another name: a new file beside the
    // one the user holds, which would stay as it was.
    if (FilePaths::hasRawBytes(path))
        throw TFileWriteError(FilePaths::displayName(path),
                              QStringLiteral("its name is not valid UTF-8; save it under another name"));
    const QFileInfo fi(path);
    if (fi.exists() && !fi.isFile())
        throw TFileWriteError(path, QStringLiteral("it is not a regular file"));
    std::unique_ptr<QSaveFile> f = Factory() ? Factory()(path) : std::make_unique<QSaveFile>(path);
    if (!f->open(QIODevice::WriteOnly))
        throw TFileWriteError(path, ReasonOf(*f, QStringLiteral("the file cannot be created")));
    // In pieces when someone follows the progress.
    const qint64 piece = progress ? qint64(4) << 20 : bytes.size();
    qint64 done = 0;
    while (done < bytes.size()) {
        if (progress)
            progress(int(done * 100 / bytes.size()));
        const qint64 n = f->write(bytes.constData() + done, std::min(piece, bytes.size() - done));
        if (n <= 0) {
            const QString reason = ReasonOf(*f, QStringLiteral("the disk may be full"));
            f->cancelWriting();
            throw TFileWriteError(path, reason);
        }
        done += n;
    }
    // Qt's commit() can report success although its buffer never reached the
    // disk (a full file system): flush and sync first, and look at each.
    if (!f->flush() || f->error() != QFileDevice::NoError) {
        const QString reason = ReasonOf(*f, QStringLiteral("the disk may be full"));
        f->cancelWriting();
        throw TFileWriteError(path, reason);
    }
    const int fd = f->handle();
    if (fd >= 0 && SyncFailed(SyncFd(fd))) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        f->cancelWriting();
        throw TFileWriteError(path, reason);
    }
    if (!f->commit())
        throw TFileWriteError(path, ReasonOf(*f, QStringLiteral("the file could not be replaced")));
    // The rename lives in the folder: until the folder is synced, a power cut
    // may bring back the old file (or none) although the save said done.
    const QString folderReason = SyncFolderOf(path);
    if (!folderReason.isEmpty())
        throw TFileWriteError(path, folderReason);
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
