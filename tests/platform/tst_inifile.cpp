/*
 * Tests the settings-file reader and writer through both the IniFile object and the one-shot Ini
 * functions, using files in a temporary folder. Each test writes raw bytes or settings, reads them
 * back through a fresh object, and checks the values or the bytes on disk. It covers typed reads
 * with their defaults, names matched without regard to case, the file format, deleting keys and
 * sections, values holding line breaks, and a write that fails. The last test covers where the
 * settings file is placed. A failed write leaves changes pending for the file's path, so that test
 * clears them before it ends.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Every test shares one temporary folder, so each test uses its own file name to keep its results
// apart from the others.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Builds a path inside the shared temporary folder; nothing is created until a test writes to
    // it.
    QString path(const QString &name) const { return m_tmp.filePath(name); }

    // Writes the bytes exactly as given, so tests can feed in line endings and leading bytes that
    // the writer under test would not produce.
    static void writeRaw(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        // A failing QVERIFY only returns from this helper, so the calling test records the failure
        // but still runs on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns an empty array when the file cannot be opened, so a missing file compares equal to
    // an empty one.
    static QByteArray readRaw(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Points the user config folder into the temporary folder before any test runs, so the
        // fallback location checked in settingsFilePathFor lands under m_tmp/config.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
    }

    // A row gives the stored text, the read type, the default and the expected result: a value
    // must parse in full or the default comes back, so "12px" gives 4. An empty stored string is
    // still a present key, so readString returns it empty rather than the default.
    void typedReads_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("def");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("int") << QByteArray("12") << "int" << QVariant(5) << QVariant(12);
        QTest::newRow("int negative") << QByteArray("-3") << "int" << QVariant(5) << QVariant(-3);
        QTest::newRow("int blanks") << QByteArray(" 7 ") << "int" << QVariant(5) << QVariant(7);
        QTest::newRow("int words") << QByteArray("eleven") << "int" << QVariant(11) << QVariant(11);
        QTest::newRow("int trailing text") << QByteArray("12px") << "int" << QVariant(4) << QVariant(4);
        QTest::newRow("int empty") << QByteArray("") << "int" << QVariant(80) << QVariant(80);
        QTest::newRow("int overflow") << QByteArray("99999999999") << "int" << QVariant(2) << QVariant(2);
        QTest::newRow("bool 1") << QByteArray("1") << "bool" << QVariant(false) << QVariant(true);
        QTest::newRow("bool 0") << QByteArray("0") << "bool" << QVariant(true) << QVariant(false);
        QTest::newRow("bool true") << QByteArray("True") << "bool" << QVariant(false) << QVariant(true);
        QTest::newRow("bool junk") << QByteArray("maybe") << "bool" << QVariant(true) << QVariant(true);
        QTest::newRow("bool junk default false") << QByteArray("2") << "bool" << QVariant(false) << QVariant(false);
        QTest::newRow("date iso") << QByteArray("2026-12-01") << "date" << QVariant(QDate(2000, 1, 1))
                                  << QVariant(QDate(2026, 12, 1));
        QTest::newRow("date short format") << QByteArray("01/12/2026") << "date" << QVariant(QDate(2000, 1, 1))
                                           << QVariant(QDate(2000, 1, 1));
        QTest::newRow("date bad month") << QByteArray("2026-13-01") << "date" << QVariant(QDate(2001, 2, 3))
                                        << QVariant(QDate(2001, 2, 3));
        QTest::newRow("date empty") << QByteArray("") << "date" << QVariant(QDate(2001, 2, 3))
                                    << QVariant(QDate(2001, 2, 3));
        QTest::newRow("string utf8") << QByteArray("\xC3\x84rger \xE2\x98\x83") << "string" << QVariant(QString("x"))
                                     << QVariant(QString::fromUtf8("\xC3\x84rger \xE2\x98\x83"));
        QTest::newRow("string empty value") << QByteArray("") << "string" << QVariant(QString("def"))
                                            << QVariant(QString());
    }

    void typedReads()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, type);
        QFETCH(QVariant, def);
        QFETCH(QVariant, expected);
        const QString file = path("typed.ini");
        // Uses CR LF line ends, and the same key and file for every row; each row rewrites the
        // file before reading.
        writeRaw(file, "[ComponentProps]\r\nKey=" + stored + "\r\n");
        IniFile ini(file);
        // The test expects loadOk() to be true here, whatever value the row stores.
        QVERIFY(ini.loadOk());
        // The type column chooses which typed reader runs and how the QVariant columns are
        // converted.
        if (type == "int")
            QCOMPARE(ini.readInteger("ComponentProps", "Key", def.toInt()), expected.toInt());
        else if (type == "bool")
            QCOMPARE(ini.readBool("ComponentProps", "Key", def.toBool()), expected.toBool());
        else if (type == "date")
            QCOMPARE(ini.readDate("ComponentProps", "Key", def.toDate()), expected.toDate());
        else
            QCOMPARE(ini.readString("ComponentProps", "Key", def.toString()), expected.toString());
        // The one-shot form reads the same.
        if (type == "int")
            QCOMPARE(Ini::readInteger(file, "ComponentProps", "Key", def.toInt()), expected.toInt());
    }

    void missingKeysGiveDefaults()
    {
        // The file is never written, so it stays absent for the whole test.
        const QString file = path("absent.ini"); // no such file
        IniFile ini(file);
        // The test expects a missing file to load without error and to act as an empty file.
        QVERIFY(ini.loadOk());
        QCOMPARE(ini.readInteger("ComponentProps", "FilePanelWidth", 256), 256);
        QCOMPARE(ini.readBool("ComponentProps", "TBCaptions", true), true);
        QCOMPARE(ini.readString("ComponentProps", "EditorFontSize", "11"), QString("11"));
        QCOMPARE(ini.readDate("Update", "LastDate", QDate(2026, 1, 2)), QDate(2026, 1, 2));
        QVERIFY(!ini.sectionExists("Update"));
        // Reads alone must not create the file on disk.
        QVERIFY(!QFile::exists(file)); // reading creates nothing
    }

    void namesWithoutCase()
    {
        const QString file = path("case.ini");
        // The one-shot write opens the file, changes it and saves it in one call.
        QVERIFY(Ini::writeBool(file, "Yaml", "SortTypes", true));
        // A section or key name that differs only in case must reach the existing entry, not add a
        // second one.
        QVERIFY(Ini::writeInteger(file, "YAML", "sortsingle", 3));
        IniFile ini(file);
        QCOMPARE(ini.readBool("yaml", "SORTTYPES", false), true);
        QCOMPARE(ini.readInteger("Yaml", "SortSingle", 0), 3);
        QCOMPARE(ini.sections().size(), 1);
        QCOMPARE(ini.sectionKeys("YAML").size(), 2);
        const QByteArray text = readRaw(file);
        // Only one section header may be on disk, under whichever spelling was kept.
        QCOMPARE(text.count("[Yaml]") + text.count("[YAML]"), 1);
    }

    void fileFormat()
    {
        const QString file = path("format.ini");
        // The file does not exist yet; the writes below must create it when updateFile runs.
        IniFile ini(file);
        ini.writeString("ComponentProps", "ActiveFolder", QString::fromUtf8("/home/j\xC3\xB6rg/espanso match"));
        ini.writeBool("ComponentProps", "SaveZoom", false);
        ini.writeDate("Update", "LastDate", QDate(2026, 3, 4));
        // The writes above are saved by this call; the checks below then read the bytes on disk.
        QVERIFY(ini.updateFile());
        const QByteArray raw = readRaw(file);
        // Expects the same leading signature bytes that signatureAndCrLfAreRead feeds in; on
        // failure the message shows the first eight bytes as hex.
        QVERIFY2(raw.startsWith("\xEF\xBB\xBF"), raw.left(8).toHex().constData());
        QVERIFY(raw.contains("ActiveFolder=/home/j\xC3\xB6rg/espanso match"));
        // Booleans are written as 0 and 1, the form that typedReads reads back.
        QVERIFY(raw.contains("SaveZoom=0"));
        QVERIFY(raw.contains("LastDate=2026-03-04"));
        // Keys and values are joined by a bare '=' with no spaces around it.
        QVERIFY(!raw.contains(" = "));
        // Read back through a fresh object.
        QCOMPARE(Ini::readString(file, "componentprops", "activefolder"),
                 QString::fromUtf8("/home/j\xC3\xB6rg/espanso match"));
    }

    void signatureAndCrLfAreRead()
    {
        const QString file = path("bom.ini");
        // Combines the leading signature with CR LF line ends; neither may end up in the section
        // name, the key names or the values.
        writeRaw(file, "\xEF\xBB\xBF[ComponentProps]\r\nEditorFontName=DejaVu Sans Mono\r\nTabSize=4\r\n");
        IniFile ini(file);
        QCOMPARE(ini.readString("ComponentProps", "EditorFontName"), QString("DejaVu Sans Mono"));
        QCOMPARE(ini.readInteger("ComponentProps", "TabSize", 8), 4);
    }

    void oneShotWritesKeepOtherWriters()
    {
        // Every write opens the file afresh: what another writer added in
        // between stays.
        const QString file = path("fresh.ini");
        // Creates the file with section A before another object adds to it.
        QVERIFY(Ini::writeString(file, "A", "One", "1"));
        {
            // The inner scope destroys this object after its own save, before the next one-shot
            // write.
            IniFile other(file);
            other.writeString("Favorites", "Favorites_Count", "1");
            QVERIFY(other.updateFile());
        }
        // Must read the file again before changing it, or it would write back an old copy without
        // the Favorites section.
        QVERIFY(Ini::writeString(file, "A", "Two", "2"));
        IniFile ini(file);
        QCOMPARE(ini.readString("Favorites", "Favorites_Count"), QString("1"));
        QCOMPARE(ini.readString("A", "One"), QString("1"));
        QCOMPARE(ini.readString("A", "Two"), QString("2"));
    }

    void deleteEraseAndQueries()
    {
        const QString file = path("queries.ini");
        // Uses LF-only line ends, and has an empty value and keys in a set order.
        writeRaw(file, "[ComponentProps]\nActiveFlr=/old\nBgColor=\nKeep=1\n[Favorites]\nFavorites_Count=2\nFavorite0=a\n"
                       "[LastFileSet]\nLastFile1=/a.yml\nLastFile2=\nLastFile3=/c.yml\n");
        IniFile ini(file);
        // A key with an empty value still counts as existing.
        QVERIFY(ini.valueExists("ComponentProps", "BgColor")); // exists with an empty value
        QVERIFY(!ini.valueExists("ComponentProps", "SingleInstance"));
        // Keys come back in file order, empty value included.
        QCOMPARE(ini.sectionKeys("LastFileSet"), QStringList({"LastFile1", "LastFile2", "LastFile3"}));
        // Deleting finds the key regardless of case and reports true; the next line shows a second
        // delete reports false.
        QVERIFY(ini.deleteKey("componentprops", "ACTIVEFLR"));
        QVERIFY(!ini.deleteKey("ComponentProps", "ActiveFlr"));
        // Erasing removes the section header as well as its keys, so sectionExists is false
        // afterwards.
        QVERIFY(ini.eraseSection("FAVORITES"));
        QVERIFY(!ini.sectionExists("Favorites"));
        QVERIFY(ini.updateFile());

        IniFile again(file);
        QVERIFY(!again.valueExists("ComponentProps", "ActiveFlr"));
        QVERIFY(again.valueExists("ComponentProps", "Keep"));
        QVERIFY(!again.sectionExists("Favorites"));
        QVERIFY(again.sectionExists("LastFileSet"));
        // The erased keys must be gone from the raw bytes on disk, not just hidden when reading.
        QVERIFY(!readRaw(file).contains("Favorite0"));

        // The one-shot forms.
        QVERIFY(Ini::deleteKey(file, "ComponentProps", "Keep"));
        // Each one-shot call reads the file again, so it sees what the previous one-shot call
        // wrote.
        QVERIFY(!Ini::valueExists(file, "ComponentProps", "Keep"));
        // Deleting the last key of a section keeps its header.
        QVERIFY(Ini::sectionExists(file, "ComponentProps")); // an emptied section stays
        QVERIFY(Ini::eraseSection(file, "LastFileSet"));
        // An erased section reads as having no keys, not as an error.
        QVERIFY(Ini::sectionKeys(file, "LastFileSet").isEmpty());
    }

    void lineBreaksInValuesStayInTheirKey()
    {
        const QString file = path("breaks.ini");
        // The value holds line breaks and a line that looks like a section header followed by a
        // key.
        const QString nasty = "/tmp/a\n[Update]\nCheckInterval=3";
        QVERIFY(Ini::writeString(file, "MRUFolders", "MRUFolder1", nasty));
        IniFile ini(file);
        // The embedded header text must not become a section when the file is read back.
        QVERIFY(!ini.sectionExists("Update"));
        QCOMPARE(ini.readString("MRUFolders", "MRUFolder1"), nasty);
    }

    // Checks that a save that cannot finish leaves the old file untouched and keeps the new values
    // in memory.
    void failedWriteKeepsOldFile()
    {
        const QString file = path("keep.ini");
        QVERIFY(Ini::writeString(file, "ComponentProps", "ActiveFolder", "/old"));
        const QByteArray before = readRaw(file);

        // A file size limit makes the write fail (also for root).
        rlimit old {};
        // Saves the current limit so it can be put back.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // Ignoring SIGXFSZ makes an oversize write fail with an error instead of ending the test
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // 4096 bytes is far below the 20000-character value written next, so the save must go past
        // the limit.
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        IniFile ini(file);
        ini.writeString("ComponentProps", "ActiveFolder", "/new");
        ini.writeString("ComponentProps", "Big", QString(20000, QChar('x')));
        const bool written = ini.updateFile();
        // Puts back the limit and the signal handler before any check; a failing QVERIFY returns
        // early and would otherwise leave the limit in place for later tests.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        QVERIFY(!ini.errorString().isEmpty());
        // The file on disk must match the earlier bytes exactly.
        QCOMPARE(readRaw(file), before);
        // The disk keeps the old file; the program keeps the user's change
        // for its next write instead of losing it.
        QVERIFY(IniFile::hasPendingChanges(file));
        // A fresh one-shot read sees the pending /new value, not what is on disk.
        QCOMPARE(Ini::readString(file, "ComponentProps", "ActiveFolder"), QString("/new"));
        // Drops the pending changes so this test's unsaved state does not affect later tests.
        IniFile::clearPendingChangesForTests();
        // With nothing pending, reads show the disk contents again.
        QCOMPARE(Ini::readString(file, "ComponentProps", "ActiveFolder"), QString("/old"));
    }

    void settingsFileLocation()
    {
        // A writable folder: beside the executable.
        const QString exeDir = path("bin");
        // Makes a folder the test can write to, standing in for the executable's folder.
        QVERIFY(QDir().mkpath(exeDir));
        QCOMPARE(IniFile::settingsFilePathFor(exeDir, "Matchsmith"), QDir(exeDir).filePath("Matchsmith.ini"));
        // The probe used to test whether the folder is writable must be removed afterwards.
        QVERIFY(!QFile::exists(QDir(exeDir).filePath("chk.tmp")));

        // A folder that takes no new file: the user's config folder.
        const QString expected = m_tmp.filePath("config") + "/Matchsmith/Matchsmith.ini";
        // A folder that does not exist falls back to a subfolder named after the program inside
        // the config folder set in initTestCase.
        QCOMPARE(IniFile::settingsFilePathFor(path("no-such-folder"), "Matchsmith"), expected);
        writeRaw(path("not-a-folder"), "x");
        // A plain file in place of the folder also falls back.
        QCOMPARE(IniFile::settingsFilePathFor(path("not-a-folder"), "Matchsmith"), expected);

        // Another program's probe file in the folder does not count against it.
        const QString busy = path("busy");
        QVERIFY(QDir().mkpath(busy));
        // Puts a foreign file in the folder under the name the probe check looks for here.
        writeRaw(busy + "/chk.tmp", "someone's file");
        // The folder must still be chosen while that file is present.
        QCOMPARE(IniFile::settingsFilePathFor(busy, "Matchdash"), QDir(busy).filePath("Matchdash.ini"));
        // The foreign file's contents must be left as they were.
        QCOMPARE(readRaw(busy + "/chk.tmp"), QByteArray("someone's file"));
        // Hidden files are listed too, so a hidden probe file left behind would also fail this
        // check.
        QCOMPARE(QDir(busy).entryList(QDir::Files | QDir::Hidden), QStringList{"chk.tmp"}); // no probe left

        // Writing there creates the folder.
        QVERIFY(Ini::writeInteger(expected, "ComponentProps", "FilePanelWidth", 300));
        QCOMPARE(Ini::readInteger(expected, "ComponentProps", "FilePanelWidth", 0), 300);

        // Named like the executable by default.
        QVERIFY(IniFile::settingsFilePath().endsWith("/tst_inifile.ini")
                || IniFile::settingsFilePath().endsWith("/platform_tst_inifile.ini"));
    }
};

// Runs the tests without a GUI application object; none of these tests needs one.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
