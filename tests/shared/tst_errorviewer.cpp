// The YAML error viewer, its entries and status lines, and the box that drops it down.
#include "fError.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <map>
#include <stdexcept>

namespace {

// Stands in for a program's YAML reader: the listed files fail with the given parser message.
struct TFailingLoader {
  std::map<QString, QString> Failures;
  QStringList Calls;
  void operator()(const QString &path) {
    Calls << path;
    const auto it = Failures.find(path);
    if (it != Failures.end())
      throw std::runtime_error(it->second.toStdString());
  }
};

}  // namespace

class UrlRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> Opened;
public slots:
  void open(const QUrl &url) { Opened << url; }
};

class TestErrorViewer : public QObject {
  Q_OBJECT

private slots:
  void init();
  void cleanup();
  void statusLines_data();
  void statusLines();
  void entryLayout_data();
  void entryLayout();
  void twoBrokenFilesInOneScan_data();
  void twoBrokenFilesInOneScan();
  void cleanScanShowsNothing();
  void copyDetails();
  void helpOpensHttpsPage_data();
  void helpOpensHttpsPage();
  void closeHidesViewer();
  void dropsDownOverModalDialog();
  void emptyViewerNotShown_data();
  void emptyViewerNotShown();
  void importedFilesStatus_data();
  void importedFilesStatus();
  void form();

private:
  TfError *FViewer = nullptr;
};

void TestErrorViewer::init() {
  FViewer = new TfError(TErrorViewerProgram::Matchsmith);
  QCOMPARE(fError, FViewer);
}

void TestErrorViewer::cleanup() {
  delete FViewer;
  FViewer = nullptr;
  QCOMPARE(fError, nullptr);
}

void TestErrorViewer::statusLines_data() {
  QTest::addColumn<int>("scope");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("status");
  using S = TYamlErrorScope;
  QTest::newRow("match files, one") << int(S::MatchFiles) << 1 << "YAML parser error encountered in match file";
  QTest::newRow("match files, 3") << int(S::MatchFiles) << 3 << "YAML parser errors encountered in 3 match files";
  QTest::newRow("imported, one") << int(S::ImportedFiles) << 1 << "YAML parser error encountered in imported file";
  QTest::newRow("imported, 2") << int(S::ImportedFiles) << 2 << "YAML parser errors encountered in 2 imported files";
  QTest::newRow("package files, one") << int(S::PackageFiles) << 1 << "YAML parser error encountered in package file";
  QTest::newRow("package files, 4") << int(S::PackageFiles) << 4
                                    << "YAML parser errors encountered in 4 package files";
  QTest::newRow("package matches, one") << int(S::PackageMatches) << 1
                                        << "YAML parser error encountered in a package file";
  QTest::newRow("package matches, 2") << int(S::PackageMatches) << 2
                                      << "YAML parser errors encountered in 2 package files";
  QTest::newRow("match list, one") << int(S::MatchListTab) << 1 << "YAML parser error on loading file";
  QTest::newRow("match list, 2") << int(S::MatchListTab) << 2 << "YAML parser errors encountered on loading 2 files";
  QTest::newRow("current file") << int(S::CurrentFile) << 1 << "YAML parser error encountered in current file";
  QTest::newRow("indentation") << int(S::Indentation) << 1 << "YAML parser error encountered on file indentation";
  QTest::newRow("word triggers") << int(S::WordTriggers) << 1
                                 << "YAML parser error encountered on applying word triggers";
  QTest::newRow("case propagation") << int(S::CasePropagation) << 1
                                    << "YAML parser error encountered on applying case propagation";
}

void TestErrorViewer::statusLines() {
  QFETCH(int, scope);
  QFETCH(int, count);
  QFETCH(QString, status);
  QCOMPARE(YamlErrorStatus(TYamlErrorScope(scope), count), status);
}

