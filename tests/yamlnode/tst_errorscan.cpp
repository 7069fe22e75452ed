// A folder scan through the node layer into the error viewer: the entries carry the real
// parser messages with their lines and columns.
#include "YamlNode.h"
#include "fError.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QtTest>

class TestErrorScan : public QObject {
  Q_OBJECT

private slots:
  void folderScan();
  void cleanFolder();
};

namespace {

const QString kFolder = QStringLiteral(MS_FIXTURES_DIR "/errorviewer");

// Joins each bare file name to the fixture folder, keeping the given order, so lists built here
// compare equal to the paths the scan returns.
QStringList YmlFiles(const QStringList &names) {
  QStringList paths;
  for (const QString &name : names)
    paths << QDir(kFolder).filePath(name);
  return paths;
}

// The built document is dropped at once; the scan only needs to know whether loading throws.
void LoadYaml(const QString &path) { TYamlDocument::LoadFromFile(path); }

}  // namespace

void TestErrorScan::folderScan() {
  TfError viewer;
  // QDir::Name sorts the listing, which fixes the order that both the returned paths and the error
  // entries follow.
  const QStringList files = QDir(kFolder).entryList({"*.yml"}, QDir::Files, QDir::Name);
  QCOMPARE(files, QStringList({"a_clean.yml", "b_broken.yml", "c_broken.yml", "d_clean.yml"}));
  TYamlErrorReport report(TYamlErrorScope::MatchFiles);
  // Only the paths whose load did not throw come back; the two broken files go into the report
  // instead.
  const QStringList loaded = ScanYamlFiles(YmlFiles(files), TYamlErrorHeading::Loading, LoadYaml, report);
  QCOMPARE(loaded, YmlFiles({"a_clean.yml", "d_clean.yml"}));
  // Publish returns true here because the report holds entries; in cleanFolder it returns false
  // for an empty report.
  QVERIFY(report.Publish(&viewer));
  const QString b = QDir(kFolder).filePath("b_broken.yml");
  const QString c = QDir(kFolder).filePath("c_broken.yml");
  // Each entry is a heading, the file path, a line announcing the position, then "(line:column)
  // message", all joined by CR LF and closed by a "---" line.
  QCOMPARE(viewer.ErrorText(),
           "YAML parser error on loading file:\r\n" + b +
               "\r\nError message with line and column number:\r\n"
               "(3:15) mapping values are not allowed in this context\r\n---\r\n"
               "YAML parser error on loading file:\r\n" + c +
               "\r\nError message with line and column number:\r\n"
               "(3:1) found character that cannot start any token (while scanning for the next token)\r\n---\r\n");
  TPopError box;
  box.show();
  // Clicking the pop-up is what brings the viewer up; the status line then names the count of
  // failed files and the MatchFiles scope.
  QTest::mouseClick(&box, Qt::LeftButton);
  QVERIFY(viewer.isVisible());
  QCOMPARE(viewer.StatusBar->currentMessage(), QStringLiteral("YAML parser errors encountered in 2 match files"));
}

void TestErrorScan::cleanFolder() {
  TfError viewer;
  TYamlErrorReport report(TYamlErrorScope::MatchListTab);
  ScanYamlFiles(YmlFiles({"a_clean.yml", "d_clean.yml"}), TYamlErrorHeading::Loading, LoadYaml, report);
  // With no failures nothing is published, so both the error text and the status message stay
  // empty.
  QVERIFY(!report.Publish(&viewer));
  QCOMPARE(viewer.ErrorText(), QString());
  QCOMPARE(viewer.StatusMsg(), QString());
}

QTEST_MAIN(TestErrorScan)
#include "tst_errorscan.moc"
