// DirectoryWatch: reports changes in a folder (inotify, on a worker thread).
//
// Reports arrive as signals on the thread that owns the object (the GUI
// thread): notify(action, fileName) with the name relative to the watched
// folder, and error(code, description). stop() and the destructor end the
// worker promptly.
//
// A folder that is not there (at start, or removed, moved away or unmounted while watched) is
// waited for: as soon as a folder stands at the path again, the watch starts on it by itself and
// says so with folderReturned(), so that its owner lists what the folder holds.
//
// The watch also knows when each name came into being: createdTime(name).
// A file replaced by a new file renamed over it (how most programs save
// safely) or removed and written again at once keeps the time of its name,
// so that "created just now" is never said of a file that was only saved.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QThread;
class QTimer;

class DirectoryWatch : public QObject
{
    Q_OBJECT
public:
    enum Action {
        Added = 0x1,
        Removed = 0x2,
        Modified = 0x4,     // a file written and closed, or replaced by a
                            // file moved over it (a safe save)
        RenamedOld = 0x8,   // the old name of a rename (or a move out)
        RenamedNew = 0x10,  // the new name of a rename (or a move in)
    };
    Q_ENUM(Action)
    Q_DECLARE_FLAGS(Actions, Action)

    // Error codes of error(); others are errno values. After ErrorFolderGone and ErrorUnmounted
    // (the folder removed or moved, its file system unmounted) the watch has ended.
    enum { ErrorOverflow = -1, ErrorFolderGone = -2, ErrorUnmounted = -3 };

    explicit DirectoryWatch(QObject *parent = nullptr);
    ~DirectoryWatch() override;

    // The folder (a trailing separator is allowed).
    void setDirectory(const QString &dir);
    QString directory() const { return m_directory; }
    // Watch the folders below too (false by default).
    void setWatchSubTree(bool on) { m_subTree = on; }
    bool watchSubTree() const { return m_subTree; }
    // The actions reported (default: Added, Removed, Modified, RenamedNew).
    void setWatchActions(Actions a) { m_actions = a; }
    Actions watchActions() const { return m_actions; }

    // Starts watching (restarts when running). False, with an error signal,
    // when the folder cannot be watched; a folder that is not there is then waited for.
    bool start();
    // Waits, without an error signal, for a folder to stand at the path, and then starts on it
    // (folderReturned()); starts at once when one is there.
    void awaitFolder();
    void stop();
    // True while the folder is watched (not while its return is awaited).
    bool isRunning() const;
    // True while the watch waits for a folder to stand at its path.
    bool isAwaitingFolder() const;
    // True after a start() that failed for the same folder and reason as the failed start before
    // it, with no run in between: a caller that told its user once need not tell again at every
    // restart (the watch is restarted around each of the program's own saves).
    bool failedAsBefore() const { return m_failedAsBefore; }
    // True when the last start() failed (the folder is not watched since); false while a watch
    // that started runs or after it ended on its own (an error signal said so).
    bool lastStartFailed() const;

    // The message for a user whose folder is not watched (a start that failed, a watch that
    // ended): which folder, that outside changes go unnoticed, and why.
    static QString notWatchedText(const QString &folder, int code, const QString &description);

    // The call that opens the system's watch (inotify_init1), replaceable so that tests can make
    // it fail as a system out of watches does; null restores the system's. Returns the old one.
    using InotifyInit = int (*)(int flags);
    static InotifyInit setInotifyInit(InotifyInit init);

    // When the name (relative to the folder) came into being: for a name
    // present when the watch started, the file's birth time where the file
    // system keeps one (invalid: not known, that is long ago), or the time it
    // had in the last run on the same folder; for a name
    // reported as added or renamed-new since, the time of that report
    // (Clock::now()). A name that goes (removed, renamed away) and comes
    // back within ReplaceWindowMs keeps its earlier time. Invalid for a name
    // the watch does not know.
    QDateTime createdTime(const QString &fileName) const;
    static constexpr int ReplaceWindowMs = 2000;

signals:
    void notify(DirectoryWatch::Action action, const QString &fileName);
    void error(int code, const QString &description);
    // A folder stands at the path again (after it was missing, removed, moved away or
    // unmounted) and is watched now.
    void folderReturned();

private:
    QString m_directory;
    bool m_subTree = false;
    Actions m_actions = Actions(Added | Removed | Modified | RenamedNew);
    QThread *m_thread = nullptr;
    int m_stopFd = -1;
    int m_inotifyFd = -1;
    quint64 m_generation = 0; // reports of an earlier run are dropped
    QString m_lastFailure;      // folder and reason of the last failed start, empty after a run
    bool m_failedAsBefore = false;
    bool m_awaiting = false;  // the worker waits for the folder
    bool failStart(int code, const QString &description);
    // Runs a worker that waits for the folder and then restarts the watch on it.
    void startAwaiting();
    void folderBack(quint64 generation);

    struct Created
    {
        QDateTime time; // invalid: before the watch, not known
    };
    struct Gone
    {
        QDateTime time;    // its creation time
        QDateTime goneAt;  // when it went
    };
    void track(Action a, const QString &name);
    QHash<QString, Created> m_created;
    QString m_createdRoot; // the folder m_created belongs to
    QHash<QString, Gone> m_gone;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DirectoryWatch::Actions)

// Calls call once for a burst of the watch's reports: ms after the first report of the burst,
// not pushed back by the later ones, so that a folder that keeps changing is still shown as it is
// a few times a second. timer is made on first use, owned by owner.
void CallOncePerBurst(QObject *owner, QTimer *&timer, int ms, const std::function<void()> &call);
