// The settings file at start and after a failed write: a file that cannot be
// read is kept aside and never replaced, values out of range fall back to
// their defaults (told once), and a change whose write failed is kept for
// the next write instead of being lost.
#include "FileWriter.h"
#include "../common/FullDisk.h"
#include "../common/RawFiles.h"
#include "IniFile.h"
#include "SettingsCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using rawfiles::readAll;
using rawfiles::writeRaw;

const QString CP = QStringLiteral("ComponentProps");

QList<SettingsCheck::TRange> ranges()
{
    return {{CP, QStringLiteral("EditorFontSize"), 6, 72, {}},
            {CP, QStringLiteral("AppTheme"), 0, 18, {}},
            {QStringLiteral("Update"), QStringLiteral("CheckInterval"), 0, 0, {0, 3, 7, 28}}};
}

} // namespace

class TestSettingsCheck : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        FileWriter::SetDeviceFactoryForTests(nullptr);
        IniFile::clearPendingChangesForTests();
    }

    // A file that cannot be read as settings: the start names the file and
    // what is wrong, moves it aside whole (before any write) and the program
    // goes on with its defaults in a new file.
    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: a folder stands there
        QTest::addColumn<QString>("reason");
        QTest::newRow("binary bytes") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16)
                                      << "line 1 holds bytes that are not UTF-8 text";
        QTest::newRow("NUL bytes") << QByteArray("\x00\x01\x02\x03garbage", 11) << "line 1 holds binary bytes, not text";
        QTest::newRow("binary after good lines")
            << QByteArray("[ComponentProps]\nAppTheme=3\n\x01\x02\x03\n", 31) << "line 3 holds binary bytes, not text";
        QTest::newRow("broken section line") << QByteArray("[ComponentProps]\nAppTheme=3\n[Yaml\nSortTypes=1\n")
                                             << "line 3 is a broken section line: [Yaml";
        QTest::newRow("empty section name") << QByteArray("[ ]\nAppTheme=3\n") << "line 1 is a broken section line: [ ]";
        QTest::newRow("not UTF-8") << QByteArray("[ComponentProps]\nActiveFolder=/home/caf\xe9\n")
                                   << "line 2 holds bytes that are not UTF-8 text";
        QTest::newRow("a folder") << QByteArray() << "it is a folder, not a file";
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchsmith.ini"));
        if (bytes.isEmpty()) {
            QVERIFY(QDir().mkpath(ini));
            writeRaw(ini + QStringLiteral("/inside.txt"), "kept");
        } else {
            writeRaw(ini, bytes);
        }
        QVERIFY(!IniFile(ini).loadOk());
        QCOMPARE(IniFile(ini).loadError(), reason);

        const SettingsCheck::TOutcome o = SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true);
        const QString kept = ini + QStringLiteral(".bad");
        QCOMPARE(o.keptAs, kept);
        QCOMPARE(o.message, QStringLiteral("The settings file %1 cannot be read: %2.\r\n"
                                           "Matchsmith starts with its default settings. The file is kept as %3.")
                                .arg(ini, reason, kept));
        // Every byte kept, under the new name; the old name is free.
        if (bytes.isEmpty())
            QCOMPARE(readAll(kept + QStringLiteral("/inside.txt")), QByteArray("kept"));
        else
            QCOMPARE(readAll(kept), bytes);
        QVERIFY(!QFileInfo::exists(ini));
        // The program's writes now go to a new file, and the kept one stays.
        QVERIFY(Ini::writeInteger(ini, CP, QStringLiteral("AppTheme"), 6));
        QCOMPARE(IniFile(ini).readInteger(CP, QStringLiteral("AppTheme"), 0), 6);
        if (!bytes.isEmpty())
            QCOMPARE(readAll(kept), bytes);
        // The next start finds a good file: nothing to say.
        QCOMPARE(SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true).message, QString());
    }

    // An unreadable file is never overwritten while it stands there, and a
    // second bad file does not take the name of the first one kept.
    void badFileIsNeverOverwritten()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchdash.ini"));
        const QByteArray bad("[ComponentProps\nActiveFolder=/home/u/match\n");
        writeRaw(ini, bad);
        QString error;
        QVERIFY(!Ini::writeInteger(ini, CP, QStringLiteral("AppTheme"), 2, &error));
        QVERIFY2(error.contains(QStringLiteral("line 1 is a broken section line")), qPrintable(error));
        QCOMPARE(readAll(ini), bad);

        writeRaw(ini + QStringLiteral(".bad"), "an earlier one");
        const SettingsCheck::TOutcome o = SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchdash"), ranges(), false);
        QCOMPARE(o.keptAs, ini + QStringLiteral(".bad.2"));
        QVERIFY2(o.message.contains(QStringLiteral("Matchdash starts with its default settings")), qPrintable(o.message));
        QCOMPARE(readAll(ini + QStringLiteral(".bad")), QByteArray("an earlier one"));
        QCOMPARE(readAll(ini + QStringLiteral(".bad.2")), bad);
    }

    // Files that read fine are left as they are.
    void goodFilesPass_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("signature and comments") << QByteArray("\xEF\xBB\xBF; note\n# note\n[ComponentProps]\nAppTheme=3\n");
        QTest::newRow("multi-line value") << QByteArray("[ComponentProps]\nActiveFolder=<<<END\n[not a section\nEND\n");
        QTest::newRow("CR LF and blanks") << QByteArray("[ComponentProps]\r\n  AppTheme = 3 \r\n\r\n\t\r\n");
        QTest::newRow("text in UTF-8") << QByteArray("[ComponentProps]\nActiveFolder=/home/caf\xc3\xa9\n");
    }
    void goodFilesPass()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchsmith.ini"));
        if (!bytes.isNull())
            writeRaw(ini, bytes);
        QVERIFY2(IniFile(ini).loadOk(), qPrintable(IniFile(ini).loadError()));
        const SettingsCheck::TOutcome o = SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true);
        QCOMPARE(o.message, QString());
        QCOMPARE(o.keptAs, QString());
        QCOMPARE(QFileInfo::exists(ini), !bytes.isNull());
        if (!bytes.isNull())
            QCOMPARE(readAll(ini), bytes);
    }

    // Values out of range fall back to their defaults: they leave the file,
    // the start names each once, and the other settings stay.
    void outOfRangeValuesFallBack_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QStringList>("reset");
        QTest::addColumn<QStringList>("gone"); // "Section/Key"
        QTest::newRow("huge font size") << "[ComponentProps]\nEditorFontSize=999999999\n"
                                        << QStringList{"EditorFontSize = 999999999 (allowed: 6 to 72)"}
                                        << QStringList{"ComponentProps/EditorFontSize"};
        QTest::newRow("font size not a number") << "[ComponentProps]\nEditorFontSize=large\n"
                                                << QStringList{"EditorFontSize = large (allowed: 6 to 72)"}
                                                << QStringList{"ComponentProps/EditorFontSize"};
        QTest::newRow("theme and interval") << "[ComponentProps]\nAppTheme=-1\n[Update]\nCheckInterval=5\n"
                                            << QStringList{"AppTheme = -1 (allowed: 0 to 18)",
                                                           "CheckInterval = 5 (allowed: 0, 3, 7, 28)"}
                                            << QStringList{"ComponentProps/AppTheme", "Update/CheckInterval"};
        QTest::newRow("window far off screen")
            << "[WindowState]\nLeft=100000\nTop=100000\nWidth=900\nHeight=700\nState=0\n"
            << QStringList{"the window placement Left=100000, Top=100000, Width=900, Height=700 (off the screen)"}
            << QStringList{"WindowState/Left", "WindowState/Width"};
        QTest::newRow("window of absurd size")
            << "[WindowState]\nLeft=0\nTop=0\nWidth=999999999\nHeight=700\n"
            << QStringList{"the window placement Left=0, Top=0, Width=999999999, Height=700 (off the screen)"}
            << QStringList{"WindowState/Width"};
    }
    void outOfRangeValuesFallBack()
    {
        QFETCH(QString, lines);
        QFETCH(QStringList, reset);
        QFETCH(QStringList, gone);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchsmith.ini"));
        writeRaw(ini, (QStringLiteral("[ComponentProps]\nActiveFolder=/home/u/match\nTabSize=4\n") + lines).toUtf8());
        const SettingsCheck::TOutcome o = SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true);
        QCOMPARE(o.reset, reset);
        QCOMPARE(o.message, QStringLiteral("Some settings in %1 were out of range and are back at their defaults:\r\n")
                                    .arg(ini)
                                + reset.join(QStringLiteral("\r\n")));
        QCOMPARE(o.keptAs, QString());
        const IniFile after(ini);
        for (const QString &key : gone)
            QVERIFY2(!after.valueExists(key.section(QLatin1Char('/'), 0, 0), key.section(QLatin1Char('/'), 1)),
                     qPrintable(key));
        QCOMPARE(after.readString(CP, QStringLiteral("ActiveFolder")), QStringLiteral("/home/u/match"));
        QCOMPARE(after.readString(CP, QStringLiteral("TabSize")), QStringLiteral("4"));
        // Said once: the next start finds nothing.
        QCOMPARE(SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true).message, QString());
    }

    // A placement on the screen and values in range are no news.
    void valuesInRangeStay()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchsmith.ini"));
        const QByteArray text("[ComponentProps]\nEditorFontSize=72\nAppTheme=18\n[Update]\nCheckInterval=28\n"
                              "[WindowState]\nLeft=-20\nTop=10\nWidth=500\nHeight=400\nState=2\n");
        writeRaw(ini, text);
        QCOMPARE(SettingsCheck::CheckAtStart(ini, QStringLiteral("Matchsmith"), ranges(), true).message, QString());
        QCOMPARE(readAll(ini), text);
    }

    // A change whose write failed (a full disk) is not lost: it stays the
    // programs' value, the failure names it, and the next write that
    // succeeds (the close's) puts it into the file.
    void failedWriteIsKeptForTheNextWrite_data()
    {
        fulldisk::addRows();
    }
    void failedWriteIsKeptForTheNextWrite()
    {
        FULLDISK_OPEN(disk);
        const QString ini = disk.path(QStringLiteral("Matchsmith.ini"));
        const QByteArray old("[ComponentProps]\nAppTheme=0\nActiveFolder=/home/u/match\n");
        writeRaw(ini, old);
        disk.fill();
        QString error;
        QVERIFY(!Ini::writeInteger(ini, CP, QStringLiteral("AppTheme"), 10, &error));
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
        QCOMPARE(readAll(ini), old);
        QVERIFY(IniFile::hasPendingChanges(ini));
        // The choice is still the programs' value.
        QCOMPARE(Ini::readInteger(ini, CP, QStringLiteral("AppTheme"), 0), 10);

        // The close's write on the same full disk names what it did not keep.
        {
            IniFile close(ini);
            close.writeString(CP, QStringLiteral("ActiveFolder"), QStringLiteral("/home/u/other"));
            close.writeString(CP, QStringLiteral("FilePanelWidth"), QStringLiteral("300"));
            close.writeString(CP, QStringLiteral("Unchanged"), QString()); // differs: the file has no such key
            close.writeString(CP, QStringLiteral("AppTheme"), QStringLiteral("10"));
            QVERIFY(!close.updateFile());
            QCOMPARE(close.unsavedKeys(), (QStringList{"ComponentProps/AppTheme", "ComponentProps/ActiveFolder",
                                                       "ComponentProps/FilePanelWidth", "ComponentProps/Unchanged"}));
        }
        QCOMPARE(readAll(ini), old);

        // Room again: the next write keeps every change that waited.
        QVERIFY(disk.makeRoom());
        IniFile next(ini);
        next.writeString(QStringLiteral("MRUFolders"), QStringLiteral("MRUFolder1"), QStringLiteral("/f/one"));
        QVERIFY2(next.updateFile(), qPrintable(next.errorString()));
        QVERIFY(!IniFile::hasPendingChanges(ini));
        QVERIFY(next.unsavedKeys().isEmpty());
        const IniFile disk2(ini);
        QCOMPARE(disk2.readInteger(CP, QStringLiteral("AppTheme"), 0), 10);
        QCOMPARE(disk2.readString(CP, QStringLiteral("ActiveFolder")), QStringLiteral("/home/u/other"));
        QCOMPARE(disk2.readString(CP, QStringLiteral("FilePanelWidth")), QStringLiteral("300"));
        QCOMPARE(disk2.readString(QStringLiteral("MRUFolders"), QStringLiteral("MRUFolder1")), QStringLiteral("/f/one"));
    }

    // A write that succeeds clears only what it carried: a change that failed
    // after that object was loaded still waits.
    void laterFailureStillWaits()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Matchsmith.ini"));
        writeRaw(ini, "[ComponentProps]\nAppTheme=0\n");
        IniFile early(ini); // loaded before the failure
        FileWriter::SetDeviceFactoryForTests([](const QString &p) {
            return std::unique_ptr<QSaveFile>(new fulldisk::FailingSaveFile(p, 0));
        });
        QVERIFY(!Ini::writeInteger(ini, CP, QStringLiteral("AppTheme"), 7));
        FileWriter::SetDeviceFactoryForTests(nullptr);
        early.writeString(CP, QStringLiteral("TBCaptions"), QStringLiteral("0"));
        QVERIFY(early.updateFile());
        QVERIFY(IniFile::hasPendingChanges(ini));
        QCOMPARE(IniFile(ini).readInteger(CP, QStringLiteral("AppTheme"), 0), 7);
        QVERIFY(Ini::writeBool(ini, CP, QStringLiteral("ShowHints"), true));
        QVERIFY(!IniFile::hasPendingChanges(ini));
        QCOMPARE(readAll(ini), QByteArray("\xEF\xBB\xBF[ComponentProps]\nAppTheme=7\nTBCaptions=0\nShowHints=1\n"));
    }
};

QTEST_MAIN(TestSettingsCheck)
#include "tst_settingscheck.moc"