void TestErrorViewer::entryLayout_data() {
  QTest::addColumn<int>("heading");
  QTest::addColumn<bool>("several");
  QTest::addColumn<QString>("entry");
  using H = TYamlErrorHeading;
  QTest::newRow("loading, several files")
      << int(H::Loading) << true
      << "YAML parser error on loading file:\r\n/m/a.yml\r\nError message with line and column number:\r\n"
         "(2:5) oops\r\n---";
  QTest::newRow("loading, one file")
      << int(H::Loading) << false
      << "YAML parser error on loading file:\r\n/m/a.yml\r\nError message with line and column number:\r\n(2:5) oops";
  QTest::newRow("imports") << int(H::CheckingImports) << true
                           << "YAML parser error on checking for imports in file:\r\n/m/a.yml\r\n"
                              "Error message with line and column number:\r\n(2:5) oops\r\n---";
  QTest::newRow("package") << int(H::PackageNotLoaded) << true
                           << "Package not loaded due to YAML parser error in:\r\n/m/a.yml\r\n"
                              "Error message with line and column number:\r\n(2:5) oops\r\n---";
  QTest::newRow("word triggers") << int(H::ApplyingWordTriggers) << true
                                 << "YAML parser error on applying word triggers to file:\r\n/m/a.yml\r\n"
                                    "Error message with line and column number:\r\n(2:5) oops\r\n---";
  QTest::newRow("case propagation") << int(H::ApplyingCasePropagation) << true
                                    << "YAML parser error on applying case propagation to file:\r\n/m/a.yml\r\n"
                                       "Error message with line and column number:\r\n(2:5) oops\r\n---";
}

void TestErrorViewer::entryLayout() {
  QFETCH(int, heading);
  QFETCH(bool, several);
  QFETCH(QString, entry);
  QCOMPARE(YamlErrorEntry(TYamlErrorHeading(heading), "/m/a.yml", "(2:5) oops", several), entry);
}

void TestErrorViewer::twoBrokenFilesInOneScan_data() {
  QTest::addColumn<int>("scope");
  QTest::addColumn<QString>("status");
  QTest::newRow("YAML check") << int(TYamlErrorScope::MatchFiles) << "YAML parser errors encountered in 2 match files";
  QTest::newRow("match list tab") << int(TYamlErrorScope::MatchListTab)
                                  << "YAML parser errors encountered on loading 2 files";
}

void TestErrorViewer::twoBrokenFilesInOneScan() {
  QFETCH(int, scope);
  QFETCH(QString, status);
  // an error pane with its box, hidden as a pane is when the operation starts
  QWidget pane;
  auto *layout = new QVBoxLayout(&pane);
  auto *pop = new TPopError(&pane);
  layout->addWidget(pop);
  pane.show();
  pop->hide();

  TFailingLoader loader;
  loader.Failures["/m/b.yml"] = "(3:7) mapping values are not allowed in this context";
  loader.Failures["/m/d.yml"] = "(1:1) found character that cannot start any token";
  TYamlErrorReport report{TYamlErrorScope(scope)};
  const QStringList loaded = ScanYamlFiles({"/m/a.yml", "/m/b.yml", "/m/c.yml", "/m/d.yml"},
                                           TYamlErrorHeading::Loading, std::ref(loader), report);
  QCOMPARE(loader.Calls, QStringList({"/m/a.yml", "/m/b.yml", "/m/c.yml", "/m/d.yml"}));  // the scan goes on
  QCOMPARE(loaded, QStringList({"/m/a.yml", "/m/c.yml"}));
  QCOMPARE(report.Count(), 2);
  QVERIFY(report.Publish());
  pop->show();

  const QString text =
      "YAML parser error on loading file:\r\n/m/b.yml\r\nError message with line and column number:\r\n"
      "(3:7) mapping values are not allowed in this context\r\n---\r\n"
      "YAML parser error on loading file:\r\n/m/d.yml\r\nError message with line and column number:\r\n"
      "(1:1) found character that cannot start any token\r\n---\r\n";
  QCOMPARE(report.Text(), text);
  QCOMPARE(FViewer->ErrorText(), text);
  QCOMPARE(FViewer->MemoError->toPlainText(), QString(text).replace("\r\n", "\n"));
  QCOMPARE(FViewer->StatusMsg(), status);
  QVERIFY(!FViewer->isVisible());

  // the user opens the viewer from the box: it drops down under the box with the status line
  QVERIFY(pop->isVisible());
  QCOMPARE(pop->text(), QStringLiteral("YAML parser error !"));
  QTest::mouseClick(pop, Qt::LeftButton);
  QVERIFY(FViewer->isVisible());
  QCOMPARE(FViewer->StatusBar->currentMessage(), status);
  QCOMPARE(FViewer->pos(), pop->mapToGlobal(QPoint(0, pop->height())));
}

void TestErrorViewer::cleanScanShowsNothing() {
  FViewer->SetErrorText("earlier entry\r\n");
  FViewer->SetStatusMsg("earlier status");
  TFailingLoader loader;
  TYamlErrorReport report(TYamlErrorScope::MatchFiles);
  const QStringList loaded = ScanYamlFiles({"/m/a.yml", "/m/c.yml"}, TYamlErrorHeading::Loading, std::ref(loader), report);
  QCOMPARE(loaded.size(), 2);
  QVERIFY(report.IsEmpty());
  QVERIFY(!report.Publish());
  QCOMPARE(FViewer->ErrorText(), QStringLiteral("earlier entry\r\n"));
  QCOMPARE(FViewer->StatusMsg(), QStringLiteral("earlier status"));
  QVERIFY(!FViewer->isVisible());
}

