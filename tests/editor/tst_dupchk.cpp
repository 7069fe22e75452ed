// The duplicate-trigger check, driven through its dialog offscreen over the fixtures in
// tests/fixtures/checks.
#include "CheckTestUtil.h"
#include "Dialogs.h"
#include "FilePaths.h"
#include "../common/RawNames.h"
#include "fDupChk.h"
#include "fError.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include "SyntaxMemo.h"
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
using checktest::Fixture;
QString Lines(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
}  // namespace

class TestDupChk : public QObject {
  Q_OBJECT
  QTemporaryDir FHome;
  TfError *FViewer = nullptr;

private slots:
  void initTestCase() {
    QVERIFY(FHome.isValid());
    checktest::PointXdgInto(FHome);
    FViewer = new TfError(TErrorViewerProgram::Matchsmith);
    QCOMPARE(fError, FViewer);
  }
  void cleanupTestCase() { delete FViewer; }
  void init() {
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    FViewer->SetStatusMsg(QStringLiteral("earlier status"));
  }

  void initialState() {
    TfDupChk dlg(Fixture(QStringLiteral("two")));
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Check for duplicate triggers"));
    QVERIFY(dlg.MemoChk->isReadOnly());
    QVERIFY(dlg.MemoChk->text().startsWith(
        QStringLiteral("This function will generate a report on\nduplicate triggers in matches from the\n"
                       "match files in the active folder. \n")));
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Check"));
    QVERIFY(dlg.PopError->isHidden());
    QCOMPARE(dlg.StatusBar->currentMessage(), QString());
    QVERIFY(!dlg.windowIcon().isNull());
  }

