// The CSV export: the rows of match files byte for byte, and the dialog "Convert to CSV" on the
// real main window (folder question, replace question, unsaved edits, YAML errors).
#include "../common/SpecialFiles.h"
#include "CsvExport.h"
#include "Dialogs.h"
#include "EditorTestEnv.h"
#include "MatchRecords.h"
#include "YamlNode.h"
#include "fCvCsv.h"
#include "fEdit.h"
#include "fError.h"
#include "SyntaxMemo.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

namespace {
QString Fixture(const QString &name) { return QStringLiteral(MS_FIXTURES_DIR "/csvexport/") + name; }
const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kHeader("\"Trigger\",\"Replace\",\"Label\",\"Word\",\"Case\"\r\n");
QByteArray CsvOfText(const QByteArray &yaml)
{
  auto doc = TYamlDocument::LoadFromBytes(yaml);
  return CsvExport::CsvBytes(ReadMatchRecords(*doc));
}
}  // namespace

class TestCsvExport : public QObject {
  Q_OBJECT
  TfError *FViewer = nullptr;

  // Runs "Current file to CSV" on the active tab; inDialog acts on the shown dialog.
  static bool RunExport(TfMain &w, const std::function<void(TfCvCsv *)> &inDialog)
  {
    bool shown = false;
    // A timer of this call only: when no dialog comes, nothing is left to fire later. It looks
    // until the dialog is there: a save before it (a write off the GUI thread) handles events too.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto *dlg = qobject_cast<TfCvCsv *>(QApplication::activeModalWidget());
      if (!dlg)
        return;
      timer.stop();
      shown = true;
      inDialog(dlg);
      if (dlg->isVisible())
        dlg->BtnClose->click();
    });
    timer.start(5);
    w.miCvCsv->trigger();
    return shown;
  }

