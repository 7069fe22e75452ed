#include "FilePaths.h"
#include "ReadableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestFilePaths : public QObject
{
    Q_OBJECT
private slots:
    // Names whose bytes are not UTF-8 (one of each way a byte sequence fails to be UTF-8) and
    // names that are: each is listed, reached and read by its own bytes, and shown with one
    // U+FFFD for each byte that is no UTF-8.
    void rawNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("raw"); // bytes that are no UTF-8
        const QList<QPair<const char *, QByteArray>> cores{
            {"Latin-1 letter", "caf\xE9"},
            {"lone continuation byte", "\x80"},
            {"lead byte at the end", "a\xC3"},
            {"cut three-byte sequence", "\xE2\x82"},
            {"overlong form", "\xC0\xAF"},
            {"encoded surrogate", "\xED\xA0\x80"},
            {"above U+10FFFF", "\xF4\x90\x80\x80"},
            {"invalid lead byte", "\xFF"},
        };
        const QList<int> rawOf{1, 1, 1, 2, 2, 3, 4, 1};
        for (int i = 0; i < cores.size(); ++i) {
            for (const auto &[where, before, after] :
                 QList<std::tuple<const char *, QByteArray, QByteArray>>{{"alone", "", ".yml"},
                                                                        {"after UTF-8", "\xC3\xA4", ".yml"},
                                                                        {"before an emoji", "", "\xF0\x9F\x98\x80.yml"}})
                QTest::addRow("%s, %s", cores.at(i).first, where) << before + cores.at(i).second + after << rawOf.at(i);
        }
        QTest::newRow("UTF-8 only") << QByteArray("\xC3\xA4\xF0\x9F\x98\x80.yml") << 0;
        QTest::newRow("ASCII") << QByteArray("base.yml") << 0;
    }
    void rawNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, raw);
        const QString decoded = FilePaths::decodeName(name);
        QCOMPARE(FilePaths::encodeName(decoded), name);
        QCOMPARE(FilePaths::hasRawBytes(decoded), raw > 0);
        QCOMPARE(FilePaths::displayName(decoded).count(QChar::ReplacementCharacter), raw);
        QCOMPARE(FilePaths::displayName(decoded).size(), decoded.size());
        if (raw == 0)
            QCOMPARE(decoded, QString::fromUtf8(name));
        QTemporaryDir tmp;
        const QByteArray path = QFile::encodeName(tmp.path()) + '/' + name;
        QFile f;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, "matches:\n", 9) == 9);
        ::close(fd);
        QCOMPARE(FilePaths::entryNames(tmp.path()), QStringList{decoded});
        const QString full = tmp.path() + QLatin1Char('/') + decoded;
        QVERIFY(FilePaths::isRegularFile(full));
        QVERIFY(!FilePaths::isFolder(full));
        QVERIFY(ReadableFile::open(f, full));
        QCOMPARE(f.readAll(), QByteArray("matches:\n"));
    }

    void isSameFile_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << "/home/u/base.yml" << "/home/u/base.yml" << true;
        QTest::newRow("case differs") << "/home/u/Base.yml" << "/home/u/base.yml" << false;
        QTest::newRow("dot segments") << "/home/u/./match/../base.yml" << "/home/u/base.yml" << true;
        QTest::newRow("doubled separators") << "/home//u///base.yml" << "/home/u/base.yml" << true;
        QTest::newRow("relative") << "base.yml" << QDir::currentPath() + "/base.yml" << true;
        QTest::newRow("other file") << "/home/u/base.yml" << "/home/u/base.yml~" << false;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("one empty") << "/a" << "" << false;
    }
    void isSameFile()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(FilePaths::isSameFile(a, b), same);
        QCOMPARE(FilePaths::isSameFile(b, a), same);
    }

    void separators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("without");
        QTest::newRow("plain") << "/a/b" << "/a/b/" << "/a/b";
        QTest::newRow("one trailing") << "/a/b/" << "/a/b/" << "/a/b";
        QTest::newRow("several trailing") << "/a/b///" << "/a/b/" << "/a/b";
        QTest::newRow("root") << "/" << "/" << "/";
        QTest::newRow("empty") << "" << "" << "";
    }
    void separators()
    {
        QFETCH(QString, path);
        QFETCH(QString, with);
        QFETCH(QString, without);
        QCOMPARE(FilePaths::withTrailingSeparator(path), with);
        QCOMPARE(FilePaths::withoutTrailingSeparator(path), without);
    }

    void folderWritable()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(FilePaths::isFolderWritable(tmp.path()));
        QVERIFY(FilePaths::isFolderWritable(tmp.path() + "/"));
        QVERIFY(!QFile::exists(tmp.filePath("chk.tmp")));
        QVERIFY(!FilePaths::isFolderWritable(tmp.filePath("missing")));
        {
            QFile f(tmp.filePath("chk.tmp"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        QVERIFY(!FilePaths::isFolderWritable(tmp.path()));
        QFile f(tmp.filePath("chk.tmp"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("mine"));
    }
};

QTEST_GUILESS_MAIN(TestFilePaths)
#include "tst_filepaths.moc"
