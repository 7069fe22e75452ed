/*
 * Encodes and checks what one program sends another over the local socket: four-byte little-endian
 * numbers ahead of record bytes, zero-terminated UTF-16 text, the semicolon-separated hand-over
 * text and zero-separated argument lists. Each decoder checks its input's shape before trusting
 * it. Client wraps one QLocalSocket and one single-shot QTimer per request. Whichever comes first
 * (a four-byte reply, an error, a hang-up or the timeout) calls finish, which tears both down and
 * emits finished. An id stamped into each callback lets late signals of an earlier request be
 * dropped.
 */
#include "CopyDataChannel.h"

#include "FilePaths.h"
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

namespace CopyData {

namespace {

quint32 rd32(const char *p)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    // The bytes are little-endian whatever the machine: OpenFileRecord, 2224 or 0x08B0, travels as
    // B0 08 00 00.
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

void wr32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Caps how many arguments a second start may hand over; a longer list is refused.
constexpr qsizetype MaxArguments = 256;

} // namespace

QByteArray encodeRecord(quint32 dwData, const QByteArray &bytes)
{
    QByteArray b;
    b.reserve(4 + bytes.size());
    wr32(b, dwData);
    b.append(bytes);
    return b;
}

bool decodeRecord(const QByteArray &payload, quint32 &dwData, QByteArray &bytes)
{
    // Fewer than four bytes cannot hold dwData; exactly four is a record with no bytes.
    if (payload.size() < 4)
        return false;
    dwData = rd32(payload.constData());
    bytes = payload.mid(4);
    return true;
}

QByteArray textBytes(const QString &text)
{
    QByteArray b;
    // For "ab" the bytes are 61 00 62 00 and then 00 00, six in all, each character low byte
    // first.
    b.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        const ushort u = c.unicode();
        b.append(char(u & 0xFF));
        b.append(char(u >> 8));
    }
    b.append('\0');
    b.append('\0');
    return b;
}

TextError readText(const QByteArray &bytes, QString &text)
{
    text.clear();
    if (bytes.isEmpty())
        return TextError::Empty;
    if (bytes.size() % 2 != 0)
        return TextError::OddSize;
    // The last character is the terminator, so six bytes give chars = 2. The size limit is checked
    // before anything is reserved.
    const qsizetype chars = bytes.size() / 2 - 1;
    if (chars > MaxTextChars)
        return TextError::TooLarge;
    const auto *u = reinterpret_cast<const uchar *>(bytes.constData());
    auto at = [u](qsizetype i) { return char16_t(u[2 * i] | (u[2 * i + 1] << 8)); };
    if (at(chars) != 0)
        return TextError::NotTerminated;
    QString out;
    out.reserve(chars);
    for (qsizetype i = 0; i < chars; ++i) {
        const char16_t c = at(i);
        if (c == 0)
            return TextError::InnerZero;
        // A high surrogate must be followed by a low one within the text proper, not the
        // terminator; the pair is copied and both positions are consumed.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= chars || !QChar::isLowSurrogate(at(i + 1)))
                return TextError::BadUtf16;
            out.append(QChar(c));
            out.append(QChar(at(i + 1)));
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return TextError::BadUtf16;
        out.append(QChar(c));
    }
    // text is filled only once the whole buffer has passed, so a refusal leaves it empty.
    text = out;
    return TextError::None;
}

QString textErrorString(TextError e)
{
    switch (e) {
    case TextError::None:
        return QString();
    case TextError::Empty:
        return QStringLiteral("the hand-over holds no text");
    case TextError::OddSize:
        return QStringLiteral("the hand-over's byte count is odd");
    case TextError::TooLarge:
        return QStringLiteral("the hand-over's text is too long");
    case TextError::NotTerminated:
        return QStringLiteral("the hand-over's text has no terminating zero");
    case TextError::InnerZero:
        return QStringLiteral("the hand-over's text holds a zero character");
    case TextError::BadUtf16:
        return QStringLiteral("the hand-over's text is not valid UTF-16");
    }
    return QString();
}

QString handOverText(const QString &fileName, const QString &searchTerm)
{
    // Doubling each ';' lets parseHandOverText tell a ';' inside a value from the separator: "a;b"
    // goes as "a;;b".
    auto escaped = [](QString v) { return v.replace(QLatin1Char(';'), QLatin1String(";;")); };
    return QStringLiteral("FileName=") + escaped(fileName) + QStringLiteral(";SearchTerm=") + escaped(searchTerm)
           + QLatin1Char(';');
}

bool parseHandOverText(const QString &text, HandOver &out)
{
    out = HandOver();
    QStringList pairs;
    QString current;
    // Splits on a single ';' while turning ';;' into one ';'. For example,
    // "FileName=a;;;SearchTerm=b;" gives the pairs "FileName=a;" and "SearchTerm=b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char(';')) {
            current.append(c);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char(';')) {
            current.append(c);
            ++i;
            continue;
        }
        pairs.append(current);
        current.clear();
    }
    // A last pair without its closing ';' still counts; an empty tail adds nothing.
    if (!current.isEmpty())
        pairs.append(current);
    bool haveFile = false, haveTerm = false;
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A pair with no '=' or with an empty name refuses the whole text, so an empty pair, such
        // as one made by a leading ';', refuses it too.
        if (eq <= 0)
            return false;
        const QString name = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        // The first pair of each name wins; later repeats and unknown names are passed over.
        // Values are taken as they stand, even when empty.
        if (!haveFile && name.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0) {
            out.fileName = value;
            haveFile = true;
        } else if (!haveTerm && name.compare(QLatin1String("SearchTerm"), Qt::CaseInsensitive) == 0) {
            out.searchTerm = value;
            haveTerm = true;
        }
    }
    return true;
}

