// DirectoryWatch: reports changes in a folder (inotify, on a worker thread).
//
// Reports arrive as signals on the thread that owns the object (the GUI
// thread): notify(action, fileName) with the name relative to the watched
// folder, and error(code, description). stop() and the destructor end the
// worker promptly.
#pragma once

#include <QObject>
#include <QString>

class QThread;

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

    // Error codes of error(); others are errno values.
    enum { ErrorOverflow = -1, ErrorFolderGone = -2 };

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
    // when the folder cannot be watched.
    bool start();
    void stop();
    bool isRunning() const;

signals:
    void notify(DirectoryWatch::Action action, const QString &fileName);
    void error(int code, const QString &description);

private:
    QString m_directory;
    bool m_subTree = false;
    Actions m_actions = Actions(Added | Removed | Modified | RenamedNew);
    QThread *m_thread = nullptr;
    int m_stopFd = -1;
    int m_inotifyFd = -1;
    quint64 m_generation = 0; // reports of an earlier run are dropped
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DirectoryWatch::Actions)
