// "YML file information" on the real main window: the report of a file from the tab menu and from
// the file list, no file (no row, a placeholder row), a YAML error, and Copy.
#include "Dialogs.h"
#include "EditorTestEnv.h"
#include "fEdit.h"
#include "fError.h"
#include "fFileInfo.h"
#include "ReadableFile.h"

#include "../common/SpecialFiles.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {
const QByteArray kFile = "matches:\n"
                         "  - trigger: \":a\"\n"
                         "    replace: A\n"
                         "\n"
                         "  - {trigger: \":b\", replace: B}\n"
                         "  - regex: \"x(\\\\d)\"\n"
                         "    replace: \"{{0}}\"\n"
                         "  - triggers: [\":c\", \":d\"]\n"
                         "    form: \"[[v]]\"\n"
                         "    vars:\n"
                         "      - name: s\n"
                         "        type: script\n"
                         "      - name: f\n"
                         "        type: form\n";

QString Time(const QDateTime &t) { return QLocale::c().toString(t.toLocalTime(), "yyyy-MM-dd @ hh:mm ap"); }
}  // namespace

class TestFileInfo : public QObject {
  Q_OBJECT
  TfError *FViewer = nullptr;

  // Opens the file information through item and returns the memo's text; status gets the status.
  static QString Run(TfMain &w, QAction *item, QString *status = nullptr, bool *popError = nullptr)
  {
    QString text;
    QTimer timer;  // of this call only: nothing is left to fire later
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto *dlg = qobject_cast<TfFileInfo *>(QApplication::activeModalWidget());
      if (!dlg)
        return;
      text = dlg->MemoInfo->toPlainText();
      if (status)
        *status = dlg->StatusBar->currentMessage();
      if (popError)
        *popError = dlg->PopError->isVisible();
      QTest::mouseClick(dlg->BtnCopy, Qt::LeftButton);
      dlg->BtnClose->click();
    });
    timer.start(0);
    // The items are set when their menu opens, as the user opens it.
    if (item == w.iTabFileInfo)
      w.PopTabPopup();
    else
      w.PopFilePopup();
    item->trigger();
    return text;
  }