  // The whole report of two files: first occurrence order, the same file twice, a regex equal
  // to a trigger, letter case, list items that are no text, and a subfolder that is not read.
  void reportOfTwoFiles() {
    const QString folder = Fixture(QStringLiteral("two"));
    TfDupChk dlg(folder);
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    const QString expected = Lines({
        QStringLiteral("DUPLICATE TRIGGER REPORT"),
        QStringLiteral("Folder:\r\n") + QDir::toNativeSeparators(folder),
        QStringLiteral("Number of valid match files: 2"),
        QString(),
        QStringLiteral("Trigger \":hello\" appears in:"),
        QStringLiteral("  \u2022 a.yml"),
        QStringLiteral("  \u2022 b.yml"),
        QString(),
        QStringLiteral("Trigger \":bye\" appears in:"),
        QStringLiteral("  \u2022 a.yml"),
        QStringLiteral("  \u2022 a.yml"),
        QString(),
        QStringLiteral("Trigger \":hey\" appears in:"),
        QStringLiteral("  \u2022 a.yml"),
        QStringLiteral("  \u2022 b.yml"),
        QString(),
        QStringLiteral("Trigger \":multi\" appears in:"),
        QStringLiteral("  \u2022 a.yml"),
        QStringLiteral("  \u2022 b.yml"),
        QString(),
        QStringLiteral("SUMMARY"),
        QStringLiteral("Unique triggers: 8"),
        QStringLiteral("Duplicate triggers: 4"),
    });
    QCOMPARE(dlg.ReportText(), expected);
    QString shown = expected;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(dlg.MemoChk->text(), shown);
    QVERIFY(dlg.PopError->isHidden());
    QCOMPARE(dlg.StatusBar->currentMessage(), QString());
    QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));  // a clean check leaves the viewer alone

    // The button now copies the report, and stays a copy button.
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Copy"));
    QCOMPARE(dlg.BtnChk->toolTip(), QStringLiteral("Copy report to clipboard"));
    QVERIFY(dlg.BtnChk->isEnabled());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Copy"));
    QCOMPARE(dlg.ReportText(), expected);  // copying does not check again
  }

  // The same folder checked twice by two dialogs gives the same text (no hash order).
  void reportIsStable() {
    QString first;
    for (int i = 0; i < 2; ++i) {
      TfDupChk dlg(Fixture(QStringLiteral("two")));
      dlg.show();
      QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
      if (i == 0)
        first = dlg.ReportText();
      else
        QCOMPARE(dlg.ReportText(), first);
    }
  }

  void emptyFolder_data() {
    QTest::addColumn<bool>("withOtherFiles");
    QTest::newRow("nothing") << false;
    QTest::newRow("no yml files") << true;
  }
  void emptyFolder() {
    QFETCH(bool, withOtherFiles);
    QTemporaryDir dir;
    if (withOtherFiles) {
      QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub.yml")));  // a folder, not a file
      QFile f(dir.filePath(QStringLiteral("notes.yaml.txt")));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("matches:\n  - trigger: x\n");
    }
    TfDupChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(dlg.ReportText(), Lines({QStringLiteral("DUPLICATE TRIGGER REPORT"),
                                      QStringLiteral("Folder:\r\n") + QDir::toNativeSeparators(dir.path()),
                                      QStringLiteral("Number of valid match files: 0"), QString(),
                                      QStringLiteral("SUMMARY"), QStringLiteral("Unique triggers: 0"),
                                      QStringLiteral("Duplicate triggers: 0")}));
    QVERIFY(dlg.PopError->isHidden());
    QVERIFY(dlg.BtnChk->isEnabled());
  }

  // One broken file of three: left out of the report, told in the status bar and the viewer;
  // the report of the other two is shown and its Copy works.
  void oneBrokenOfThree() {
    const QString folder = Fixture(QStringLiteral("onebad"));
    TfDupChk dlg(folder);
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(dlg.ReportText(), Lines({QStringLiteral("DUPLICATE TRIGGER REPORT"),
                                      QStringLiteral("Folder:\r\n") + QDir::toNativeSeparators(folder),
                                      QStringLiteral("Number of valid match files: 2"), QString(),
                                      QStringLiteral("Trigger \":one\" appears in:"),
                                      QStringLiteral("  \u2022 good1.yml"), QStringLiteral("  \u2022 good2.yml"),
                                      QString(), QStringLiteral("SUMMARY"), QStringLiteral("Unique triggers: 1"),
                                      QStringLiteral("Duplicate triggers: 1")}));
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Report excludes any file affected by YAML parser error"));
    QVERIFY(!dlg.PopError->isHidden());
    QCOMPARE(dlg.PopError->text(), QStringLiteral("YAML parser error !"));
    // A report without the broken file is not copied.
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Copy"));
    QVERIFY(!dlg.BtnChk->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(FViewer->ErrorText(),
             Lines({QStringLiteral("YAML parser error on loading file:"), folder + QStringLiteral("/bad.yml"),
                    QStringLiteral("Error message with line and column number:"),
                    QStringLiteral("(4:1) did not find expected ',' or ']' (while parsing a flow sequence)"),
                    QStringLiteral("---")}));
    QCOMPARE(FViewer->StatusMsg(), QStringLiteral("YAML parser error encountered in match file"));

    // The box drops the viewer down, whose status bar shows the status line.
    QTest::mouseClick(dlg.PopError, Qt::LeftButton);
    QVERIFY(FViewer->isVisible());
    QCOMPARE(FViewer->StatusBar->currentMessage(), QStringLiteral("YAML parser error encountered in match file"));
    FViewer->hide();
  }

  void twoBroken() {
    const QString folder = Fixture(QStringLiteral("twobad"));
    TfDupChk dlg(folder);
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QVERIFY(dlg.ReportText().contains(QStringLiteral("Number of valid match files: 1\r\n")));
    QCOMPARE(FViewer->StatusMsg(), QStringLiteral("YAML parser errors encountered in 2 match files"));
    const QString text = FViewer->ErrorText();
    QVERIFY(text.indexOf(folder + QStringLiteral("/bad1.yml")) >= 0);
    QVERIFY(text.indexOf(folder + QStringLiteral("/bad1.yml")) < text.indexOf(folder + QStringLiteral("/bad2.yml")));
    QCOMPARE(text.count(QStringLiteral("\r\n---\r\n")), 2);
  }

  // A listed file that cannot be read (a link to a file whose reading fails: the tests run as
  // root) is left out of the report and said to be not read, with the system's reason, in a box
  // and in the report's summary; the parser error box stays hidden.
  void notRead_data() {
    QTest::addColumn<QStringList>("links");
    QTest::newRow("one file") << QStringList{"mem.yml"};
    QTest::newRow("two files") << QStringList{"mem.yml", "more.yml"};
  }
  void notRead() {
    QFETCH(QStringList, links);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(Fixture(QStringLiteral("onebad/good1.yml")), dir.filePath(QStringLiteral("good1.yml"))));
    for (const QString &name : links)
      QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(name)));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    TfDupChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(script.questions().size(), 1);
    // In the order of the files' names, as the report's.
    QStringList unread, reasons;
    for (const QString &name : links) {
      unread << QStringLiteral("  \u2022 ") + name;
      reasons << QStringLiteral("Cannot read file \"") + dir.filePath(name) + QStringLiteral("\": Input/output error");
    }
    const bool one = links.size() == 1;
    QCOMPARE(script.questions().at(0).caption, one ? QStringLiteral("File not read") : QStringLiteral("Files not read"));
    QCOMPARE(script.questions().at(0).text,
             (one ? QStringLiteral("This file could not be read:\r\n") : QStringLiteral("These files could not be read:\r\n")) +
                 reasons.join(QStringLiteral("\r\n")));
    QVERIFY(dlg.ReportText().contains(QStringLiteral("Number of valid match files: 1\r\n")));
    // The report's summary names the files too.
    QVERIFY2(dlg.ReportText().endsWith(QStringLiteral("Duplicate triggers: 0\r\nFiles not read: %1\r\n").arg(links.size()) +
                                       unread.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")),
             qPrintable(dlg.ReportText()));
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Report excludes any file that could not be read"));
    QVERIFY(dlg.PopError->isHidden());
    QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
    QVERIFY(!dlg.BtnChk->isEnabled());
  }

  // A name that is not UTF-8 is shown with U+FFFD in place of its bytes, as the file list shows
  // it; a file holding a NUL byte is a file not read, named in the box with the reason and in the
  // report's summary.
  void namesAndNulFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << QByteArray("plain");
    for (const QByteArray &b : rawnames::byteSequences())
      QTest::newRow(b.toHex().constData()) << b;
  }
  void namesAndNulFiles() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray match("matches:\n  - trigger: \":same\"\n    replace: \"x\"\n");
    QVERIFY(rawnames::writeFile(folder + "/a" + bytes + ".yml", match));
    QVERIFY(rawnames::writeFile(folder + "/b" + bytes + ".yml", match));
    QVERIFY(rawnames::writeFile(folder + "/nul" + bytes + ".yml", QByteArray("a: b\n\0c: d\n", 11)));
    const QString shown = FilePaths::displayName(FilePaths::decodeName(bytes));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    TfDupChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(script.questions().at(0).caption, QStringLiteral("File not read"));
    QCOMPARE(script.questions().at(0).text, QStringLiteral("This file could not be read:\r\nCannot open file \"") +
                                                dir.path() + QStringLiteral("/nul") + shown +
                                                QStringLiteral(".yml\": It holds a NUL byte, so it is not a text file"));
    const QString report = dlg.ReportText();
    QVERIFY2(report.contains(QStringLiteral("Number of valid match files: 2\r\n")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("Trigger \":same\" appears in:\r\n  \u2022 a") + shown +
                             QStringLiteral(".yml\r\n  \u2022 b") + shown + QStringLiteral(".yml\r\n")),
             qPrintable(report));
    QVERIFY2(report.endsWith(QStringLiteral("Files not read: 1\r\n  \u2022 nul") + shown + QStringLiteral(".yml\r\n")),
             qPrintable(report));
    QVERIFY(dlg.PopError->isHidden());
  }

  // The entry point the main window calls shows the dialog modally on the folder it is given.
  void execute() {
    QString report;
    QTimer::singleShot(0, [&report] {
      auto *dlg = qobject_cast<TfDupChk *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QTest::mouseClick(dlg->BtnChk, Qt::LeftButton);
      report = dlg->ReportText();
      QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
    });
    TfDupChk::Execute(nullptr, Fixture(QStringLiteral("onebad")));
    QVERIFY(report.contains(QStringLiteral("Trigger \":one\" appears in:")));
    QVERIFY(!QApplication::activeModalWidget());
  }

  // A report of tens of thousands of lines is shown whole, line for line the report's text.
  void longReportIsWhole() {
    QTemporaryDir dir;
    constexpr int Files = 200, Triggers = 150;
    for (int f = 0; f < Files; ++f) {
      QByteArray text("matches:\n");
      for (int t = 0; t < Triggers; ++t)
        text += "  - trigger: \":dup" + QByteArray::number(t) + "\"\n    replace: x\n";
      QFile out(dir.filePath(QStringLiteral("f%1.yml").arg(f, 3, 10, QLatin1Char('0'))));
      QVERIFY(out.open(QIODevice::WriteOnly));
      out.write(text);
    }
    TfDupChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QStringList lines{QStringLiteral("DUPLICATE TRIGGER REPORT"), QStringLiteral("Folder:\r\n") + QDir::toNativeSeparators(dir.path()),
                      QStringLiteral("Number of valid match files: %1").arg(Files), QString()};
    for (int t = 0; t < Triggers; ++t) {
      lines << QStringLiteral("Trigger \":dup%1\" appears in:").arg(t);
      for (int f = 0; f < Files; ++f)
        lines << QStringLiteral("  \u2022 f%1.yml").arg(f, 3, 10, QLatin1Char('0'));
      lines << QString();
    }
    lines << QStringLiteral("SUMMARY") << QStringLiteral("Unique triggers: %1").arg(Triggers)
          << QStringLiteral("Duplicate triggers: %1").arg(Triggers);
    const QString expected = Lines(lines);
    QCOMPARE(dlg.ReportText(), expected);
    QString shown = expected;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(dlg.MemoChk->text(), shown);
    QCOMPARE(dlg.MemoChk->lines(), int(lines.size()) + 2);  // the folder's own line, and the empty last line
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Copy"));
  }

  // Cancel while the files are read leaves no half report: the dialog is as before the check,
  // and a second check gives the whole report.
  void cancelLeavesNoHalfReport() {
    QTemporaryDir dir;
    QVERIFY(checktest::WriteLargeMatchFile(dir.filePath(QStringLiteral("big.yml")), 24 * 1024 * 1024));
    QFile small(dir.filePath(QStringLiteral("small.yml")));
    QVERIFY(small.open(QIODevice::WriteOnly));
    small.write("matches:\n  - trigger: \":t1\"\n    replace: again\n");
    small.close();
    TfDupChk dlg(dir.path());
    dlg.show();
    const QString intro = dlg.MemoChk->text();
    QVERIFY(checktest::CancelWhenProgressShows(&dlg, QStringLiteral("DupChkProgress"),
                                               [&] { QTest::mouseClick(dlg.BtnChk, Qt::LeftButton); }));
    QCOMPARE(dlg.MemoChk->text(), intro);
    QCOMPARE(dlg.ReportText(), QString());
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Check"));
    QVERIFY(dlg.BtnChk->isEnabled());
    QVERIFY(!dlg.Checked());
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Check cancelled"));

    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QVERIFY(dlg.Checked());
    QVERIFY2(dlg.ReportText().contains(QStringLiteral("Trigger \":t1\" appears in:\r\n  \u2022 big.yml\r\n  \u2022 small.yml\r\n")),
             qPrintable(dlg.ReportText().left(400)));
    QVERIFY(dlg.ReportText().endsWith(QStringLiteral("Duplicate triggers: 1\r\n")));
    QCOMPARE(dlg.BtnChk->text(), QStringLiteral("&Copy"));
  }

  // What the check of a large file took is given back once it is over (the report of its one
  // duplicate stays): the window does not keep it for the rest of the session.
  void largeFileGivesMemoryBack() {
    constexpr qint64 size = 48 * 1024 * 1024;
    QTemporaryDir dir;
    QVERIFY(checktest::WriteLargeMatchFile(dir.filePath(QStringLiteral("big.yml")), size));
    QFile twin(dir.filePath(QStringLiteral("twin.yml")));
    QVERIFY(twin.open(QIODevice::WriteOnly));
    twin.write("matches:\n  - trigger: \":t7\"\n    replace: again\n");
    twin.close();
    QString report;
    const std::optional<qint64> kept =
        checktest::KeptAfterCheck<TfDupChk>(dir.path(), 2 * 1024 * 1024, [&](TfDupChk &dlg) { report = dlg.ReportText(); });
    QVERIFY2(report.contains(QStringLiteral("Trigger \":t7\" appears in:")), qPrintable(report.left(2000)));
    if (!specialfiles::MemoryAsBuilt)
      QSKIP("the sanitizer keeps freed memory itself");
    QVERIFY(kept.has_value());
    // Kept before: several times the file's size.
    QVERIFY2(*kept < size / 1024, qPrintable(QString::number(*kept) + " KB kept after the check"));
  }
};

QTEST_MAIN(TestDupChk)
#include "tst_dupchk.moc"
