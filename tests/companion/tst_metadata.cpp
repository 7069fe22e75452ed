// The metadata file "mt_metadata.json": reading its shapes, writing only existing names once.
#include "MdTestUtil.h"
#include "Metadata.h"

#include "../common/SpecialFiles.h"

class TstMetadata : public QObject
{
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<missing>" for no file
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("missing") << QByteArray("<missing>") << QStringList{} << false;
        QTest::newRow("list") << QByteArray(R"({"files": ["a.yml", "B.yml"]})") << QStringList{"a.yml", "B.yml"} << false;
        QTest::newRow("files is an object") << QByteArray(R"({"files": {"a": "a.yml"}})") << QStringList{} << false;
        QTest::newRow("root is an array") << QByteArray(R"(["a.yml"])") << QStringList{} << false;
        QTest::newRow("no files key") << QByteArray(R"({"path": "x"})") << QStringList{} << false;
        QTest::newRow("not JSON") << QByteArray("{\"files\": [") << QStringList{} << true;
        QTest::newRow("empty file") << QByteArray("") << QStringList{} << true;
    }

    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(bool, invalid);
        QTemporaryDir dir;
        const QString meta = metadata::PathInFolder(dir.path());
        if (content != "<missing>")
            QVERIFY(mdtest::writeAll(meta, content));
        bool flagged = false;
        QCOMPARE(metadata::ReadFilesLenient(meta, &flagged), names);
        QCOMPARE(flagged, invalid);
        bool raised = false;
        try {
            metadata::ReadFiles(meta);
        } catch (const metadata::InvalidMetadata &) {
            raised = true;
        }
        QCOMPARE(raised, invalid);
    }

    // A named pipe in the metadata file's place is refused with the reason, never opened for
    // reading (which would wait for a writer).
    void namedPipeRefused()
    {
        QTemporaryDir dir;
        const QString meta = metadata::PathInFolder(dir.path());
        QVERIFY(specialfiles::makeFifo(meta));
        const specialfiles::FifoWatch watch(meta);
        QString message;
        try {
            metadata::ReadFiles(meta);
        } catch (const metadata::InvalidMetadata &e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(!watch.readerSeen(), "the FIFO was opened for reading");
        QVERIFY2(message.endsWith(QLatin1String("It is a named pipe (FIFO), not a regular file")), qPrintable(message));
    }

    void writingKeepsExistingNamesOnce()
    {
        QTemporaryDir dir;
        for (const char *n : {"b.yml", "A.yml", "a.yml"})
            mdtest::writeAll(dir.filePath(QLatin1String(n)), "matches:\n");
        const QString meta = metadata::PathInFolder(dir.path());
        // a repeat in other case and a name whose file is gone are left out; folders are dropped
        metadata::WriteFiles({QStringLiteral("b.yml"), QStringLiteral("A.yml"), QStringLiteral("a.yml"),
                              QStringLiteral("gone.yml"), dir.filePath(QStringLiteral("b.yml"))},
                             meta);
        QCOMPARE(metadata::ReadFiles(meta), (QStringList{"A.yml", "b.yml"}));
        QVERIFY(mdtest::readAll(meta).contains("\"path\": \"" + dir.path().toUtf8() + "\""));
    }

    void changesIgnoreCase()
    {
        QTemporaryDir dir;
        for (const char *n : {"one.yml", "two.yml", "three.yml"})
            mdtest::writeAll(dir.filePath(QLatin1String(n)), "matches:\n");
        const QString meta = metadata::PathInFolder(dir.path());
        metadata::WriteFiles({QStringLiteral("one.yml"), QStringLiteral("two.yml")}, meta);
        QVERIFY(!metadata::AddName(QStringLiteral("ONE.yml"), meta));
        QVERIFY(metadata::AddName(QStringLiteral("three.yml"), meta));
        QCOMPARE(metadata::ReadFiles(meta), (QStringList{"one.yml", "three.yml", "two.yml"}));
        QVERIFY(!metadata::RemoveName(QStringLiteral("none.yml"), meta));
        QVERIFY(metadata::RemoveName(QStringLiteral("TWO.yml"), meta));
        QCOMPARE(metadata::ReadFiles(meta), (QStringList{"one.yml", "three.yml"}));
        QVERIFY(QFile::rename(dir.filePath(QStringLiteral("one.yml")), dir.filePath(QStringLiteral("uno.yml"))));
        QVERIFY(metadata::RenameName(QStringLiteral("One.yml"), QStringLiteral("uno.yml"), meta));
        QCOMPARE(metadata::ReadFiles(meta), (QStringList{"three.yml", "uno.yml"}));
        QVERIFY(!metadata::RenameName(QStringLiteral("none.yml"), QStringLiteral("x.yml"), meta));
    }

    // A metadata file that is not valid JSON stays as it is: adding a name raises.
    void invalidFileIsLeftAsItIs()
    {
        QTemporaryDir dir;
        mdtest::writeAll(dir.filePath(QStringLiteral("new.yml")), "matches:\n");
        const QString meta = metadata::PathInFolder(dir.path());
        mdtest::writeAll(meta, "not json");
        QVERIFY_THROWS_EXCEPTION(std::exception, metadata::AddName(QStringLiteral("new.yml"), meta));
        QCOMPARE(mdtest::readAll(meta), QByteArray("not json"));
    }

    void writeFailureRaises()
    {
        QTemporaryDir dir;
        mdtest::writeAll(dir.filePath(QStringLiteral("a.yml")), "matches:\n");
        // the metadata path is a folder: the write fails and raises
        const QString meta = dir.filePath(QStringLiteral("sub/mt_metadata.json"));
        QVERIFY(QDir().mkpath(meta));
        bool raised = false;
        try {
            metadata::WriteFiles({QStringLiteral("a.yml")}, meta);
        } catch (const metadata::WriteError &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(QFileInfo(meta).isDir());
    }
};

QTEST_MAIN(TstMetadata)
#include "tst_metadata.moc"
