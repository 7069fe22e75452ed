#include "DirectoryWatch.h"

#include "Clock.h"
#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                                | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// Adds watches for dir's subfolders (recursively); wd -> path relative to the
// watched folder ("" for the folder itself, else "sub/").
void addSubfolders(int fd, const QString &root, const QString &rel, QHash<int, QString> &wds)
{
    const QDir d(root + rel);
    const QStringList subs = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &s : subs) {
        const QString r = rel + s + QLatin1Char('/');
        const int wd = inotify_add_watch(fd, QFile::encodeName(root + r).constData(), FolderMask);
        if (wd < 0)
            continue;
        wds.insert(wd, r);
        addSubfolders(fd, root, r, wds);
    }
}

// The folder that holds path ("/" for a path at the top, "." for a bare name).
QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Waits until a folder stands at root (true) or stopFd is signalled (false). The nearest folder
// above it that is there is watched for new entries, and the path is looked at again every
// second as well: a folder mounted over the path tells no watch, nor does one made anew in a
// parent that itself came back.
bool waitForFolder(const QString &root, int stopFd)
{
    const QString path = FilePaths::withoutTrailingSeparator(root);
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int wd = -1;
    QString watched;
    alignas(struct inotify_event) char buf[4096];
    const auto done = [fd](bool result) {
        if (fd >= 0)
            ::close(fd);
        return result;
    };
    while (true) {
        if (fd >= 0) {
            QString up = parentOf(path);
            while (!FilePaths::isFolder(up) && up != QLatin1String("/") && up != QLatin1String("."))
                up = parentOf(up);
            if (up != watched) {
                if (wd >= 0)
                    ::inotify_rm_watch(fd, wd);
                wd = ::inotify_add_watch(fd, FilePaths::encodeName(up).constData(),
                                         IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
                watched = wd >= 0 ? up : QString();
            }
        }
        // (after the watch is in place: a folder made meanwhile is seen here)
        if (FilePaths::isFolder(path))
            return done(true);
        pollfd pfd[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
        const int n = ::poll(pfd, fd >= 0 ? 2 : 1, 1000);
        if (n > 0 && pfd[0].revents)
            return done(false);
        if (n > 0 && fd >= 0 && (pfd[1].revents & POLLIN)) {
            while (::read(fd, buf, sizeof buf) > 0) {
            }
        }
    }
}

int systemInotifyInit(int flags)
{
    return inotify_init1(flags);
}

DirectoryWatch::InotifyInit g_inotifyInit = &systemInotifyInit;

} // namespace

DirectoryWatch::InotifyInit DirectoryWatch::setInotifyInit(InotifyInit init)
{
    const InotifyInit old = g_inotifyInit;
    g_inotifyInit = init ? init : &systemInotifyInit;
    return old;
}

QString DirectoryWatch::notWatchedText(const QString &folder, int code, const QString &description)
{
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    QString text = QStringLiteral("The folder\r\n%1\r\nis not watched: changes that other programs make to its files "
                                  "will not be noticed.")
                       .arg(QDir::toNativeSeparators(f));
    if (code == EMFILE || code == ENFILE || code == ENOSPC)
        text += QStringLiteral("\r\n\r\nThe system's limit of file watches has been reached (%1, code %2). Closing "
                               "programs that watch many files lets the folder be watched again when it is next "
                               "opened or saved to.")
                    .arg(description)
                    .arg(code);
    else
        text += QStringLiteral("\r\n\r\nReason: %1 (code %2)").arg(description).arg(code);
    return text;
}

bool DirectoryWatch::failStart(int code, const QString &description)
{
    const QString key = QString::number(code) + QLatin1Char('\n') + m_directory;
    m_failedAsBefore = key == m_lastFailure;
    m_lastFailure = key;
    emit error(code, description);
    return false;
}

DirectoryWatch::DirectoryWatch(QObject *parent) : QObject(parent) {}

DirectoryWatch::~DirectoryWatch()
{
    stop();
}

void DirectoryWatch::setDirectory(const QString &dir)
{
    m_directory = dir;
}

bool DirectoryWatch::lastStartFailed() const
{
    return !m_lastFailure.isEmpty();
}

bool DirectoryWatch::isRunning() const
{
    return m_thread != nullptr && !m_thread->isFinished() && !m_awaiting;
}

bool DirectoryWatch::isAwaitingFolder() const
{
    return m_thread != nullptr && !m_thread->isFinished() && m_awaiting;
}

void DirectoryWatch::awaitFolder()
{
    stop();
    if (!m_directory.isEmpty() && FilePaths::isFolder(FilePaths::withoutTrailingSeparator(m_directory))) {
        if (start())
            emit folderReturned();
        return;
    }
    startAwaiting();
}

void DirectoryWatch::startAwaiting()
{
    if (m_directory.isEmpty())
        return;
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0)
        return;
    const quint64 gen = m_generation;
    const QString root = FilePaths::withTrailingSeparator(m_directory);
    QPointer<DirectoryWatch> self(this);
    m_stopFd = stopFd;
    m_awaiting = true;
    m_thread = QThread::create([root, stopFd, self, gen] {
        if (waitForFolder(root, stopFd) && self)
            QMetaObject::invokeMethod(self.data(), [self, gen] {
                if (self)
                    self->folderBack(gen);
            }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("DirectoryWatch"));
    m_thread->start();
}

void DirectoryWatch::folderBack(quint64 generation)
{
    if (generation != m_generation || !m_thread)
        return;
    // Another folder than the one whose names were known: its names are new to the watch.
    m_createdRoot.clear();
    if (start())
        emit folderReturned();
}

bool DirectoryWatch::start()
{
    stop();
    const quint64 gen = ++m_generation;
    const QString root = FilePaths::withTrailingSeparator(m_directory);
    if (m_directory.isEmpty() || !FilePaths::isFolder(FilePaths::withoutTrailingSeparator(m_directory))) {
        startAwaiting();
        return failStart(ENOENT, QStringLiteral("The folder to watch does not exist: %1").arg(m_directory));
    }
    const int fd = g_inotifyInit(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return failStart(e, errnoText(e));
    }
    const int rootWd = inotify_add_watch(fd, FilePaths::encodeName(root).constData(), FolderMask);
    if (rootWd < 0) {
        const int e = errno;
        ::close(fd);
        return failStart(e, errnoText(e));
    }
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        const int e = errno;
        ::close(fd);
        return failStart(e, errnoText(e));
    }
    m_lastFailure.clear();
    m_failedAsBefore = false;
    m_awaiting = false;
    QHash<int, QString> wds;
    wds.insert(rootWd, QString());
    const bool subTree = m_subTree;
    if (subTree)
        addSubfolders(fd, root, QString(), wds);
    // The names present now, so that a file moved over an existing one (how
    // programs replace a file safely) is told from a new name.
    QSet<QString> known;
    // A restart on the same folder (the watch is paused around the program's own saves) keeps
    // the times of the names it knew: a file saved meanwhile is no new file.
    const QHash<QString, Created> previous = root == m_createdRoot ? m_created : QHash<QString, Created>();
    m_created.clear();
    m_gone.clear();
    m_createdRoot = root;
    for (auto it = wds.cbegin(); it != wds.cend(); ++it) {
        // by the names' bytes, as the reports name them
        const QStringList names = FilePaths::entryNames(root + it.value());
        for (const QString &n : names) {
            const QString name = it.value() + n;
            known.insert(name);
            const auto p = previous.constFind(name);
            if (p != previous.constEnd()) {
                m_created.insert(name, *p);
                continue;
            }
            const QDateTime birth = QFileInfo(root + name).birthTime();
            m_created.insert(name, Created{birth.isValid() ? birth.toLocalTime() : QDateTime()});
        }
    }

    m_inotifyFd = fd;
    m_stopFd = stopFd;
    QPointer<DirectoryWatch> self(this);

    // Hands a report to the owner's thread; dropped there when the watch was
    // stopped or restarted in the meantime.
    auto post = [self, gen](int kind, int code, const QString &text) {
        if (!self)
            return;
        QMetaObject::invokeMethod(self.data(), [self, gen, kind, code, text]() {
            if (!self || self->m_generation != gen || !self->m_thread)
                return;
            if (kind == 0) {
                const auto a = DirectoryWatch::Action(code);
                self->track(a, text);
                if (self->m_actions.testFlag(a))
                    emit self->notify(a, text);
            } else if (kind == 1) {
                if (code == DirectoryWatch::ErrorFolderGone || code == DirectoryWatch::ErrorUnmounted)
                    self->m_awaiting = true; // the worker waits for the folder now
                emit self->error(code, text);
            } else {
                self->folderBack(gen);
            }
        }, Qt::QueuedConnection);
    };
    // The watch has ended with the folder: a folder at the path again is watched again.
    const auto awaitReturn = [root, stopFd, post] {
        if (waitForFolder(root, stopFd))
            post(2, 0, QString());
    };

    // The folder as its user names it, in the messages of a watch that ends.
    const QString shown = QDir::toNativeSeparators(FilePaths::displayName(FilePaths::withoutTrailingSeparator(root)));
    // The folder the path leads to now: a folder mounted over the path, or one put there while
    // the watch was set up, tells the watch nothing; the path is looked at again every second.
    struct stat rootStat {};
    const bool rootKnown = ::stat(FilePaths::encodeName(root).constData(), &rootStat) == 0;
    const auto sameRoot = [root, rootStat, rootKnown]() {
        struct stat now {};
        if (::stat(FilePaths::encodeName(root).constData(), &now) != 0 || !S_ISDIR(now.st_mode))
            return 0; // not there
        return !rootKnown || (now.st_dev == rootStat.st_dev && now.st_ino == rootStat.st_ino) ? 1 : 2;
    };
    m_thread = QThread::create([fd, stopFd, rootWd, root, shown, subTree, wds, known, post, awaitReturn, sameRoot]() mutable {
        alignas(struct inotify_event) char buf[64 * 1024];
        while (true) {
            pollfd pfd[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            const int n = ::poll(pfd, 2, 1000);
            if (n == 0) {
                const int here = sameRoot();
                if (here == 2) {
                    // Another folder stands at the path (mounted over it): that one is watched.
                    post(2, 0, QString());
                    return;
                }
                if (here == 0) {
                    // Gone without a word to the watch (a mount over a folder above it).
                    post(1, DirectoryWatch::ErrorFolderGone,
                         QStringLiteral("The watched folder was removed or moved: %1").arg(shown));
                    awaitReturn();
                    return;
                }
                continue;
            }
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                post(1, errno, errnoText(errno));
                return;
            }
            if (pfd[1].revents)
                return;
            if (!(pfd[0].revents & POLLIN))
                continue;
            const ssize_t len = ::read(fd, buf, sizeof buf);
            if (len < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                post(1, errno, errnoText(errno));
                return;
            }
            for (ssize_t off = 0; off + ssize_t(sizeof(inotify_event)) <= len;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(buf + off);
                off += ssize_t(sizeof(inotify_event)) + ssize_t(ev->len);
                if (ev->mask & IN_Q_OVERFLOW) {
                    post(1, DirectoryWatch::ErrorOverflow,
                         QStringLiteral("Too many changes at once: some reports were lost"));
                    continue;
                }
                if ((ev->mask & IN_UNMOUNT) && ev->wd == rootWd) {
                    // The folder's file system went away: the path now shows what it covered,
                    // or nothing, and no report of it would ever come again.
                    post(1, DirectoryWatch::ErrorUnmounted,
                         QStringLiteral("The file system of the watched folder was unmounted: %1").arg(shown));
                    awaitReturn();
                    return;
                }
                if (ev->mask & IN_IGNORED) {
                    wds.remove(ev->wd);
                    if (ev->wd == rootWd) {
                        // The system ended the watch without saying why first.
                        post(1, DirectoryWatch::ErrorFolderGone,
                             QStringLiteral("The watch of the folder was ended by the system: %1").arg(shown));
                        awaitReturn();
                        return;
                    }
                    continue;
                }
                if ((ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF))) {
                    if (ev->wd == rootWd) {
                        post(1, DirectoryWatch::ErrorFolderGone,
                             QStringLiteral("The watched folder was removed or moved: %1").arg(shown));
                        awaitReturn();
                        return;
                    }
                    continue;
                }
                const auto it = wds.constFind(ev->wd);
                if (it == wds.constEnd() || ev->len == 0)
                    continue;
                const QString name = it.value() + FilePaths::decodeName(QByteArrayView(static_cast<const char *>(ev->name)));
                if (subTree && (ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO))) {
                    const int wd = inotify_add_watch(fd, QFile::encodeName(root + name).constData(), FolderMask);
                    if (wd >= 0) {
                        wds.insert(wd, name + QLatin1Char('/'));
                        addSubfolders(fd, root, name + QLatin1Char('/'), wds);
                    }
                }
                DirectoryWatch::Action a;
                if (ev->mask & IN_CREATE) {
                    a = DirectoryWatch::Added;
                    known.insert(name);
                } else if (ev->mask & IN_DELETE) {
                    a = DirectoryWatch::Removed;
                    known.remove(name);
                } else if (ev->mask & IN_CLOSE_WRITE) {
                    a = DirectoryWatch::Modified;
                } else if (ev->mask & IN_MOVED_FROM) {
                    a = DirectoryWatch::RenamedOld;
                    known.remove(name);
                } else if (ev->mask & IN_MOVED_TO) {
                    // Moved over an existing file: its content was replaced.
                    a = known.contains(name) ? DirectoryWatch::Modified : DirectoryWatch::RenamedNew;
                    known.insert(name);
                } else {
                    continue;
                }
                // Every report goes to the owner's thread, which keeps the
                // names' times and passes on the watched actions.
                post(0, int(a), name);
            }
        }
    });
    m_thread->setObjectName(QStringLiteral("DirectoryWatch"));
    m_thread->start();
    return true;
}

