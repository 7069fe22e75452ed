// "Match file to CSV" and "YML file information" of Matchdash: the same CSV bytes and the same
// report as Matchsmith gives for a file, read through Matchdash's own YAML library.
#include "CsvExport.h"
#include "FileInfoReport.h"
#include "MdMatchRecords.h"
#include "MdTestUtil.h"
#include "fmCvCsv.h"
#include "fmFileInfo.h"
#include "ReadableFile.h"

#include "../common/SpecialFiles.h"

#include <QDirIterator>
#include <QPlainTextEdit>
#include <QStatusBar>

using namespace Orvane::YAML;
using Dialogs::Answer;
using Dialogs::DialogScript;

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
const QByteArray Header("\"Trigger\",\"Replace\",\"Label\",\"Word\",\"Case\"\r\n");
const QByteArray MdHeader("# Saved with Matchdash version 2.1.0.0\r\n# Saved at 2026-01-01 00:00:00\r\n---\r\n");

QByteArray csvOf(const QByteArray &yaml)
{
    return CsvExport::CsvBytes(mdrecords::ReadMatchRecords(LoadYAMLString(yaml.toStdString())));
}

} // namespace

class TstCsvInfo : public QObject
{
    Q_OBJECT

    TfError *viewer = nullptr;

    // Runs "Match file to CSV" on path; inDialog acts on the export dialog when it shows.
    static bool runExport(TfMain &w, const std::function<void(TfCvCsv *)> &inDialog)
    {
        mdtest::ModalAnswer<TfCvCsv> answer([&](TfCvCsv *d) {
            inDialog(d);
            if (d->isVisible())
                d->BtnClose->click();
        });
        w.iCvCsv->trigger();
        return answer.seen();
    }

    static QString infoText(TfMain &w, bool *errorShown = nullptr, QString *status = nullptr)
    {
        QString text;
        mdtest::ModalAnswer<TfFileInfo> answer([&](TfFileInfo *d) {
            text = d->MemoInfo->toPlainText();
            if (errorShown)
                *errorShown = d->PopError->isVisible();
            if (status)
                *status = d->StatusBar->currentMessage();
            d->BtnClose->click();
        });
        w.BBFile5Info->trigger();
        return answer.seen() ? text : QStringLiteral("<no dialog>");
    }

private slots:
    void initTestCase() { viewer = new TfError(TErrorViewerProgram::Matchdash); }
    void cleanupTestCase() { delete viewer; }

    // The rows Matchsmith's export writes for the same texts (its own table).
    void rows_data()
    {
        QTest::addColumn<QByteArray>("yaml");
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("regex only: header alone") << QByteArray("matches:\n  - regex: a\n    replace: b\n") << QByteArray();
        QTest::newRow("matches without items: header alone") << QByteArray("matches:\n") << QByteArray();
        QTest::newRow("empty matches") << QByteArray("matches: []\n") << QByteArray();
        QTest::newRow("no matches key") << QByteArray("global_vars: []\n") << QByteArray();
        QTest::newRow("no optional keys: two commas at the end")
            << QByteArray("matches:\n  - trigger: a\n    replace: b\n") << QByteArray("\"a\",\"b\",,,\r\n");
        QTest::newRow("all five present")
            << QByteArray("matches:\n  - {trigger: a, replace: b, label: c, word: false, propagate_case: true}\n")
            << QByteArray("\"a\",\"b\",\"c\",\"false\",\"true\"\r\n");
        QTest::newRow("comma and quotes inside")
            << QByteArray("matches:\n  - trigger: 'x,y'\n    replace: '\"\"'\n") << QByteArray("\"x,y\",\"\"\"\"\"\",,,\r\n");
        QTest::newRow("blank line of spaces inside a text")
            << QByteArray("matches:\n  - trigger: a\n    replace: \"one\\n   \\ntwo\"\n")
            << QByteArray("\"a\",\"one \\\\n two\",,,\r\n");
        QTest::newRow("a value that is no scalar, an item that is no mapping")
            << QByteArray("matches:\n  - trigger: v\n    label: [x, y]\n    word:\n  - just a scalar\n")
            << QByteArray("\"v\",,\"\",\"\",\r\n");
        QTest::newRow("non-ASCII kept as UTF-8")
            << QByteArray("matches:\n  - trigger: \":é\"\n    replace: \"\\u00fc\"\n")
            << QByteArray("\":\xC3\xA9\",\"\xC3\xBC\",,,\r\n");
    }
    void rows()
    {
        QFETCH(QByteArray, yaml);
        QFETCH(QByteArray, rows);
        QCOMPARE(csvOf(yaml), Bom + Header + rows);
    }

