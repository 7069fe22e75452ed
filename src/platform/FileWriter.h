// FileWriter: the one routine that writes a user's file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

#include <sys/types.h>

class QSaveFile;

// A write that did not reach the disk. what() is a sentence for the user:
// Cannot write "<path>": <reason>.
class TFileWriteError : public std::runtime_error
{
public:
    TFileWriteError(const QString &path, const QString &reason);
    // errorNumber: the system's errno of the failure (0: not known).
    TFileWriteError(const QString &path, const QString &reason, int errorNumber);
    QString Path() const { return m_path; }
    QString Reason() const { return m_reason; }
    QString Message() const;
    int ErrorNumber() const { return m_errno; }
    // True when trying the same write again cannot help (a full disk, a read-only file system,
    // a missing folder, no permission, a name too long...): only a failure the system calls
    // passing (busy, interrupted, out of descriptors for now) or one of unknown cause is worth
    // another attempt.
    bool Lasting() const;

private:
    QString m_path;
    QString m_reason;
    int m_errno = 0;
};

namespace FileWriter {

// Writes bytes to path through a temporary file in the same folder, checks
// every write, the flush and the sync to disk, and only then renames it over
// the old file; then syncs the folder, so that the rename itself is on the
// disk when the call returns. On any failure before the rename the old file
// is left as it was and TFileWriteError is thrown (a folder that cannot be
// synced after the rename throws too: the new file is in place but may not
// survive a power cut). Missing parent folders are not created.
void WriteFile(const QString &path, const QByteArray &bytes);
// The same, telling progress (0 to 100) how much of the bytes is written now and then; it is
// called on the writing thread.
void WriteFile(const QString &path, const QByteArray &bytes, const std::function<void(int percent)> &progress);

// How a write treats the file it replaces.
struct TWriteOptions
{
    // The user agreed to replace a file whose owner may not write it: the owner's write bit is
    // put on only while the write runs (the old file keeps its mode when the write fails), and
    // the new file has the mode the old one had.
    bool overwriteReadOnly = false;
    // As above: told how much of the bytes is written now and then, on the writing thread.
    std::function<void(int percent)> progress;
};
// The same with options. Whatever they say, the new file has the mode of the file it replaces,
// and its temporary name fits the folder's limit of a name's length, however long the file's own
// name is.
void WriteFile(const QString &path, const QByteArray &bytes, const TWriteOptions &options);

// What a file on disk is, as far as a save that follows cares: which file it is (device and
// inode), its content's size and time of last write, and which folder holds it (device and
// inode of the folder). A change of mode, owner or other attributes (chmod, chown) changes none
// of these; a write, a replacement by another file and a folder that is no longer the one the
// file was read from (removed, renamed away, covered or uncovered by a mount) change them.
struct TDiskState
{
    qint64 dev = -1, ino = -1, size = -1, mtimeNs = 0;
    qint64 folderDev = -1, folderIno = -1;
    bool Exists() const { return ino >= 0; }
    bool HasFolder() const { return folderIno >= 0; }
    // The folder is another one than that of o (both known, or only one of them).
    bool FolderDiffers(const TDiskState &o) const { return folderDev != o.folderDev || folderIno != o.folderIno; }
    bool operator==(const TDiskState &o) const = default;
};
// The state of path now (nothing exists: ino -1; the folder is looked at even then).
TDiskState ReadDiskState(const QString &path);

// Ends the process (_exit(code)) at once when no write of this writer is under way, else as
// soon as the last one under way is done: a program ended at once leaves no file half-written.
// Writes on other threads go on meanwhile; the calling thread returns.
void ExitWhenNoWrite(int code);

// Syncs an open descriptor to the disk (through the seam below); a sync that the file system
// cannot do (a special or a read-only one) is no failure. False, errno set, when it failed.
bool SyncDescriptor(int fd);

// The process's file mode mask, read without setting it (umask() would change it for a moment
// under the other threads' feet).
mode_t ProcessUmask();

// The same, answering the error message instead of throwing ("" = written).
QString TryWriteFile(const QString &path, const QByteArray &bytes);

// Test seam: makes the device WriteFile writes through (a QSaveFile subclass
// whose writes fail stands for a full disk). nullptr restores the default.
using TDeviceFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;
void SetDeviceFactoryForTests(TDeviceFactory factory);

// Test seam: the call that syncs an open descriptor (of the file, then of its
// folder) to the disk; it answers 0 or -1 with errno set, as fsync() does.
// nullptr restores fsync().
using TSyncHook = std::function<int(int fd)>;
void SetSyncHookForTests(TSyncHook hook);

} // namespace FileWriter
