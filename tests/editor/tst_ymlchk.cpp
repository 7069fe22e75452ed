// The YAML check, driven through its dialog offscreen over the fixtures in tests/fixtures/checks.
#include "CheckTestUtil.h"
#include "Checks.h"
#include "Dialogs.h"
#include "FilePaths.h"
#include "../common/RawNames.h"
#include "SyntaxMemo.h"
#include "fError.h"
#include "fYmlChk.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
using checktest::Fixture;
QString Entry(const QString &path, const QString &message) {
  return QStringList{QStringLiteral("YAML parser error on loading file:"), path,
                     QStringLiteral("Error message with line and column number:"), message, QStringLiteral("---")}
             .join(QStringLiteral("\r\n")) +
         QStringLiteral("\r\n");
}
}  // namespace

class TestYmlChk : public QObject {
  Q_OBJECT
  QTemporaryDir FHome;
  TfError *FViewer = nullptr;

private slots:
  void initTestCase() {
    QVERIFY(FHome.isValid());
    checktest::PointXdgInto(FHome);
    FViewer = new TfError(TErrorViewerProgram::Matchsmith);
    FViewer->SetHelpHost(QStringLiteral("help.example.org"));
  }
  void cleanupTestCase() { delete FViewer; }

  // The opening text names the viewer's help page, over https, as a Ctrl-click link.
  void initialText() {
    TfYmlChk dlg(Fixture(QStringLiteral("two")));
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Check for YAML parser errors"));
    const QString link = QStringLiteral("https://help.example.org/support/troubleshoot/#yaml-parser-errors");
    QCOMPARE(dlg.MemoChk->text(),
             QStringLiteral("This function will check all match files in\nthe active folder for YAML parser errors.\n\n"
                            "For more information on YAML parser errors \nCtrl-click to visit the following link:\n") +
                 link + QStringLiteral("\n\n"));
    QVERIFY(dlg.MemoChk->isReadOnly());
    QCOMPARE(dlg.MemoChk->linkAt(int(dlg.MemoChk->text().indexOf(link)) + 3), link);
    QVERIFY(dlg.PopError->isHidden());
  }

