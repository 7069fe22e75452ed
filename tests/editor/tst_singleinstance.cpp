// Two starts of the built program: the second one hands over to the first and
// ends at once with exit code 0, the first one runs on.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each test starts the built Matchsmith executable as separate processes, so the single-instance
// guard is seen from outside through its files in the runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // Gives the child processes their own runtime, config and cache folders inside the temporary
    // folder, so the guard and settings of one test never meet another run's. The offscreen
    // platform lets the program start without a display.
    QProcessEnvironment environment(const QTemporaryDir &dir) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *sub : {"runtime", "config", "cache"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        // The runtime folder is made owner-only, as XDG runtime folders are expected to be.
        QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path() + QStringLiteral("/cache"));
        return env;
    }
    // True once the runtime folder holds an entry that matches the guard's name pattern. System
    // and Hidden are included so that sockets and dot-files count as well as plain files.
    static bool guardHeld(const QString &runtime)
    {
        return !QDir(runtime).entryList({QStringLiteral("MatchsmithSingletonMutex*")},
                                        QDir::Files | QDir::System | QDir::Hidden)
                    .isEmpty();
    }

private slots:
    void secondStartEnds()
    {
        const QString exe = QStringLiteral(MS_BIN_DIR "/Matchsmith");
        if (!QFileInfo(exe).isExecutable())
            QFAIL("Matchsmith has not been built");
        QTemporaryDir dir;
        const QProcessEnvironment env = environment(dir);
        const QString runtime = dir.path() + QStringLiteral("/runtime");
        const QString file = dir.path() + QStringLiteral("/a.yml");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("matches:\n");
        f.close();

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(exe, {});
        QVERIFY(first.waitForStarted(10000));
        // The second start must not begin before the first holds the guard; otherwise both could
        // take it and both keep running.
        QTRY_VERIFY_WITH_TIMEOUT(guardHeld(runtime), 30000);

        QProcess second;
        second.setProcessEnvironment(env);
        // Only the second start gets the file argument; that argument is what it hands over before
        // it ends.
        second.start(exe, {file});
        QVERIFY(second.waitForStarted(10000));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Another user's runtime folder is another guard: a start there runs on its own.
        QTemporaryDir other;
        QProcess third;
        third.setProcessEnvironment(environment(other));
        third.start(exe, {});
        QVERIFY(third.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(guardHeld(other.path() + QStringLiteral("/runtime")), 30000);
        QCOMPARE(third.state(), QProcess::Running);

        // Ends the two processes still running. Each gets terminate first, and kill only if it has
        // not finished within ten seconds.
        for (QProcess *p : {&first, &third}) {
            p->terminate();
            if (!p->waitForFinished(10000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
