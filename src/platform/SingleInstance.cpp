#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Frames {

namespace {
constexpr char Magic[4] = {'M', 'S', 'F', '1'};

quint32 rd32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void wr32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

ParseStatus parseFrame(const QByteArray &buffer, Frame &out, qsizetype &consumed)
{
    consumed = 0;
    // The magic is checked as soon as its bytes are there.
    const qsizetype m = std::min<qsizetype>(buffer.size(), 4);
    if (std::memcmp(buffer.constData(), Magic, size_t(m)) != 0)
        return ParseStatus::BadMagic;
    if (buffer.size() < HeaderSize)
        return ParseStatus::Incomplete;
    const quint32 kind = rd32(buffer.constData() + 4);
    const quint32 len = rd32(buffer.constData() + 8);
    if (len > MaxFramePayload)
        return ParseStatus::TooLarge;
    if (buffer.size() - HeaderSize < qsizetype(len))
        return ParseStatus::Incomplete;
    out.kind = kind;
    out.payload = buffer.mid(HeaderSize, qsizetype(len));
    consumed = HeaderSize + qsizetype(len);
    return ParseStatus::Complete;
}

QByteArray encodeFrame(quint32 kind, const QByteArray &payload)
{
    if (quint64(payload.size()) > MaxFramePayload)
        return QByteArray();
    QByteArray b(Magic, 4);
    wr32(b, kind);
    wr32(b, quint32(payload.size()));
    b.append(payload);
    return b;
}

QByteArray encodeReply(qint32 reply)
{
    QByteArray b;
    wr32(b, quint32(reply));
    return b;
}

bool sendFrame(const QString &serverName, quint32 kind, const QByteArray &payload, qint32 &reply,
               int timeoutMs)
{
    return sendFrameStatus(serverName, kind, payload, reply, timeoutMs) == SendStatus::Replied;
}

SendStatus sendFrameStatus(const QString &serverName, quint32 kind, const QByteArray &payload, qint32 &reply,
                           int timeoutMs, int pendingWaitMs, const std::function<void()> &onPending)
{
    const QByteArray frame = encodeFrame(kind, payload);
    if (frame.isEmpty())
        return SendStatus::NoServer;
    QLocalSocket s;
    s.connectToServer(serverName);
    if (!s.waitForConnected(timeoutMs))
        return SendStatus::NoServer;
    s.write(frame);
    QElapsedTimer t;
    t.start();
    while (s.bytesToWrite() > 0) {
        if (t.elapsed() >= timeoutMs || !s.waitForBytesWritten(int(timeoutMs - t.elapsed())))
            return SendStatus::NoServer;
    }
    // The frame is in the connection: a server that does not answer in time reads it later.
    QByteArray in;
    qint64 deadline = timeoutMs;
    bool extended = false;
    while (in.size() < 4) {
        if (s.bytesAvailable() == 0) {
            const qint64 left = deadline - t.elapsed();
            if (left > 0 && s.waitForReadyRead(int(left)))
                continue;
            if (s.state() != QLocalSocket::ConnectedState)
                return SendStatus::NoServer;
            if (t.elapsed() < deadline)
                continue; // woken without data, still connected
            if (extended || pendingWaitMs <= 0)
                return SendStatus::Pending;
            extended = true;
            deadline += pendingWaitMs;
            if (onPending)
                onPending();
            continue;
        }
        in.append(s.read(4 - in.size()));
    }
    reply = qint32(rd32(in.constData()));
    s.disconnectFromServer();
    return SendStatus::Replied;
}

} // namespace Frames

