// The reaction to the watch of the active folder: every report refreshes the file list; a change
// of the active tab's file offers to reload it, and an open file that was removed or renamed away
// is warned about. A tab's save first checks that no other program wrote its file meanwhile.
#include "fMain.h"

#include "Dialogs.h"
#include "DirectoryWatch.h"
#include "FilePaths.h"
#include "OutsideChange.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

namespace {

// A removed or renamed file is warned about only when it is still gone a moment later: many
// programs save by renaming the old file away and writing the new one.
constexpr int GoneCheckDelayMs = 300;
// The reports of one save arrive within moments: they are answered together.
constexpr int BurstMs = 150;
// The reports of many files changed at once arrive within moments: the list is filled once.
constexpr int ListBurstMs = 100;

// Fills the file list afresh; an error on the way is not the user's business (it goes to the
// debugger output).
void RefreshQuietly(TfMain &w)
{
    try {
        w.RefreshFileList();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("UI Update Error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

TfMain::DiskState TfMain::ReadDiskState(const QString &path)
{
    return FileWriter::ReadDiskState(path);
}

void TfMain::NoteDiskState(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    FKnownStates.insert(key, ReadDiskState(path));
    FDeclinedStates.remove(key);
}

bool TfMain::ConfirmOverwriteChanged(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto known = FKnownStates.constFind(key);
    return outsidechange::ConfirmWrite(path, known != FKnownStates.constEnd() ? &*known : nullptr);
}

void TfMain::MoveWatch()
{
    if (!FDirectoryWatch)
        return;
    FDirectoryWatch->stop();
    FDirectoryWatch->setDirectory(ActiveFlr + QLatin1Char('/'));
    // A folder that is not there gives an empty list and its note, not an error; it is watched
    // as soon as it is there.
    if (QFileInfo(ActiveFlr).isDir())
        FDirectoryWatch->start();
    else
        FDirectoryWatch->awaitFolder();
}

void TfMain::OnFolderReturned()
{
    if (!FDestroyed)
        RefreshQuietly(*this);
}

void TfMain::OnNotify(int Action, const QString &FileName)
{
    // 1.
    const QString path = ActiveFlr + QLatin1Char('/') + FileName;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool gone = Action == DirectoryWatch::Removed || Action == DirectoryWatch::RenamedOld;
    // 2.
    if (!gone && !QFileInfo::exists(path) && !FilePaths::isRegularFile(path) && !FilePaths::isFolder(path))
        return; // gone again before the report was handled (a name that is not UTF-8 is looked up by its bytes)
    // 3. once for all reports of a burst (a program that writes many files at once)
    RefreshFileListSoon();
    // 4.
    if (FNotificationFired)
        return;

    // A file that comes back under the name of the active tab's file (renamed in after the old
    // one was renamed away, or written anew after a removal) is a change of that file too.
    if (Action == DirectoryWatch::Modified || Action == DirectoryWatch::Added || Action == DirectoryWatch::RenamedNew) {
        // 5.
        TfEdit *frame = AFrame();
        if (!frame || frame->FileName().isEmpty() || !FilePaths::isSameFile(frame->FileName(), path))
            return;
        // However new the file, a change the tab has not seen is asked about: a file's birth
        // time is that of its last safe save (a new file renamed over the name), and a tab left
        // stale would later write over the other program's edit. The state the tab already
        // holds asks nothing (AskReload).
        // A program may write a file in several steps: the question waits for the last report
        // of the burst.
        FReloadPath = path;
        if (!FReloadTimer) {
            FReloadTimer = new QTimer(this);
            FReloadTimer->setSingleShot(true);
            connect(FReloadTimer, &QTimer::timeout, this, [this] { AskReload(FReloadPath); });
        }
        FReloadTimer->start(BurstMs);
        return;
    }

    if (gone) {
        // 6.
        FKnownStates.remove(key);
        FDeclinedStates.remove(key);
        bool open = false;
        for (int i = 0; i < FrameCount() && !open; ++i)
            open = Frames(i) && !Frames(i)->FileName().isEmpty() && FilePaths::isSameFile(Frames(i)->FileName(), path);
        if (!open)
            return;
        const QPointer<TfMain> self(this);
        QTimer::singleShot(GoneCheckDelayMs, this, [self, path] {
            if (!self || self->FDestroyed || QFileInfo::exists(path) || self->FNotificationFired)
                return;
            bool stillOpen = false;
            for (int i = 0; i < self->FrameCount() && !stillOpen; ++i)
                stillOpen = self->Frames(i) && FilePaths::isSameFile(self->Frames(i)->FileName(), path);
            if (!stillOpen)
                return;
            self->FNotificationFired = true;
            Dialogs::messageBox(QStringLiteral("File deleted"),
                                QStringLiteral("An open file has been deleted externally:\r\n") + QFileInfo(path).fileName()
                                    + QStringLiteral("\r\nTo keep any changes save to a new file"),
                                Dialogs::Kind::Warning, Dialogs::Buttons::OK);
            if (self)
                self->FNotificationFired = false;
        });
    }
}

void TfMain::RefreshFileListSoon()
{
    CallOncePerBurst(this, FListTimer, ListBurstMs, [this] {
        if (!FDestroyed)
            RefreshQuietly(*this);
    });
}

void TfMain::AskReload(const QString &path, bool onlyKnown)
{
    if (FNotificationFired || FDestroyed || FSavesRunning > 0)
        return;
    TfEdit *frame = AFrame();
    if (!frame || frame->FileName().isEmpty() || !FilePaths::isSameFile(frame->FileName(), path)
        || !QFileInfo(path).isFile())
        return;
    // The state the user has already seen (loaded, saved, or asked about) asks nothing.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const DiskState state = ReadDiskState(path);
    const auto known = FKnownStates.constFind(key);
    if (known != FKnownStates.constEnd() && *known == state)
        return;
    // A state the user has kept the tab's text over is not asked about again.
    const auto declined = FDeclinedStates.constFind(key);
    if (declined != FDeclinedStates.constEnd() && *declined == state)
        return;
    if (onlyKnown && known == FKnownStates.constEnd())
        return;
    // Until the answer comes, this state counts as asked about (the reports of the same save).
    // The tab's text stays that of the state it knew: a No keeps it so, and the tab's next save
    // asks before it writes over the other program's version.
    FDeclinedStates.insert(key, state);
    FNotificationFired = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FNotificationFired};
    const QPointer<TfEdit> guard(frame);
    if (!AskReloadTab(frame, QStringLiteral("File modified"),
                      QStringLiteral("An open file has been modified:\r\n") + QFileInfo(path).fileName()
                          + QStringLiteral("\r\n")))
        return;
    if (!guard)
        return; // the tab was closed while the question was open
    try {
        guard->LoadFile(path);
        FKnownStates.insert(key, state);
        FDeclinedStates.remove(key);
        BindTriggerTree(guard->Memo1);
    } catch (const std::exception &e) {
        Dialogs::messageBox(QStringLiteral("Reload Error"), QStringLiteral("Failed to reload file: ") + QString::fromUtf8(e.what()),
                            Dialogs::Kind::Error, Dialogs::Buttons::OK);
    }
}

void TfMain::OnError(int ErrorCode, const QString &ErrorMessage)
{
    // A watch that is not running (a start that failed, a watch that ended) leaves the folder
    // unwatched: the message says which folder and what that means, once for the same failure
    // however often the watch is restarted (around every save).
    const bool notWatched = FDirectoryWatch && FDirectoryWatch->lastStartFailed();
    if (notWatched && FDirectoryWatch->failedAsBefore())
        return;
    const QString text = notWatched
                             ? DirectoryWatch::notWatchedText(FDirectoryWatch->directory(), ErrorCode, ErrorMessage)
                             : QStringLiteral("Error with code %1 and description:\r\n%2").arg(ErrorCode).arg(ErrorMessage);
    if (!notWatched && (ErrorCode == DirectoryWatch::ErrorFolderGone || ErrorCode == DirectoryWatch::ErrorUnmounted)) {
        // The watch has ended: the folder was removed or moved, or its file system unmounted.
        // The list shows what the path holds now (nothing, or the folder a mount covered); the
        // watch waits for a folder at the path and starts on it by itself (OnFolderReturned).
        RefreshQuietly(*this);
    }
    // Shown from the event loop: a start that fails while the window is made does not hold the
    // window back until the box is answered, nor does a save's restart ask in the middle of it.
    const QPointer<TfMain> self(this);
    QMetaObject::invokeMethod(this, [self, text] {
        if (!self || self->FDestroyed)
            return;
        Dialogs::messageBox(QStringLiteral("Error"), text, Dialogs::Kind::Error, Dialogs::Buttons::OK);
    }, Qt::QueuedConnection);
}