QByteArray encodeArguments(const QStringList &args)
{
    QByteArray b;
    for (const QString &a : args) {
        b.append(FilePaths::encodeName(a)); // a name that is not UTF-8 goes as its own bytes
        b.append('\0');
    }
    return b;
}

bool decodeArguments(const QByteArray &payload, QStringList &args)
{
    args.clear();
    // No bytes at all is the empty list, while a list of one empty argument is a single zero byte,
    // so the two stay apart.
    if (payload.isEmpty())
        return true;
    if (!payload.endsWith('\0'))
        return false;
    // Dropping the final zero before splitting keeps the count exact: "a\0b\0" gives a and b, with
    // no third empty part.
    const QList<QByteArray> parts = payload.left(payload.size() - 1).split('\0');
    if (parts.size() > MaxArguments)
        return false;
    // Each argument by its bytes, as the file lists read names: bytes that are not UTF-8 are kept
    // (FilePaths::decodeName), so that a file of such a name is opened by its own name.
    for (const QByteArray &p : parts)
        args.append(FilePaths::decodeName(p));
    return true;
}

// ---- Client -------------------------------------------------------------------------------

Client::Client(QObject *parent) : QObject(parent) {}

Client::~Client()
{
    // Destruction drops any request under way without emitting finished.
    abort();
}

void Client::abort()
{
    if (m_timer) {
        m_timer->stop();
        // Uses deleteLater rather than delete, because abort may run inside a signal of the very
        // timer or socket it tears down.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_socket) {
        QLocalSocket *s = m_socket;
        m_socket = nullptr;
        // Disconnecting first keeps the aborted socket's own signals from reaching this object's
        // handlers.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void Client::finish(quint64 id, Status status, qint32 reply)
{
    // A request that has already finished (no socket) or a report stamped with an older id is
    // ignored, so finished is emitted once per request.
    if (!m_socket || id != m_id)
        return;
    // Everything is torn down before the signal, so a slot may start the next request on this
    // object at once.
    abort();
    emit finished(status, reply);
}

void Client::request(const QString &serverName, quint32 kind, const QByteArray &payload, int timeoutMs)
{
    // A request still running is dropped silently, without finished.
    abort();
    const quint64 id = ++m_id;
    m_frame = Frames::encodeFrame(kind, payload);
    m_in.clear();
    m_connected = false;
    m_socket = new QLocalSocket(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    QLocalSocket *s = m_socket;
    // A timeout before the connection is made means nothing listened; a timeout after it means the
    // peer stayed silent.
    connect(m_timer, &QTimer::timeout, this, [this, id] { finish(id, m_connected ? Status::NoReply : Status::NoServer, 0); });
    connect(s, &QLocalSocket::connected, this, [this, s] {
        m_connected = true;
        s->write(m_frame);
    });
    connect(s, &QLocalSocket::readyRead, this, [this, s, id] {
        if (m_socket != s || id != m_id)
            return;
        // Reads no more than the reply bytes still missing, so a reply that arrives in pieces
        // builds up in m_in until it has four bytes.
        m_in.append(s->read(4 - m_in.size()));
        if (m_in.size() >= 4)
            finish(id, Status::Replied, qint32(rd32(m_in.constData())));
    });
    // A peer that answered and hung up at once: its reply may still wait in the buffer.
    auto ended = [this, s, id] {
        if (m_socket != s || id != m_id)
            return;
        if (s->isOpen())
            m_in.append(s->read(4 - m_in.size()));
        if (m_in.size() >= 4)
            finish(id, Status::Replied, qint32(rd32(m_in.constData())));
        else
            finish(id, m_connected ? Status::NoReply : Status::NoServer, 0);
    };
    // Queued so that the reply check runs after the socket's signal returns, with whatever the
    // socket had buffered; the id check in ended drops it if the request has finished meanwhile.
    connect(s, &QLocalSocket::errorOccurred, this, [this, ended](QLocalSocket::LocalSocketError) {
        QMetaObject::invokeMethod(this, ended, Qt::QueuedConnection);
    });
    connect(s, &QLocalSocket::disconnected, this, [this, ended] {
        QMetaObject::invokeMethod(this, ended, Qt::QueuedConnection);
    });
    // A frame with no bytes is never sent. It finishes as NoReply on a later turn of the event
    // loop, so finished never fires inside request.
    if (m_frame.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, id] { finish(id, Status::NoReply, 0); }, Qt::QueuedConnection);
        return;
    }
    // The timer starts before connecting, so it covers the connection as well as the wait for the
    // reply; a negative timeout counts as 0.
    m_timer->start(qMax(0, timeoutMs));
    s->connectToServer(serverName);
}

} // namespace CopyData
