// Matchdash's Edit: the selected file goes to the Matchsmith of this user, which is started from
// Matchdash's folder when none runs; the waits run on timers, and every outcome but success is
// told. Matchsmith here is the built program, a second real process; whether it runs is asked of
// its socket in this test's own runtime folder.
#include "MdTestUtil.h"

#include "CopyDataChannel.h"
#include "EditorHandOver.h"
#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>

#include <csignal>
#include <sys/types.h>

using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

qint32 ask(quint32 kind, const QByteArray &payload = QByteArray(), int timeoutMs = 3000)
{
    CopyData::Client client;
    QSignalSpy spy(&client, &CopyData::Client::finished);
    client.request(SingleInstance::defaultServerName(), kind, payload, timeoutMs);
    if (!spy.wait(timeoutMs + 3000))
        return -1;
    return spy.at(0).at(0).value<CopyData::Client::Status>() == CopyData::Client::Status::Replied
               ? spy.at(0).at(1).toInt()
               : -1;
}

} // namespace

class TestHandOver : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<mdtest::Env> env;
    QString runtime;
    QList<qint64> started; // Matchsmiths to end after the test

    // The built Matchsmith beside Matchdash, its settings file beside it on the test's folder.
    void realEditor()
    {
        const QString exe = env->programFolder + QStringLiteral("/Matchsmith");
        QFile::remove(exe);
        QVERIFY(QFile::copy(QStringLiteral(MS_BIN_DIR "/Matchsmith"), exe));
        QFile::setPermissions(exe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    std::unique_ptr<TfMain> window(const QString &file)
    {
        mdtest::writeAll(env->match(file), "matches:\n  - trigger: \":hi\"\n    replace: \"Hello\"\n");
        auto w = std::make_unique<TfMain>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()) || !mdtest::selectFile(*w, file))
            return nullptr;
        return w;
    }

