#include "ReadableFile.h"

#include "../common/SpecialFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace specialfiles;

class TestReadableFile : public QObject
{
    Q_OBJECT
private slots:
    // What is refused, and the text that says why: made by kind, in a folder of the test's own.
    void refusal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size"); // of a sparse file
        QTest::addColumn<QString>("reason"); // "" when the file is read

        QTest::newRow("small text file") << "file" << qint64(12) << "";
        QTest::newRow("empty file") << "file" << qint64(0) << "";
        QTest::newRow("at the limit") << "file" << ReadableFile::MaxBytes << "";
        QTest::newRow("one byte above the limit")
            << "file" << ReadableFile::MaxBytes + 1 << "It is 256.0 MB, above the limit of 256 MB";
        QTest::newRow("2 GB") << "file" << qint64(2) * 1024 * 1024 * 1024 << "It is 2 GB, above the limit of 256 MB";
        QTest::newRow("2.5 GB")
            << "file" << qint64(5) * 512 * 1024 * 1024 << "It is 2.5 GB, above the limit of 256 MB";
        QTest::newRow("fifo") << "fifo" << qint64(0) << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("socket") << "socket" << qint64(0) << "It is a socket, not a regular file";
        QTest::newRow("link to a fifo") << "link to fifo" << qint64(0)
                                        << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("link to a large file")
            << "link to file" << ReadableFile::MaxBytes + 1 << "It is 256.0 MB, above the limit of 256 MB";
        QTest::newRow("device") << "/dev/null" << qint64(0) << "It is a device, not a regular file";
        QTest::newRow("missing (the caller's own words)") << "missing" << qint64(0) << "";
        QTest::newRow("folder (the caller's own words)") << "folder" << qint64(0) << "";
    }

    void refusal()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, reason);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QString path = tmp.filePath("x.yml");
        if (kind == "file" || kind == "link to file")
            QVERIFY(makeSparse(path, size, size >= 7 ? QByteArray("a: b\n") : QByteArray()));
        else if (kind == "fifo" || kind == "link to fifo")
            QVERIFY(makeFifo(path));
        else if (kind == "socket")
            QVERIFY(makeSocket(path));
        else if (kind == "folder")
            QVERIFY(QDir(tmp.path()).mkdir("x.yml"));
        else if (kind.startsWith('/'))
            path = kind;
        if (kind.startsWith("link")) {
            QVERIFY(QFile::link(path, tmp.filePath("link.yml")));
            path = tmp.filePath("link.yml");
        }

        QCOMPARE(ReadableFile::refusal(path), reason);

        // open() refuses the same files, says why, and never waits (a FIFO opened for reading
        // would wait here for a writer: the watch frees it and tells).
        std::unique_ptr<FifoWatch> watch;
        if (kind.contains("fifo"))
            watch = std::make_unique<FifoWatch>(path);
        QFile f;
        QString problem;
        const bool opened = ReadableFile::open(f, path, &problem);
        if (watch)
            QVERIFY(!watch->readerSeen());
        if (kind == "missing") {
            QVERIFY(!opened);
            QCOMPARE(problem, QString("No such file or directory"));
        } else if (kind == "folder") {
            QVERIFY(!opened);
            QCOMPARE(problem, QString("It is a folder, not a file"));
        } else if (reason.isEmpty()) {
            QVERIFY2(opened, qPrintable(problem));
            QCOMPARE(f.size(), size);
            QCOMPARE(f.read(5), QByteArray(size >= 7 ? "a: b\n" : ""));
        } else {
            QVERIFY(!opened);
            QVERIFY(!f.isOpen());
            QCOMPARE(problem, reason);
        }

        // openEntry() opens the entry of a folder by the same rule, checked on the descriptor it
        // opened, without waiting, and never follows a link.
        const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(dirFd >= 0);
        struct stat st;
        QString entryProblem;
        const int fd = ReadableFile::openEntry(dirFd, QFile::encodeName(QFileInfo(path).fileName()).constData(), &st,
                                               &entryProblem);
        ::close(dirFd);
        if (fd >= 0)
            ::close(fd);
        if (kind.startsWith("link")) {
            QCOMPARE(fd, -1);
            QCOMPARE(entryProblem, QString("It is a link, which is not followed"));
        } else if (kind == "missing") {
            QCOMPARE(fd, -1);
            QCOMPARE(entryProblem, QString("No such file or directory"));
        } else if (kind == "folder") {
            QCOMPARE(fd, -1);
            QCOMPARE(entryProblem, QString("It is a folder, not a file"));
        } else if (reason.isEmpty()) {
            QVERIFY2(fd >= 0, qPrintable(entryProblem));
            QCOMPARE(qint64(st.st_size), size);
            QCOMPARE(ReadableFile::refusal(st), QString());
        } else {
            QCOMPARE(fd, -1);
            QCOMPARE(entryProblem, reason);
        }
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(12) << "12 bytes";
        QTest::newRow("one byte") << qint64(1) << "1 byte";
        QTest::newRow("KB") << qint64(300) * 1024 << "300 KB";
        QTest::newRow("MB with a decimal") << qint64(3) * 512 * 1024 << "1.5 MB";
        QTest::newRow("the limit") << ReadableFile::MaxBytes << "256 MB";
        QTest::newRow("GB") << qint64(2) * 1024 * 1024 * 1024 << "2 GB";
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ReadableFile::sizeText(bytes), text);
    }

    void headIsBinary_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("binary");
        QTest::newRow("text") << QByteArray("a: b\n") << false;
        QTest::newRow("NUL first") << QByteArray("\0a: b", 5) << true;
        QTest::newRow("NUL after text") << QByteArray("a: b\n\0", 6) << true;
        QTest::newRow("UTF-8 signature and NUL") << QByteArray("\xEF\xBB\xBF" "a\0", 5) << true;
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" "a\0:\0", 6) << false;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0a\0:", 6) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void headIsBinary()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, binary);
        QCOMPARE(ReadableFile::headIsBinary(head), binary);
    }
};

QTEST_GUILESS_MAIN(TestReadableFile)
#include "tst_readablefile.moc"