void TestErrorViewer::copyDetails() {
  TYamlErrorReport report(TYamlErrorScope::CurrentFile, false);
  report.Add(TYamlErrorHeading::Loading, "/m/é.yml", "(4:2) did not find expected key");
  QVERIFY(report.Publish());
  FViewer->show();
  QCOMPARE(FViewer->StatusBar->currentMessage(), QStringLiteral("YAML parser error encountered in current file"));
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(FViewer->BtnCopy, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           QString::fromUtf8("YAML parser error on loading file:\r\n/m/é.yml\r\n"
                             "Error message with line and column number:\r\n(4:2) did not find expected key\r\n"));
  QCOMPARE(FViewer->StatusBar->currentMessage(), QStringLiteral("Error details copied to clipboard"));
  QVERIFY(FViewer->Tmr->isActive());
  QCOMPARE(FViewer->Tmr->interval(), 2000);
  FViewer->TmrCopyClear();  // what the timer does when it fires
  QCOMPARE(FViewer->StatusBar->currentMessage(), QString());
  QVERIFY(!FViewer->Tmr->isActive());
  // showing the viewer again shows the status line again
  QTest::mouseClick(FViewer->BtnCopy, Qt::LeftButton);
  FViewer->hide();
  FViewer->show();
  QCOMPARE(FViewer->StatusBar->currentMessage(), QStringLiteral("YAML parser error encountered in current file"));
  QVERIFY(!FViewer->Tmr->isActive());
  // a caller that fills the memo itself with CR LF text copies the same text
  FViewer->MemoError->setPlainText("one\r\ntwo\r\n");
  QTest::mouseClick(FViewer->BtnCopy, Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\r\ntwo\r\n"));
}

void TestErrorViewer::helpOpensHttpsPage_data() {
  QTest::addColumn<int>("program");
  QTest::addColumn<QString>("host");
  QTest::addColumn<QString>("url");
  QTest::newRow("Matchsmith") << int(TErrorViewerProgram::Matchsmith) << QString()
                              << "https://matchsmith.github.io/support/troubleshoot/#yaml-parser-errors";
  QTest::newRow("Matchdash") << int(TErrorViewerProgram::Matchdash) << QString()
                             << "https://matchdash.github.io/support/troubleshoot/#yaml-parser-errors";
  QTest::newRow("host setting") << int(TErrorViewerProgram::Matchsmith) << "help.example.org"
                                << "https://help.example.org/support/troubleshoot/#yaml-parser-errors";
  QTest::newRow("a host that is no host opens nothing")
      << int(TErrorViewerProgram::Matchsmith) << "evil.example/x?y=" << QString();
}

void TestErrorViewer::helpOpensHttpsPage() {
  QFETCH(int, program);
  QFETCH(QString, host);
  QFETCH(QString, url);
  UrlRecorder https, http;
  QDesktopServices::setUrlHandler("https", &https, "open");
  QDesktopServices::setUrlHandler("http", &http, "open");
  TfError viewer{TErrorViewerProgram(program)};
  if (!host.isEmpty())
    viewer.SetHelpHost(host);
  QTest::mouseClick(viewer.BtnHlp, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler("https");
  QDesktopServices::unsetUrlHandler("http");
  QCOMPARE(http.Opened.size(), 0);
  if (url.isEmpty())
    QCOMPARE(https.Opened.size(), 0);
  else
    QCOMPARE(https.Opened, QList<QUrl>({QUrl(url)}));
}

void TestErrorViewer::closeHidesViewer() {
  QPointer<TfError> viewer = FViewer;
  FViewer->show();
  QTest::mouseClick(FViewer->BtnClose, Qt::LeftButton);
  QVERIFY(!FViewer->isVisible());
  QVERIFY(viewer);
  FViewer->close();  // the title bar's close button hides it as well
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(viewer);
}

void TestErrorViewer::dropsDownOverModalDialog() {
  QDialog dialog;
  auto *layout = new QVBoxLayout(&dialog);
  auto *pop = new TPopError(&dialog);
  layout->addWidget(pop);
  dialog.open();  // modal, without a local event loop
  QVERIFY(QApplication::activeModalWidget() == &dialog);
  FViewer->SetErrorText(QStringLiteral("an entry\r\n"));
  QTest::mouseClick(pop, Qt::LeftButton);
  QVERIFY(FViewer->isVisible());
  QCOMPARE(FViewer->windowModality(), Qt::ApplicationModal);  // usable over the dialog
  FViewer->hide();
  dialog.reject();
  // a box of another viewer drops that one down
  TfError other(TErrorViewerProgram::Matchdash);
  other.SetErrorText(QStringLiteral("an entry\r\n"));
  QCOMPARE(fError, FViewer);
  TPopError box;
  box.SetPopupForm(&other);
  box.show();
  QTest::mouseClick(&box, Qt::LeftButton);
  QVERIFY(other.isVisible());
  QVERIFY(!FViewer->isVisible());
  QCOMPARE(other.windowModality(), Qt::NonModal);
}

// A click on a box whose viewer holds no entry opens nothing; its owner may fill the viewer
// just before it drops down.
void TestErrorViewer::emptyViewerNotShown_data() {
  QTest::addColumn<QString>("filled");  // what the box's owner puts into the viewer on the click
  QTest::newRow("nothing") << QString();
  QTest::newRow("blank lines") << QStringLiteral("\r\n\r\n");
  QTest::newRow("an entry") << QStringLiteral("YAML parser error on loading file:\r\n/m/b.yml\r\n");
}
void TestErrorViewer::emptyViewerNotShown() {
  QFETCH(QString, filled);
  TPopError box;
  box.show();
  FViewer->SetErrorText(QString());
  QObject::connect(&box, &TPopError::aboutToDropDown, [this, filled] { FViewer->SetErrorText(filled); });
  QTest::mouseClick(&box, Qt::LeftButton);
  QCOMPARE(FViewer->isVisible(), !filled.trimmed().isEmpty());
  FViewer->hide();
}

// An operation on imported files (the imports menu's check, the browser of imported matches)
// speaks of imported files, whichever file failed: one of the active folder that names the
// imports, or an imported one.
void TestErrorViewer::importedFilesStatus_data() {
  QTest::addColumn<QList<int>>("headings");
  QTest::addColumn<QString>("status");
  using H = TYamlErrorHeading;
  QTest::newRow("one imported") << QList<int>{int(H::PackageNotLoaded)} << "YAML parser error encountered in imported file";
  QTest::newRow("two imported") << QList<int>{int(H::PackageNotLoaded), int(H::PackageNotLoaded)}
                                << "YAML parser errors encountered in 2 imported files";
  QTest::newRow("folder file, loading") << QList<int>{int(H::Loading)} << "YAML parser error encountered in imported file";
  QTest::newRow("folder file, imports") << QList<int>{int(H::CheckingImports)}
                                        << "YAML parser error encountered in imported file";
  QTest::newRow("both") << QList<int>{int(H::PackageNotLoaded), int(H::Loading)}
                        << "YAML parser errors encountered in 2 imported files";
}
void TestErrorViewer::importedFilesStatus() {
  QFETCH(QList<int>, headings);
  QFETCH(QString, status);
  TYamlErrorReport report(TYamlErrorScope::ImportedFiles);
  for (int h : headings)
    report.Add(TYamlErrorHeading(h), QStringLiteral("/m/x.yml"), QStringLiteral("(1:1) x"));
  QCOMPARE(report.Status(), status);
}

void TestErrorViewer::form() {
  QCOMPARE(FViewer->windowTitle(), QStringLiteral("YAML parser error"));
  QCOMPARE(FViewer->size(), QSize(480, 256));
  QCOMPARE(FViewer->minimumSize(), FViewer->maximumSize());
  QVERIFY(FViewer->MemoError->isReadOnly());
  QCOMPARE(FViewer->BtnCopy->text(), QStringLiteral("&Copy details"));
  QCOMPARE(FViewer->BtnCopy->toolTip(), QStringLiteral("Copy error details to clipboard"));
  QCOMPARE(FViewer->BtnHlp->text(), QStringLiteral("&Help on error"));
  QCOMPARE(FViewer->BtnClose->text(), QStringLiteral("&Close"));
  QCOMPARE(FViewer->MemoError->palette().color(QPalette::Base), QColor(Qt::white));
  QVERIFY(!FViewer->windowIcon().isNull());
  QVERIFY(FViewer->findChild<QPlainTextEdit *>("MemoError"));
  QVERIFY(FViewer->findChild<QStatusBar *>("StatusBar"));
}

QTEST_MAIN(TestErrorViewer)
#include "tst_errorviewer.moc"