private slots:
    void init()
    {
        env = std::make_unique<mdtest::Env>();
        env->noAdvice();
        runtime = env->dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void cleanup()
    {
        for (qint64 pid : std::as_const(started))
            ::kill(pid_t(pid), SIGKILL);
        started.clear();
        env.reset();
    }

    void editorNotRunning()
    {
        realEditor();
        auto w = window(QStringLiteral("a.yml"));
        QVERIFY(w);
        QCOMPARE(ask(CopyData::KindReady), -1); // none runs for this user
        DialogScript script;
        TEditorHandOver *h = w->HandOver();
        QSignalSpy done(h, &TEditorHandOver::finished);
        w->BBFile3Edit->trigger();
        // The command returns at once; the window goes on while Matchsmith starts.
        QVERIFY(h->IsBusy());
        QVERIFY(!w->BBFile3Edit->isEnabled());
        QVERIFY(done.wait(30000));
        if (h->StartedPid() > 0)
            started << h->StartedPid();
        QCOMPARE(done.at(0).at(0).value<TEditorHandOver::Outcome>(), TEditorHandOver::Outcome::Accepted);
        QVERIFY(h->StartedPid() > 0);
        QVERIFY(script.questions().isEmpty());
        QVERIFY(w->BBFile3Edit->isEnabled());
        // The started Matchsmith holds the file: handed over again, it asks whether to reload it,
        // and its window is not ready while it asks.
        QCOMPARE(ask(CopyData::KindReady), 1);
        CopyData::Client again;
        again.request(SingleInstance::defaultServerName(), CopyData::KindCopyData,
                      CopyData::encodeRecord(CopyData::OpenFileRecord,
                                             CopyData::textBytes(CopyData::handOverText(env->match("a.yml"), QString()))),
                      60000);
        QTRY_COMPARE_WITH_TIMEOUT(ask(CopyData::KindReady), 0, 10000);
    }

    void editorRunning()
    {
        realEditor();
        QProcess editor;
        editor.start(env->programFolder + QStringLiteral("/Matchsmith"), {});
        QVERIFY(editor.waitForStarted(10000));
        started << editor.processId();
        QTRY_COMPARE_WITH_TIMEOUT(ask(CopyData::KindReady), 1, 30000);
        auto w = window(QStringLiteral("a.yml"));
        QVERIFY(w);
        mdtest::writeAll(env->match("b.yml"), "matches: []\n");
        DialogScript script;
        TEditorHandOver *h = w->HandOver();
        QSignalSpy done(h, &TEditorHandOver::finished);
        w->BBFile3Edit->trigger();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).value<TEditorHandOver::Outcome>(), TEditorHandOver::Outcome::Accepted);
        QCOMPARE(h->StartedPid(), 0); // the running one took it: none was started
        QVERIFY(script.questions().isEmpty());

        // A file that is gone by the time Matchsmith looks: it says it opened nothing, and so
        // does Matchdash.
        QVERIFY(mdtest::selectFile(*w, QStringLiteral("b.yml")));
        QFile::remove(env->match("b.yml"));
        script.answer(Answer::OK).answer(Answer::OK);
        w->BBFile3Edit->trigger();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(1).at(0).value<TEditorHandOver::Outcome>(), TEditorHandOver::Outcome::NotOpened);
        QStringList asked;
        for (const auto &q : script.questions())
            asked << q.caption;
        QVERIFY2(asked.contains(QStringLiteral("File not opened")), qPrintable(asked.join(QLatin1Char('|'))));
        QCOMPARE(editor.state(), QProcess::Running);
        editor.kill();
        editor.waitForFinished();
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("no Matchsmith beside Matchdash") << "missing" << "Matchsmith not found" << "Matchsmith not found at: %P";
        QTest::newRow("started, never ready") << "never ready" << "Matchsmith not available"
                                              << "Matchsmith window not found or not ready after 6 seconds";
        QTest::newRow("running, a dialog open") << "dialog" << "Matchsmith not available"
                                                << "Matchsmith is running but its window is not ready\r\n"
                                                   "Close the dialog open in Matchsmith and try again";
        // No dialog is open: Matchsmith is busy, and says so or does not answer at all.
        const QString busy = "Matchsmith is running but busy and did not take the file:\r\n%F\r\n"
                             "Try again when Matchsmith has finished its work";
        QTest::newRow("running, window does not answer") << "frozen" << "Matchsmith is busy" << busy;
        QTest::newRow("running, its work runs") << "working" << "Matchsmith is busy" << busy;
        QTest::newRow("ready, then its work runs") << "ready then working" << "Matchsmith is busy" << busy;
    }
    void failuresAreTold()
    {
        QFETCH(QString, how);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        auto w = window(QStringLiteral("a.yml"));
        QVERIFY(w);
        const QString exe = env->programFolder + QStringLiteral("/Matchsmith");
        if (how == QLatin1String("missing"))
            QVERIFY(QFile::remove(exe)); // gone since Matchdash started
        // A server on Matchsmith's socket whose window is never ready.
        QLocalServer fake;
        if (how != QLatin1String("missing") && how != QLatin1String("never ready")) {
            // a dialog open: not ready; busy: the ready query and the hand-over are told so;
            // frozen: the frames are taken and never answered
            QVERIFY(fake.listen(SingleInstance::defaultServerName()));
            connect(&fake, &QLocalServer::newConnection, this, [&fake, how] {
                QLocalSocket *s = fake.nextPendingConnection();
                connect(s, &QLocalSocket::readyRead, s, [s, how] {
                    const QByteArray frame = s->readAll();
                    const bool ready = frame.size() >= 8 && frame.at(4) == char(CopyData::KindReady);
                    if (how == QLatin1String("dialog"))
                        s->write(Frames::encodeReply(0));
                    else if (how == QLatin1String("working"))
                        s->write(Frames::encodeReply(TEditorHandOver::BusyReply));
                    else if (how == QLatin1String("ready then working"))
                        s->write(Frames::encodeReply(ready ? 1 : TEditorHandOver::BusyReply));
                });
            });
        }
        TEditorHandOver *h = w->HandOver();
        h->StartWaitMs = 1500;
        h->RunningWaitMs = 1500;
        DialogScript script;
        script.answer(Answer::OK);
        QSignalSpy done(h, &TEditorHandOver::finished);
        w->BBFile3Edit->trigger();
        QVERIFY(done.wait(20000));
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, caption);
        QCOMPARE(script.questions().at(0).text, QString(text)
                                                     .replace(QStringLiteral("%P"), exe)
                                                     .replace(QStringLiteral("%F"), env->match(QStringLiteral("a.yml"))));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
        QVERIFY(w->BBFile3Edit->isEnabled());
    }

    // A file the dialect refuses: the Edit under the reason hands that file to Matchsmith.
    void refusedFileEdit()
    {
        auto w = window(QStringLiteral("a.yml"));
        QVERIFY(w);
        mdtest::writeAll(env->match("refused.yml"), "matches:\n  - trigger: :hi\n    replace: Hello, world\n");
        w->RefillFileList();
        QVERIFY(mdtest::selectFile(*w, QStringLiteral("refused.yml")));
        w->LVFileDblClickToNode(nullptr, 0, true);
        QCOMPARE(w->PgCtrlMtch->currentWidget(), w->TabSel);
        QVERIFY(w->BtnTipEdit->isVisible());
        // a Matchsmith of this user that is ready and takes every hand-over
        QLocalServer fake;
        QByteArray received;
        QVERIFY(fake.listen(SingleInstance::defaultServerName()));
        connect(&fake, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *s = fake.nextPendingConnection();
            connect(s, &QLocalSocket::readyRead, s, [s, &received] {
                received += s->readAll();
                s->write(Frames::encodeReply(1));
            });
        });
        // the selection moved on meanwhile: the refused file is the one handed over
        QVERIFY(mdtest::selectFile(*w, QStringLiteral("a.yml")));
        DialogScript script;
        TEditorHandOver *h = w->HandOver();
        QSignalSpy done(h, &TEditorHandOver::finished);
        w->BtnTipEdit->click();
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).value<TEditorHandOver::Outcome>(), TEditorHandOver::Outcome::Accepted);
        QVERIFY(script.questions().isEmpty());
        QVERIFY(received.contains(CopyData::encodeRecord(
            CopyData::OpenFileRecord, CopyData::textBytes(CopyData::handOverText(env->match("refused.yml"), QString())))));
        QVERIFY(w->BtnTipEdit->isEnabled());
        // another page shown: the command goes with the reason
        w->LVFileDblClickToNode(nullptr, 0, true);
        QVERIFY(!w->BtnTipEdit->isVisible());
    }

    void noFileSelected()
    {
        auto w = window(QStringLiteral("a.yml"));
        QVERIFY(w);
        w->LVFile->clearSelection();
        w->LVFile->setCurrentItem(nullptr);
        DialogScript script;
        script.answer(Answer::OK);
        w->BBFile3Edit->trigger();
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("No file selected"));
        QVERIFY(!w->HandOver()->IsBusy());
    }
};

QTEST_MAIN(TestHandOver)
#include "tst_handover.moc"
