#include "VersionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace VersionInfo;

Q_DECLARE_METATYPE(VersionInfo::Status)

static QString fixture(const QString &name)
{
    // MS_BIN_DIR must expand to a string literal, because it is joined to "/fixtures/" at compile
    // time.
    return QStringLiteral(MS_BIN_DIR "/fixtures/") + name;
}

class TestVersionInfo : public QObject
{
    Q_OBJECT
private slots:
    // Four readable fixtures, one of them with 300 as its second part. Then the failures: no
    // record, a damaged record, a missing path, a folder, and a plain text file. The text file
    // counts as having no record, not a damaged one.
    void readsFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("version");
        QTest::newRow("1.9.9.9") << fixture("version_1.9.9.9") << Status::Ok << "1.9.9.9";
        QTest::newRow("1.300.0.0") << fixture("version_1.300.0.0") << Status::Ok << "1.300.0.0";
        QTest::newRow("2.0.0.0") << fixture("version_2.0.0.0") << Status::Ok << "2.0.0.0";
        QTest::newRow("3.0.0.0") << fixture("version_3.0.0.0") << Status::Ok << "3.0.0.0";
        QTest::newRow("no record") << fixture("version_none") << Status::NoRecord << "0.0.0.0";
        QTest::newRow("malformed record") << fixture("version_malformed") << Status::Malformed << "0.0.0.0";
        QTest::newRow("missing file") << fixture("no_such_program") << Status::NoFile << "0.0.0.0";
        QTest::newRow("folder") << QStringLiteral(MS_BIN_DIR "/fixtures") << Status::NoFile << "0.0.0.0";
        QTest::newRow("not an executable") << QStringLiteral(MS_FIXTURES_DIR "/platform/find/notes.txt")
                                           << Status::NoRecord << "0.0.0.0";
    }
    void readsFixtures()
    {
        QFETCH(QString, file);
        QFETCH(Status, status);
        QFETCH(QString, version);
        const Record r = readFile(file);
        QCOMPARE(r.status, status);
        QCOMPARE(r.fileVersion.toString(), version);
        // Only good records are checked for their strings. The FileVersion string, the product
        // version and the file version must all give the same text.
        if (status == Status::Ok) {
            QCOMPARE(r.string("FileVersion"), version);
            QCOMPARE(r.productVersion(), version);
            QCOMPARE(r.productName(), QString("Matchsmith"));
        } else {
            QVERIFY(!r.error.isEmpty());
        }
    }

    void ownRecord()
    {
        // self() reads the record of this test program itself and returns it by reference.
        const Record &r = self();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.fileVersion.toString(), QString("2.1.0.0"));
        QVERIFY(r.fileVersion >= (FileVersion{2, 0, 0, 0}));
        QCOMPARE(r.productName(), QString("VersionInfoTest"));
        // Name lookup ignores case, so fileDESCRIPTION finds FileDescription.
        QCOMPARE(r.string("fileDESCRIPTION"), QString("version record test"));
        QStringList names;
        // strings keeps the record's (name, value) pairs in stored order, and the list comparison
        // below pins that order down.
        for (const auto &p : r.strings)
            names << p.first;
        QCOMPARE(names, QStringList({"ProductName", "FileVersion", "ProductVersion", "LegalCopyright",
                                     "CompanyName", "FileDescription", "InternalName", "OriginalFilename"}));
        QCOMPARE(r.string("OriginalFilename"), QString("platform_tst_versioninfo"));
        QVERIFY(!r.string("LegalCopyright").isEmpty());
    }

    void recordCopiedUnderAnotherName()
    {
        // The record travels with the file, whatever its name.
        QTemporaryDir tmp;
        const QString copy = tmp.filePath("Matchsmith");
        // The copy gets a different file name; its version must still come from the bytes it
        // contains.
        QVERIFY(QFile::copy(fixture("version_2.0.0.0"), copy));
        QCOMPARE(readFile(copy).fileVersion.toString(), QString("2.0.0.0"));
    }

    void parseRecordRejectsDamage_data()
    {
        // A well-formed record with two strings. Every row below except "empty" and "text instead
        // of a record" is a copy of it with one part changed, as the row name says.
        const QByteArray good = buildRecord({2, 1, 0, 0}, {{"ProductName", "Matchsmith"}, {"ProductVersion", "2.1.0.0"}});
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Status>("status");
        QTest::newRow("good") << good << Status::Ok;
        // Zero bytes after the table are accepted, unlike the two text bytes in "garbage after the
        // table".
        QTest::newRow("zero padding after the table") << good + QByteArray(8, '\0') << Status::Ok;
        QTest::newRow("empty") << QByteArray() << Status::Malformed;
        QTest::newRow("header cut") << good.left(15) << Status::Malformed;
        QTest::newRow("bad magic") << QByteArray("MSVERREX") + good.mid(8) << Status::Malformed;
        QByteArray layout = good;
        // Byte 8 directly follows the eight bytes that the "bad magic" row replaces.
        layout[8] = 2;
        QTest::newRow("unknown layout") << layout << Status::Malformed;
        QByteArray longer = good;
        longer[18] = char(0xFF);
        longer[19] = char(0xFF);
        QTest::newRow("length beyond the section") << longer << Status::Malformed;
        QTest::newRow("table cut") << good.left(good.size() - 3) << Status::Malformed;
        QByteArray odd = good;
        odd[18] = char(odd[18] - 1); // the last value loses its terminator
        QTest::newRow("unterminated value") << odd.left(odd.size() - 1) << Status::Malformed;
        QTest::newRow("garbage after the table") << good + "xx" << Status::Malformed;
        QTest::newRow("text instead of a record") << QByteArray("this is no version record") << Status::Malformed;
        // Built with an empty value; its final byte is dropped and 0xFF 0xFE plus a zero byte are
        // appended. 0xFF never occurs in UTF-8, so the value cannot be decoded. Byte 18 is raised
        // by two to cover the two added bytes.
        const QByteArray badUtf8 = buildRecord({1, 0, 0, 0}, {{"ProductName", QString()}});
        QByteArray withBad = badUtf8.left(badUtf8.size() - 1) + "\xFF\xFE" + QByteArray(1, '\0');
        withBad[18] = char(withBad[18] + 2);
        QTest::newRow("not UTF-8") << withBad << Status::Malformed;
    }
    void parseRecordRejectsDamage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Status, status);
        const Record r = parseRecord(bytes);
        QCOMPARE(r.status, status);
        // Damaged rows check only the status; good rows also check the version read.
        if (status == Status::Ok) {
            QCOMPARE(r.fileVersion.toString(), QString("2.1.0.0"));
            QCOMPARE(r.productVersion(), QString("2.1.0.0"));
        }
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("lower major") << "1.9.9.9" << "2.0.0.0" << -1;
        // 300 in the second part must still rank below a larger first part.
        QTest::newRow("minor above 255") << "1.300.0.0" << "2.0.0.0" << -1;
        QTest::newRow("equal") << "2.0.0.0" << "2.0.0.0" << 0;
        QTest::newRow("build decides") << "2.0.0.1" << "2.0.0.0" << 1;
        QTest::newRow("numbers, not text") << "2.10.0.0" << "2.9.0.0" << 1;
        // A single number parses and ranks above 2.99.99.99.
        QTest::newRow("short form") << "3" << "2.99.99.99" << 1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        FileVersion va, vb;
        QVERIFY(FileVersion::parse(a, va));
        QVERIFY(FileVersion::parse(b, vb));
        const int c = va.compare(vb);
        // Reduces compare()'s result to -1, 0 or 1, so only its sign is tested. For example, c = 7
        // gives 1 - 0 = 1.
        QCOMPARE((c > 0) - (c < 0), sign);
    }

    void parseRejectsBadText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("five parts") << "1.2.3.4.5";
        QTest::newRow("letters") << "2.a.0.0";
        QTest::newRow("negative") << "2.-1.0.0";
        // A part of 70000 is refused as too large.
        QTest::newRow("too big") << "70000.0.0.0";
        QTest::newRow("empty part") << "2..0.0";
    }
    void parseRejectsBadText()
    {
        QFETCH(QString, text);
        FileVersion v;
        QVERIFY(!FileVersion::parse(text, v));
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_versioninfo.moc"
