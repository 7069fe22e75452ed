// The loaded file on its own, without the window: what a save writes after an edit, a deletion
// and a new match (comments where they stood, the header, the file's line ends), and what the
// model holds when a change is refused or a write failed.
#include "LoadedFile.h"
#include "MdTestUtil.h"
#include "VersionInfo.h"

#include <stdexcept>

using namespace Orvane::YAML;

namespace {

const QDateTime FixedNow(QDate(2026, 3, 4), QTime(5, 6, 7));

using mdtest::lines;
using mdtest::plain;

QByteArray joined(const QByteArrayList &l, const QByteArray &lineEnd = "\n")
{
    return l.join(lineEnd) + lineEnd;
}

QByteArrayList header()
{
    return {"# Saved with Matchdash version " + VersionInfo::self().productVersion().toUtf8(),
            "# Saved at 2026-03-04 05:06:07", "---"};
}

QByteArray saved(const TLoadedFile &file)
{
    return file.SaveBytes(VersionInfo::self().productVersion(), FixedNow);
}

} // namespace

class TstLoadedFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString copy(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("test.yml"));
        if (!mdtest::writeAll(path, bytes))
            return QString();
        return path;
    }

private slots:
    // Edit the second match, delete the third, add a new one: the bytes of each save hold every
    // other comment line where it was, the schema line first and the header under the file's
    // leading comment lines.
    void editDeleteAddBytes()
    {
        const QByteArrayList original = lines(mdtest::readAll(mdtest::fixture(QStringLiteral("comments/comments.yml"))));
        TLoadedFile file;
        file.Load(mdtest::fixture(QStringLiteral("comments/comments.yml")));
        QVERIFY(file.IsLoaded());
        QVERIFY(file.Matches);
        QCOMPARE(file.Matches->GetCount(), 4);
        QByteArrayList expected = original.mid(0, 2) + header() + original.mid(2);

        QCOMPARE(file.PutMatch(plain(QStringLiteral(":bye"), QStringLiteral("See you")), 1), 1);
        QCOMPARE(file.Match, file.Matches->GetItem(1)->AsMapping());
        expected[expected.indexOf("    replace: Goodbye")] = "    replace: See you";
        QCOMPARE(saved(file), joined(expected));

        file.RemoveMatch(2);
        QVERIFY(!file.Match);
        QCOMPARE(file.Matches->GetCount(), 3);
        expected.remove(expected.indexOf("  # third: the one to delete"), 3);
        QCOMPARE(saved(file), joined(expected));

        QCOMPARE(file.PutMatch(plain(QStringLiteral(":new"), QStringLiteral("New one")), -1), 3);
        const qsizetype end = expected.indexOf("# the end");
        expected.insert(end, "    replace: New one");
        expected.insert(end, "  - trigger: ':new'");
        QCOMPARE(saved(file), joined(expected));

        // what was saved reads back with the same matches and comment lines
        const QString path = copy(saved(file));
        QVERIFY(!path.isEmpty());
        TLoadedFile again;
        again.Load(path);
        QCOMPARE(again.Matches->GetCount(), 4);
        QCOMPARE(saved(again), joined(expected));
    }

    // A save writes the line end the file had; a file without a line break, a new one, or nothing
    // loaded at all, gets LF. An earlier Matchdash header gives way to the new one.
    void lineEndsAndHeader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QByteArray>("expected"); // with "\n" for lineEnd
        const QByteArray plainFile = "matches:\n  - trigger: a\n    replace: b\n";
        const QByteArray plainSaved = joined(header()) + plainFile;
        QTest::newRow("LF") << plainFile << QByteArray("\n") << plainSaved;
        QByteArray crlf = plainFile;
        crlf.replace("\n", "\r\n");
        QTest::newRow("CR LF") << crlf << QByteArray("\r\n") << plainSaved;
        QByteArray cr = plainFile;
        cr.replace("\n", "\r");
        QTest::newRow("CR") << cr << QByteArray("\r") << plainSaved;
        QTest::newRow("no line break") << QByteArray("package: demo") << QByteArray("\n")
                                       << joined(header()) + QByteArray("package: demo\n");
        QTest::newRow("earlier header")
            << QByteArray("# yaml-language-server: $schema=x.json\n# Saved with Matchdash version 0.1\n"
                          "# Saved at 2020-01-01 00:00:00\n---\n")
                   + plainFile
            << QByteArray("\n") << QByteArray("# yaml-language-server: $schema=x.json\n") + plainSaved;
    }
    void lineEndsAndHeader()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, lineEnd);
        QFETCH(QByteArray, expected);
        TLoadedFile file;
        file.Load(copy(text));
        QCOMPARE(file.LineEnd, lineEnd);
        expected.replace("\n", lineEnd);
        QCOMPARE(saved(file), expected);

        // the document a save has just written keeps the line end it was written with
        const IYAMLDocumentPtr doc = file.Doc;
        file.Clear();
        QVERIFY(!file.IsLoaded());
        QCOMPARE(file.LineEnd, QByteArray("\n"));
        file.Adopt(doc, lineEnd);
        QCOMPARE(saved(file), expected);
    }

    // A change the model cannot take leaves it as it was; a new match in a file without
    // `matches` makes the key.
    void putMatchRefused()
    {
        TLoadedFile file;
        file.Load(copy("matches:\n  - trigger: a\n    replace: b\n"));
        const QByteArray before = saved(file);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.PutMatch(plain(QStringLiteral("x"), QStringLiteral("y")), 1));
        QCOMPARE(saved(file), before);
        QVERIFY(!file.Match);

        file.Load(copy("# only a comment\npackage: demo\n"));
        QVERIFY(!file.Matches);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.PutMatch(plain(QStringLiteral("x"), QStringLiteral("y")), 0));
        QCOMPARE(file.PutMatch(plain(QStringLiteral("x"), QStringLiteral("z")), -1), 0);
        QCOMPARE(saved(file), QByteArray("# only a comment\n") + joined(header())
                                  + "package: demo\nmatches:\n  - trigger: x\n    replace: z\n");

        file.Load(copy("just text\n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.PutMatch(plain(QStringLiteral("x"), QStringLiteral("y")), -1));

        file.Clear();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.PutMatch(plain(QStringLiteral("x"), QStringLiteral("y")), -1));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, saved(file));
    }

    // After a failed write the model goes back to what the disk holds, with the file's line end;
    // a file that cannot be read again leaves the model as it is rather than empty.
    void reloadAfterFailedWrite()
    {
        const QString path = copy("matches:\r\n  - trigger: a\r\n    replace: b\r\n");
        TLoadedFile file;
        file.Load(path);
        file.PutMatch(plain(QStringLiteral("a"), QStringLiteral("changed")), 0);
        file.Reload(path);
        QVERIFY(!file.Match);
        QCOMPARE(file.LineEnd, QByteArray("\r\n"));
        QCOMPARE(QString::fromStdString(file.Matches->GetMapping(0)->GetString("replace")), QStringLiteral("b"));

        file.PutMatch(plain(QStringLiteral("a"), QStringLiteral("changed")), 0);
        const IYAMLDocumentPtr doc = file.Doc;
        file.Reload(dir.filePath(QStringLiteral("missing.yml")));
        QCOMPARE(file.Doc, doc);
        QCOMPARE(QString::fromStdString(file.Matches->GetMapping(0)->GetString("replace")), QStringLiteral("changed"));
    }

    // A load that fails leaves nothing loaded, not the previous file.
    void failedLoadLeavesNothing()
    {
        TLoadedFile file;
        file.Load(copy("matches:\n  - trigger: a\n    replace: b\n"));
        file.PutMatch(plain(QStringLiteral("a"), QStringLiteral("b")), 0);
        QVERIFY_THROWS_EXCEPTION(std::exception, file.Load(copy("matches:\n  - trigger: [a\n")));
        QVERIFY(!file.IsLoaded());
        QVERIFY(!file.Matches);
        QVERIFY(!file.Match);
    }
};

QTEST_MAIN(TstLoadedFile)
#include "tst_loadedfile.moc"
