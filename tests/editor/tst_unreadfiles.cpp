// The scans over the active folder's files pass over a file that is not read (a named pipe, a
// file above the size limit, a file that holds a NUL byte) without waiting on it or reading it, and name it with its reason;
// the files beside it are scanned as ever.
#include "fMain.h"
#include "EditorTestEnv.h"
#include "../common/SpecialFiles.h"

#include "Checks.h"
#include "Dialogs.h"
#include "MatchList.h"
#include "MatchTree.h"
#include "ReadableFile.h"
#include "Stats.h"
#include "fError.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QtTest>

class TestUnreadFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorTestEnv> env;

private slots:
    void init()
    {
        env = std::make_unique<EditorTestEnv>();
        env->writeIni();
        EditorTestEnv::writeFile(env->work(QStringLiteral("a.yml")), "matches:\n  - trigger: \":a\"\n    replace: A\n");
    }
    void cleanup() { env.reset(); }

    void scans_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("make"); // fifo or large (read whole, it would be a match file)
        QTest::addColumn<QString>("reason");
        const QString fifo = QStringLiteral("It is a named pipe (FIFO), not a regular file");
        const QString large = QStringLiteral("It is 256.0 MB, above the limit of 256 MB");
        QTest::newRow("find in files, fifo") << "find" << "fifo" << fifo;
        QTest::newRow("find in files, large") << "find" << "large" << large;
        QTest::newRow("find in files, NUL byte") << "find" << "nul" << QStringLiteral("It holds a NUL byte, so it is not a text file");
        // A NUL byte far into the file, past the bytes that are looked at first.
        const QString nul = QStringLiteral("It holds a NUL byte, so it is not a text file");
        QTest::newRow("find in files, NUL byte after 64 KB") << "find" << "late nul" << nul;
        QTest::newRow("find in files, NUL character of UTF-16 after 64 KB") << "find" << "late utf16 nul" << nul;
        QTest::newRow("YAML check, NUL byte after 64 KB") << "ymlchk" << "late nul" << nul;
        QTest::newRow("duplicate check, NUL byte after 64 KB") << "dupchk" << "late nul" << nul;
        QTest::newRow("Matches dialog, large") << "matches" << "large" << large;
        QTest::newRow("YAML check, large") << "ymlchk" << "large" << large;
        QTest::newRow("duplicate check, large") << "dupchk" << "large" << large;
        QTest::newRow("statistics, large") << "stats" << "large" << large;
    }
    void scans()
    {
        QFETCH(QString, scan);
        QFETCH(QString, make);
        QFETCH(QString, reason);
        const QString folder = env->work();
        const QString path = env->work(QStringLiteral("x.yml"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (make == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else if (make.startsWith(QLatin1String("late"))) {
            // valid YAML up to the NUL, which stands in a comment line after 64 KB
            QByteArray text("matches:\n  - trigger: \":x\"\n    replace: X\n");
            while (text.size() < ReadableFile::HeadBytes + 100)
                text += "# a comment line that fills the file up to the NUL byte\n";
            text += QByteArray("# \0\n", 4);
            if (make.contains(QLatin1String("utf16"))) {
                // every character two bytes: only the NUL character is two zero bytes in a row
                QByteArray utf16("\xFF\xFE");
                for (const char c : std::as_const(text))
                    utf16.append(c).append('\0');
                text = utf16;
            }
            EditorTestEnv::writeFile(path, text);
        } else if (make == QLatin1String("nul")) {
            // the phrase is in it, but it is no text file
            EditorTestEnv::writeFile(path, QByteArray("matches:\n  - trigger: \":x\"\n    replace: X\n").append('\0'));
        } else {
            QVERIFY(specialfiles::makeSparse(path, ReadableFile::MaxBytes + 1,
                                             "matches:\n  - trigger: \":x\"\n    replace: X\n"));
        }
        const QString named = QStringLiteral("Cannot open file \"%1\": %2").arg(path, reason);

        if (scan == QLatin1String("find")) {
            Dialogs::DialogScript script;
            auto w = env->window();
            w->EditFind->setText(QStringLiteral("trigger"));
            w->BtnFindClick();
            QCOMPARE(w->LVFind->count(), 1);
            QCOMPARE(w->LVFind->item(0)->text(), QStringLiteral("a.yml"));
            QCOMPARE(w->StatusBar->currentMessage(), QStringLiteral("Not searched: x.yml (%1)").arg(reason));
            QVERIFY(script.questions().isEmpty());
        } else if (scan == QLatin1String("matches")) {
            const TMatchTree tree = BuildFolderTree(folder, false);
            QCOMPARE(tree.Files, QStringList{env->work(QStringLiteral("a.yml"))});
            QCOMPARE(tree.MatchCount, 1);
            QVERIFY(tree.Errors.IsEmpty());
            QCOMPARE(tree.Problems.NotRead, QStringList{named});
        } else if (scan == QLatin1String("ymlchk") || scan == QLatin1String("dupchk")) {
            TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
            TMatchFileProblems problems;
            if (scan == QLatin1String("ymlchk")) {
                QCOMPARE(YmlChkFiles(YmlFilesIn(folder), errors, &problems), 1);
            } else {
                const QStringList report = DupChkReport(folder, errors, &problems);
                QVERIFY(!report.filter(QStringLiteral("Unique triggers: 1")).isEmpty());
            }
            QVERIFY(errors.IsEmpty());
            QCOMPARE(problems.NotRead, QStringList{named});
        } else {
            const TStatsResult r = GetStatsOf(TStatsMode::ActiveFolder, folder, QString());
            QCOMPARE(r.Plain, 1);
            QCOMPARE(r.Errors.size(), 1);
            QVERIFY2(r.Errors.first().contains(named), qPrintable(r.Errors.first()));
        }
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
    }
};

QTEST_MAIN(TestUnreadFiles)
#include "tst_unreadfiles.moc"
