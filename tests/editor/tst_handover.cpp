// Files that reach the main window from outside: the hand-over record (a file and a text to find
// in it, checked before use, answered truthfully), the same over the guard's real socket, files
// dropped on the window, and a second start of the built program while one runs.
#include "EditorTestEnv.h"

#include "BackgroundTask.h"
#include "CopyDataChannel.h"
#include "Dialogs.h"
#include "SingleInstance.h"
#include "SyntaxMemo.h"
#include "fEdit.h"

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocalSocket>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

QByteArray recordBytes(const QString &text)
{
    return CopyData::textBytes(text);
}

// Sends one frame and waits for its outcome, the event loop running (the window answers it).
struct Sent
{
    CopyData::Client::Status status = CopyData::Client::Status::NoServer;
    qint32 reply = -1;
};
Sent send(const QString &server, quint32 kind, const QByteArray &payload, int timeoutMs = 5000)
{
    CopyData::Client client;
    QSignalSpy spy(&client, &CopyData::Client::finished);
    client.request(server, kind, payload, timeoutMs);
    Sent out;
    if (!spy.wait(timeoutMs + 5000))
        return out;
    out.status = spy.at(0).at(0).value<CopyData::Client::Status>();
    out.reply = spy.at(0).at(1).toInt();
    return out;
}

// Writes raw bytes to the server and tells whether it hung up (without a reply) in time.
bool dropsTheConnection(const QString &server, const QByteArray &bytes)
{
    QLocalSocket s;
    s.connectToServer(server);
    if (!s.waitForConnected(3000))
        return false;
    s.write(bytes);
    s.flush();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (s.state() != QLocalSocket::ConnectedState)
            return s.bytesAvailable() == 0;
        QTest::qWait(20);
    }
    return false;
}