void DirectoryWatch::stop()
{
    ++m_generation;
    m_awaiting = false;
    if (!m_thread)
        return;
    const quint64 one = 1;
    // The worker polls on this descriptor too: it returns at once.
    [[maybe_unused]] const ssize_t w = ::write(m_stopFd, &one, sizeof one);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    ::close(m_stopFd);
    if (m_inotifyFd >= 0)
        ::close(m_inotifyFd);
    m_stopFd = -1;
    m_inotifyFd = -1;
}

void DirectoryWatch::track(Action a, const QString &name)
{
    const QDateTime now = Clock::now();
    switch (a) {
    case Added:
    case RenamedNew: {
        QDateTime t = now;
        const auto g = m_gone.constFind(name);
        if (g != m_gone.constEnd() && g->goneAt.msecsTo(now) <= ReplaceWindowMs)
            t = g->time; // written again at once: the same file to its user
        m_gone.remove(name);
        m_created.insert(name, Created{t});
        break;
    }
    case Removed:
    case RenamedOld: {
        const auto c = m_created.constFind(name);
        if (c != m_created.constEnd()) {
            m_gone.insert(name, Gone{c->time, now});
            m_created.remove(name);
        }
        // Old entries are of no use: keep the list short.
        for (auto it = m_gone.begin(); it != m_gone.end();) {
            if (it->goneAt.msecsTo(now) > ReplaceWindowMs)
                it = m_gone.erase(it);
            else
                ++it;
        }
        break;
    }
    case Modified:
        // A new file moved over a known name keeps the name's time.
        break;
    }
}

QDateTime DirectoryWatch::createdTime(const QString &fileName) const
{
    const auto c = m_created.constFind(fileName);
    return c != m_created.constEnd() ? c->time : QDateTime();
}

void CallOncePerBurst(QObject *owner, QTimer *&timer, int ms, const std::function<void()> &call)
{
    if (!timer) {
        timer = new QTimer(owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, owner, call);
    }
    if (!timer->isActive())
        timer->start(ms);
}