namespace {

// Whether path is a folder of this user's that nobody else may enter. An
// owner's folder with wider rights is narrowed to 0700 when fix is set.
bool isPrivateFolder(const QString &path, bool followLink, bool fix, QString *why)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if ((followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("it belongs to another user");
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        if (!fix || ::chmod(p.constData(), 0700) != 0) {
            *why = QStringLiteral("other users may open it");
            return false;
        }
    }
    return true;
}

// The folder of the lock and the socket: the user's runtime folder when it is
// a private one, else "matchsmith-<uid>" in the temporary folder, created
// 0700 and checked to be this user's alone (a folder or link that another
// user put there is refused, never used). Empty with *error when none fits.
QString runtimeFolder(QString *error = nullptr)
{
    QString why;
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && isPrivateFolder(xdg, true, false, &why))
        return QDir::cleanPath(xdg);
    const QString fallback = QDir(QDir::tempPath()).filePath(QStringLiteral("matchsmith-%1").arg(::geteuid()));
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1: %2")
                         .arg(QDir::toNativeSeparators(fallback), QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    if (!isPrivateFolder(fallback, false, true, &why)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot hold the single-instance lock: %2")
                         .arg(QDir::toNativeSeparators(fallback), why);
        return QString();
    }
    return fallback;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent), m_name(name), m_folder(folder)
{
    if (m_folder.isEmpty())
        m_folder = runtimeFolder(&m_folderError);
    setHandler(Frames::KindRaise, [this](const QByteArray &) {
        restoreAndRaise(m_window);
        emit raiseRequested();
        return 1;
    });
}

SingleInstance::~SingleInstance()
{
    if (m_listenFd >= 0) {
        delete m_acceptNotifier;
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(serverName()).constData());
    }
}

QString SingleInstance::lockFilePath() const
{
    return QDir(m_folder).filePath(m_name);
}

QString SingleInstance::serverName() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

QString SingleInstance::defaultServerName(const QString &name)
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name + QStringLiteral(".socket"));
}

void SingleInstance::setWindow(QWidget *w)
{
    m_window = w;
}

QWidget *SingleInstance::window() const
{
    return m_window.data();
}

void SingleInstance::setHandler(quint32 kind, Handler h)
{
    m_handlers.insert(kind, std::move(h));
}

void SingleInstance::restoreAndRaise(QWidget *w)
{
    if (!w)
        return;
    if (w->isMinimized())
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->show();
    w->raise();
    w->activateWindow();
}

SingleInstance::Result SingleInstance::acquire()
{
    m_error.clear();
    if (m_folder.isEmpty()) {
        m_error = m_folderError;
        return Result::Failed;
    }
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("Cannot create the folder %1").arg(m_folder);
        return Result::Failed;
    }
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Stale only when its process is gone (no age limit).
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        QString why;
        if (!listen(&why))
            qWarning("SingleInstance: cannot listen on %s: %s", qPrintable(serverName()), qPrintable(why));
        return Result::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = m_lock->error() == QLockFile::PermissionError
                      ? QStringLiteral("Access denied: %1").arg(lockFilePath())
                      : QStringLiteral("Cannot create %1").arg(lockFilePath());
        m_lock.reset();
        return Result::Failed;
    }
    qint64 holder = 0;
    QString host, app;
    const bool holderKnown = m_lock->getLockInfo(&holder, &host, &app);
    m_lock.reset();
    m_holderBusy = false;
    // The first instance may still be starting: try for a bounded time. One that takes the
    // frame but does not answer in time runs and is busy: the frame waits for it. A lock that
    // nothing takes frames for (held on another host, or by a program that hangs before it
    // listens) is one this start cannot use: it says so rather than end without a window.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < m_answerWaitMs) {
        qint32 reply = 0;
        const Frames::SendStatus sent = Frames::sendFrameStatus(serverName(), Frames::KindRaise, QByteArray(), reply,
                                                                int(std::clamp<qint64>(m_answerWaitMs - t.elapsed(), 1, 1000)));
        if (sent == Frames::SendStatus::Replied)
            return Result::AlreadyRunning;
        if (sent == Frames::SendStatus::Pending) {
            m_holderBusy = true;
            return Result::AlreadyRunning;
        }
        QThread::msleep(100);
    }
    // A holder that lives on this host is a running instance: its lock is not to be deleted.
    if (holderKnown && holder > 0 && (host.isEmpty() || host == QSysInfo::machineHostName())
        && (::kill(pid_t(holder), 0) == 0 || errno == EPERM)) {
        m_error = QStringLiteral("Matchsmith is already running (process %1), but it does not take the request "
                                 "to show its window. Try again in a moment.")
                      .arg(holder);
        return Result::Failed;
    }
    m_error = QStringLiteral("The single-instance lock %1 is held, but no running instance answers. "
                             "If no other instance runs, delete the file and start again.")
                  .arg(QDir::toNativeSeparators(lockFilePath()));
    return Result::Failed;
}

