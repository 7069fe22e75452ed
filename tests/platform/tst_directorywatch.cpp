#include "DirectoryWatch.h"

#include "Clock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

struct Report
{
    DirectoryWatch::Action action;
    QString name;
};

// Collects reports and notes the thread they came on.
class Collector : public QObject
{
public:
    explicit Collector(DirectoryWatch *w)
    {
        connect(w, &DirectoryWatch::notify, this, [this](DirectoryWatch::Action a, const QString &n) {
            reports.append({a, n});
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    QList<Report> reports;
    bool onGuiThread = true;

    bool has(DirectoryWatch::Action a, const QString &name) const
    {
        for (const Report &r : reports)
            if (r.action == a && r.name == name)
                return true;
        return false;
    }
    // Waits (bounded) until a report arrives.
    bool waitFor(DirectoryWatch::Action a, const QString &name)
    {
        QDeadlineTimer deadline(10000);
        while (!has(a, name) && !deadline.hasExpired())
            QTest::qWait(10);
        return has(a, name);
    }
};
} // namespace

class TestDirectoryWatch : public QObject
{
    Q_OBJECT
private slots:
    void reportsActions()
    {
        QTemporaryDir tmp;
        DirectoryWatch w;
        w.setDirectory(tmp.path() + "/");
        Collector c(&w);
        QVERIFY(w.start());
        QVERIFY(w.isRunning());

        writeFile(tmp.filePath("base.yml"), "matches:\n");
        QVERIFY(c.waitFor(DirectoryWatch::Added, "base.yml"));
        QVERIFY(c.waitFor(DirectoryWatch::Modified, "base.yml"));
        writeFile(tmp.filePath("base.yml"), "matches: []\n");
        QTRY_COMPARE_WITH_TIMEOUT(std::count_if(c.reports.begin(), c.reports.end(),
                                                [](const Report &r) { return r.action == DirectoryWatch::Modified; }),
                                  qsizetype(2), 5000);
        QVERIFY(QFile::rename(tmp.filePath("base.yml"), tmp.filePath("_base.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::RenamedNew, "_base.yml"));
        QVERIFY(QFile::remove(tmp.filePath("_base.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::Removed, "_base.yml"));
        // The old name of a rename is not among the default actions.
        QVERIFY(!c.has(DirectoryWatch::RenamedOld, "base.yml"));
        QVERIFY(c.onGuiThread);
    }

    void safeSaveOverAnExistingFileIsAModification()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("base.yml"), "matches:\n"); // there before the watch
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        w.setWatchActions(DirectoryWatch::Modified | DirectoryWatch::RenamedNew);
        Collector c(&w);
        QVERIFY(w.start());
        {
            QSaveFile f(tmp.filePath("base.yml")); // writes a temporary file, then renames it
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("matches: []\n");
            QVERIFY(f.commit());
        }
        QVERIFY(c.waitFor(DirectoryWatch::Modified, "base.yml"));
        QVERIFY(!c.has(DirectoryWatch::RenamedNew, "base.yml"));
        // A new name stays a rename.
        writeFile(tmp.filePath("other.tmp"), "x");
        QVERIFY(QFile::rename(tmp.filePath("other.tmp"), tmp.filePath("new.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::RenamedNew, "new.yml"));
        QVERIFY(!c.has(DirectoryWatch::Modified, "new.yml"));
    }

    void namesKeepTheirTime()
    {
        QTemporaryDir tmp;
        writeFile(tmp.filePath("old.yml"), "matches:\n");
        const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3600);
        Clock::FixedTime fixed(t0);
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        Collector c(&w);
        QVERIFY(w.start());
        // Present at start: its birth time where the file system keeps one, else unknown.
        const QDateTime birth = QFileInfo(tmp.filePath("old.yml")).birthTime();
        QCOMPARE(w.createdTime("old.yml").isValid(), birth.isValid());
        QVERIFY(!w.createdTime("never.yml").isValid());

        writeFile(tmp.filePath("new.yml"), "matches:\n");
        QVERIFY(c.waitFor(DirectoryWatch::Added, "new.yml"));
        QCOMPARE(w.createdTime("new.yml"), t0);

        // Replaced by a file renamed over it: still the same name's time.
        Clock::setFixed(t0.addSecs(60));
        {
            QSaveFile f(tmp.filePath("new.yml"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("matches: []\n");
            QVERIFY(f.commit());
        }
        QVERIFY(c.waitFor(DirectoryWatch::Modified, "new.yml"));
        QCOMPARE(w.createdTime("new.yml"), t0);

        // Removed and written again at once: the same.
        QVERIFY(QFile::remove(tmp.filePath("new.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::Removed, "new.yml"));
        writeFile(tmp.filePath("new.yml"), "matches:\n");
        c.reports.clear();
        QVERIFY(c.waitFor(DirectoryWatch::Added, "new.yml"));
        QCOMPARE(w.createdTime("new.yml"), t0);

        // Gone for longer: a new file.
        QVERIFY(QFile::remove(tmp.filePath("new.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::Removed, "new.yml"));
        QVERIFY(!w.createdTime("new.yml").isValid());
        Clock::setFixed(t0.addSecs(120));
        c.reports.clear();
        writeFile(tmp.filePath("new.yml"), "matches:\n");
        QVERIFY(c.waitFor(DirectoryWatch::Added, "new.yml"));
        QCOMPARE(w.createdTime("new.yml"), t0.addSecs(120));

        // A restart on the same folder keeps the times it knew.
        w.stop();
        QVERIFY(w.start());
        QCOMPARE(w.createdTime("new.yml"), t0.addSecs(120));
    }

    void chosenActionsOnly()
    {
        QTemporaryDir tmp;
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        w.setWatchActions(DirectoryWatch::Removed | DirectoryWatch::RenamedOld);
        Collector c(&w);
        QVERIFY(w.start());
        writeFile(tmp.filePath("a.yml"), "x");
        QVERIFY(QFile::rename(tmp.filePath("a.yml"), tmp.filePath("b.yml")));
        QVERIFY(QFile::remove(tmp.filePath("b.yml")));
        QVERIFY(c.waitFor(DirectoryWatch::Removed, "b.yml"));
        // Reports come in order: the rename's old name came before the removal.
        QCOMPARE(c.reports.size(), 2);
        QCOMPARE(c.reports.first().action, DirectoryWatch::RenamedOld);
        QCOMPARE(c.reports.first().name, QString("a.yml"));
    }

    void subTree_data()
    {
        QTest::addColumn<bool>("subTree");
        QTest::newRow("top folder only") << false;
        QTest::newRow("with subfolders") << true;
    }
    void subTree()
    {
        QFETCH(bool, subTree);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkpath("packages/pkg"));
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        w.setWatchSubTree(subTree);
        Collector c(&w);
        QVERIFY(w.start());
        writeFile(tmp.filePath("packages/pkg/package.yml"), "matches:\n");
        // A report of the top folder afterwards marks the end of the reports
        // of the write above.
        writeFile(tmp.filePath("marker.yml"), "x");
        QVERIFY(c.waitFor(DirectoryWatch::Modified, "marker.yml"));
        QCOMPARE(c.has(DirectoryWatch::Added, "packages/pkg/package.yml"), subTree);
        QCOMPARE(c.has(DirectoryWatch::Modified, "packages/pkg/package.yml"), subTree);
    }

    void stopEndsReportsAndRestartWorks()
    {
        QTemporaryDir tmp;
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        Collector c(&w);
        QVERIFY(w.start());
        w.stop();
        QVERIFY(!w.isRunning());
        writeFile(tmp.filePath("while-stopped.yml"), "x"); // our own save
        QVERIFY(w.start());
        writeFile(tmp.filePath("after.yml"), "x");
        QVERIFY(c.waitFor(DirectoryWatch::Modified, "after.yml"));
        QVERIFY(!c.has(DirectoryWatch::Added, "while-stopped.yml"));
        QVERIFY(!c.has(DirectoryWatch::Modified, "while-stopped.yml"));
    }

    void reportsQueuedBeforeStopAreDropped()
    {
        QTemporaryDir tmp;
        DirectoryWatch w;
        w.setDirectory(tmp.path());
        Collector c(&w);
        QVERIFY(w.start());
        writeFile(tmp.filePath("a.yml"), "x");
        QThread::msleep(200); // let the worker queue its reports
        w.stop();              // before the GUI thread delivered them
        QCoreApplication::processEvents();
        QVERIFY(c.reports.isEmpty());
    }

    void destroyWhileRunningDoesNotHang()
    {
        QTemporaryDir tmp;
        auto w = std::make_unique<DirectoryWatch>();
        w->setDirectory(tmp.path());
        QVERIFY(w->start());
        writeFile(tmp.filePath("a.yml"), "x");
        w.reset(); // joins the worker
        QCoreApplication::processEvents(); // queued reports of a dead watch go nowhere
        QVERIFY(!w);
    }

    void errors()
    {
        QTemporaryDir tmp;
        DirectoryWatch w;
        QSignalSpy err(&w, &DirectoryWatch::error);
        w.setDirectory(tmp.filePath("missing"));
        QVERIFY(!w.start());
        QCOMPARE(err.size(), 1);
        QVERIFY(!err.first().at(1).toString().isEmpty());
        QVERIFY(!w.isRunning());

        // The watched folder itself removed.
        QVERIFY(QDir(tmp.path()).mkdir("gone"));
        w.setDirectory(tmp.filePath("gone"));
        QVERIFY(w.start());
        QVERIFY(QDir(tmp.filePath("gone")).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(err.size(), 2, 5000);
        QCOMPARE(err.at(1).at(0).toInt(), int(DirectoryWatch::ErrorFolderGone));
    }

    // A folder that is not at the path (at start, or removed or moved away while watched) is
    // waited for: once a folder stands there again, the watch starts on it by itself, says so,
    // and reports the changes in it.
    void folderComesBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing at start") << "missing";
        QTest::newRow("removed") << "remove";
        QTest::newRow("moved away") << "move";
        QTest::newRow("parent removed") << "remove parent";
    }
    void folderComesBack()
    {
        QFETCH(QString, how);
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("p/q/watched");
        DirectoryWatch w;
        QSignalSpy err(&w, &DirectoryWatch::error);
        QSignalSpy back(&w, &DirectoryWatch::folderReturned);
        Collector c(&w);
        w.setDirectory(folder + "/");
        if (how == QLatin1String("missing")) {
            QVERIFY(!w.start());
            QCOMPARE(err.size(), 1);
            QCOMPARE(err.at(0).at(0).toInt(), ENOENT);
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(w.start());
            if (how == QLatin1String("remove"))
                QVERIFY(QDir(folder).removeRecursively());
            else if (how == QLatin1String("move"))
                QVERIFY(QDir().rename(folder, tmp.filePath("p/q/old")));
            else
                QVERIFY(QDir(tmp.filePath("p")).removeRecursively());
            QTRY_COMPARE_WITH_TIMEOUT(err.size(), 1, 10000);
            QCOMPARE(err.at(0).at(0).toInt(), int(DirectoryWatch::ErrorFolderGone));
        }
        QTRY_VERIFY_WITH_TIMEOUT(w.isAwaitingFolder(), 10000);
        QVERIFY(!w.isRunning());
        QCOMPARE(back.size(), 0);
        QVERIFY(QDir().mkpath(folder));
        QTRY_COMPARE_WITH_TIMEOUT(back.size(), 1, 10000);
        QVERIFY(w.isRunning());
        QVERIFY(!w.isAwaitingFolder());
        QVERIFY(!w.lastStartFailed());
        writeFile(folder + "/new.yml", "matches:\n");
        QVERIFY(c.waitFor(DirectoryWatch::Added, "new.yml"));
        QCOMPARE(err.size(), 1);
        // stopping ends the wait too
        w.stop();
        QVERIFY(QDir(folder).removeRecursively());
        w.awaitFolder();
        QVERIFY(w.isAwaitingFolder());
        w.stop();
        QVERIFY(!w.isAwaitingFolder());
        QVERIFY(QDir().mkpath(folder));
        QTest::qWait(200);
        QCOMPARE(back.size(), 1);
    }

    // The system out of file watches: the start fails with the system's reason; a second start
    // that fails the same way says it failed as before; a start that runs clears that.
    void startWithoutWatchesLeft()
    {
        QTemporaryDir tmp;
        const DirectoryWatch::InotifyInit system = DirectoryWatch::setInotifyInit([](int) {
            errno = EMFILE;
            return -1;
        });
        DirectoryWatch w;
        QSignalSpy err(&w, &DirectoryWatch::error);
        w.setDirectory(tmp.path() + QLatin1Char('/'));
        QVERIFY(!w.start());
        QCOMPARE(err.size(), 1);
        QCOMPARE(err.at(0).at(0).toInt(), EMFILE);
        QCOMPARE(err.at(0).at(1).toString(), QStringLiteral("Too many open files"));
        QVERIFY(!w.failedAsBefore());
        QVERIFY(!w.isRunning());
        QVERIFY(!w.start());
        QVERIFY(w.failedAsBefore());
        DirectoryWatch::setInotifyInit(system);
        QVERIFY(w.start());
        QVERIFY(!w.failedAsBefore());
        QVERIFY(w.isRunning());
        w.stop();
        DirectoryWatch::setInotifyInit([](int) {
            errno = EMFILE;
            return -1;
        });
        QVERIFY(!w.start());
        QVERIFY(!w.failedAsBefore()); // it ran in between: a new failure
        DirectoryWatch::setInotifyInit(nullptr);
    }

    void notWatchedText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of watches") << int(EMFILE) << "Too many open files"
                                        << "The system's limit of file watches has been reached (Too many open files, "
                                           "code 24). Closing programs that watch many files lets the folder be "
                                           "watched again when it is next opened or saved to.";
        QTest::newRow("other reason") << int(EACCES) << "Permission denied" << "Reason: Permission denied (code 13)";
    }
    void notWatchedText()
    {
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, reason);
        QCOMPARE(DirectoryWatch::notWatchedText(QStringLiteral("/home/u/match/"), code, description),
                 QStringLiteral("The folder\r\n/home/u/match\r\nis not watched: changes that other programs make to "
                                "its files will not be noticed.\r\n\r\n")
                     + reason);
    }
};

QTEST_GUILESS_MAIN(TestDirectoryWatch)
#include "tst_directorywatch.moc"