// The built program running as the first instance, ended (woken first, when a test stopped it)
// when it goes out of scope.
struct TFirstInstance
{
    QProcess process;
    ~TFirstInstance()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGCONT);
        process.kill();
        process.waitForFinished();
    }
    // Starts program with args and waits until its window answers on the guard's socket.
    bool start(const QString &program, const QStringList &args)
    {
        process.start(program, args);
        if (!process.waitForStarted(10000))
            return false;
        const QString server = SingleInstance::defaultServerName();
        return QTest::qWaitFor([&server] { return send(server, CopyData::KindReady, QByteArray(), 2000).reply == 1; },
                               30000);
    }
};

} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EditorTestEnv> env;

    // A copy of the built program in the test's folder, so that its settings file is the test's
    // own; empty when it cannot be made.
    QString copyOfTheProgram() const
    {
        const QString exe = env->path(QStringLiteral("bin/Matchsmith"));
        QDir().mkpath(env->path(QStringLiteral("bin")));
        QFile::remove(exe);
        if (!QFile::copy(QStringLiteral(MS_BIN_DIR "/Matchsmith"), exe))
            return QString();
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return exe;
    }

    std::unique_ptr<TfMain> shownWindow()
    {
        env->writeIni();
        auto w = env->window();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("  - trigger: \":t%1\"\n    replace: \"line %1\"\n").arg(i);
        text.replace(QStringLiteral(":t150\""), QStringLiteral(":Needle\""));
        EditorTestEnv::writeFile(env->work(QStringLiteral("base.yml")), ("matches:\n" + text).toUtf8());
        EditorTestEnv::writeFile(env->work(QStringLiteral("a;b.yml")), "matches: []\n");
    }
    void cleanup() { env.reset(); }

    void copyDataRecord_data()
    {
        QTest::addColumn<quint32>("dwData");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("opened"); // file name of the active tab, empty: no tab
        const QString base = QStringLiteral("%W/base.yml");
        QTest::newRow("a file, no search text") << CopyData::OpenFileRecord
                                               << recordBytes("FileName=" + base + ";SearchTerm=;") << 1 << "base.yml";
        QTest::newRow("a file and a text") << CopyData::OpenFileRecord
                                          << recordBytes("FileName=" + base + ";SearchTerm=needle;") << 1 << "base.yml";
        QTest::newRow("a path holding ;") << CopyData::OpenFileRecord
                                         << recordBytes(CopyData::handOverText("%W/a;b.yml", "")) << 1 << "a;b.yml";
        QTest::newRow("a ; not doubled") << CopyData::OpenFileRecord << recordBytes("FileName=%W/a;b.yml;SearchTerm=;")
                                        << 0 << "";
        // A name that is no full path is refused, even when it names a file from the receiver's
        // own working folder (%R: the base file relative to it).
        QTest::newRow("a relative path") << CopyData::OpenFileRecord << recordBytes("FileName=%R;SearchTerm=;") << 0
                                         << "";
        QTest::newRow("a missing file") << CopyData::OpenFileRecord
                                       << recordBytes("FileName=%W/gone.yml;SearchTerm=;") << 0 << "";
        QTest::newRow("no file name") << CopyData::OpenFileRecord << recordBytes("SearchTerm=x;") << 0 << "";
        QTest::newRow("another record") << quint32(2225) << recordBytes("FileName=" + base + ";SearchTerm=;") << 0 << "";
        QTest::newRow("odd byte count") << CopyData::OpenFileRecord << QByteArray("F\0i\0\0", 5) << 0 << "";
        QTest::newRow("no terminating zero") << CopyData::OpenFileRecord << QByteArray("F\0i\0", 4) << 0 << "";
        QTest::newRow("empty") << CopyData::OpenFileRecord << QByteArray() << 0 << "";
    }
    void copyDataRecord()
    {
        QFETCH(quint32, dwData);
        QFETCH(QByteArray, bytes);
        QFETCH(int, reply);
        QFETCH(QString, opened);
        // The work folder's path in place of %W, in UTF-16.
        const QByteArray w16 = CopyData::textBytes(env->work()).chopped(2);
        bytes.replace(CopyData::textBytes(QStringLiteral("%W")).chopped(2), w16);
        const QString relative = QDir::current().relativeFilePath(env->work(QStringLiteral("base.yml")));
        QVERIFY(QFileInfo(relative).isFile());
        bytes.replace(CopyData::textBytes(QStringLiteral("%R")).chopped(2), CopyData::textBytes(relative).chopped(2));
        auto w = shownWindow();
        QVERIFY(w);
        DialogScript script;
        QCOMPARE(w->WMCopyData(dwData, bytes), qint32(reply));
        QVERIFY(script.questions().isEmpty());
        if (opened.isEmpty()) {
            QCOMPARE(w->FrameCount(), 0);
            return;
        }
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(QFileInfo(w->AFrame()->FileName()).fileName(), opened);
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("line");   // 0-based line of the caret
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("selected");
        QTest::newRow("another case") << "nEEDLE" << 301 << 15 << "Needle";
        QTest::newRow("first of several") << "line 1" << 4 << 14 << "line 1";
        QTest::newRow("not there") << "haystack" << 0 << 0 << "";
    }
    void searchText()
    {
        QFETCH(QString, term);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, selected);
        auto w = shownWindow();
        QVERIFY(w);
        QVERIFY(w->OpenFileAndFindTerm(CopyData::handOverText(env->work(QStringLiteral("base.yml")), term)));
        SyntaxMemo *m = w->AFrame()->Memo1;
        QCOMPARE(m->caretLine(), line);
        QCOMPARE(m->caretColumn(), column);
        QCOMPARE(m->selectedText(), selected);
        if (line > 100) {
            // Its line is in the middle of the view.
            const int first = m->firstVisibleLine();
            const int shown = int(m->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
            QVERIFY2(first < line && line < first + shown, qPrintable(QStringLiteral("%1 %2").arg(first).arg(shown)));
            QVERIFY(qAbs(line - (first + shown / 2)) <= 1);
        }
    }

    void alreadyOpenFileIsAskedAbout()
    {
        auto w = shownWindow();
        QVERIFY(w);
        w->OpenFile(env->work(QStringLiteral("base.yml")));
        w->actNewFileExecute();
        DialogScript script;
        script.answer(Answer::No);
        QVERIFY(w->OpenFileAndFindTerm(CopyData::handOverText(env->work(QStringLiteral("base.yml")), "needle")));
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File already open"));
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->AFrame(), w->Frames(0));
        QCOMPARE(w->AFrame()->Memo1->caretLine(), 301);
    }

    void overTheGuardsSocket()
    {
        auto w = shownWindow();
        QVERIFY(w);
        SingleInstance guard(QStringLiteral("HandOverTest"), env->path(QStringLiteral("runtime")));
        QCOMPARE(guard.acquire(), SingleInstance::Result::First);
        guard.setWindow(w.get());
        w->AttachHandOver(&guard);
        const QString server = guard.serverName();

        // Frames that are not ours, or too large, end the connection without a reply.
        QVERIFY(dropsTheConnection(server, QByteArray("GET / HTTP/1.0\r\n\r\n")));
        QByteArray huge = Frames::encodeFrame(CopyData::KindCopyData, QByteArray(8, 'x'));
        huge[8] = char(0xFF);
        huge[9] = char(0xFF);
        huge[10] = char(0xFF);
        QVERIFY(dropsTheConnection(server, huge));
        // A record too short for its number, and bad texts: answered 0.
        QCOMPARE(send(server, CopyData::KindCopyData, QByteArray("\xB0\x08", 2)).reply, 0);
        QCOMPARE(send(server, CopyData::KindCopyData, CopyData::encodeRecord(CopyData::OpenFileRecord, QByteArray("x", 1)))
                     .reply,
                 0);
        QCOMPARE(send(server, CopyData::KindCommandLine, QByteArray("no zero")).reply, 0);
        QCOMPARE(w->FrameCount(), 0);

        // Ready while shown without a dialog; then the file with its text.
        QCOMPARE(send(server, CopyData::KindReady, QByteArray()).reply, 1);
        const Sent ok = send(server, CopyData::KindCopyData,
                             CopyData::encodeRecord(CopyData::OpenFileRecord,
                                                    CopyData::textBytes(CopyData::handOverText(
                                                        env->work(QStringLiteral("base.yml")), "needle"))));
        QCOMPARE(ok.status, CopyData::Client::Status::Replied);
        QCOMPARE(ok.reply, 1);
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(w->AFrame()->Memo1->caretLine(), 301);
        w->hide();
        QCOMPARE(send(server, CopyData::KindReady, QByteArray()).reply, 0);
    }

    void secondStartArguments()
    {
        auto w = shownWindow();
        QVERIFY(w);
        DialogScript script;
        script.answer(Answer::OK);
        QCOMPARE(w->SecondStart({env->work(QStringLiteral("base.yml"))}), 1);
        QTRY_COMPARE(w->FrameCount(), 1);
        QCOMPARE(w->SecondStart({env->work(QStringLiteral("gone.yml"))}), 0);
        QTRY_COMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("File not found"));
        // A name that is no full path is refused (the second start sends full paths).
        const QString relative = QDir::current().relativeFilePath(env->work(QStringLiteral("a;b.yml")));
        QVERIFY(QFileInfo(relative).isFile());
        QCOMPARE(w->SecondStart({relative}), 0);
        QTest::qWait(50);
        QCOMPARE(w->FrameCount(), 1);
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(w->SecondStart({QStringLiteral("-fem"), QStringLiteral("Needle")}), 1);
        QTRY_COMPARE(w->LVFind->count(), 1);
        QCOMPARE(w->EditFind->text(), QStringLiteral("Needle"));
        QCOMPARE(w->FrameCount(), 1);
    }

    // Requests that come while work of the window runs under its progress dialog wait for it:
    // the ready query and a hand-over are told that the window is busy, and a second start's
    // file opens once the work has ended, not in the middle of it.
    void requestsWaitForWorkOfTheWindow()
    {
        auto w = shownWindow();
        QVERIFY(w);
        const QString base = env->work(QStringLiteral("base.yml"));
        std::atomic<bool> release{false};
        qint32 ready = -1, handOver = -1, second = -1;
        int tabsDuringWork = -1;
        QTimer::singleShot(0, w.get(), [&] {
            ready = w->ReadyForHandOver();
            handOver = w->WMCopyData(CopyData::OpenFileRecord, CopyData::textBytes(CopyData::handOverText(base, QString())));
            second = w->SecondStart({base});
            // the second start's steps have had their turns while the work goes on
            QTimer::singleShot(400, w.get(), [&] {
                tabsDuringWork = w->FrameCount();
                release = true;
            });
        });
        BackgroundTask::TOptions options;
        options.Title = QStringLiteral("Work");
        QVERIFY(BackgroundTask::Run(w.get(), options, [&release](const BackgroundTask::TProgress &) {
            while (!release)
                QThread::msleep(5);
        }));
        QCOMPARE(ready, TfMain::BusyReply);
        QCOMPARE(handOver, TfMain::BusyReply);
        QCOMPARE(second, 1);
        QCOMPARE(tabsDuringWork, 0);
        QTRY_COMPARE(w->FrameCount(), 1);
        QVERIFY(w->AFrame()->FileName().endsWith(QStringLiteral("/base.yml")));
        QCOMPARE(w->ReadyForHandOver(), 1);
    }

    void secondStartNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << QStringLiteral("folder.yml") << QStringLiteral("It is a folder, not a file");
        QTest::newRow("dangling link") << QStringLiteral("dangling.yml")
                                       << QStringLiteral("It is a link to a file that does not exist");
    }
    void secondStartNoFile()
    {
        // A path that is there but is no file is not called missing.
        QDir().mkpath(env->work(QStringLiteral("folder.yml")));
        QFile::link(env->work(QStringLiteral("nowhere/x.yml")), env->work(QStringLiteral("dangling.yml")));
        QFETCH(QString, name);
        QFETCH(QString, reason);
        auto w = shownWindow();
        QVERIFY(w);
        DialogScript script;
        script.answer(Answer::OK);
        const QString path = env->work(name);
        QCOMPARE(w->SecondStart({path}), 0);
        QTRY_COMPARE(script.questions().size(), 1);
        const Dialogs::Question q = script.questions().at(0);
        QCOMPARE(q.kind, Dialogs::Kind::Error);
        QVERIFY2(q.text.contains(QDir::toNativeSeparators(path)), qPrintable(q.text));
        QVERIFY2(q.text.contains(reason), qPrintable(q.text));
        QVERIFY2(!q.text.contains(QStringLiteral("not found")), qPrintable(q.text));
        QCOMPARE(w->FrameCount(), 0);
    }

    void droppedFiles()
    {
        // Three paths, one of them a folder, one far longer than the old limit of 260.
        QString deep = env->work();
        while (deep.size() < 400)
            deep += QStringLiteral("/a-rather-long-folder-name");
        QDir().mkpath(deep);
        const QString longFile = deep + QStringLiteral("/long.yml");
        EditorTestEnv::writeFile(longFile, "matches: []\n");
        auto w = shownWindow();
        QVERIFY(w);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(env->work(QStringLiteral("base.yml"))), QUrl::fromLocalFile(env->work()),
                      QUrl::fromLocalFile(longFile)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &drop);
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->Frames(0)->FileName(), env->work(QStringLiteral("base.yml")));
        QCOMPARE(w->Frames(1)->FileName(), longFile);
    }

    // A file dropped on the text of a tab opens in a tab of its own; the text is left alone.
    void fileDroppedOnTheEditor()
    {
        auto w = shownWindow();
        QVERIFY(w);
        TfEdit *base = w->OpenFile(env->work(QStringLiteral("base.yml")));
        QVERIFY(base);
        const QString before = base->Memo1->text();
        const QString other = env->work(QStringLiteral("other.yml"));
        EditorTestEnv::writeFile(other, "matches: []\n");
        QWidget *viewport = base->Memo1->viewport();
        const QPoint at = viewport->rect().center();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(w->FrameCount(), 2);
        QCOMPARE(w->AFrame()->FileName(), other);
        QCOMPARE(base->Memo1->text(), before);
        QVERIFY(!base->Modified());
    }

    // ---- the built program, as a second process ------------------------------------------------

    void runningProgram()
    {
        // A copy of the program, so that its settings file is the test's own.
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        EditorTestEnv::writeFile(env->path(QStringLiteral("bin/Matchsmith.ini")),
                                 QStringLiteral("[ComponentProps]\nActiveFolder=%1\n").arg(env->work()).toUtf8());
        EditorTestEnv::writeFile(env->work(QStringLiteral("b.yml")), "matches: []\n");
        const QString server = SingleInstance::defaultServerName();
        TFirstInstance running;
        QVERIFY(running.start(exe, {}));
        QProcess &first = running.process;

        // Frames that are not well formed are refused; the program runs on.
        QVERIFY(dropsTheConnection(server, QByteArray("XYZW not a frame at all")));
        QByteArray huge = Frames::encodeFrame(CopyData::KindCopyData, QByteArray(8, 'x'));
        huge[8] = huge[9] = huge[10] = char(0xFF);
        QVERIFY(dropsTheConnection(server, huge));
        QCOMPARE(send(server, CopyData::KindCopyData, QByteArray("\xB0", 1)).reply, 0);
        QCOMPARE(send(server, CopyData::KindCopyData,
                      CopyData::encodeRecord(CopyData::OpenFileRecord, QByteArray("F\0i\0l\0", 6)))
                     .reply,
                 0);
        QCOMPARE(send(server, CopyData::KindCopyData,
                      CopyData::encodeRecord(CopyData::OpenFileRecord, QByteArray(40000, '\x41') + QByteArray(2, '\0')))
                     .reply,
                 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A path holding ";" is read as the sender meant it.
        auto handOver = [&](const QString &path) {
            return send(server, CopyData::KindCopyData,
                        CopyData::encodeRecord(CopyData::OpenFileRecord,
                                               CopyData::textBytes(CopyData::handOverText(path, QString()))));
        };
        QCOMPARE(handOver(env->work(QStringLiteral("a;b.yml"))).reply, 1);
        QCOMPARE(handOver(env->work(QStringLiteral("gone.yml"))).reply, 0);

        // A second start with a file: the file goes to the running window, the new process ends.
        QProcess second;
        second.setWorkingDirectory(env->work());
        second.start(exe, {QStringLiteral("b.yml")}); // named from its own folder
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // The running window holds it: handed over again it asks whether to reload it, and the
        // window is not ready while it asks.
        QTRY_COMPARE(send(server, CopyData::KindReady, QByteArray()).reply, 1);
        CopyData::Client pending;
        pending.request(server, CopyData::KindCopyData,
                        CopyData::encodeRecord(CopyData::OpenFileRecord,
                                               CopyData::textBytes(CopyData::handOverText(env->work(QStringLiteral("b.yml")),
                                                                                          QString()))),
                        60000);
        QTRY_COMPARE_WITH_TIMEOUT(send(server, CopyData::KindReady, QByteArray(), 2000).reply, 0, 10000);
    }

    void secondStartWithMissingFile()
    {
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        const QString server = SingleInstance::defaultServerName();
        TFirstInstance running;
        QVERIFY(running.start(exe, {}));
        QProcess second;
        second.start(exe, {env->work(QStringLiteral("gone.yml"))});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1); // not taken: said so by the exit code
        // The running window says so too (its message box keeps it from being ready).
        QTRY_COMPARE_WITH_TIMEOUT(send(server, CopyData::KindReady, QByteArray(), 2000).reply, 0, 10000);
    }

    // A second start with a file the running window refuses: the terminal is told why, in the
    // words of the running window's box.
    void secondStartWithRefusedFile_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("reason");
        QTest::newRow("NUL byte") << "nul" << "It holds a NUL byte, so it is not a text file";
        QTest::newRow("NUL byte after 64 KB") << "late-nul" << "It holds a NUL byte, so it is not a text file";
        QTest::newRow("folder") << "folder" << "It is a folder, not a file";
    }
    void secondStartWithRefusedFile()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        const QString path = env->work(make + QStringLiteral(".yml"));
        if (make == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (make == QLatin1String("nul"))
            EditorTestEnv::writeFile(path, QByteArray("a: b\n\0c: d\n", 11));
        else
            EditorTestEnv::writeFile(path, QByteArray("matches:\n") + QByteArray(70 * 1024, '#') + QByteArray("\n\0\n", 3));
        const QString server = SingleInstance::defaultServerName();
        TFirstInstance running;
        QVERIFY(running.start(exe, {}));
        QProcess second;
        second.start(exe, {path});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
                 QStringLiteral("Matchsmith: the running Matchsmith could not open %1: %2\n").arg(path, reason));
    }

    // A second start while the running window does not answer for a long time (its process
    // stopped here, as a long job holds it up): the file is handed over all the same and opens
    // once the window is free; nothing says the lock of the running one is stale.
    void secondStartWhileBusy()
    {
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        const QString server = SingleInstance::defaultServerName();
        const QString path = env->work(QStringLiteral("base.yml"));
        TFirstInstance running;
        QVERIFY(running.start(exe, {}));
        QProcess &first = running.process;
        const pid_t pid = pid_t(first.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QProcess second;
        second.start(exe, {path});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).endsWith('\n'), 30000);
        QCOMPARE(QString::fromLocal8Bit(said),
                 QStringLiteral("Matchsmith: Matchsmith is busy; it opens %1 when its window is free\n").arg(path));
        QCOMPARE(second.state(), QProcess::Running); // it waits for the running one
        QCOMPARE(::kill(pid, SIGCONT), 0);
        // Free again, the window takes the file and the second start ends as it does with an idle window.
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        // The window holds the file: handed over once more, it asks whether to reload it.
        QTRY_COMPARE_WITH_TIMEOUT(send(server, CopyData::KindReady, QByteArray(), 2000).reply, 1, 30000);
        CopyData::Client pending;
        pending.request(server, CopyData::KindCopyData,
                        CopyData::encodeRecord(CopyData::OpenFileRecord,
                                               CopyData::textBytes(CopyData::handOverText(path, QString()))),
                        60000);
        QTRY_COMPARE_WITH_TIMEOUT(send(server, CopyData::KindReady, QByteArray(), 2000).reply, 0, 10000);
        QCOMPARE(first.state(), QProcess::Running);
    }

    // A second start waiting for a busy running one that ends meanwhile: it says that the
    // command line was not taken, rather than that the file opens.
    void secondStartWhileBusyRunningOneEnds()
    {
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        TFirstInstance running;
        QVERIFY(running.start(exe, {}));
        const pid_t pid = pid_t(running.process.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QProcess second;
        second.start(exe, {env->work(QStringLiteral("base.yml"))});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).endsWith('\n'), 30000);
        QVERIFY2(said.contains("is busy"), said.constData());
        running.process.kill();
        running.process.waitForFinished();
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()),
                 QStringLiteral("Matchsmith: the running Matchsmith ended before it took the command line\n"));
    }

    // A file whose name is not UTF-8, named on the command line: a first start opens it, and a
    // second start hands it to the running window by its bytes (the running window then asks
    // whether to reload the file it holds).
    void rawByteNameOnTheCommandLine()
    {
        const QString exe = copyOfTheProgram();
        QVERIFY(!exe.isEmpty());
        const QByteArray raw = QFile::encodeName(env->work()) + "/bad\xff\xfe.yml";
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray text("matches:\n  - trigger: \":raw\"\n    replace: raw\n");
        QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);
        // The name's bytes reach the program as they are: through the shell's printf.
        const QString dir = env->work();
        const QStringList withRawName{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '%s/bad\\377\\376.yml' \"$1\")\""),
                                      exe, dir};
        const QString server = SingleInstance::defaultServerName();
        TFirstInstance running;
        QVERIFY(running.start(QStringLiteral("/bin/sh"), withRawName));
        QProcess second;
        second.start(QStringLiteral("/bin/sh"), withRawName);
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(QString::fromLocal8Bit(second.readAllStandardError()), QString());
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(send(server, CopyData::KindReady, QByteArray(), 2000).reply, 0, 10000);
    }
};

QTEST_MAIN(TestHandOver)
#include "tst_handover.moc"