// The socket is this process's own listening socket rather than a QLocalServer's: a failed
// accept (descriptors used up, say) must not close it. The connection then waits in the
// backlog and accepting resumes a moment later.
bool SingleInstance::listen(QString *why)
{
    const QByteArray path = QFile::encodeName(serverName());
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof addr.sun_path) {
        *why = QStringLiteral("the path is too long for a socket");
        return false;
    }
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(path.constData()); // a socket left by a crashed run
    // Only this user may connect: the folder is the user's alone, and the socket itself is
    // made rw for its owner only.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0
        || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(path.constData());
        return false;
    }
    m_listenFd = fd;
    m_acceptNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &SingleInstance::onAcceptReady);
    m_acceptRetry = new QTimer(this);
    m_acceptRetry->setSingleShot(true);
    m_acceptRetry->setInterval(AcceptRetryMs);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] { m_acceptNotifier->setEnabled(true); });
    return true;
}

void SingleInstance::onAcceptReady()
{
    // A bounded number per wake-up, so that a flood of connections leaves the window its turn;
    // the notifier fires again while more wait.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            m_acceptFailing = false;
            takeConnection(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the connection stays in the backlog. The notifier
        // would fire at once again, so it rests until the retry.
        if (!m_acceptFailing)
            qWarning("SingleInstance: cannot accept a connection on %s: %s; trying again", qPrintable(serverName()),
                     std::strerror(errno));
        m_acceptFailing = true;
        m_acceptNotifier->setEnabled(false);
        m_acceptRetry->start();
        return;
    }
}

void SingleInstance::takeConnection(int fd)
{
    // Only the same user may talk to us (the socket's mode already says so; the peer's
    // credentials confirm it).
    ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(fd);
        return;
    }
    auto *s = new QLocalSocket(this);
    if (!s->setSocketDescriptor(qintptr(fd), QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete s;
        return;
    }
    // A peer that sends no whole frame in time (or nothing more after a reply) is dropped: a
    // client that hangs, or many that never write, cannot keep the descriptors.
    auto *idle = new QTimer(s);
    idle->setSingleShot(true);
    idle->setInterval(m_idleTimeoutMs);
    m_idle.insert(s, idle);
    connect(idle, &QTimer::timeout, this, [this, s]() {
        if (!m_busy.contains(s))
            s->abort();
    });
    connect(s, &QLocalSocket::readyRead, this, [this, s]() { onReadyRead(s); });
    connect(s, &QLocalSocket::disconnected, this, [this, s]() {
        m_buffers.remove(s);
        m_idle.remove(s);
        s->deleteLater();
    });
    idle->start();
    if (s->bytesAvailable() > 0)
        onReadyRead(s);
}

void SingleInstance::onReadyRead(QLocalSocket *s)
{
    m_buffers[s].append(s->readAll());
    // A handler may run a nested event loop (a question to the user): frames
    // arriving meanwhile wait in the buffer for the outer call.
    if (m_busy.contains(s))
        return;
    QPointer<QLocalSocket> guard(s);
    m_busy.insert(s);
    while (guard) {
        QByteArray &buf = m_buffers[s];
        if (buf.isEmpty())
            break;
        Frames::Frame f;
        qsizetype used = 0;
        const Frames::ParseStatus st = Frames::parseFrame(buf, f, used);
        if (st == Frames::ParseStatus::Incomplete)
            break;
        if (st != Frames::ParseStatus::Complete) {
            m_buffers.remove(s);
            m_busy.remove(s);
            s->abort();
            return;
        }
        buf.remove(0, used);
        // A handler may ask the user: no bound while it runs; the next frame has its own.
        QTimer *idle = m_idle.value(s);
        if (idle)
            idle->stop();
        qint32 reply = 0;
        const Handler h = m_handlers.value(f.kind);
        if (h)
            reply = h(f.payload);
        if (!guard)
            break;
        s->write(Frames::encodeReply(reply));
        s->flush();
        if (guard && (idle = m_idle.value(s)))
            idle->start();
    }
    m_busy.remove(s);
    if (!guard || s->state() != QLocalSocket::ConnectedState)
        m_buffers.remove(s);
}