    // The whole command on a Matchdash file: the dialog, the folder, the file and its bytes.
    void exportFile()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("m.yml"));
        QVERIFY(mdtest::writeAll(file, MdHeader + "matches:\r\n  - trigger: \":hi\"\r\n    replace: |\r\n      first\r\n\r\n"
                                                  "      second\r\n    word: true\r\n"));
        QTemporaryDir out;
        TfMain w;
        w.show();
        QVERIFY(w.iCvCsv->isEnabled());
        DialogScript script;
        script.path(file).path(out.path()).answer(Answer::No);
        QString status, title;
        QVERIFY(runExport(w, [&](TfCvCsv *d) {
            title = d->windowTitle();
            status = d->StatusBar->currentMessage();
            d->BtnCvCsv->click();
        }));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(title, QStringLiteral("Convert to CSV"));
        QCOMPARE(status, QStringLiteral("Current file: m.yml"));
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Select match file to convert"));
        QCOMPARE(script.questions().at(0).folder, env.matchFolder);
        QCOMPARE(script.questions().at(1).caption, QStringLiteral("Select destination folder for CSV file"));
        // The chooser starts in a folder that exists: the file's, the active one.
        QCOMPARE(script.questions().at(1).folder, env.matchFolder);
        QCOMPARE(script.questions().at(2).caption, QStringLiteral("CSV file created"));
        QCOMPARE(mdtest::readAll(out.filePath(QStringLiteral("m.csv"))),
                 Bom + Header + "\":hi\",\"first \\\\n second \",,\"true\",\r\n");
    }

    // A new, empty Matchdash file gives the header row instead of an error.
    void exportEmptyFile()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("new.yml"));
        QVERIFY(mdtest::writeAll(file, MdHeader + "matches:\r\n"));
        QTemporaryDir out;
        TfMain w;
        w.show();
        DialogScript script;
        script.path(file).path(out.path()).answer(Answer::No);
        QVERIFY(runExport(w, [](TfCvCsv *d) { d->BtnCvCsv->click(); }));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(mdtest::readAll(out.filePath(QStringLiteral("new.csv"))), Bom + Header);
    }

    // A save keeps the file's leading comments (a schema line) above the header: the file it
    // wrote exports.
    void exportSavedBelowLeadingComments()
    {
        mdtest::WindowOnFile f(QStringLiteral("comments/comments.yml"));
        f.select(1);
        f.w->MemoRepl->setPlainText(QStringLiteral("See you"));
        QVERIFY(f.w->BBMtch3SaveClickToNode(nullptr, 0, false));
        const QByteArrayList saved = mdtest::readAll(f.path).split('\n');
        QVERIFY(saved.at(0).startsWith("# yaml-language-server: $schema="));
        QVERIFY(saved.at(2).startsWith("# Saved with Matchdash version "));
        QTemporaryDir out;
        DialogScript script;
        script.path(f.path).path(out.path()).answer(Answer::No);
        QVERIFY(runExport(*f.w, [](TfCvCsv *d) { d->BtnCvCsv->click(); }));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(script.questions().at(2).caption, QStringLiteral("CSV file created"));
        QCOMPARE(mdtest::readAll(out.filePath(QStringLiteral("test.csv"))),
                 Bom + Header + "\":hi\",\"Hello\",,,\r\n\":bye\",\"See you\",,,\r\n\":del\",\"Deleted\",,,\r\n"
                                "\":four\",\"Four\",,,\"true\"\r\n");
    }

    // A UTF-16 file (either byte order) that Matchdash has just saved, its header in front, is
    // exported: the header is read as the load reads the file.
    void exportUtf16Saved_data()
    {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("UTF-16 LE") << true;
        QTest::newRow("UTF-16 BE") << false;
    }
    void exportUtf16Saved()
    {
        QFETCH(bool, littleEndian);
        const QString text = QStringLiteral("matches:\r\n  - trigger: \":caf\u00e9\"\r\n    replace: One\r\n"
                                            "  - trigger: \":two\"\r\n    replace: Two\r\n");
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes.append(littleEndian ? lo : hi);
            bytes.append(littleEndian ? hi : lo);
        }
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("wide.yml"));
        QVERIFY(mdtest::writeAll(file, bytes));
        metadata::WriteFiles({QStringLiteral("wide.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.WriteSleep = [](int) {};
        w.show();
        QVERIFY(mdtest::openFile(w, QStringLiteral("wide.yml")));
        QVERIFY2(w.TVTgr->topLevelItemCount() == 2, qPrintable(mdtest::currentMatchCaption(w) + " " + w.PnlTip->text()));
        w.TVTgr->setCurrentItem(w.TVTgr->topLevelItem(1));
        w.MemoRepl->setPlainText(QStringLiteral("Zwei"));
        QVERIFY(w.BBMtch3SaveClickToNode(nullptr, 0, false));
        // saved in its own encoding, the header in front
        const QByteArray saved = mdtest::readAll(file);
        QVERIFY(saved.startsWith(littleEndian ? QByteArray("\xFF\xFE#\0", 4) : QByteArray("\xFE\xFF\0#", 4)));
        QTemporaryDir out;
        DialogScript script;
        script.path(file).path(out.path()).answer(Answer::No);
        QVERIFY(runExport(w, [](TfCvCsv *d) { d->BtnCvCsv->click(); }));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 3);
        QCOMPARE(script.questions().at(2).caption, QStringLiteral("CSV file created"));
        QCOMPARE(mdtest::readAll(out.filePath(QStringLiteral("wide.csv"))),
                 Bom + Header + "\":caf\xC3\xA9\",\"One\",,,\r\n\":two\",\"Zwei\",,,\r\n");
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString invalid = "File must be created or modified with Matchdash\r\nSelected file does not have a Matchdash header";
        QTest::newRow("converter output, no header") << QByteArray("\xEF\xBB\xBFmatches:\r\n  - trigger: \"a\"\r\n")
                                                     << "File not valid for conversion" << invalid;
        QTest::newRow("first header line only") << QByteArray("# Saved with Matchdash version 2.1.0.0\r\n")
                                                << "File not valid for conversion" << invalid;
        QTest::newRow("comment above, no header") << QByteArray("# yaml-language-server: $schema=x\r\nmatches:\r\n")
                                                  << "File not valid for conversion" << invalid;
        QTest::newRow("header under content") << QByteArray("matches:\r\n") + MdHeader
                                              << "File not valid for conversion" << invalid;
        QTest::newRow("header, no matches section") << MdHeader + "imports:\r\n  - a.yml\r\n" << "No matches section"
                                                    << "No matches section found in current file";
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("x.yml"));
        QVERIFY(mdtest::writeAll(file, bytes));
        TfMain w;
        DialogScript script;
        script.path(file).answer(Answer::OK);
        w.iCvCsv->trigger();
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 2);
        QCOMPARE(script.questions().at(1).caption, caption);
        QCOMPARE(script.questions().at(1).text, text);
        QCOMPARE(script.questions().at(1).kind, Dialogs::Kind::Error);
    }

    // A file that the one rule of which files are read refuses is refused with the reason before
    // anything is looked for in it (a file of gigabytes was read whole, then said to have no
    // header): a named pipe, a device, a file above the limit (lowered, so that a small file
    // stands for a large one).
    void refusedUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("above the limit") << "large" << "It is 2 KB, above the limit of 1 KB";
        QTest::newRow("named pipe") << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("device") << "/dev/zero" << "It is a device, not a regular file";
        // a header does not make a file with a NUL byte a text: refused in the rule's words
        QTest::newRow("NUL byte after the header") << "nul" << "It holds a NUL byte, so it is not a text file";
        QTest::newRow("NUL byte before the header") << "nul first" << "It holds a NUL byte, so it is not a text file";
    }
    void refusedUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        mdtest::Env env;
        env.noAdvice();
        const ReadableFile::LimitForTests limit(1024);
        QString file = env.match(QStringLiteral("x.yml"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (kind == QLatin1String("large")) {
            QByteArray bytes = MdHeader + "matches:\r\n  - trigger: \"a\"\r\n    replace: \"b\"\r\n";
            bytes += QByteArray(2048 - bytes.size(), '#');
            QVERIFY(mdtest::writeAll(file, bytes));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(file));
            watch = std::make_unique<specialfiles::FifoWatch>(file);
        } else if (kind == QLatin1String("nul")) {
            QVERIFY(mdtest::writeAll(file, MdHeader + QByteArray("matches:\r\n  - trigger: \"a\0b\"\r\n", 30)));
        } else if (kind == QLatin1String("nul first")) {
            QVERIFY(mdtest::writeAll(file, QByteArray("\0\r\n", 3) + MdHeader + "matches:\r\n"));
        } else {
            file = kind;
        }
        TfMain w;
        DialogScript script;
        script.path(file).answer(Answer::OK);
        // An export dialog that opens (the file taken for one to export) is closed, not waited on.
        mdtest::ModalAnswer<TfCvCsv> opened([](TfCvCsv *d) { d->BtnClose->click(); });
        w.iCvCsv->trigger();
        QVERIFY(!opened.seen());
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 2);
        QCOMPARE(script.questions().at(1).caption, QStringLiteral("File not read"));
        QCOMPARE(script.questions().at(1).text,
                 QStringLiteral("This file could not be read:\r\n") + QDir::toNativeSeparators(file) + "\r\n" + reason);
        QCOMPARE(script.questions().at(1).kind, Dialogs::Kind::Error);
        QCOMPARE(QDir(env.matchFolder).entryList({QStringLiteral("*.csv")}, QDir::Files), QStringList());
    }

    // The file information of a file that the one rule refuses says why, and reads nothing of
    // it: a named pipe, a device, a file above the limit (lowered here).
    void fileInfoUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("above the limit") << "large" << "It is 2 KB, above the limit of 1 KB";
        QTest::newRow("named pipe") << "fifo" << "It is a named pipe (FIFO), not a regular file";
        QTest::newRow("device") << "/dev/zero" << "It is a device, not a regular file";
    }
    void fileInfoUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        mdtest::Env env;
        env.noAdvice();
        const ReadableFile::LimitForTests limit(1024);
        QString path = env.match(QStringLiteral("f.yml"));
        std::unique_ptr<specialfiles::FifoWatch> watch;
        if (kind == QLatin1String("large")) {
            QVERIFY(mdtest::writeAll(path, "matches:\n" + QByteArray(2039, '#')));
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(specialfiles::makeFifo(path));
            watch = std::make_unique<specialfiles::FifoWatch>(path);
        } else {
            path = kind;
        }
        TfMain w;
        w.show();
        QString text;
        if (kind == QLatin1String("large")) {
            // through the file list, as the user opens it
            QVERIFY(mdtest::selectFile(w, QStringLiteral("f.yml")));
            text = infoText(w);
        } else {
            TfFileInfo d;
            d.SetFile(QFileInfo(path).fileName(), path);
            d.show();
            text = d.MemoInfo->toPlainText();
        }
        if (watch)
            QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        QCOMPARE(text, QStringLiteral("Error - unable to get file information\nFile not read: ") + QDir::toNativeSeparators(path)
                           + "\n" + reason);
    }

    // The file is read off the GUI thread behind a progress dialog: its Cancel closes the dialog
    // with nothing shown, and the next look at the file shows it whole.
    void infoCancelled()
    {
        mdtest::Env env;
        env.noAdvice();
        // a file large enough to be read on a thread of its own (some 9 MB)
        QByteArray bytes = "matches:\n";
        for (int i = 0; bytes.size() < 9 * 1024 * 1024; ++i)
            bytes += "  - trigger: \":t" + QByteArray::number(i) + "\"\n    replace: some replacement text here\n";
        QVERIFY(mdtest::writeAll(env.match(QStringLiteral("f.yml")), bytes));
        const int count = int(bytes.count("- trigger:"));
        metadata::WriteFiles({QStringLiteral("f.yml")}, env.match(metadata::FileName));
        TfMain w;
        w.show();
        QVERIFY(mdtest::selectFile(w, QStringLiteral("f.yml")));
        QString shown;
        {
            mdtest::CancelProgress cancel(QStringLiteral("FileInfoProgress"));
            // a dialog still open after Cancel is closed here, with what it showed
            mdtest::ModalAnswer<TfFileInfo> close([&](TfFileInfo *d) {
                shown = d->MemoInfo->toPlainText();
                d->BtnClose->click();
            });
            w.BBFile5Info->trigger();
            QVERIFY(cancel.cancelled());
        }
        QVERIFY2(shown.isEmpty(), qPrintable(shown.left(200)));
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfFileInfo *>(top) || !top->isVisible());
        const QString text = infoText(w);
        QVERIFY2(text.contains(QStringLiteral("Match count: %1\n").arg(count)), qPrintable(text.left(2000)));
    }

    // A parse error is shown by the error box of the dialog, which stays open; nothing is written.
    void exportParseError()
    {
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("bad.yml"));
        QVERIFY(mdtest::writeAll(file, MdHeader + "matches:\r\n  - trigger: [unclosed\r\n"));
        TfMain w;
        w.show();
        DialogScript script;
        script.path(file);
        bool stayed = false, errorShown = false;
        QString status;
        QVERIFY(runExport(w, [&](TfCvCsv *d) {
            d->BtnCvCsv->click();
            stayed = d->isVisible();
            errorShown = d->PopError->isVisible();
            status = d->StatusBar->currentMessage();
        }));
        QVERIFY(stayed);
        QVERIFY(errorShown);
        QCOMPARE(status, QStringLiteral("YAML parser error encountered in current file"));
        QVERIFY(viewer->ErrorText().contains(QDir::toNativeSeparators(file)));
        QCOMPARE(script.questions().size(), 1);
    }

    // An item of `matches` that is not a mapping stops the export with the library's error,
    // naming the item; no CSV is written and the dialog stays open.
    void exportItemNotMapping_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("message");
        QTest::newRow("a string")
            << QByteArray("  - trigger: a\r\n    replace: b\r\n  - just a string\r\n")
            << "Value is not a mapping : match 2 of the file (just a string)";
        QTest::newRow("an empty item first") << QByteArray("  -\r\n  - trigger: a\r\n    replace: b\r\n")
                                             << "Value is not a mapping : match 1 of the file";
        QTest::newRow("a list") << QByteArray("  - trigger: a\r\n    replace: b\r\n  - - x\r\n    - y\r\n")
                                << "Value is not a mapping : match 2 of the file";
    }
    void exportItemNotMapping()
    {
        QFETCH(QByteArray, items);
        QFETCH(QString, message);
        mdtest::Env env;
        env.noAdvice();
        const QString file = env.match(QStringLiteral("odd.yml"));
        QVERIFY(mdtest::writeAll(file, MdHeader + "matches:\r\n" + items));
        TfMain w;
        w.show();
        DialogScript script;
        script.path(file).answer(Answer::OK);
        bool stayed = false;
        QVERIFY(runExport(w, [&](TfCvCsv *d) {
            d->BtnCvCsv->click();
            stayed = d->isVisible();
        }));
        QVERIFY(script.unexpected().isEmpty());
        QVERIFY(stayed);
        QCOMPARE(script.questions().size(), 2);
        const Dialogs::Question &error = script.questions().at(1);
        QCOMPARE(error.text, message);
        QCOMPARE(error.kind, Dialogs::Kind::Error);
        QCOMPARE(error.buttons, Dialogs::Buttons::OK);
        // No parse error: the file loaded.
        QVERIFY(!viewer->ErrorText().contains(QDir::toNativeSeparators(file)));
    }

    // ---- file information ---------------------------------------------------------------------

    // The counts below are worked out by hand from each fixture's lines: a match opens at a line
    // beginning (after its indent) with "- trigger: ", "- {trigger: ", "- triggers:" or "- regex: ";
    // forms are "type: form" and "form_fields:" lines, scripts "type: script" lines, wherever they
    // stand; a line break counts as the file writes it.
    void fileInfo_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("counts"); // the report's lines from "File size: " on
        QTest::newRow("written by Matchdash, LF")
            << "counts.yml"
            << QStringList{"File size: 626 bytes", "Characters: 626", "Lines: 32", "Blank lines: 1 (3%)", "---",
                           "Match count: 7", "Flow-style (single-line) matches: 1",
                           "Matches with plain triggers: 5 (71%)", "Matches with regex triggers: 1 (14%)",
                           "Matches with multi triggers: 1 (14%)", "Form count: 1", "Script count: 1", "---"};
        // Plain values with commas, which the YAML library refuses; "- { trigger: " opens no match.
        QTest::newRow("hand-written, refused by the YAML library")
            << "handwritten.yml"
            << QStringList{"File size: 579 bytes", "Characters: 579", "Lines: 27", "Blank lines: 1 (4%)", "---",
                           "Match count: 7", "Flow-style (single-line) matches: 1",
                           "Matches with plain triggers: 5 (71%)", "Matches with regex triggers: 1 (14%)",
                           "Matches with multi triggers: 1 (14%)", "Form count: 1", "Script count: 1", "---"};
        // CR LF, the last line without a break (counted as one); a global script variable before
        // the matches counts.
        QTest::newRow("CR LF, global variable")
            << "crlf.yml"
            << QStringList{"File size: 222 bytes", "Characters: 224", "Lines: 14", "Blank lines: 1 (7%)", "---",
                           "Match count: 2", "Flow-style (single-line) matches: 0",
                           "Matches with plain triggers: 1 (50%)", "Matches with regex triggers: 1 (50%)",
                           "Matches with multi triggers: 0 (0%)", "Form count: 1", "Script count: 1", "---"};
        // An emoji lies outside the Basic Multilingual Plane: one character (as `wc -m` counts),
        // not the two UTF-16 units that hold it; "é" is one as well.
        QTest::newRow("characters outside the Basic Multilingual Plane")
            << "emoji.yml"
            << QStringList{"File size: 54 bytes", "Characters: 50", "Lines: 3", "Blank lines: 0 (0%)", "---",
                           "Match count: 1", "Flow-style (single-line) matches: 0",
                           "Matches with plain triggers: 1 (100%)", "Matches with regex triggers: 0 (0%)",
                           "Matches with multi triggers: 0 (0%)", "Form count: 0", "Script count: 0", "---"};
    }
    void fileInfo()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, counts);
        mdtest::Env env;
        env.noAdvice();
        const QString path = env.copyFixture(QStringLiteral("info/") + fixture, fixture);
        TfMain w;
        w.show();
        QVERIFY(w.BBFile5Info->isEnabled());
        QVERIFY(mdtest::selectFile(w, fixture));
        QString status;
        bool errorShown = true;
        const QStringList lines = infoText(w, &errorShown, &status).split(QLatin1Char('\n'));
        const QFileInfo fi(path);
        const QStringList expect = QStringList{
            "Filename: " + fixture,
            "Path: " + QDir::toNativeSeparators(path),
            "Date created: " + FileInfoReport::FormatFileTime(fi.birthTime()),
            "Date last modified: " + FileInfoReport::FormatFileTime(fi.lastModified())} + counts;
        QCOMPARE(lines, expect);
        QVERIFY(!errorShown);
        QCOMPARE(status, "Current file: " + fixture);
    }

    // Every file of the hub sample gets its report; for a file that ends with a line break its
    // characters and lines are those of its text.
    void fileInfoHubSample()
    {
        QDirIterator it(QStringLiteral(MS_TEST_DATA_DIR "/espanso-hub-sample"), {QStringLiteral("*.yml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            TfFileInfo d;
            d.SetFile(QFileInfo(path).fileName(), path);
            d.show();
            const QStringList lines = d.MemoInfo->toPlainText().split(QLatin1Char('\n'));
            QVERIFY2(lines.size() == 17 && !d.PopError->isVisible(), qPrintable(path));
            if (text.endsWith(QLatin1Char('\n')) && !text.startsWith(QChar(0xFEFF))) {
                // characters as `wc -m` counts them: an emoji is one, not its two UTF-16 units
                QCOMPARE(lines.at(5), QStringLiteral("Characters: %1").arg(text.toUcs4().size()));
                QCOMPARE(lines.at(6), QStringLiteral("Lines: %1").arg(text.count(QLatin1Char('\n'))));
            }
            ++files;
        }
        QVERIFY(files > 200);
    }

    void fileInfoFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("start");
        QTest::newRow("no file selected") << "none" << "Error - no file selected";
        QTest::newRow("file vanished") << "gone" << "Error - unable to get file information\nFile not found: ";
        // a file the YAML library refuses is still reported
        QTest::newRow("YAML error") << "broken" << "Filename: f.yml\n";
    }
    void fileInfoFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, start);
        mdtest::Env env;
        env.noAdvice();
        const QString path = env.match(QStringLiteral("f.yml"));
        QVERIFY(mdtest::writeAll(path, how == QLatin1String("broken") ? QByteArray("matches:\n  - trigger: [x\n")
                                                                       : QByteArray("matches:\n")));
        TfMain w;
        w.show();
        if (how != QLatin1String("none"))
            QVERIFY(mdtest::selectFile(w, QStringLiteral("f.yml")));
        // the watch's report of a removal may ask or tell something meanwhile: answered, not waited for
        Dialogs::DialogScript script;
        if (how == QLatin1String("gone"))
            QFile::remove(path);
        bool errorShown = false;
        const QString text = infoText(w, &errorShown);
        QVERIFY2(text.startsWith(start), qPrintable(text));
        QVERIFY(!errorShown);
    }
};

QTEST_MAIN(TstCsvInfo)
#include "tst_csvinfo.moc"
