// FileWriter: the one routine that writes a user's file whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QSaveFile;

// A write that did not reach the disk. what() is a sentence for the user:
// Cannot write "<path>": <reason>.
class TFileWriteError : public std::runtime_error
{
public:
    TFileWriteError(const QString &path, const QString &reason);
    QString Path() const { return m_path; }
    QString Reason() const { return m_reason; }
    QString Message() const;

private:
    QString m_path;
    QString m_reason;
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