  void check_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("viewerStatus");
    QTest::addColumn<QStringList>("entries");  // file, message, ...
    QTest::newRow("none") << "two" << "No errors found" << QString() << QStringList();
    QTest::newRow("one") << "onebad" << "Parser error in one match file" << "YAML parser error encountered in match file"
                         << QStringList{"bad.yml", "(4:1) did not find expected ',' or ']' (while parsing a flow sequence)"};
    QTest::newRow("two") << "twobad" << "Parser error in 2 match files"
                         << "YAML parser errors encountered in 2 match files"
                         << QStringList{"bad1.yml", "(3:3) did not find expected '-' indicator (while parsing a block collection)",
                                        "bad2.yml", "(3:1) found unexpected end of stream (while scanning a quoted scalar)"};
  }
  void check() {
    QFETCH(QString, folder);
    QFETCH(QString, status);
    QFETCH(QString, viewerStatus);
    QFETCH(QStringList, entries);
    const QString path = Fixture(folder);
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    FViewer->SetStatusMsg(QStringLiteral("earlier status"));
    const QString cwd = QDir::currentPath();
    TfYmlChk dlg(path);
    dlg.show();
    const QString intro = dlg.MemoChk->text();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(dlg.StatusBar->currentMessage(), status);
    QVERIFY(!dlg.BtnChk->isEnabled());  // one check per dialog
    QCOMPARE(QDir::currentPath(), cwd);
    if (entries.isEmpty()) {
      QCOMPARE(dlg.MemoChk->text(),
               QStringLiteral("No YAML parser errors in match files in:\n") + QDir::toNativeSeparators(path));
      QVERIFY(dlg.PopError->isHidden());
      QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
      QCOMPARE(FViewer->StatusMsg(), QStringLiteral("earlier status"));
      return;
    }
    QString expected;
    for (int i = 0; i + 1 < entries.size(); i += 2)
      expected += Entry(path + QLatin1Char('/') + entries[i], entries[i + 1]);
    QCOMPARE(FViewer->ErrorText(), expected);
    QCOMPARE(FViewer->StatusMsg(), viewerStatus);
    QVERIFY(!dlg.PopError->isHidden());
    // The box names the files that failed.
    QStringList names;
    for (int i = 0; i + 1 < entries.size(); i += 2)
      names << entries[i];
    QCOMPARE(dlg.MemoChk->text(), (names.size() == 1 ? QStringLiteral("YAML parser error in match file:\n")
                                                     : QStringLiteral("YAML parser errors in match files:\n")) +
                                      names.join(QLatin1Char('\n')) + QStringLiteral("\n\nin folder:\n") +
                                      QDir::toNativeSeparators(path));
    QVERIFY(dlg.MemoChk->isReadOnly());
    QVERIFY(intro != dlg.MemoChk->text());
    QTest::mouseClick(dlg.PopError, Qt::LeftButton);
    QVERIFY(FViewer->isVisible());
    QCOMPARE(FViewer->StatusBar->currentMessage(), viewerStatus);
    FViewer->hide();
  }

  // A listed file that cannot be read (here a link to a file whose reading fails, since the
  // tests run as root) is said to be not read, with the system's reason; it is no parser error.
  void notRead_data() {
    QTest::addColumn<bool>("withBroken");  // a file that is not YAML beside it
    QTest::addColumn<QString>("status");
    QTest::newRow("alone") << false << "File not read";
    QTest::newRow("beside a broken file") << true << "Parser error in one match file";
  }
  void notRead() {
    QFETCH(bool, withBroken);
    QFETCH(QString, status);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(Fixture(QStringLiteral("two/a.yml")), dir.filePath(QStringLiteral("a.yml"))));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QStringLiteral("gone.yml"))));
    if (withBroken)
      QVERIFY(QFile::copy(Fixture(QStringLiteral("onebad/bad.yml")), dir.filePath(QStringLiteral("bad.yml"))));
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    TfYmlChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(script.questions().size(), 1);
    const Dialogs::Question q = script.questions().at(0);
    QCOMPARE(q.caption, QStringLiteral("File not read"));
    QCOMPARE(q.kind, Dialogs::Kind::Error);
    QCOMPARE(q.text, QStringLiteral("This file could not be read:\r\nCannot read file \"") +
                         dir.filePath(QStringLiteral("gone.yml")) + QStringLiteral("\": Input/output error"));
    QCOMPARE(dlg.StatusBar->currentMessage(), status);
    // The report names the file, which stays after the box is gone.
    QVERIFY2(dlg.MemoChk->text().endsWith(QStringLiteral("\n\n1 match file could not be read:\ngone.yml")),
             qPrintable(dlg.MemoChk->text()));
    if (!withBroken) {
      QVERIFY(dlg.PopError->isHidden());
      QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
      return;
    }
    QVERIFY(!dlg.PopError->isHidden());
    QCOMPARE(FViewer->ErrorText().count(QStringLiteral("YAML parser error on loading file:")), 1);
    QVERIFY(FViewer->ErrorText().contains(dir.filePath(QStringLiteral("bad.yml"))));
    QVERIFY(!FViewer->ErrorText().contains(QStringLiteral("gone.yml")));
  }

  // Several files not read: the report counts them and names each, in the order of the listing.
  void notReadNamed() {
    QTemporaryDir dir;
    QVERIFY(QFile::copy(Fixture(QStringLiteral("two/a.yml")), dir.filePath(QStringLiteral("a.yml"))));
    for (const char *name : {"m1.yml", "m2.yml"})
      QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QString::fromLatin1(name))));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    TfYmlChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(script.questions().size(), 1);
    QCOMPARE(dlg.MemoChk->text(), QStringLiteral("No YAML parser errors in match files in:\n") +
                                      QDir::toNativeSeparators(dir.path()) +
                                      QStringLiteral("\n\n2 match files could not be read:\nm1.yml\nm2.yml"));
  }

  // Files that went away after the listing, or are no files, are not read: none is a parser error.
  void notReadFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("gone") << "gone.yml" << "Cannot open file \"%1\": No such file or directory";
    QTest::newRow("a folder") << "folder.yml" << "Cannot open file \"%1\": ";
    QTest::newRow("reading fails") << "mem.yml" << "Cannot read file \"%1\": Input/output error";
  }
  void notReadFiles() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.yml")));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QStringLiteral("mem.yml"))));
    const QString path = dir.filePath(name);
    for (int check = 0; check < 2; ++check) {
      TYamlErrorReport errors(TYamlErrorScope::MatchFiles);
      TMatchFileProblems notRead;
      TDupTable table;
      const int loaded = check == 0 ? YmlChkFiles({path}, errors, &notRead) : DupChkFiles({path}, table, errors, &notRead);
      QCOMPARE(loaded, 0);
      QVERIFY(errors.IsEmpty());
      QCOMPARE(notRead.NotRead.size(), 1);
      QVERIFY2(notRead.NotRead.at(0).startsWith(reason.arg(path)), qPrintable(notRead.NotRead.at(0)));
    }
  }

  // A name that is not UTF-8 is shown with U+FFFD in place of its bytes, as the file list shows
  // it, in the report, the viewer and the box; a file holding a NUL byte is a file not read,
  // with the reason, never a parser error.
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
    QFile bad(Fixture(QStringLiteral("onebad/bad.yml")));
    QVERIFY(bad.open(QIODevice::ReadOnly));
    QVERIFY(rawnames::writeFile(folder + "/bad" + bytes + ".yml", bad.readAll()));
    QVERIFY(rawnames::writeFile(folder + "/nul" + bytes + ".yml", QByteArray("a: b\n\0c: d\n", 11)));
    const QString shown = FilePaths::displayName(FilePaths::decodeName(bytes));
    QVERIFY(!shown.contains(QLatin1Char('?')));
    Dialogs::DialogScript script;
    script.answer(Dialogs::Answer::OK);
    TfYmlChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(script.questions().size(), 1);
    const Dialogs::Question q = script.questions().at(0);
    QCOMPARE(q.caption, QStringLiteral("File not read"));
    QCOMPARE(q.text, QStringLiteral("This file could not be read:\r\nCannot open file \"") + dir.path() +
                         QStringLiteral("/nul") + shown +
                         QStringLiteral(".yml\": It holds a NUL byte, so it is not a text file"));
    QCOMPARE(dlg.MemoChk->text(), QStringLiteral("YAML parser error in match file:\nbad") + shown +
                                      QStringLiteral(".yml\n\nin folder:\n") + dir.path() +
                                      QStringLiteral("\n\n1 match file could not be read:\nnul") + shown +
                                      QStringLiteral(".yml"));
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Parser error in one match file"));
    QVERIFY2(FViewer->ErrorText().contains(QStringLiteral("\r\n") + dir.path() + QStringLiteral("/bad") + shown +
                                           QStringLiteral(".yml\r\n")),
             qPrintable(FViewer->ErrorText()));
    QVERIFY(!FViewer->ErrorText().contains(QStringLiteral("nul")));
    FViewer->hide();
  }

  void emptyFolder() {
    QTemporaryDir dir;
    TfYmlChk dlg(dir.path());
    dlg.show();
    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("No errors found"));
    QVERIFY(dlg.PopError->isHidden());
  }

  void execute() {
    QString status;
    QTimer::singleShot(0, [&status] {
      auto *dlg = qobject_cast<TfYmlChk *>(QApplication::activeModalWidget());
      QVERIFY(dlg);
      QTest::mouseClick(dlg->BtnChk, Qt::LeftButton);
      status = dlg->StatusBar->currentMessage();
      QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
    });
    TfYmlChk::Execute(nullptr, Fixture(QStringLiteral("onebad")));
    QCOMPARE(status, QStringLiteral("Parser error in one match file"));
  }

  // Cancel while the files load leaves no half report: the text and the viewer stay as they
  // were and the check may run again, to its end.
  void cancelLeavesNoHalfReport() {
    QTemporaryDir dir;
    QVERIFY(checktest::WriteLargeMatchFile(dir.filePath(QStringLiteral("big.yml")), 24 * 1024 * 1024));
    QFile bad(dir.filePath(QStringLiteral("zbad.yml")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("matches:\n  - trigger: [\n");
    bad.close();
    FViewer->SetErrorText(QStringLiteral("earlier text"));
    TfYmlChk dlg(dir.path());
    dlg.show();
    const QString intro = dlg.MemoChk->text();
    QVERIFY(checktest::CancelWhenProgressShows(&dlg, QStringLiteral("YmlChkProgress"),
                                               [&] { QTest::mouseClick(dlg.BtnChk, Qt::LeftButton); }));
    QCOMPARE(dlg.MemoChk->text(), intro);
    QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier text"));
    QVERIFY(dlg.PopError->isHidden());
    QVERIFY(dlg.BtnChk->isEnabled());
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Check cancelled"));

    QTest::mouseClick(dlg.BtnChk, Qt::LeftButton);
    QVERIFY2(dlg.MemoChk->text().startsWith(QStringLiteral("YAML parser error in match file:\nzbad.yml\n")),
             qPrintable(dlg.MemoChk->text()));
    QVERIFY(!dlg.BtnChk->isEnabled());
    QCOMPARE(dlg.StatusBar->currentMessage(), QStringLiteral("Parser error in one match file"));
  }
};

QTEST_MAIN(TestYmlChk)
#include "tst_ymlchk.moc"