private slots:
  void initTestCase() { FViewer = new TfError(TErrorViewerProgram::Matchsmith); }
  void cleanupTestCase() { delete FViewer; }

  void report_data()
  {
    QTest::addColumn<bool>("fromList");
    QTest::newRow("tab menu") << false;
    QTest::newRow("file list") << true;
  }
  void report()
  {
    QFETCH(bool, fromList);
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("info.yml"), kFile);
    auto w = env.window();
    w->show();
    QAction *item = w->iTabFileInfo;
    if (fromList) {
      w->RefreshFileList();
      QCOMPARE(w->LVFile->count(), 1);
      w->LVFile->setCurrentRow(0);
      item = w->iFileInfo;
    } else {
      QVERIFY(w->OpenFile(env.work("info.yml")));
    }
    QString status;
    const QString text = Run(*w, item, &status);
    const QFileInfo fi(env.work("info.yml"));
    const QString created = fi.birthTime().isValid() ? Time(fi.birthTime()) : QString("unknown");
    const QStringList expected{"Filename: info.yml",
                               "Path: " + QDir::toNativeSeparators(env.work("info.yml")),
                               "Date created: " + created,
                               "Date last modified: " + Time(fi.lastModified()),
                               "File size: " + QString::number(kFile.size()) + " bytes",
                               "Characters: " + QString::number(kFile.size()),  // an LF file: each break one character
                               "Lines: 14",
                               "Blank lines: 1 (7%)",
                               "---",
                               "Match count: 4",
                               "Flow-style (single-line) matches: 1",
                               "Matches with plain triggers: 2 (50%)",
                               "Matches with regex triggers: 1 (25%)",
                               "Matches with multi triggers: 1 (25%)",
                               "Form count: 2",
                               "Script count: 1",
                               "---"};
    QCOMPARE(text, expected.join('\n'));
    QCOMPARE(status, QString("Current file: info.yml"));
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
  }

  // No selected row and a placeholder row both give the error line and nothing else.
  // A file that the one rule of which files are read refuses is reported with the reason, and
  // nothing of it is read: a named pipe, a device, a file above the limit (lowered, so that a
  // small file stands for a large one).
  void unreadable_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("above the limit") << "large" << "It is 2 KB, above the limit of 1 KB";
    QTest::newRow("named pipe") << "fifo" << "It is a named pipe (FIFO), not a regular file";
    QTest::newRow("device") << "/dev/zero" << "It is a device, not a regular file";
  }
  void unreadable()
  {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    EditorTestEnv env;
    env.writeIni();
    const ReadableFile::LimitForTests limit(1024);
    QString path = env.work("f.yml");
    std::unique_ptr<specialfiles::FifoWatch> watch;
    if (kind == "large") {
      env.writeFile(path, "matches:\n" + QByteArray(2039, '#'));
    } else if (kind == "fifo") {
      QVERIFY(specialfiles::makeFifo(path));
      watch = std::make_unique<specialfiles::FifoWatch>(path);
    } else {
      path = kind;
    }
    TfFileInfo dlg;
    dlg.SetFile(QFileInfo(path).fileName(), path);
    dlg.show();
    if (watch)
      QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
    QCOMPARE(dlg.MemoInfo->toPlainText(), "Error - unable to get file information\nFile not read: " +
                                              QDir::toNativeSeparators(path) + "\n" + reason);
  }

  void noFile_data()
  {
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("no row selected") << false;
    QTest::newRow("placeholder row") << true;
  }
  void noFile()
  {
    QFETCH(bool, placeholder);
    EditorTestEnv env;
    env.writeIni();
    if (!placeholder)
      env.writeFile(env.work("a.yml"), "matches: []\n");
    auto w = env.window();
    w->show();
    w->RefreshFileList();
    if (placeholder) {
      QVERIFY(w->LVFile->count() > 0);
      w->LVFile->setCurrentRow(0);
    } else {
      w->LVFile->setCurrentItem(nullptr);
    }
    QString text;
    QTimer::singleShot(0, [&] {
      if (auto *dlg = qobject_cast<TfFileInfo *>(QApplication::activeModalWidget())) {
        text = dlg->MemoInfo->toPlainText();
        dlg->BtnClose->click();
      }
    });
    if (placeholder) {
      w->PopFilePopup();
      QVERIFY(w->iFileInfo->isEnabled());
      w->iFileInfo->trigger();
    } else {
      w->FileInfoDlg("iFileInfo");  // the menu does not open without a row
    }
    QCOMPARE(text, QString("Error - unable to get file information"));
  }

  void yamlError()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("bad.yml"), "matches:\n  - trigger: [a\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("bad.yml")));
    QString status;
    bool pop = false;
    QCOMPARE(Run(*w, w->iTabFileInfo, &status, &pop), QString());
    QVERIFY(pop);
    QCOMPARE(status, QString("YAML parser error encountered in current file"));
    QVERIFY2(FViewer->ErrorText().startsWith("YAML parser error on loading file:\r\nbad.yml\r\n"
                                             "Error message with line and column number:\r\n("),
             qPrintable(FViewer->ErrorText()));
  }

  void tabItemEnabledForYmlOnly()
  {
    EditorTestEnv env;
    env.writeIni();
    env.writeFile(env.work("a.yml"), "matches: []\n");
    env.writeFile(env.work("b.txt"), "text\n");
    auto w = env.window();
    w->show();
    QVERIFY(w->OpenFile(env.work("a.yml")));
    w->PopTabPopup();
    QVERIFY(w->iTabFileInfo->isEnabled());
    QVERIFY(w->OpenFile(env.work("b.txt")));
    w->PopTabPopup();
    QVERIFY(!w->iTabFileInfo->isEnabled());
  }
};

QTEST_MAIN(TestFileInfo)
#include "tst_fileinfo.moc"
