#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/socket.h>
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
    const QByteArray frame = encodeFrame(kind, payload);
    if (frame.isEmpty())
        return false;
    QLocalSocket s;
    s.connectToServer(serverName);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(frame);
    QElapsedTimer t;
    t.start();
    while (s.bytesToWrite() > 0) {
        if (t.elapsed() >= timeoutMs || !s.waitForBytesWritten(int(timeoutMs - t.elapsed())))
            return false;
    }
    QByteArray in;
    while (in.size() < 4) {
        if (s.bytesAvailable() == 0) {
            const qint64 left = timeoutMs - t.elapsed();
            if (left <= 0 || !s.waitForReadyRead(int(left)))
                return false;
        }
        in.append(s.read(4 - in.size()));
    }
    reply = qint32(rd32(in.constData()));
    s.disconnectFromServer();
    return true;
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
    if (m_server)
        m_server->close();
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
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(serverName()); // a socket left by a crashed run
        if (!m_server->listen(serverName()))
            qWarning("SingleInstance: cannot listen on %s: %s", qPrintable(serverName()),
                     qPrintable(m_server->errorString()));
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
        return Result::First;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = m_lock->error() == QLockFile::PermissionError
                      ? QStringLiteral("Access denied: %1").arg(lockFilePath())
                      : QStringLiteral("Cannot create %1").arg(lockFilePath());
        m_lock.reset();
        return Result::Failed;
    }
    m_lock.reset();
    // The first instance may still be starting: try for a bounded time. A
    // lock that nobody answers for (held on another host, or by a program
    // that hangs) is one this start cannot use: it says so rather than end
    // without a window.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < m_answerWaitMs) {
        qint32 reply = 0;
        if (Frames::sendFrame(serverName(), Frames::KindRaise, QByteArray(), reply, 1000))
            return Result::AlreadyRunning;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("The single-instance lock %1 is held, but no running instance answers. "
                             "If no other instance runs, delete the file and start again.")
                  .arg(QDir::toNativeSeparators(lockFilePath()));
    return Result::Failed;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        // Only the same user may talk to us (the socket's mode already says
        // so; the peer's credentials confirm it).
        ucred cred {};
        socklen_t len = sizeof cred;
        if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0
            || cred.uid != ::getuid()) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s]() { onReadyRead(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s]() {
            m_buffers.remove(s);
            s->deleteLater();
        });
        if (s->bytesAvailable() > 0)
            onReadyRead(s);
    }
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
        qint32 reply = 0;
        const Handler h = m_handlers.value(f.kind);
        if (h)
            reply = h(f.payload);
        if (!guard)
            break;
        s->write(Frames::encodeReply(reply));
        s->flush();
    }
    m_busy.remove(s);
    if (!guard || s->state() != QLocalSocket::ConnectedState)
        m_buffers.remove(s);
}
