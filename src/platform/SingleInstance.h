// SingleInstance: one running Matchsmith per user, and the local channel that
// a second start (and later the hand-over from the companion) talks through.
//
// The guard is a QLockFile named "MatchsmithSingletonMutex" in the user's
// runtime folder (XDG_RUNTIME_DIR when it is a folder of the user's alone,
// else "matchsmith-<uid>" in the temporary folder, made 0700 and checked to
// belong to the user); the first instance also listens on a local socket in that
// folder that only the same user may open (the socket is made rw for its owner).
// A second start finds the lock held, sends a "raise" frame to the first
// (which restores its window when minimised and raises it) and ends. A held
// lock whose holder takes the frame but is busy is a running instance all the
// same: it reads the frame when it is free. A lock that is held while nothing
// takes the frame, or a folder that is not the user's alone, fails with a
// message instead.
//
// The first instance stays reachable for its whole run: when a connection cannot be accepted
// (descriptors or memory used up) it waits in the socket's backlog and accepting resumes a
// moment later; a connection that sends no whole frame within the idle bound is dropped.
//
// Frames over the socket (integers little-endian):
//   4 bytes magic "MSF1", u32 kind, u32 payload length n (at most
//   MaxFramePayload), n payload bytes.
// Each frame is answered with a 4-byte signed integer reply.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QLocalSocket;
class QSocketNotifier;
class QTimer;
class QWidget;

namespace Frames {

constexpr quint32 MaxFramePayload = 1u << 20; // 1 MiB
constexpr int HeaderSize = 12;

// Kinds of frames. 1 asks the first instance to show its window. Other kinds
// (the hand-over uses its own numbers) are registered by their users.
constexpr quint32 KindRaise = 1;

struct Frame
{
    quint32 kind = 0;
    QByteArray payload;
};

enum class ParseStatus {
    Incomplete, // more bytes are needed
    Complete,   // one frame taken from the front of the buffer
    BadMagic,   // not a frame of ours: the stream must be dropped
    TooLarge,   // declared length above MaxFramePayload: drop the stream
};

// Reads one frame from the front of buffer. On Complete, out holds the frame
// and consumed the number of bytes it took. The length is checked before any
// payload byte is read.
ParseStatus parseFrame(const QByteArray &buffer, Frame &out, qsizetype &consumed);
// The bytes of a frame (an empty result when payload is too large).
QByteArray encodeFrame(quint32 kind, const QByteArray &payload);
QByteArray encodeReply(qint32 reply);

// Client side: connects to serverName, sends one frame and waits for the
// reply, each step bounded by timeoutMs. False when no reply came.
bool sendFrame(const QString &serverName, quint32 kind, const QByteArray &payload,
               qint32 &reply, int timeoutMs = 3000);

enum class SendStatus {
    Replied,  // the reply came
    NoServer, // nothing took the connection (or the frame could not be written)
    Pending,  // the frame was written whole, but no reply came in time: the other side is busy,
              // and reads the frame when it is free
};
// As sendFrame, telling why no reply came. With pendingWaitMs, a frame written whole but not
// answered within timeoutMs is waited for that much longer: onPending is called once when the
// first wait ends, and NoServer is returned when the other side goes away meanwhile.
SendStatus sendFrameStatus(const QString &serverName, quint32 kind, const QByteArray &payload, qint32 &reply,
                           int timeoutMs = 3000, int pendingWaitMs = 0, const std::function<void()> &onPending = {});

} // namespace Frames

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        First,          // this process holds the guard; the server listens
        AlreadyRunning, // another instance holds it (and was asked to raise; see isBusy())
        Failed,         // the guard could not be made: see errorString()
    };

    // name: the guard's name; folder: where the lock and the socket live
    // (default: the user's runtime folder).
    explicit SingleInstance(const QString &name = QStringLiteral("MatchsmithSingletonMutex"),
                            const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the guard. When it is held by another live instance, asks that one
    // to raise its window (retrying for a bounded time while it starts) and
    // returns AlreadyRunning once it answered; Failed when nobody answered.
    Result acquire();
    QString errorString() const { return m_error; }
    // After AlreadyRunning: the running instance took the raise request but is busy (its
    // window does not answer yet); it raises its window once it is free.
    bool isBusy() const { return m_holderBusy; }
    // How long acquire() waits for the holder of the lock to answer.
    void setAnswerWait(int ms) { m_answerWaitMs = ms; }
    // How long a connection may take to send a whole frame (counted from its start and from
    // each reply; not while a handler runs) before it is closed. For connections made later.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }

    // The window that a raise request restores and raises.
    void setWindow(QWidget *w);
    QWidget *window() const;

    // Handler for a kind of frame; its result is the reply. A frame of a kind
    // without handler is answered 0. The raise kind is built in.
    using Handler = std::function<qint32(const QByteArray &payload)>;
    void setHandler(quint32 kind, Handler h);

    QString lockFilePath() const;
    QString serverName() const; // full socket path
    // The socket path of the guard name in the user's runtime folder: what
    // other programs of the user connect to.
    static QString defaultServerName(const QString &name = QStringLiteral("MatchsmithSingletonMutex"));

    // Restores a minimised window and raises it (what a raise request does).
    static void restoreAndRaise(QWidget *w);

signals:
    void raiseRequested();

private:
    bool listen(QString *why);
    void onAcceptReady();
    void takeConnection(int fd);
    void onReadyRead(QLocalSocket *s);

    static constexpr int AcceptRetryMs = 200;

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer *m_acceptRetry = nullptr;
    bool m_acceptFailing = false; // told once until an accept succeeds again
    QPointer<QWidget> m_window;
    QHash<quint32, Handler> m_handlers;
    QHash<QLocalSocket *, QByteArray> m_buffers;
    QHash<QLocalSocket *, QTimer *> m_idle; // each connection's bound for its next frame
    QSet<QLocalSocket *> m_busy;
    QString m_error;
    QString m_folderError; // why no default folder fits (then m_folder is empty)
    int m_answerWaitMs = 5000;
    bool m_holderBusy = false;
    int m_idleTimeoutMs = 3000; // below the waits of a second start and of the hand-over
};
