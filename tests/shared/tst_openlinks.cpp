// Links and "Show in folder" on a machine without a browser or file manager:
// the user is told, with the address or path to copy; nothing fails unseen.
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "SysRoutines.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestOpenLinks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    void initTestCase()
    {
        // Nothing here can be started: no xdg-open or browser on the search
        // path, no session bus with a file manager.
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("emptybin"))));
        qputenv("PATH", QFile::encodeName(m_tmp.filePath(QStringLiteral("emptybin"))));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_tmp.filePath(QStringLiteral("nobus"))));
        QVERIFY(QDir().mkpath(m_tmp.filePath(QStringLiteral("match"))));
        QFile f(m_tmp.filePath(QStringLiteral("match/base.yml")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void linkWithoutProgramIsTold_data()
    {
        QTest::addColumn<QString>("target"); // "<tmp>" stands for the test's folder
        QTest::addColumn<QString>("text");
        QTest::newRow("web page") << "https://espanso.org/docs/"
                                  << "No web browser could be started to open this address. Copy it to open it "
                                     "yourself:\r\nhttps://espanso.org/docs/";
        QTest::newRow("mail address") << "mailto:someone@example.org"
                                      << "No mail program could be started for this address. Copy it to use it "
                                         "yourself:\r\nsomeone@example.org";
        QTest::newRow("folder") << "<tmp>/match"
                                << "No file manager could be started to show this folder. Copy its path to open it "
                                   "yourself:\r\n<tmp>/match";
        QTest::newRow("file") << "<tmp>/match/base.yml"
                              << "No file manager could be started to show this file. Copy its path to open it "
                                 "yourself:\r\n<tmp>/match/base.yml";
    }
    void linkWithoutProgramIsTold()
    {
        QFETCH(QString, target);
        QFETCH(QString, text);
        target.replace(QStringLiteral("<tmp>"), m_tmp.path());
        text.replace(QStringLiteral("<tmp>"), m_tmp.path());
        const QUrl url = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target) : QUrl(target);
        Dialogs::DialogScript script;
        script.answer(Dialogs::Answer::OK);
        QVERIFY(!DesktopOpen::openUrl(url, QStringLiteral("Matchsmith")));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), 1);
        QCOMPARE(script.questions().at(0).caption, QStringLiteral("Matchsmith"));
        QCOMPARE(script.questions().at(0).kind, Dialogs::Kind::Warning);
        QCOMPARE(script.questions().at(0).text, text);
    }

    // With a program that opens it, nothing is said.
    void linkOpenedSaysNothing()
    {
        UrlRecorder browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        Dialogs::DialogScript script;
        QVERIFY(DesktopOpen::openUrl(QUrl(QStringLiteral("https://espanso.org/docs/"))));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://espanso.org/docs/"))});
        QVERIFY(script.questions().isEmpty());
    }

    // "Show in folder" without a file manager names the folder to open; a
    // path that does not exist shows nothing and says nothing (its caller
    // tells about the missing file).
    void showInFolderWithoutFileManager_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown"); // "": no message
        QTest::newRow("file") << "<tmp>/match/base.yml" << "<tmp>/match";
        QTest::newRow("folder") << "<tmp>/match" << "<tmp>/match";
        QTest::newRow("missing") << "<tmp>/match/gone.yml" << "";
    }
    void showInFolderWithoutFileManager()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        path.replace(QStringLiteral("<tmp>"), m_tmp.path());
        shown.replace(QStringLiteral("<tmp>"), m_tmp.path());
        Dialogs::DialogScript script;
        if (!shown.isEmpty())
            script.answer(Dialogs::Answer::OK);
        QVERIFY(!ShowInFolder(path, QStringLiteral("Matchdash")));
        QVERIFY(script.unexpected().isEmpty());
        QCOMPARE(script.questions().size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty()) {
            QCOMPARE(script.questions().at(0).caption, QStringLiteral("Matchdash"));
            QCOMPARE(script.questions().at(0).text,
                     QStringLiteral("No file manager could be started to show this folder. Copy its path to open it "
                                    "yourself:\r\n")
                         + QDir::toNativeSeparators(shown));
        }
    }
};

QTEST_MAIN(TestOpenLinks)
#include "tst_openlinks.moc"
