/*
 * Runs FindFile over a fixture folder and over temporary folders, and checks which files it
 * reports, in what order, and which ones it passes over. Each test sets the search up through the
 * setters, listens to searchBegin, fileMatch and searchFinish, and calls execute(). The signals
 * arrive before execute() returns, so the recorded lists can be compared right after the call.
 * Expected paths are written relative to the fixture root, and their order is part of every
 * comparison. The FIFO, socket and over-limit files come from the SpecialFiles helpers, and the
 * static matchesMask is checked apart from any search.
 */
#include "FindFile.h"
#include "ReadableFile.h"
#include "../common/SpecialFiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// MS_FIXTURES_DIR must expand to a string literal for this concatenation to compile. The trailing
// slash lets names be appended directly, and locationWithoutSeparatorAndMissing chops it off on
// purpose.
static const QString Root = QStringLiteral(MS_FIXTURES_DIR "/platform/find/");

class TestFindFile : public QObject
{
    Q_OBJECT
private slots:
    // Each expected list gives the order in which hits must be signalled. Within a folder, names
    // sort ignoring case with '_' first, so _old.yml comes before base.yml, which comes before
    // Upper.YML. Files in subfolders follow all files of the parent folder.
    void search_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<bool>("subfolders");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("expected"); // relative to the fixture folder