private slots:
  void initTestCase() { FViewer = new TfError(TErrorViewerProgram::Matchsmith); }
  void cleanupTestCase() { delete FViewer; }

  void goldenFile()
  {
    auto doc = TYamlDocument::LoadFromFile(Fixture("mixed.yml"));
    const QByteArray csv = CsvExport::CsvBytes(ReadMatchRecords(*doc));
    const QByteArray expected = kBom + kHeader +
                                "\":hi\",\"He said \"\"hi\"\", twice\",\"Greeting\",\"true\",\r\n"
                                "\":two\",\"first line \\\\n second line \",,,\r\n"
                                "\":case\",\"x\",,,\"true\"\r\n"
                                "\":vars\",\"{{a}}\",\"\",\"\",\r\n";
    QCOMPARE(csv, expected);
  }

  void rows_data()
  {
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("regex only: header alone") << QByteArray("matches:\n  - regex: a\n    replace: b\n") << QByteArray();
    QTest::newRow("empty matches") << QByteArray("matches: []\n") << QByteArray();
    QTest::newRow("no matches key") << QByteArray("global_vars: []\n") << QByteArray();
    QTest::newRow("no optional keys: two commas at the end")
        << QByteArray("matches:\n  - trigger: a\n    replace: b\n") << QByteArray("\"a\",\"b\",,,\r\n");
    QTest::newRow("trigger only") << QByteArray("matches:\n  - trigger: a\n") << QByteArray("\"a\",,,,\r\n");
    QTest::newRow("all five present, last row without a stray comma")
        << QByteArray("matches:\n  - {trigger: a, replace: b, label: c, word: false, propagate_case: true}\n")
        << QByteArray("\"a\",\"b\",\"c\",\"false\",\"true\"\r\n");
    QTest::newRow("comma and quotes inside")
        << QByteArray("matches:\n  - trigger: 'x,y'\n    replace: '\"\"'\n") << QByteArray("\"x,y\",\"\"\"\"\"\",,,\r\n");
    QTest::newRow("blank line of spaces inside a literal")
        << QByteArray("matches:\n  - trigger: a\n    replace: \"one\\n   \\ntwo\"\n")
        << QByteArray("\"a\",\"one \\\\n two\",,,\r\n");
    QTest::newRow("CR LF in the value")
        << QByteArray("matches:\n  - trigger: a\n    replace: \"one\\r\\ntwo\"\n") << QByteArray("\"a\",\"one two\",,,\r\n");
    QTest::newRow("non-ASCII kept as UTF-8")
        << QByteArray("matches:\n  - trigger: \":é\"\n    replace: \"\\u00fc\"\n")
        << QByteArray("\":\xC3\xA9\",\"\xC3\xBC\",,,\r\n");
    QTest::newRow("alias followed")
        << QByteArray("x: &r shared\nmatches:\n  - trigger: a\n    replace: *r\n") << QByteArray("\"a\",\"shared\",,,\r\n");
  }
  void rows()
  {
    QFETCH(QByteArray, yaml);
    QFETCH(QByteArray, rows);
    QCOMPARE(CsvOfText(yaml), kBom + kHeader + rows);
  }

  // Matches that the layout cannot hold are counted and named for the report.
  void skippedNote_data()
  {
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<QString>("note");
    QTest::newRow("all exported") << QByteArray("matches:\n  - trigger: a\n    replace: b\n") << QString();
    QTest::newRow("one regex")
        << QByteArray("matches:\n  - regex: \"a(b)\"\n    replace: c\n")
        << "1 match without a single trigger was not exported:\r\n  regex: a(b)";
    QTest::newRow("triggers list and a mapping without a trigger")
        << QByteArray("matches:\n  - triggers: [x, y]\n    replace: b\n  - trigger: t\n  - replace: only\n")
        << "2 matches without a single trigger were not exported:\r\n  triggers: x, y\r\n  match 3 of the file";
    QByteArray many("matches:\n");
    for (int i = 1; i <= 12; ++i)
      many += "  - regex: r" + QByteArray::number(i) + "\n";
    QString manyNote = "12 matches without a single trigger were not exported:";
    for (int i = 1; i <= 10; ++i)
      manyNote += "\r\n  regex: r" + QString::number(i);
    QTest::newRow("more than ten") << many << manyNote + "\r\n  and 2 more";
  }
  void skippedNote()
  {
    QFETCH(QByteArray, yaml);
    QFETCH(QString, note);
    auto doc = TYamlDocument::LoadFromBytes(yaml);
    QCOMPARE(CsvExport::SkippedNote(ReadMatchRecords(*doc)), note);
  }

  // The report of the real window names what the CSV does not hold.
  void dialogReportsSkipped()
  {
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("out");
    QFile fixture(Fixture("mixed.yml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    env.writeFile(env.work("mixed.yml"), fixture.readAll());
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("mixed.yml")));
    Dialogs::DialogScript script;
    script.path(env.path("out")).answer(Dialogs::Answer::No);
    QVERIFY(RunExport(*w, [&](TfCvCsv *dlg) { QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton); }));
    QCOMPARE(script.questions().size(), 2);
    QCOMPARE(script.questions().at(1).caption, QString("CSV file created"));
    QCOMPARE(script.questions().at(1).text,
             "CSV file created from match file:\r\n" + QDir::toNativeSeparators(env.path("out/mixed.csv")) +
                 "\r\n2 matches without a single trigger were not exported:\r\n  triggers: :a, :b\r\n"
                 "  regex: :d(?P<n>\\d+)\r\nDo you want to open the folder now?");
  }

  // The export through the real window: folder question, file written, confirmation.
  void dialogExport()
  {
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("out");
    env.writeFile(env.work("m.yml"), "matches:\n  - trigger: a\n    replace: b\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("m.yml")));
    QVERIFY(w->miCvCsv->isEnabled());
    Dialogs::DialogScript script;
    script.path(env.path("out")).answer(Dialogs::Answer::No);
    QString status;
    QVERIFY(RunExport(*w, [&](TfCvCsv *dlg) {
      QCOMPARE(dlg->windowTitle(), QString("Convert to CSV"));
      status = dlg->StatusBar->currentMessage();
      QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton);
    }));
    QCOMPARE(status, QString("Current file: m.yml"));
    QCOMPARE(env.readFile(env.path("out/m.csv")), kBom + kHeader + "\"a\",\"b\",,,\r\n");
    QCOMPARE(script.questions().size(), 2);
    QCOMPARE(script.questions().at(0).type, Dialogs::QuestionType::SelectFolder);
    QCOMPARE(script.questions().at(0).caption, QString("Select destination folder for CSV file"));
    // The chooser starts in a folder that exists: the file's, the active one.
    QCOMPARE(script.questions().at(0).folder, env.work());
    QCOMPARE(script.questions().at(1).caption, QString("CSV file created"));
    QCOMPARE(script.questions().at(1).text, "CSV file created from match file:\r\n" +
                                                QDir::toNativeSeparators(env.path("out/m.csv")) +
                                                "\r\nDo you want to open the folder now?");
    QVERIFY(script.unexpected().isEmpty());
  }

  void dialogReplaceQuestion_data()
  {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No keeps the old CSV") << false;
    QTest::newRow("Yes replaces it") << true;
  }
  void dialogReplaceQuestion()
  {
    QFETCH(bool, replace);
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("out");
    env.writeFile(env.work("m.yml"), "matches:\n  - trigger: a\n");
    env.writeFile(env.path("out/m.csv"), "old");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("m.yml")));
    Dialogs::DialogScript script;
    script.path(env.path("out")).answer(replace ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    if (replace)
      script.answer(Dialogs::Answer::No);
    QVERIFY(RunExport(*w, [&](TfCvCsv *dlg) { QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton); }));
    QCOMPARE(script.questions().at(1).caption, QString("Confirm replace"));
    QVERIFY(script.questions().at(1).text.contains(QDir::toNativeSeparators(env.path("out/m.csv"))));
    QCOMPARE(env.readFile(env.path("out/m.csv")), replace ? kBom + kHeader + "\"a\",,,,\r\n" : QByteArray("old"));
    QCOMPARE(script.questions().size(), replace ? 3 : 2);
  }

  void dialogFolderCancelled()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("m.yml"), "matches:\n  - trigger: a\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("m.yml")));
    Dialogs::DialogScript script;
    script.pathCancel();
    QVERIFY(RunExport(*w, [&](TfCvCsv *dlg) { QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton); }));
    QCOMPARE(script.questions().size(), 1);
    QVERIFY(QDir(env.work()).entryList({"*.csv"}).isEmpty());
  }

  // A tab with unsaved edits asks first: Yes saves and exports the saved text, No exports the
  // file as it is on disk, Cancel stops before the dialog.
  void unsavedEdits_data()
  {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("rows");
    QTest::newRow("Yes") << int(Dialogs::Answer::Yes) << QByteArray("\"edited\",,,,\r\n");
    QTest::newRow("No") << int(Dialogs::Answer::No) << QByteArray("\"disk\",,,,\r\n");
    QTest::newRow("Cancel") << int(Dialogs::Answer::Cancel) << QByteArray();
  }
  void unsavedEdits()
  {
    QFETCH(int, answer);
    QFETCH(QByteArray, rows);
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("out");
    env.writeFile(env.work("m.yml"), "matches:\n  - trigger: disk\n");
    auto w = env.window();
    w->show();
    TfEdit *frame = w->OpenFile(env.work("m.yml"));
    QVERIFY(frame);
    frame->Memo1->setText("matches:\n  - trigger: edited\n");
    QVERIFY(frame->Modified());
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer(answer));
    if (!rows.isEmpty())
      script.path(env.path("out")).answer(Dialogs::Answer::No);
    const bool shown = RunExport(*w, [&](TfCvCsv *dlg) { QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton); });
    QCOMPARE(shown, !rows.isEmpty());
    QCOMPARE(script.questions().at(0).caption, QString("Confirm save"));
    if (rows.isEmpty())
      QVERIFY(!QFile::exists(env.path("out/m.csv")));
    else
      QCOMPARE(env.readFile(env.path("out/m.csv")), kBom + kHeader + rows);
    QVERIFY(script.unexpected().isEmpty());
  }

  void dialogYamlError()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("bad.yml"), "matches:\n  - trigger: [a\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("bad.yml")));
    QVERIFY(w->miCvCsv->isEnabled());
    Dialogs::DialogScript script;
    bool stayed = false;
    QVERIFY(RunExport(*w, [&](TfCvCsv *dlg) {
      QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton);
      stayed = dlg->isVisible() && dlg->PopError->isVisible();
      QCOMPARE(dlg->StatusBar->currentMessage(), QString("YAML parser error encountered in current file"));
    }));
    QVERIFY(stayed);
    QVERIFY(script.questions().isEmpty());
    QVERIFY(FViewer->ErrorText().startsWith("YAML parser error on loading file:\r\n" +
                                            QDir::toNativeSeparators(env.work("bad.yml")) +
                                            "\r\nError message with line and column number:\r\n("));
  }

  // The current file is gone or cannot be read (a link to a file whose reading fails: the tests
  // run as root), or a named pipe took its place, before the command or while the dialog is
  // open: the message says the file was not read, with the system's reason, as the YAML tools
  // say it; the pipe is never opened for reading, no parser error is reported and nothing is
  // written.
  void fileNotRead_data()
  {
    QTest::addColumn<bool>("beforeCommand");
    QTest::addColumn<QString>("make");  // what takes the file's place: nothing, a link, a named pipe
    QTest::addColumn<QString>("reason");
    for (const bool before : {true, false}) {
      const char *when = before ? "before the command" : "while the dialog is open";
      QTest::addRow("gone %s", when) << before << "gone" << "Cannot open file \"<path>\": No such file or directory";
      QTest::addRow("not readable %s", when) << before << "link" << "Cannot read file \"<path>\": Input/output error";
      QTest::addRow("named pipe %s", when)
          << before << "fifo" << "Cannot open file \"<path>\": It is a named pipe (FIFO), not a regular file";
    }
  }
  void fileNotRead()
  {
    QFETCH(bool, beforeCommand);
    QFETCH(QString, make);
    QFETCH(QString, reason);
    EditorTestEnv env;
    env.writeIni();
    QDir(env.path()).mkpath("out");
    const QString path = env.work("m.yml");
    env.writeFile(path, "matches:\n  - trigger: a\n    replace: A\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(path));
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    FViewer->SetStatusMsg(QStringLiteral("earlier status"));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK).path(env.path("out")).answer(Dialogs::Answer::No);
    std::unique_ptr<specialfiles::FifoWatch> watch;
    bool placed = true;
    auto replace = [&] {
      placed = QFile::remove(path);
      if (make == QLatin1String("link"))
        placed = placed && QFile::link(QStringLiteral("/proc/self/mem"), path);
      if (make == QLatin1String("fifo")) {
        placed = placed && specialfiles::makeFifo(path);
        watch = std::make_unique<specialfiles::FifoWatch>(path);
      }
    };
    if (beforeCommand)
      replace();
    bool stayed = false;
    QString status;
    const bool opened = RunExport(*w, [&](TfCvCsv *dlg) {
      replace();
      QTest::mouseClick(dlg->BtnCvCsv, Qt::LeftButton);
      stayed = dlg->isVisible() && !dlg->PopError->isVisible();
      status = dlg->StatusBar->currentMessage();
    });
    QVERIFY(placed);
    if (watch)
      QVERIFY2(!watch->readerSeen(), "the named pipe was opened for reading");
    QCOMPARE(opened, !beforeCommand);
    if (!beforeCommand) {
      QVERIFY(stayed);
      QCOMPARE(status, QString("Current file: m.yml"));
    }
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QString("File not read"));
    QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Error);
    QCOMPARE(script.questions().at(0).text, "This file could not be read:\r\n" + QString(reason).replace("<path>", path));
    QVERIFY(!QFile::exists(env.path("out/m.csv")));
    QCOMPARE(FViewer->ErrorText(), QString("earlier text"));
    QCOMPARE(FViewer->StatusMsg(), QString("earlier status"));
  }

  void noMatchesSection()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("n.yml"), "imports: []\n");
    auto w = env.window();
    QVERIFY(w->OpenFile(env.work("n.yml")));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    QVERIFY(!RunExport(*w, [](TfCvCsv *) {}));
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).text, QString("No matches section found in current file"));
  }

  // What the file information reads of the same records.
  void recordFacts()
  {
    auto doc = TYamlDocument::LoadFromBytes("matches:\n"
                                            "  - trigger: a\n    form: x\n    vars:\n"
                                            "      - {name: f, type: form}\n      - {name: s, type: script}\n"
                                            "      - {name: h, type: shell}\n      - {name: e, type: echo}\n"
                                            "      - not a mapping\n"
                                            "  - regex: r\n  - triggers: [b]\n  - plain item\n");
    const TMatchRecords r = ReadMatchRecords(*doc);
    QCOMPARE(r.size(), 4);
    QVERIFY(r[0].IsMapping && r[0].Trigger.Present && r[0].HasForm && !r[0].HasRegex && !r[0].HasTriggers);
    QCOMPARE(r[0].FormVars, 1);
    QCOMPARE(r[0].ScriptVars, 1);
    QCOMPARE(r[0].ShellVars, 1);
    QVERIFY(r[1].HasRegex && !r[1].Trigger.Present);
    QVERIFY(r[2].HasTriggers);
    QVERIFY(!r[3].IsMapping && !r[3].Trigger.Present);
  }

  void csvPath()
  {
    QCOMPARE(CsvExport::CsvPath("/out", "/in/my.base.yml"), QString("/out/my.base.csv"));
    QCOMPARE(CsvExport::CsvPath("/out/", "/in/plain"), QString("/out/plain.csv"));
  }
};

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
