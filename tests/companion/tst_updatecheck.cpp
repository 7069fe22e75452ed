// The manual update check of Matchdash's settings dialog against a test server on the loopback
// address: it reads the product page only, compares versions as numbers and shows the outcome.
#include "MdTestUtil.h"
#include "VersionInfo.h"
#include "WebUpdate.h"
#include "fmProps.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers every request with one status and body; records the request lines.
class PageServer : public QTcpServer
{
public:
    QByteArray Status = "200 OK";
    QByteArray Body;
    QList<QByteArray> Requests;

    PageServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    Requests << request.left(request.indexOf("\r\n"));
                    s->write("HTTP/1.1 " + Status + "\r\nContent-Type: text/html\r\nContent-Length: "
                             + QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

QByteArray page(const QString &version)
{
    return "<html><head><meta name=\"mxProduct\" content=\"Matchdash\">"
           "<meta name=\"mxVersion\" content=\"" + version.toUtf8() + "\">"
           "<meta name=\"mxDownload\" content=\"https://example.org/setup.exe\"></head></html>";
}

} // namespace

class TstUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("web"); // null: the server answers 404; "-": a page naming no version
        QTest::addColumn<QString>("info");
        QTest::addColumn<bool>("buttonAfter");
        QTest::addColumn<QString>("latest"); // what "Latest version" shows after the check
        const QString local = VersionInfo::self().productVersion();
        const QString unknown = QStringLiteral("?.?.?.?");
        QTest::newRow("newer") << "99.0.0.0"
                               << "You are using Matchdash version " + local + "\nNewer version 99.0.0.0 is available online \n"
                                      "Click the link below to obtain the update"
                               << false << "99.0.0.0";
        QTest::newRow("same") << local << "There is no update available\nYou have the current version" << false << local;
        QTest::newRow("older") << "0.9.0.0" << "There is no update available\nYou are ahead of the current version!" << false
                               << "0.9.0.0";
        QTest::newRow("page missing") << QString()
                                      << "The update check did not complete \nThe update page answered with HTTP status 404 (Not Found)"
                                      << true << unknown;
        // A page that offers no version is a failed check like any other: no text that is no
        // version stands under "Latest version".
        QTest::newRow("not a version") << "beta"
                                       << "The update check did not complete \nThe update page names no readable version: beta"
                                       << true << unknown;
        QTest::newRow("empty version") << "" << "The update check did not complete \nThe update page names no version" << true
                                       << unknown;
        QTest::newRow("no version tag") << "-" << "The update check did not complete \nThe update page names no version" << true
                                        << unknown;
    }
    void check()
    {
        QFETCH(QString, web);
        QFETCH(QString, info);
        QFETCH(bool, buttonAfter);
        QFETCH(QString, latest);
        PageServer server;
        QVERIFY(server.isListening());
        if (web.isNull())
            server.Status = "404 Not Found";
        else if (web == QLatin1String("-"))
            server.Body = "<html><head><meta name=\"mxProduct\" content=\"Matchdash\"></head></html>";
        else
            server.Body = page(web);
        mdtest::Env env(true, QString());
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"), server.host());
        TfProps d;
        d.TabUpdateTag = 1;
        d.show();
        QVERIFY(d.BtnUpdateMan->isEnabled());
        d.BtnUpdateMan->click();
        QCOMPARE(d.PnlInfo->text(), QStringLiteral("Checking for update..."));
        QTRY_COMPARE_WITH_TIMEOUT(d.PnlInfo->text(), info, 10000);
        QCOMPARE(d.BtnUpdateMan->isEnabled(), buttonAfter);
        QCOMPARE(d.LblVerWeb->text(), latest);
        // one page read, nothing else fetched
        QCOMPARE(server.Requests, QList<QByteArray>{"GET /update/mwu.htm HTTP/1.1"});
    }

    // "Check for update" of the Help menu: the settings dialog on its Update page checks.
    void fromHelpMenu()
    {
        PageServer server;
        QVERIFY(server.isListening());
        server.Body = page(QStringLiteral("99.0.0.0"));
        mdtest::Env env;
        env.noAdvice();
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"), server.host());
        TfMain w;
        w.show();
        QString info;
        bool onUpdatePage = false;
        mdtest::ModalAnswer<TfProps> answer([&](TfProps *d) {
            onUpdatePage = d->PgCtrlNav->currentWidget() == d->TabUpdate;
            d->BtnUpdateMan->click();
            (void)QTest::qWaitFor([&] { return !server.Requests.isEmpty() && d->PnlInfo->text().startsWith("You are using"); }, 10000);
            info = d->PnlInfo->text();
            d->BtnCloseUpdate->click();
        });
        w.iHlpUp->trigger();
        QVERIFY(answer.seen());
        QVERIFY(onUpdatePage);
        QCOMPARE(info, "You are using Matchdash version " + VersionInfo::self().productVersion()
                           + "\nNewer version 99.0.0.0 is available online \nClick the link below to obtain the update");
    }

    // A host setting that is not HTTPS (other than the loopback) is refused without a request.
    void plainHttpRefused()
    {
        mdtest::Env env(true, QString());
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"),
                         QStringLiteral("http://example.org"));
        TfProps d;
        d.show();
        d.BtnUpdateMan->click();
        QTRY_COMPARE_WITH_TIMEOUT(d.PnlInfo->text(),
                                  QStringLiteral("The update check did not complete \n"
                                                 "The update page must be fetched over HTTPS: http://example.org/update/mwu.htm"),
                                  5000);
    }

    // "Latest version" holds only what the last check read: nothing of an earlier check while a
    // new one runs or after it failed.
    void latestVersionOnlyOfTheLastCheck_data()
    {
        QTest::addColumn<bool>("fails"); // else the new check is still waiting for the host
        QTest::newRow("while a new check runs") << false;
        QTest::newRow("after a new check failed") << true;
    }
    void latestVersionOnlyOfTheLastCheck()
    {
        QFETCH(bool, fails);
        PageServer server;
        QVERIFY(server.isListening());
        server.Body = page(QStringLiteral("0.9.0.0"));
        mdtest::Env env(true, QString());
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"), server.host());
        TfProps d;
        d.TabUpdateTag = 1;
        d.show();
        d.BtnUpdateMan->click();
        QTRY_VERIFY_WITH_TIMEOUT(d.PnlInfo->text().startsWith(QLatin1String("There is no update available")), 10000);
        QCOMPARE(d.LblVerWeb->text(), QStringLiteral("0.9.0.0"));
        if (fails)
            server.close(); // nobody listens on the port now
        else
            server.pauseAccepting(); // the connection waits unanswered
        // "Check now" is disabled after a check that found its answer; its handler starts the
        // new check.
        d.BtnUpdateManClick();
        if (fails)
            QTRY_VERIFY_WITH_TIMEOUT(d.PnlInfo->text().contains(QLatin1String("refused the connection")), 10000);
        else
            QVERIFY(d.UpMan->isRunning());
        QCOMPARE(d.LblVerWeb->text(), QStringLiteral("?.?.?.?"));
        d.close();
    }

    // The reason the check gives is shown, not dropped: each failure names itself.
    void failureNamesItsReason_data()
    {
        QTest::addColumn<QByteArray>("status"); // empty: nobody listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason"); // %1: the port
        QTest::newRow("no connection") << QByteArray() << QByteArray()
                                       << "No connection: the update host 127.0.0.1:%1 refused the connection. "
                                          "Please check your internet connection";
        QTest::newRow("HTTP status") << QByteArray("500 Internal Server Error") << QByteArray()
                                     << "The update page answered with HTTP status 500 (Internal Server Error)";
        QTest::newRow("page without a version") << QByteArray("200 OK") << QByteArray("<html><head></head></html>")
                                                << "The update page names no version";
    }
    void failureNamesItsReason()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        PageServer server;
        QVERIFY(server.isListening());
        quint16 port = server.serverPort();
        if (status.isEmpty())
            server.close(); // nobody listens on the port now
        server.Status = status;
        server.Body = body;
        mdtest::Env env(true, QString());
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"),
                         QStringLiteral("http://127.0.0.1:%1").arg(port));
        TfProps d;
        d.TabUpdateTag = 1;
        d.show();
        d.BtnUpdateMan->click();
        QTRY_COMPARE_WITH_TIMEOUT(d.PnlInfo->text(), QStringLiteral("The update check did not complete \n") + reason.arg(port),
                                  10000);
        QVERIFY(d.BtnUpdateMan->isEnabled()); // a new attempt
    }

    // However long the reason, its every line stands inside the frame of the panel, in the
    // dialog's own size: the panel grows to the height of the wrapped text, and a word wider than
    // the panel breaks inside.
    void failureTextInsideItsFrame_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("reason");
        const QByteArray word(180, 'a');
        QTest::newRow("long word") << QByteArray("500 ") + word
                                   << "The update page answered with HTTP status 500 (" + QString::fromLatin1(word) + ')';
        QByteArray words;
        for (int i = 0; i < 40; ++i)
            words += "reason" + QByteArray::number(i) + ' ';
        QTest::newRow("long reason in words") << QByteArray("500 ") + words.trimmed()
                                              << "The update page answered with HTTP status 500 (" + QString::fromLatin1(words.trimmed()) + ')';
    }
    void failureTextInsideItsFrame()
    {
        QFETCH(QByteArray, status);
        QFETCH(QString, reason);
        PageServer server;
        QVERIFY(server.isListening());
        server.Status = status;
        mdtest::Env env(true, QString());
        Ini::writeString(env.settings, QStringLiteral("ComponentProps"), QStringLiteral("UpdateHost"), server.host());
        TfProps d;
        d.TabUpdateTag = 1;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QSize size = d.size();
        d.BtnUpdateMan->click();
        QTRY_COMPARE_WITH_TIMEOUT(d.PnlInfo->text(), QStringLiteral("The update check did not complete \n") + reason, 10000);
        QLabel *panel = d.PnlInfo;
        // The layout has given the panel the height its text takes at its width.
        QTRY_VERIFY2(panel->height() >= panel->heightForWidth(panel->width()),
                     qPrintable(QStringLiteral("%1 px high, the text takes %2").arg(panel->height()).arg(panel->heightForWidth(panel->width()))));
        // No word of the text is wider than the panel.
        QVERIFY2(panel->minimumSizeHint().width() <= panel->width(),
                 qPrintable(QStringLiteral("the text needs %1 px, the panel is %2").arg(panel->minimumSizeHint().width()).arg(panel->width())));
        // The panel stands inside its group, the group inside the page, the dialog keeps its size.
        QWidget *group = panel->parentWidget();
        QVERIFY(group->rect().contains(panel->geometry()));
        QVERIFY(group->parentWidget()->rect().contains(group->geometry()));
        QCOMPARE(d.size(), size);
    }
};

QTEST_MAIN(TstUpdateCheck)
#include "tst_updatecheck.moc"
