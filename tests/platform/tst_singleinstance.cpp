#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cerrno>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Frames;

Q_DECLARE_METATYPE(Frames::ParseStatus)

static const QString Helper = QStringLiteral(MS_BIN_DIR "/ms_singleinstance_helper");

namespace {

// Uses up this process's file descriptors for its lifetime: the soft limit is lowered to a little
// above the highest open descriptor and the rest are taken by copies of descriptor 0. The limit
// and the descriptors are given back on destruction.
class DescriptorsUsedUp
{
public:
    DescriptorsUsedUp()
    {
        int highest = 2;
        for (const QString &n : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
            highest = qMax(highest, n.toInt());
        if (::getrlimit(RLIMIT_NOFILE, &m_saved) != 0)
            return;
        rlimit low = m_saved;
        low.rlim_cur = rlim_t(highest + 16);
        if (low.rlim_cur > m_saved.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return;
        m_lowered = true;
        for (;;) {
            const int fd = ::dup(0);
            if (fd < 0) {
                m_full = errno == EMFILE;
                break;
            }
            m_fds << fd;
        }
    }
    ~DescriptorsUsedUp()
    {
        for (const int fd : std::as_const(m_fds))
            ::close(fd);
        if (m_lowered)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    bool full() const { return m_full; }

private:
    rlimit m_saved {};
    QList<int> m_fds;
    bool m_lowered = false;
    bool m_full = false;
};

// A plain client socket connected to path (-1 when it cannot connect).
int connectRaw(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (size_t(p.size()) >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The bytes waiting on fd now (never blocks); empty at the end of the stream too.
QByteArray readWaiting(int fd)
{
    QByteArray out;
    pollfd p {fd, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, qsizetype(n));
    }
    return out;
}

// Sends one frame with the blocking client on a thread of its own (the server runs on this
// one) and returns the reply, or -1 without one.
qint32 sendFromThread(const QString &server, quint32 kind, const QByteArray &payload)
{
    qint32 r = -1;
    bool sent = false;
    QThread *t = QThread::create([&]() { sent = sendFrame(server, kind, payload, r); });
    t->start();
    (void)QTest::qWaitFor([t] { return t->isFinished(); }, 10000);
    t->wait();
    delete t;
    return sent ? r : -1;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Helper), qPrintable(Helper));
    }

    void parseFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseStatus>("status");
        QTest::addColumn<quint32>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("consumed");

        const QByteArray hello = encodeFrame(2224, "FileName=/a.yml;SearchTerm=;");
        QTest::newRow("complete") << hello << ParseStatus::Complete << 2224u << QByteArray("FileName=/a.yml;SearchTerm=;")
                                  << int(hello.size());
        QTest::newRow("empty payload") << encodeFrame(1, QByteArray()) << ParseStatus::Complete << 1u << QByteArray()
                                       << HeaderSize;
        QTest::newRow("two frames: the first") << hello + encodeFrame(1, "x") << ParseStatus::Complete << 2224u
                                               << QByteArray("FileName=/a.yml;SearchTerm=;") << int(hello.size());
        QTest::newRow("nothing yet") << QByteArray() << ParseStatus::Incomplete << 0u << QByteArray() << 0;
        QTest::newRow("header cut") << hello.left(7) << ParseStatus::Incomplete << 0u << QByteArray() << 0;
        QTest::newRow("payload cut") << hello.left(hello.size() - 1) << ParseStatus::Incomplete << 0u << QByteArray()
                                     << 0;
        QTest::newRow("bad magic at once") << QByteArray("GET / HTTP/1.1\r\n") << ParseStatus::BadMagic << 0u
                                           << QByteArray() << 0;
        QTest::newRow("bad magic in two bytes") << QByteArray("MX") << ParseStatus::BadMagic << 0u << QByteArray() << 0;
        QByteArray huge("MSF1");
        huge += QByteArray::fromHex("01000000" "ffffffff");
        QTest::newRow("length far too large") << huge << ParseStatus::TooLarge << 0u << QByteArray() << 0;
        QByteArray justOver("MSF1");
        justOver += QByteArray::fromHex("01000000" "01001000"); // 0x100001
        QTest::newRow("length one above the limit") << justOver << ParseStatus::TooLarge << 0u << QByteArray() << 0;
    }
    void parseFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseStatus, status);
        QFETCH(quint32, kind);
        QFETCH(QByteArray, payload);
        QFETCH(int, consumed);
        Frame f;
        qsizetype used = -1;
        QCOMPARE(parseFrame(bytes, f, used), status);
        QCOMPARE(int(used), consumed);
        if (status == ParseStatus::Complete) {
            QCOMPARE(f.kind, kind);
            QCOMPARE(f.payload, payload);
        }
    }

    void encodeLimits()
    {
        QVERIFY(encodeFrame(1, QByteArray(int(MaxFramePayload) + 1, 'x')).isEmpty());
        const QByteArray atLimit = encodeFrame(1, QByteArray(int(MaxFramePayload), 'x'));
        Frame f;
        qsizetype used = 0;
        QCOMPARE(parseFrame(atLimit, f, used), ParseStatus::Complete);
        QCOMPARE(f.payload.size(), qsizetype(MaxFramePayload));
        QCOMPARE(encodeReply(-2), QByteArray::fromHex("feffffff"));
    }

    // Two real processes: the second start raises the first one's window and
    // ends with 0.
    void secondStartRaisesTheFirst()
    {
        QTemporaryDir runtime;
        QProcess first;
        first.start(Helper, {runtime.path(), "first"});
        QVERIFY(first.waitForStarted());
        QVERIFY(first.waitForReadyRead(20000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("ready"));

        QProcess second;
        second.start(Helper, {runtime.path(), "second"});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(first.readAll().trimmed(), QByteArray("raised normal"));
    }

    void firstStartAfterTheOtherEnded()
    {
        QTemporaryDir runtime;
        {
            SingleInstance a(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
            QCOMPARE(a.acquire(), SingleInstance::Result::First);
        }
        SingleInstance b(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(b.acquire(), SingleInstance::Result::First);
    }

    void staleLockOfADeadProcess()
    {
        QTemporaryDir runtime;
        QProcess dead;
        dead.start("true");
        QVERIFY(dead.waitForFinished());
        const qint64 pid = dead.processId() > 0 ? dead.processId() : 999999;
        QFile lock(runtime.filePath("MatchsmithSingletonMutex"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nMatchsmith\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
    }

    void lockOfAReusedProcessIdDoesNotCount()
    {
        // The lock names a process id that another program now has (the old
        // owner crashed): that program is no running instance.
        QTemporaryDir runtime;
        QProcess other;
        other.start("sleep", {"30"});
        QVERIFY(other.waitForStarted());
        QFile lock(runtime.filePath("MatchsmithSingletonMutex"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(other.processId()) + "\nMatchsmith\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
        other.kill();
        other.waitForFinished();
    }

    void serverDropsBadFramesAndServesOthers()
    {
        QTemporaryDir runtime;
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
        QByteArray got;
        s.setHandler(2224, [&got](const QByteArray &p) {
            got = p;
            return 1;
        });

        // A declared length above the limit: the connection is closed.
        QLocalSocket bad;
        bad.connectToServer(s.serverName());
        QVERIFY(bad.waitForConnected(3000));
        QByteArray huge("MSF1");
        huge += QByteArray::fromHex("b0080000" "ffffff7f");
        bad.write(huge);
        bad.flush();
        QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QLocalSocket::UnconnectedState, 5000);
        QVERIFY(got.isEmpty());

        // A good frame in pieces is answered with the handler's reply.
        QLocalSocket good;
        good.connectToServer(s.serverName());
        QVERIFY(good.waitForConnected(3000));
        const QByteArray frame = encodeFrame(2224, "FileName=/a.yml;SearchTerm=;");
        good.write(frame.left(5));
        good.flush();
        QTest::qWait(50);
        good.write(frame.mid(5));
        good.flush();
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += good.readAll()).size() >= 4, 5000);
        QCOMPARE(reply, encodeReply(1));
        QCOMPARE(got, QByteArray("FileName=/a.yml;SearchTerm=;"));

        // A kind without handler is answered 0 (the blocking client runs on
        // a thread of its own, the server on this one).
        qint32 r = -1;
        bool sent = false;
        QThread *t = QThread::create([&]() { sent = sendFrame(s.serverName(), 77, "x", r); });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
        delete t;
        QVERIFY(sent);
        QCOMPARE(r, 0);
    }

    // Descriptors used up (a flood of connections under a descriptor limit): a connection that
    // cannot be accepted waits, and once descriptors are free it is answered, and so is every
    // later one; the socket stays where other programs look for it.
    void acceptFailureKeepsTheChannel()
    {
        QTemporaryDir runtime;
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
        int handled = 0;
        s.setHandler(77, [&handled](const QByteArray &) {
            ++handled;
            return 5;
        });
        const int early = connectRaw(s.serverName());
        QVERIFY(early >= 0);
        const QByteArray frame = encodeFrame(77, "x");
        QCOMPARE(::write(early, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
        {
            DescriptorsUsedUp full;
            QVERIFY(full.full());
            QTest::qWait(600); // the server wakes up for the connection and cannot accept it
            QCOMPARE(handled, 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(handled, 1, 5000);
        QByteArray reply;
        QTRY_VERIFY_WITH_TIMEOUT((reply += readWaiting(early)).size() >= 4, 5000);
        ::close(early);
        QCOMPARE(reply, encodeReply(5));
        QVERIFY(QFileInfo::exists(s.serverName()));
        QCOMPARE(sendFromThread(s.serverName(), 77, "y"), 5);
        QCOMPARE(handled, 2);
    }

    // Connections that never send a frame are closed after the idle bound, so many of them (or a
    // client that hangs) cannot hold the channel for good; a handler that takes longer than the
    // bound (a question to the user) still replies.
    void silentConnectionsAreDropped()
    {
        QTemporaryDir runtime;
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        s.setIdleTimeout(300);
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
        s.setHandler(77, [](const QByteArray &) {
            QTest::qWait(900);
            return 6;
        });
        QList<int> silent;
        for (int i = 0; i < 50; ++i) {
            const int fd = connectRaw(s.serverName());
            QVERIFY(fd >= 0);
            silent << fd;
        }
        // Each one sees the end of its stream: the server closed it.
        auto closedByServer = [](int fd) {
            pollfd p {fd, POLLIN, 0};
            char c;
            return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.cbegin(), silent.cend(), closedByServer), 10000);
        for (const int fd : std::as_const(silent))
            ::close(fd);
        QCOMPARE(sendFromThread(s.serverName(), 77, "x"), 6);
    }

    void raiseRestoresAMinimisedWindow()
    {
        QTemporaryDir runtime;
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        QCOMPARE(s.acquire(), SingleInstance::Result::First);
        QWidget w;
        w.showMinimized();
        s.setWindow(&w);
        QSignalSpy raised(&s, &SingleInstance::raiseRequested);
        qint32 r = 0;
        // The client blocks, so the server side runs on a thread of its own here.
        QThread *t = QThread::create([&]() { sendFrame(s.serverName(), KindRaise, {}, r); });
        t->start();
        QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 5000);
        QVERIFY(t->wait(5000));
        delete t;
        QCOMPARE(r, 1);
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
    }

    // Where the guard lives without a usable runtime folder: a folder of the
    // user's alone in the temporary folder; one another user put there, or
    // a link, is refused with a message, never used and never a silent end.
    void guardFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // unset, open (0777), foreign
        QTest::addColumn<QString>("fallback"); // missing, own-open, foreign, link, file
        QTest::addColumn<bool>("first");
        QTest::newRow("no runtime folder") << "unset" << "missing" << true;
        QTest::newRow("runtime folder open to all") << "open" << "missing" << true;
        QTest::newRow("runtime folder of another user") << "foreign" << "missing" << true;
        QTest::newRow("own fallback with wide rights is narrowed") << "unset" << "own-open" << true;
        QTest::newRow("fallback squatted by another user") << "unset" << "foreign" << false;
        QTest::newRow("fallback is a link") << "unset" << "link" << false;
        QTest::newRow("fallback is a file") << "unset" << "file" << false;
    }
    void guardFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(bool, first);
        if ((runtime == QLatin1String("foreign") || fallback == QLatin1String("foreign")) && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir tmp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTmp);
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        // The old place of the lock holds a squatted one of another host.
        QFile squat(tmp.filePath(QStringLiteral("MatchsmithSingletonMutex")));
        QVERIFY(squat.open(QIODevice::WriteOnly));
        squat.write("1\nMatchsmith\nsomewhere-else\n");
        squat.close();

        const QString xdg = tmp.filePath(QStringLiteral("xdg"));
        if (runtime == QLatin1String("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            QVERIFY(QDir().mkpath(xdg));
            QVERIFY(::chmod(QFile::encodeName(xdg).constData(), runtime == QLatin1String("open") ? 0777 : 0700) == 0);
            if (runtime == QLatin1String("foreign"))
                QVERIFY(::chown(QFile::encodeName(xdg).constData(), 65534, 65534) == 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(xdg));
        }
        const QString own = tmp.filePath(QStringLiteral("matchsmith-%1").arg(::geteuid()));
        const QByteArray ownName = QFile::encodeName(own);
        if (fallback == QLatin1String("own-open") || fallback == QLatin1String("foreign")) {
            QVERIFY(::mkdir(ownName.constData(), 0777) == 0);
            QVERIFY(::chmod(ownName.constData(), 0777) == 0);
            if (fallback == QLatin1String("foreign"))
                QVERIFY(::chown(ownName.constData(), 65534, 65534) == 0);
        } else if (fallback == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(tmp.filePath(QStringLiteral("elsewhere")), own));
        } else if (fallback == QLatin1String("file")) {
            QFile f(own);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }

        SingleInstance s;
        const SingleInstance::Result r = s.acquire();
        if (!first) {
            QCOMPARE(r, SingleInstance::Result::Failed);
            QVERIFY2(s.errorString().contains(QDir::toNativeSeparators(own)), qPrintable(s.errorString()));
            QVERIFY(s.errorString().contains(QStringLiteral("cannot hold the single-instance lock")));
            QVERIFY(SingleInstance::defaultServerName().isEmpty());
            QVERIFY(!QFileInfo::exists(tmp.filePath(QStringLiteral("elsewhere/MatchsmithSingletonMutex"))));
            return;
        }
        QCOMPARE(r, SingleInstance::Result::First);
        QCOMPARE(QFileInfo(s.lockFilePath()).absolutePath(), own);
        QCOMPARE(s.serverName(), SingleInstance::defaultServerName());
        struct stat st {};
        QCOMPARE(::lstat(ownName.constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(st.st_uid, ::geteuid());
        // The guard holds: a second one in the same place asks the first.
        SingleInstance second;
        second.setAnswerWait(2000);
        SingleInstance::Result secondResult = SingleInstance::Result::First;
        QThread *t = QThread::create([&]() { secondResult = second.acquire(); });
        t->start();
        QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 10000);
        delete t;
        QCOMPARE(secondResult, SingleInstance::Result::AlreadyRunning);
    }

    // A lock held while nobody answers (another host's, or a hung program's)
    // fails with a message naming the lock; it does not end without a word.
    void heldLockWithoutAnswerFails()
    {
        QTemporaryDir runtime;
        QFile lock(runtime.filePath("MatchsmithSingletonMutex"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("1\nMatchsmith\nsome-other-host\n");
        lock.close();
        SingleInstance s(QStringLiteral("MatchsmithSingletonMutex"), runtime.path());
        s.setAnswerWait(300);
        QCOMPARE(s.acquire(), SingleInstance::Result::Failed);
        QVERIFY(s.errorString().contains(QDir::toNativeSeparators(runtime.filePath("MatchsmithSingletonMutex"))));
        QVERIFY(s.errorString().contains(QStringLiteral("no running instance answers")));
    }

    void nothingListensGivesNoReply()
    {
        QTemporaryDir runtime;
        qint32 r = 5;
        QVERIFY(!sendFrame(runtime.filePath("nobody.socket"), KindRaise, {}, r, 500));
        QCOMPARE(r, 5);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
