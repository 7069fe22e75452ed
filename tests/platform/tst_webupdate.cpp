// The update check against a small HTTP server on the loopback address.
#include "WebUpdate.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Answers every request with one canned response and records the request lines.
class PageServer : public QObject
{
public:
    // Listens on a free loopback port chosen by the system, which host() reports. Each new socket
    // gets its own buffer and is deleted once the client disconnects.
    explicit PageServer(QObject *parent = nullptr)
        : QObject(parent)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection, since one newConnection signal may stand for
            // several.
            while (QTcpSocket *s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Bytes may arrive in pieces, so they are collected until the blank line that
                    // ends the HTTP headers. Any request body is ignored.
                    buffer[s] += s->readAll();
                    if (!buffer[s].contains("\r\n\r\n"))
                        return;
                    // The request line is recorded before the silent check, so a silent server
                    // still shows what was asked for.
                    requests << QString::fromLatin1(buffer[s].left(buffer[s].indexOf("\r\n")));
                    if (silent)
                        return;
                    // Every request gets the same canned response, and then the server closes its
                    // side, as the Connection: close header announces.
                    s->write(response);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Builds the whole response with X as the reason phrase; tests that need a real phrase replace
    // "500 X" and the like afterwards. Each header in extraHeaders must end with CRLF, because
    // only the blank line follows.
    void setPage(const QByteArray &body, int status = 200, const QByteArray &extraHeaders = QByteArray())
    {
        response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/html\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    // Empty until setPage is called. An empty response means the request is read and the
    // connection is closed without sending a byte.
    QByteArray response;
    QMap<QTcpSocket *, QByteArray> buffer;
    QStringList requests;
    // When set, requests are recorded but never answered, so the client can end only through its
    // timeout.
    bool silent = false;
};

// Speaks TLS with a self-signed certificate that no system trusts.
class UntrustedTlsServer : public QObject
{
public:
    // Loads the fixture certificate and RSA key, both in PEM form, into a copy of the default TLS
    // setup. The tests expect a check pointed here to fail on the certificate.
    UntrustedTlsServer()
    {
        QFile crt(QStringLiteral(MS_FIXTURES_DIR "/platform/tls/update-host.crt"));
        QFile key(QStringLiteral(MS_FIXTURES_DIR "/platform/tls/update-host.key"));
        QVERIFY(crt.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(crt.readAll(), QSsl::Pem));
        conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
        server.setSslConfiguration(conf);
        QVERIFY(server.listen(QHostAddress::LocalHost));
    }
    QString host() const { return QStringLiteral("https://127.0.0.1:%1").arg(server.serverPort()); }
    QSslServer server;
};

// A small product page. mxVersion has its attributes in reverse order, in upper case and in single
// quotes, so the meta reader must handle all three. The download address is the one that check()
// expects from downloadAddress().
QByteArray pageWithVersion(const QString &version)
{
    return QStringLiteral("<html><head>\n"
                          "<meta name=\"mxProduct\" content=\"Matchsmith\">\n"
                          "<META content='%1' NAME='mxVersion'>\n"
                          "<meta name=\"mxDownload\" content=\"https://example.org/setup/Matchsmith.tar.gz\">\n"
                          "<meta name=\"mxRunParameters\" content=\"--install\">\n"
                          "</head><body>update</body></html>")
        .arg(version)
        .toUtf8();
}

// Records what one check emitted. kind is appended to rather than set, so a second outcome signal
// gives e.g. "availablenone" and fails any comparison.
struct Outcome
{
    QString kind; // "available", "none", "error"
    QString message;
    QString web;
    // How often beforeGetInfo, afterGetInfo and finished were emitted.
    int before = 0, after = 0, finished = 0;
};

// Connects every WebUpdate signal, runs checkForAnUpdate and returns what was seen. The outcome is
// read as soon as checkForAnUpdate returns, so all its signals must have been emitted by then.
Outcome runCheck(WebUpdate &up)
{
    Outcome o;
    // The connections' context object. They are dropped when guard goes out of scope, so no lambda
    // that captures o by reference can run after runCheck returns.
    QObject guard;
    QObject::connect(&up, &WebUpdate::beforeGetInfo, &guard, [&] { ++o.before; });
    QObject::connect(&up, &WebUpdate::afterGetInfo, &guard, [&](const QString &v) {
        ++o.after;
        o.web = v;
    });
    // The running version, the first argument, is ignored. The web version overwrites whatever
    // afterGetInfo stored.
    QObject::connect(&up, &WebUpdate::updateAvailable, &guard, [&](const QString &, const QString &n) {
        o.kind += QStringLiteral("available");
        o.web = n;
    });
    QObject::connect(&up, &WebUpdate::noUpdateFound, &guard, [&] { o.kind += QStringLiteral("none"); });
    QObject::connect(&up, &WebUpdate::downloadError, &guard, [&](const QString &m) {
        o.kind += QStringLiteral("error");
        o.message = m;
    });
    QObject::connect(&up, &WebUpdate::finished, &guard, [&] { ++o.finished; });
    up.checkForAnUpdate();
    return o;
}

} // namespace

class TestWebUpdate : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives two version texts, the expected compare result and whether both texts parse.
    // Rows that fail to parse expect 0.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("2.10 after 2.9") << "2.10" << "2.9" << 1 << true;
        QTest::newRow("2.9 before 2.10") << "2.9" << "2.10" << -1 << true;
        QTest::newRow("2.0 before 10.0") << "2.0" << "10.0" << -1 << true;
        QTest::newRow("missing parts are 0") << "2.1" << "2.1.0.0" << 0 << true;
        QTest::newRow("four parts") << "2.1.0.1" << "2.1.0.0" << 1 << true;
        QTest::newRow("leading v") << "v2.2" << "2.1.9" << 1 << true;
        // Leading zeros, a leading v and blanks around the number are accepted. Letters, empty
        // input, empty parts, a sign and oversized numbers are not.
        QTest::newRow("leading zeros") << "2.01" << "2.1" << 0 << true;
        QTest::newRow("blanks around") << " 3.0 " << "3" << 0 << true;
        QTest::newRow("letters") << "2.1beta" << "2.1" << 0 << false;
        QTest::newRow("empty") << "" << "2.1" << 0 << false;
        QTest::newRow("empty part") << "2..1" << "2.1" << 0 << false;
        QTest::newRow("negative") << "-2.1" << "2.1" << 0 << false;
        QTest::newRow("huge number") << "2.12345678901" << "2.1" << 0 << false;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a row passes only if compareVersions
        // actually writes the flag.
        bool parsed = !ok;
        QCOMPARE(WebUpdate::compareVersions(a, b, &parsed), expected);
        QCOMPARE(parsed, ok);
    }

    void pageUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("bare host") << "example.org" << "https://example.org/update/mwu.htm";
        QTest::newRow("host and port") << "example.org:8443" << "https://example.org:8443/update/mwu.htm";
        QTest::newRow("https base") << "https://example.org/" << "https://example.org/update/mwu.htm";
        QTest::newRow("plain http elsewhere") << "http://example.org" << "";
        QTest::newRow("http on loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/update/mwu.htm";
        QTest::newRow("http on localhost") << "http://localhost" << "http://localhost/update/mwu.htm";
        QTest::newRow("ftp") << "ftp://example.org" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("with a path") << "https://example.org/other" << "";
        QTest::newRow("with user info") << "https://me@example.org" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
    }
    void pageUrl()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QString why;
        const QUrl u = WebUpdate::pageUrl(host, QStringLiteral("/update/mwu.htm"), &why);
        QCOMPARE(u.isValid() ? u.toString() : QString(), url);
        // A refused base must come with a reason, and an accepted one with none.
        QCOMPARE(why.isEmpty(), !url.isEmpty());
    }

    void readMetaTags()
    {
        // Contains a repeated mxVersion, an entity inside a value, a meta with no name, and an
        // unquoted name and value.
        const QMap<QString, QString> tags = WebUpdate::readMetaTags(
            "<meta name=\"mxVersion\" content=\"2.2.0.0\"/><meta content=\"a &amp; b\" name=\"mxAuthor\">"
            "<meta name=\"mxVersion\" content=\"9.9\"><meta charset=\"utf-8\"><meta name=mxEmail content=x@y.z>");
        QCOMPARE(tags.value(QStringLiteral("mxVersion")), QStringLiteral("2.2.0.0")); // the first wins
        QCOMPARE(tags.value(QStringLiteral("mxAuthor")), QStringLiteral("a & b"));
        QCOMPARE(tags.value(QStringLiteral("mxEmail")), QStringLiteral("x@y.z"));
        // Only three names result: the charset meta has no name, and the second mxVersion adds no
        // entry.
        QCOMPARE(tags.size(), 3);
    }

    // Rows: the running version, the page body, the HTTP status, the expected outcome, and whether
    // afterGetInfo fires.
    void check_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("versionRead"); // the page named a version (afterGetInfo)
        QTest::newRow("newer") << "2.1.0.0" << pageWithVersion("2.2.0.0") << 200 << "available" << true;
        // 2.10 is newer than 2.9 even though it sorts earlier as text.
        QTest::newRow("newer by number, not by text") << "2.9.0.0" << pageWithVersion("2.10.0.0") << 200 << "available"
                                                      << true;
        QTest::newRow("same") << "2.1.0.0" << pageWithVersion("2.1") << 200 << "none" << true;
        QTest::newRow("older") << "2.10.0.0" << pageWithVersion("2.9.0.0") << 200 << "none" << true;
        QTest::newRow("no version tag") << "2.1.0.0" << QByteArray("<html><head><title>x</title></head></html>")
                                        << 200 << "error" << false;
        QTest::newRow("unreadable version") << "2.1.0.0" << pageWithVersion("latest") << 200 << "error" << false;
        QTest::newRow("empty version") << "2.1.0.0" << pageWithVersion("") << 200 << "error" << false;
        QTest::newRow("not a page") << "2.1.0.0" << QByteArray("\x00\x01\x02garbage", 10) << 200 << "error" << false;
        QTest::newRow("not found") << "2.1.0.0" << pageWithVersion("3.0") << 404 << "error" << false;
        // The page's version is read and reported, but with no running version to compare against,
        // the check ends in error.
        QTest::newRow("running version unreadable") << "" << pageWithVersion("3.0") << 200 << "error" << true;
    }
    void check()
    {
        QFETCH(QString, running);
        QFETCH(QByteArray, page);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(bool, versionRead);
        // A fresh server per row; only the page and the status differ.
        PageServer server;
        server.setPage(page, status);
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(running);
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, kind); // exactly one outcome
        QCOMPARE(o.before, 1);
        QCOMPARE(o.finished, 1);
        // Only an error outcome carries a message.
        QCOMPARE(o.message.isEmpty(), kind != QLatin1String("error"));
        QVERIFY(!up.isRunning());
        // Only the product page was asked for: nothing was downloaded, even
        // where the page names a download.
        QCOMPARE(server.requests, QStringList{QStringLiteral("GET /update/mwu.htm HTTP/1.1")});
        // The version read is told only when it is one: a page without it ends in error alone.
        QCOMPARE(o.after, versionRead ? 1 : 0);
        // On success the address must equal the page's mxDownload value; error rows are not
        // checked.
        if (kind != QLatin1String("error") && status == 200) {
            QCOMPARE(up.downloadAddress(), QStringLiteral("https://example.org/setup/Matchsmith.tar.gz"));
        }
    }

    // Every failure names what failed, so that the user can tell a missing
    // connection from a wrong page.
    void failureNamesItsReason_data()
    {
        // Each row names a failure to set up, the text the message must begin with, and text it
        // must contain. An empty contains is met by any message.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("start"); // how the message begins
        QTest::addColumn<QString>("contains");
        QTest::newRow("no connection") << "down" << "No connection: the update host 127.0.0.1:" << "refused the connection";
        // .invalid is a reserved top-level domain that never resolves.
        QTest::newRow("host not found") << "nohost" << "The update host update-host.invalid was not found" << "";
        QTest::newRow("certificate refused") << "tls" << "The certificate of the update host 127.0.0.1:" << "self-signed";
        QTest::newRow("HTTP status") << "500" << "The update page answered with HTTP status 500 (Internal Server Error)" << "";
        QTest::newRow("not found") << "404" << "The update page answered with HTTP status 404 (Not Found)" << "";
        QTest::newRow("garbage instead of HTTP") << "garbage" << "The update host 127.0.0.1:"
                                                 << "closed the connection without a valid answer";
        QTest::newRow("redirect refused") << "redirect"
                                          << "The update page redirects to an address that is not allowed: http://example.org/update/mwu.htm"
                                          << "";
        QTest::newRow("page without a version") << "noversion" << "The update page names no version" << "";
        QTest::newRow("closed without answer") << "hangup" << "The update host 127.0.0.1:" << "closed the connection without a valid answer";
    }
    void failureNamesItsReason()
    {
        QFETCH(QString, what);
        QFETCH(QString, start);
        QFETCH(QString, contains);
        PageServer server;
        // Both servers exist in every row, so each branch can point the check at either one.
        UntrustedTlsServer tls;
        WebUpdate up;
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        up.setHost(server.host());
        if (what == QLatin1String("down")) {
            // Binds a free port and releases it at the end of the inner block, which leaves a port
            // where nothing listens.
            quint16 port = 0;
            {
                QTcpServer probe;
                QVERIFY(probe.listen(QHostAddress::LocalHost));
                port = probe.serverPort();
            }
            up.setHost(QStringLiteral("http://127.0.0.1:%1").arg(port));
        } else if (what == QLatin1String("nohost")) {
            up.setHost(QStringLiteral("https://update-host.invalid"));
        } else if (what == QLatin1String("tls")) {
            up.setHost(tls.host());
        } else if (what == QLatin1String("500")) {
            server.setPage(pageWithVersion("3.0"), 500);
            // Gives the status line a real reason phrase, which the expected message repeats in
            // brackets.
            server.response.replace("500 X", "500 Internal Server Error");
        } else if (what == QLatin1String("404")) {
            server.setPage(QByteArray("<html></html>"), 404);
            server.response.replace("404 X", "404 Not Found");
        } else if (what == QLatin1String("garbage")) {
            // Begins with bytes that are not an HTTP status line, so the expected message says the
            // connection closed without a valid answer.
            server.response = QByteArray("\x16\x03garbage, no HTTP here\r\n\r\n");
        } else if (what == QLatin1String("redirect")) {
            server.setPage(QByteArray(), 302, "Location: http://example.org/update/mwu.htm\r\n");
        } else if (what == QLatin1String("noversion")) {
            server.setPage(QByteArray("<html><head><meta name=\"mxProduct\" content=\"Matchsmith\"></head></html>"));
        } else if (what == QLatin1String("hangup")) {
            server.response = QByteArray(); // reads the request, closes without a byte
        }
        // A long timeout, so that a slow lookup or refusal ends with its own error and not with
        // the timeout message.
        up.setTimeoutMs(15000);
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QCOMPARE(o.finished, 1);
        QVERIFY2(o.message.startsWith(start), qPrintable(o.message));
        QVERIFY2(o.message.contains(contains), qPrintable(o.message));
        // errorString() must keep the same text that downloadError carried.
        QCOMPARE(up.errorString(), o.message);
        // Only the two connection failures also require the closing hint about the internet
        // connection.
        if (what == QLatin1String("down") || what == QLatin1String("nohost"))
            QVERIFY2(o.message.endsWith(QLatin1String("Please check your internet connection")), qPrintable(o.message));
    }

    // A redirect that the check may follow, to a target that fails: the failure at the target is
    // named, not the redirect's own status.
    void redirectThenFailure_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("start"); // how the message begins
        QTest::addColumn<QString>("contains");
        QTest::newRow("refused port") << "down" << "No connection: the update host 127.0.0.1:" << "refused the connection";
        QTest::newRow("self-signed certificate") << "tls" << "The certificate of the update host 127.0.0.1:" << "self-signed";
        QTest::newRow("host not found") << "nohost" << "The update host update-host.invalid was not found" << "";
    }
    void redirectThenFailure()
    {
        QFETCH(QString, target);
        QFETCH(QString, start);
        QFETCH(QString, contains);
        UntrustedTlsServer tls;
        QString to;
        // The probe is destroyed at the end of this block, so the redirect points at a closed
        // port.
        if (target == QLatin1String("down")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            to = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        } else if (target == QLatin1String("tls")) {
            to = tls.host();
        } else {
            to = QStringLiteral("https://update-host.invalid");
        }
        PageServer server;
        // The first server answers with a redirect to the failing target. Only one request reaches
        // it, so the failure happened at the target.
        server.setPage(QByteArray(), 302, "Location: " + to.toLatin1() + "/update/mwu.htm\r\n");
        server.response.replace("302 X", "302 Found");
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        up.setTimeoutMs(15000);
        const Outcome o = runCheck(up);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QCOMPARE(o.finished, 1);
        QVERIFY2(o.message.startsWith(start), qPrintable(o.message));
        QVERIFY2(o.message.contains(contains), qPrintable(o.message));
        // The message must describe the target's failure and must not mention the 302.
        QVERIFY2(!o.message.contains(QLatin1String("302")), qPrintable(o.message));
    }

    void serverDown()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        } // closed again: nobody listens on the port now
        WebUpdate up;
        up.setHost(QStringLiteral("http://127.0.0.1:%1").arg(port));
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QVERIFY(!o.message.isEmpty());
        // No page was read, so afterGetInfo never fires.
        QCOMPARE(o.after, 0);
        QCOMPARE(o.finished, 1);
    }

    void silentServerTimesOut()
    {
        PageServer server;
        server.silent = true;
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        // A short timeout keeps the test fast. The silent server never answers or closes, so only
        // the timeout can end the check.
        up.setTimeoutMs(300);
        QElapsedTimer t;
        t.start();
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        // The expected message names the host with the server's actual port.
        QCOMPARE(o.message, QStringLiteral("The update check took too long: the update host 127.0.0.1:%1 did not answer "
                                           "in time")
                                .arg(server.server.serverPort()));
        QCOMPARE(o.finished, 1);
    }

    void refusedHostFailsWithoutRequest()
    {
        PageServer server;
        server.setPage(pageWithVersion("9.0"));
        WebUpdate up;
        // The same server named through plain HTTP on a name that is not loopback.
        up.setHost(QStringLiteral("http://example.invalid:%1").arg(server.server.serverPort()));
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QVERIFY2(o.message.contains(QLatin1String("HTTPS")), qPrintable(o.message));
        // The check is refused before any connection is made: the server saw no request.
        QVERIFY(server.requests.isEmpty());
    }

    void redirectToPlainHttpRefused()
    {
        PageServer server;
        server.setPage(QByteArray(), 302, "Location: http://example.org/update/mwu.htm\r\n");
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QVERIFY2(o.message.contains(QLatin1String("not allowed")), qPrintable(o.message));
        // Only one request, the one that received the redirect; the plain-HTTP target on a name
        // other than loopback is never fetched.
        QCOMPARE(server.requests.size(), 1);
    }

    void redirectOnLoopbackFollowed()
    {
        // The target is built first so that its port is known for the Location header.
        PageServer target;
        target.setPage(pageWithVersion("3.0"));
        PageServer server;
        server.setPage(QByteArray(), 301,
                       "Location: " + target.host().toLatin1() + "/update/mwu.htm\r\n");
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("available"));
        // The version comes from the target's page, which shows the 301 was followed.
        QCOMPARE(o.web, QStringLiteral("3.0"));
    }

    // A page that redirects to itself, or two pages that redirect to each other, end the check
    // with the words for too many redirects.
    void redirectLoop_data()
    {
        QTest::addColumn<bool>("twoPages");
        QTest::newRow("to itself") << false;
        QTest::newRow("between two pages") << true;
    }
    void redirectLoop()
    {
        QFETCH(bool, twoPages);
        PageServer server;
        PageServer other;
        // The full start address; used as the Location, it leads back to the first server.
        const QString start = server.host() + QStringLiteral("/update/mwu.htm");
        if (twoPages) {
            server.setPage(QByteArray(), 302, "Location: " + other.host().toLatin1() + "/update/mwu.htm\r\n");
            other.setPage(QByteArray(), 301, "Location: " + start.toLatin1() + "\r\n");
        } else {
            server.setPage(QByteArray(), 302, "Location: " + start.toLatin1() + "\r\n");
        }
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        up.setTimeoutMs(15000);
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QCOMPARE(o.finished, 1);
        QCOMPARE(o.message, QStringLiteral("The update page redirects too often"));
        // each redirect followed is one request of its own, up to the bound
        QCOMPARE(server.requests.size() + other.requests.size(), WebUpdate::MaxRedirects + 1);
    }

    void pageTooLarge()
    {
        PageServer server;
        // Appending MaxPageBytes + 10 blanks after a valid page pushes the body past the limit,
        // even though the version tag comes first.
        server.setPage(pageWithVersion("3.0") + QByteArray(WebUpdate::MaxPageBytes + 10, ' '));
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1.0.0"));
        const Outcome o = runCheck(up);
        QCOMPARE(o.kind, QStringLiteral("error"));
        QCOMPARE(o.message, QStringLiteral("The update page is too large"));
    }

    void startReturnsAtOnce()
    {
        PageServer server;
        server.setPage(pageWithVersion("2.2"));
        WebUpdate up;
        up.setHost(server.host());
        up.setProductVersion(QStringLiteral("2.1"));
        QSignalSpy available(&up, &WebUpdate::updateAvailable);
        // Unlike checkForAnUpdate, start() returns before the check ends. Right after the call,
        // isRunning() is true and no outcome has been signalled yet.
        up.start();
        QVERIFY(up.isRunning());
        QCOMPARE(available.count(), 0);
        // Waits up to five seconds while the event loop delivers the result. The signal carries
        // the running version first, then the web version.
        QVERIFY(available.wait(5000));
        QCOMPARE(available.at(0).at(0).toString(), QStringLiteral("2.1"));
        QCOMPARE(available.at(0).at(1).toString(), QStringLiteral("2.2"));
        QCOMPARE(up.webVersion(), QStringLiteral("2.2"));
    }
};

QTEST_MAIN(TestWebUpdate)
#include "tst_webupdate.moc"
