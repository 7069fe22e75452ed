// CopyDataChannel: what the programs of one user hand each other over the single-instance
// guard's local socket (see SingleInstance for the frames): a copy-data record (a number that
// says what it is and its bytes), the "is the window ready" query and a second start's command
// line; the hand-over text that names a file and a text to find in it; and a client that sends
// one frame without blocking the event loop.
//
// Everything read here comes from another process and is checked before use: a record shorter
// than its number, a text of an odd byte count, without its terminating zero, holding a zero or
// a lone surrogate, or longer than MaxTextChars is refused.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalSocket;
class QTimer;

namespace CopyData {

// Frame kinds over the guard's socket (SingleInstance::setHandler).
constexpr quint32 KindCopyData = 0x4A;    // payload: u32 dwData (little-endian), then the bytes
constexpr quint32 KindReady = 0x52;       // no payload; reply 1 while the main window can take a hand-over
constexpr quint32 KindCommandLine = 0x43; // payload: the arguments of a second start (see encodeArguments)

// dwData of the hand-over of a file (the only record Matchsmith takes).
constexpr quint32 OpenFileRecord = 2224;

// The longest hand-over text, in UTF-16 characters without the terminating zero.
constexpr qsizetype MaxTextChars = 65536;

QByteArray encodeRecord(quint32 dwData, const QByteArray &bytes);
// False when the payload is too short to hold its number.
bool decodeRecord(const QByteArray &payload, quint32 &dwData, QByteArray &bytes);

// The UTF-16 (little-endian) bytes of text with a terminating zero character: (chars + 1) * 2.
QByteArray textBytes(const QString &text);

enum class TextError {
    None,
    Empty,         // no bytes at all
    OddSize,       // not a whole number of UTF-16 characters
    TooLarge,      // more than MaxTextChars characters
    NotTerminated, // the last character is not zero
    InnerZero,     // a zero character before the last one
    BadUtf16,      // a lone surrogate
};
// Reads the bytes of a record as text: the first size / 2 - 1 characters.
TextError readText(const QByteArray &bytes, QString &text);
QString textErrorString(TextError e);

// The hand-over text: "FileName=" + path + ";SearchTerm=" + term + ";". A ";" inside a value is
// written doubled (";;"), which readers of the plain form never meet in a value.
QString handOverText(const QString &fileName, const QString &searchTerm);

struct HandOver
{
    QString fileName;
    QString searchTerm;
};
// Splits the text into its name=value pairs (names without regard to case, in any order; other
// names ignored; a missing pair is an empty value; a doubled ";" is one ";" of the value). False
// when a pair is not of the form name=value.
bool parseHandOverText(const QString &text, HandOver &out);

// A second start's arguments (program name not included): each argument's bytes (UTF-8, or
// the bytes of a name that is not UTF-8, FilePaths::encodeName) followed by a zero byte.
QByteArray encodeArguments(const QStringList &args);
// False when the payload is not such a list (missing last zero, too many arguments). Bytes that
// are not UTF-8 are kept as FilePaths::decodeName keeps them.
bool decodeArguments(const QByteArray &payload, QStringList &args);

// Sends one frame to the guard's socket of serverName and reports the outcome by finished():
// the event loop runs on meanwhile. One request per object at a time.
class Client : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Replied,  // the reply arrived
        NoServer, // nothing listens on that socket: the program does not run for this user
        NoReply,  // connected, but no reply within the time (or the peer hung up)
    };
    Q_ENUM(Status)

    explicit Client(QObject *parent = nullptr);
    ~Client() override;

    void request(const QString &serverName, quint32 kind, const QByteArray &payload, int timeoutMs);
    bool isBusy() const { return m_socket != nullptr; }
    void abort();

signals:
    void finished(CopyData::Client::Status status, qint32 reply);

private:
    void finish(quint64 id, Status status, qint32 reply);

    QLocalSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_frame;
    QByteArray m_in;
    bool m_connected = false;
    quint64 m_id = 0; // reports of an earlier request are dropped
};

} // namespace CopyData