        // The filter removes backup names such as base.yml~ even where the mask would let them
        // through.
        const QStringList backups{"*.*~*"};
        QTest::newRow("yml files, backups skipped")
            << "*.yml" << backups << false << "" << false << false << QStringList({"_old.yml", "base.yml", "Upper.YML"});
        // "*.yml" already refuses "base.yml~", as the "ext plus tilde" mask row confirms, so the
        // filter changes nothing here.
        QTest::newRow("without filter the backup is no yml file either")
            << "*.yml" << QStringList() << false << "" << false << false
            << QStringList({"_old.yml", "base.yml", "Upper.YML"});
        QTest::newRow("every file, backups skipped")
            << "*.*" << backups << false << "" << false << false
            << QStringList({"_old.yml", "base.yml", "notes.txt", "Upper.YML"});
        // Only the bare "*" mask with no filter lets the backup through.
        QTest::newRow("every file, no filter")
            << "*" << QStringList() << false << "" << false << false
            << QStringList({"_old.yml", "base.yml", "base.yml~", "notes.txt", "Upper.YML"});
        // The phrase rows depend on the fixture contents. With case ignored, "base" is found in
        // all three yml files.
        QTest::newRow("phrase without case")
            << "*.yml" << backups << false << "base" << false << false
            << QStringList({"_old.yml", "base.yml", "Upper.YML"});
        QTest::newRow("phrase with case")
            << "*.yml" << backups << false << "BASE" << true << false << QStringList({"_old.yml"});
        // Whole-word search drops Upper.YML, although Upper.YML matches "base" when whole words
        // are not required.
        QTest::newRow("whole word")
            << "*.yml" << backups << false << "base" << false << true << QStringList({"_old.yml", "base.yml"});
        QTest::newRow("whole word with case")
            << "*.yml" << backups << false << "Base" << true << true << QStringList({"base.yml"});
        // The subfolders follow the parent's files and are themselves taken in name order, so
        // _old_sub comes before sub.
        QTest::newRow("subfolders in order")
            << "*.yml" << backups << true << "" << false << false
            << QStringList({"_old.yml", "base.yml", "Upper.YML", "_old_sub/a.yml", "sub/deep.yml"});
        QTest::newRow("subfolders, whole word excludes base_line")
            << "*.yml" << backups << true << "base" << false << true << QStringList({"_old.yml", "base.yml"});
        // sub/deep.yml holds "base_", so it contains "base". Its absence from the whole-word row
        // above shows that '_' counts as part of a word.
        QTest::newRow("subfolders, part of a word")
            << "*.yml" << backups << true << "base_" << false << false << QStringList({"sub/deep.yml"});
        QTest::newRow("no hit") << "*.yml" << backups << true << "nowhere" << false << false << QStringList();
        // Masks are separated by ';', and the hits of both masks come out as one name-sorted list,
        // not grouped by mask.
        QTest::newRow("two masks")
            << "*.txt;*.yml~" << QStringList() << false << "" << false << false
            << QStringList({"base.yml~", "notes.txt"});
    }

    void search()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, filters);
        QFETCH(bool, subfolders);
        QFETCH(QString, phrase);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, expected);

        // Every option is set before execute(), which reads them when the search starts.
        FindFile ff;
        ff.setFileMask(mask);
        ff.setFilters(filters);
        ff.setLocation(Root);
        ff.setSubfolders(subfolders);
        ff.setPhrase(phrase);
        ff.setCaseSensitive(caseSensitive);
        ff.setWholeWord(wholeWord);
        // Signals are appended as they fire, so a hit before "begin" or after "finish" fails the
        // comparison.
        QStringList order; // begin, hits, finish as they came
        connect(&ff, &FindFile::searchBegin, this, [&]() { order << "begin"; });
        connect(&ff, &FindFile::fileMatch, this, [&](const QString &folder, const QString &name) {
            // fileMatch passes the folder with its trailing '/', so folder + name is a full path.
            QVERIFY(folder.endsWith('/'));
            order << QDir(Root).relativeFilePath(folder + name);
        });
        connect(&ff, &FindFile::searchFinish, this, [&]() { order << "finish"; });
        QVERIFY(ff.execute());
        // "begin" must come first, then every hit in expected order, then "finish".
        QCOMPARE(order, QStringList{"begin"} + expected + QStringList{"finish"});
        QStringList results;
        // results() keeps absolute paths in the same order as the fileMatch signals.
        for (const QString &r : ff.results())
            results << QDir(Root).relativeFilePath(r);
        QCOMPARE(results, expected);
    }

    // A file the programs do not read is never opened nor reported, with or without a phrase:
    // it is named with its reason, and the files beside it are searched as ever.
    void unreadFilesNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("reason");
        const QString fifo = "It is a named pipe (FIFO), not a regular file";
        // A file of MaxBytes + 1 bytes must print as 256.0 MB, with one decimal place, for this
        // reason text to match.
        const QString large = "It is 256.0 MB, above the limit of 256 MB";
        QTest::newRow("fifo, phrase") << "fifo" << "trigger" << fifo;
        QTest::newRow("fifo, every file") << "fifo" << "" << fifo;
        QTest::newRow("socket, phrase") << "socket" << "trigger" << "It is a socket, not a regular file";
        QTest::newRow("above the limit, phrase") << "large" << "trigger" << large;
        QTest::newRow("above the limit, every file") << "large" << "" << large;
    }

    void unreadFilesNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, phrase);
        QFETCH(QString, reason);

        // The temporary folder and everything made in it are removed when tmp goes out of scope.
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString dir = tmp.path() + '/';
        {
            // The inner block closes a.yml before the search reads it.
            QFile a(dir + "a.yml");
            QVERIFY(a.open(QIODevice::WriteOnly));
            a.write("matches:\n  - trigger: \":a\"\n");
        }
        // The special file matches "*.yml" and sorts after a.yml, so it would be reported if it
        // were not skipped.
        const QString special = dir + "x.yml";
        // The watch is made only for the FIFO case; its readerSeen() is checked after the search.
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (kind == "fifo") {
            QVERIFY(specialfiles::makeFifo(special));
            watch = std::make_unique<specialfiles::FifoWatch>(special);
        } else if (kind == "socket") {
            QVERIFY(specialfiles::makeSocket(special));
        } else {
            // "trigger" at its start: read whole, it would be a hit
            QVERIFY(specialfiles::makeSparse(special, ReadableFile::MaxBytes + 1, "- trigger: \":x\"\n"));
        }

        FindFile ff;
        ff.setFileMask("*.yml");
        ff.setLocation(dir);
        // The rows with an empty phrase check that the special file is still skipped when no
        // contents need reading.
        ff.setPhrase(phrase);
        QStringList reported;
        connect(&ff, &FindFile::fileMatch, this,
                [&](const QString &folder, const QString &name) { reported << folder + name; });
        QVERIFY(ff.execute());
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        // Only the ordinary file is signalled; the special file is neither signalled nor in
        // results().
        QCOMPARE(reported, QStringList{dir + "a.yml"});
        QCOMPARE(ff.results(), reported);
        QCOMPARE(ff.skipped().size(), 1);
        QCOMPARE(ff.skipped().first().path, special);
        QCOMPARE(ff.skipped().first().reason, reason);
        // The note uses the bare file name with the reason in brackets, not the full path that
        // skipped() holds.
        QCOMPARE(ff.skippedNote(), "Not searched: x.yml (" + reason + ")");

        // The next search starts without them.
        ff.setLocation(tmp.path() + "/missing");
        QVERIFY(ff.execute());
        QVERIFY(ff.skipped().isEmpty());
        QCOMPARE(ff.skippedNote(), QString());
    }

    // A folder of many files is searched on several threads: the hits and the files passed over
    // are told in the files' order all the same, with a phrase and with a test of the bytes.
    void manyFilesInOrder_data()
    {
        QTest::addColumn<bool>("byContentTest");
        QTest::newRow("phrase") << false;
        QTest::newRow("content test") << true;
    }
    void manyFilesInOrder()
    {
        QFETCH(bool, byContentTest);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString dir = tmp.path() + '/';
        QStringList hits, passed;
        // The three-digit zero padding (f000 to f299) makes name order the same as the order of i.
        for (int i = 0; i < 300; ++i) {
            const QString name = QStringLiteral("f%1.yml").arg(i, 3, 10, QLatin1Char('0'));
            QFile f(dir + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The NUL test comes first, so i = 31 (31 % 7 == 3 and 31 % 5 == 1) is passed over,
            // not a hit.
            if (i % 7 == 3) {
                // The explicit length of 30 keeps the embedded NUL and the final newline: 9
                // characters for the first line, 19 for the trigger, then the NUL and the newline.
                // A C-string constructor would stop at the NUL.
                f.write(QByteArray("matches:\n  - trigger: \":nul\"\0\n", 30));
                passed << dir + name;
            } else if (i % 5 == 1) {
                f.write("matches:\n  - trigger: \":wanted\"\n");
                hits << dir + name;
            } else {
                f.write("matches:\n  - trigger: \":other\"\n");
            }
        }
        FindFile ff;
        ff.setFileMask("*.yml");
        ff.setLocation(dir);
        // Even with a content test, the NUL files are expected among the skipped files with
        // notTextReason, so they never count as hits.
        if (byContentTest)
            ff.setContentTest([](const QByteArray &bytes) { return bytes.contains(":wanted"); });
        else
            ff.setPhrase(":wanted");
        QStringList reported;
        connect(&ff, &FindFile::fileMatch, this,
                [&](const QString &folder, const QString &name) { reported << folder + name; });
        QVERIFY(ff.execute());
        // The hits must arrive in name order, whatever thread searched each file.
        QCOMPARE(reported, hits);
        QCOMPARE(ff.results(), hits);
        QStringList skipped;
        for (const FindFile::Skipped &s : ff.skipped()) {
            skipped << s.path;
            QCOMPARE(s.reason, ReadableFile::notTextReason());
        }
        QCOMPARE(skipped, passed);
    }

    void locationWithoutSeparatorAndMissing()
    {
        FindFile ff;
        ff.setFileMask("*.yml");
        // The location is given without its slash, yet results() comes back as Root plus the name,
        // so FindFile supplies the separator itself.
        ff.setLocation(Root.chopped(1));
        QVERIFY(ff.execute());
        // Three hits: the top-level yml files, since subfolders are off by default.
        QCOMPARE(ff.results().size(), 3);
        QCOMPARE(ff.results().first(), Root + "_old.yml");
        ff.setLocation(Root + "missing");
        QSignalSpy finish(&ff, &FindFile::searchFinish);
        QVERIFY(ff.execute());
        QCOMPARE(finish.size(), 1); // begin and finish also without a folder
        QVERIFY(ff.results().isEmpty());
    }

    void oneSearchAtATimeAndEventsRun()
    {
        FindFile ff;
        ff.setFileMask("*.yml");
        ff.setLocation(Root);
        bool nestedRefused = false;
        bool timerRan = false;
        bool timerRanBeforeFinish = false;
        // A zero-delay timer runs only when events are processed. It having run before
        // searchFinish shows that execute() processes events while it searches.
        QTimer::singleShot(0, this, [&]() { timerRan = true; });
        connect(&ff, &FindFile::fileMatch, this, [&]() {
            QVERIFY(ff.isBusy());
            // A second execute() from inside a fileMatch handler must be refused and return false.
            nestedRefused = !ff.execute();
        });
        connect(&ff, &FindFile::searchFinish, this, [&]() { timerRanBeforeFinish = timerRan; });
        QVERIFY(ff.execute());
        QVERIFY(nestedRefused);
        QVERIFY(timerRanBeforeFinish); // events were pumped while hits came in
        QVERIFY(!ff.isBusy());
        // The refused nested call leaves the running search's three results intact.
        QCOMPARE(ff.results().size(), 3);
    }

    void masks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("match");
        QTest::newRow("ext") << "base.yml" << "*.yml" << true;
        // Mask matching ignores case.
        QTest::newRow("ext upper") << "BASE.YML" << "*.yml" << true;
        QTest::newRow("ext plus tilde") << "base.yml~" << "*.yml" << false;
        QTest::newRow("backup mask") << "base.yml~" << "*.*~*" << true;
        // The dot in "*.*~*" is literal here, so a name without a dot fails this mask.
        QTest::newRow("backup mask no dot") << "notes~" << "*.*~*" << false;
        QTest::newRow("question mark") << "a1.yml" << "a?.yml" << true;
        QTest::newRow("question mark needs a char") << "a.yml" << "a?.yml" << false;
        // "*.*" on its own also matches a name without any dot, unlike the backup mask above.
        QTest::newRow("star dot star without dot") << "README" << "*.*" << true;
    }
    void masks()
    {
        QFETCH(QString, name);
        QFETCH(QString, mask);
        QFETCH(bool, match);
        QCOMPARE(FindFile::matchesMask(name, mask), match);
    }
};

// A GUI-less main is enough because FindFile is exercised without widgets. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFindFile)
#include "tst_findfile.moc"
