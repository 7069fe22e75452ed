#include "SysRoutines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {
bool alive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && close + 2 < s.size() && s.at(close + 2) != 'Z';
}
} // namespace

class TestSysRoutines : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;

    // A copy of sleep under a name of our own, so that a search by name
    // finds exactly this process.
    QString makeProgram(const QString &name)
    {
        const QString path = m_tmp.filePath(name);
        if (!QFile::exists(path)) {
            if (!QFile::copy(QStandardPaths::findExecutable("sleep"), path))
                return QString();
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_tmp.filePath("cache")));
    }

    void shellFolders_data()
    {
        QTest::addColumn<int>("csidl");
        QTest::addColumn<QByteArray>("var");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        QTest::newRow("26 from XDG_CONFIG_HOME") << 26 << QByteArray("XDG_CONFIG_HOME") << "/tmp/cfg/" << "/tmp/cfg";
        QTest::newRow("26 default") << 26 << QByteArray("XDG_CONFIG_HOME") << "" << home + "/.config";
        QTest::newRow("26 relative ignored") << 26 << QByteArray("XDG_CONFIG_HOME") << "rel/cfg" << home + "/.config";
        QTest::newRow("28 from XDG_CACHE_HOME") << 28 << QByteArray("XDG_CACHE_HOME") << "/tmp/cache//" << "/tmp/cache";
        QTest::newRow("28 default") << 28 << QByteArray("XDG_CACHE_HOME") << "" << home + "/.cache";
        QTest::newRow("unknown csidl") << 5 << QByteArray("XDG_CONFIG_HOME") << "/tmp/cfg" << QString();
    }
    void shellFolders()
    {
        QFETCH(int, csidl);
        QFETCH(QByteArray, var);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QByteArray old = qgetenv(var.constData());
        if (value.isEmpty())
            qunsetenv(var.constData());
        else
            qputenv(var.constData(), value.toUtf8());
        const QString got = GetShellFolderPath(csidl);
        qputenv(var.constData(), old);
        QCOMPARE(got, expected);
    }

    void findProcessAndImagePath()
    {
        const QString exe = makeProgram("espansod");
        QVERIFY(!exe.isEmpty());
        QProcess p;
        p.start(exe, {"30"});
        QVERIFY(p.waitForStarted());
        const qint64 pid = p.processId();

        QCOMPARE(FindProcessId("espansod"), pid);
        QCOMPARE(FindProcessId("ESPANSOD"), pid);    // case does not matter
        QCOMPARE(FindProcessId(exe), pid);           // by full path
        QCOMPARE(FindProcessId(exe.toUpper()), pid); // the path without case too
        QCOMPARE(FindProcessId("espanso"), qint64(0)); // no prefix match
        QCOMPARE(FindProcessId(m_tmp.filePath("other/espansod")), qint64(0));
        QCOMPARE(GetProcessImagePath(pid), exe);

        p.kill();
        QVERIFY(p.waitForFinished());
        QCOMPARE(FindProcessId("espansod"), qint64(0));
        QCOMPARE(GetProcessImagePath(pid), QString());
    }

    void findsItself()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QCOMPARE(FindProcessId(QFileInfo(self).fileName()), QCoreApplication::applicationPid());
        QCOMPARE(GetProcessImagePath(QCoreApplication::applicationPid()), self);
        QCOMPARE(FindProcessId("no-such-program-anywhere"), qint64(0));
        QCOMPARE(FindProcessId(QString()), qint64(0));
        QCOMPARE(GetProcessImagePath(0), QString());
        QCOMPARE(GetProcessImagePath(-5), QString());
    }

    void runCommandLine_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("without wait") << false;
        QTest::newRow("with wait") << true;
    }
    void runCommandLine()
    {
        QFETCH(bool, wait);
        // A missing program: 0 at once, also with wait.
        QCOMPARE(RunCommandLine(m_tmp.filePath("no-such-program"), {}, false, wait), qint64(0));
        QCOMPARE(RunCommandLine(QString(), {}, true, wait), qint64(0));

        // Arguments reach the program as they are: no shell reads them.
        const QString dir = m_tmp.filePath(wait ? "run-wait" : "run-nowait");
        QVERIFY(QDir().mkpath(dir));
        const QString oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir)); // the program runs in the caller's folder
        const QString odd = dir + "/a b; touch injected";
        const qint64 pid = RunCommandLine("touch", {"a b; touch injected"}, false, wait);
        QDir::setCurrent(oldCurrent);
        QVERIFY(pid > 0);
        if (wait)
            QVERIFY(!alive(pid)); // it ended before the call returned
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(odd), 10000);
        QVERIFY(!QFile::exists(dir + "/injected"));
    }

    void runCommandLineWaitHasABound()
    {
        const QString exe = makeProgram("slowtool");
        bool timerRan = false;
        QTimer::singleShot(0, this, [&]() { timerRan = true; });
        const qint64 pid = RunCommandLine(exe, {"30"}, true, true, 300);
        QVERIFY(pid > 0);
        QVERIFY(alive(pid));  // the wait ended, the program runs on
        QVERIFY(timerRan);    // events were handled while waiting
        QCOMPARE(GetProcessImagePath(pid), exe);
        ::kill(pid_t(pid), SIGKILL);
    }

    void arrayToStringList()
    {
        const QStringList in{"b.yml", "a.yml", "b.yml", ""};
        QCOMPARE(ArrayToStringList(in), in);
        const std::vector<QString> v{"z", "a", "z"};
        QCOMPARE(ArrayToStringList(v), QStringList({"z", "a", "z"}));
    }

    void fileSize()
    {
        const QString small = m_tmp.filePath("small.yml");
        {
            QFile f(small);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("matches:\n");
        }
        QCOMPARE(GetFileSizeByName(small), qint64(9));
        // Above 4 GB (a sparse file takes no room).
        const QString big = m_tmp.filePath("big.bin");
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(5) * 1024 * 1024 * 1024 + 7));
        }
        QCOMPARE(GetFileSizeByName(big), qint64(5) * 1024 * 1024 * 1024 + 7);
        QFile::remove(big);
        QCOMPARE(GetFileSizeByName(m_tmp.filePath("missing.yml")), qint64(-1));
        QCOMPARE(GetFileSizeByName(m_tmp.path()), qint64(-1));
        QCOMPARE(GetFileSizeByName(QString()), qint64(-1));
    }

    void folderWriteable_data()
    {
        QTest::addColumn<bool>("trailing");
        QTest::newRow("without separator") << false;
        QTest::newRow("with separator") << true;
    }
    void folderWriteable()
    {
        QFETCH(bool, trailing);
        const QString dir = m_tmp.filePath(trailing ? "w1" : "w2");
        QVERIFY(QDir().mkpath(dir));
        const QString arg = trailing ? dir + "/" : dir;
        QVERIFY(IsFolderWriteable(arg));
        QVERIFY(!QFile::exists(dir + "/chk.tmp")); // the probe is gone again
        {
            QFile f(dir + "/chk.tmp");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        QVERIFY(!IsFolderWriteable(arg));
        QFile f(dir + "/chk.tmp");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QVERIFY(!IsFolderWriteable(dir + "/missing"));
    }

    void showInExplorerOfAMissingPath()
    {
        QVERIFY(!ShowInExplorer(m_tmp.filePath("missing/base.yml")));
        QVERIFY(!ShowInExplorer(QString()));
    }

    void notOnWine()
    {
        QVERIFY(!IsRunningOnWine());
    }
};

QTEST_GUILESS_MAIN(TestSysRoutines)
#include "tst_sysroutines.moc"
