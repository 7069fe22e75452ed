#include "FilePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFilePaths : public QObject
{
    Q_OBJECT
private slots:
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
