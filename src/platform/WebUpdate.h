// WebUpdate: the programs' check for a newer version on their web site.
//
// It GETs the product information page (default "/update/mwu.htm") from the
// update host, reads the page's META tags (<meta name="mxVersion"
// content="2.2.0.0">, and mxDownload, mxProduct ...), compares the offered
// version with the running one number by number ("2.10" is newer than "2.9",
// "2.1" equals "2.1.0.0") and reports the outcome by signal: an update is
// available, none is, or the check failed. It only reads that one page: it
// never downloads anything else and never runs anything; the offered download
// address is handed to the caller as text.
//
// The host is a setting of the caller: "example.org", "example.org:8443" or a
// base address "https://example.org". The page is fetched over HTTPS; plain
// HTTP is accepted only for a loopback host (127.0.0.1, ::1, localhost), which
// tests use. Any other scheme, a host that is empty or malformed, a redirect to
// a less safe address, an HTTP error, a page without a readable mxVersion, a
// page above MaxPageBytes and a check that takes longer than the timeout end
// in downloadError() with a message.
//
// Every check ends in exactly one of noUpdateFound(), updateAvailable() and
// downloadError(), followed by finished(). start() returns at once;
// checkForAnUpdate() runs the check to its end before it returns (the signals
// arrive during the call).
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

class WebUpdate : public QObject
{
    Q_OBJECT
public:
    // The META tag names the page may carry.
    static const QStringList &metaTagNames();
    static constexpr qint64 MaxPageBytes = 1024 * 1024;
    // Redirects followed before the check gives up on the page.
    static constexpr int MaxRedirects = 5;

    explicit WebUpdate(QObject *parent = nullptr);
    ~WebUpdate() override;

    // The update host setting (see the top of this file).
    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }
    // The page's path on the host, default "/update/mwu.htm".
    void setProductInfoPath(const QString &path) { m_path = path; }
    QString productInfoPath() const { return m_path; }
    // The running version ("2.1.0.0").
    void setProductVersion(const QString &version) { m_productVersion = version; }
    QString productVersion() const { return m_productVersion; }
    // The bound of one check in milliseconds (default 20 s).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The address the page is fetched from for a host setting; an invalid URL
    // (and the reason in *error) when the setting is not allowed.
    static QUrl pageUrl(const QString &host, const QString &path, QString *error = nullptr);

    // Starts a check (a running one is abandoned first, without signals).
    void start();
    // Runs a check to its end.
    void checkForAnUpdate();
    // Abandons a running check without any signal (its window was closed).
    void cancel() { abandon(); }
    bool isRunning() const { return m_reply != nullptr; }

    // The outcome of the last check.
    QString webVersion() const { return m_webVersion; }        // mxVersion of the page
    QString downloadAddress() const { return m_download; }     // mxDownload, as text
    QMap<QString, QString> metaTags() const { return m_tags; } // the tags read (by name)
    QString errorString() const { return m_error; }

    // Helpers, public for the tests and for callers that show versions.
    // A version's numbers ("v2.10.1" -> 2, 10, 1); false when the text holds
    // anything but digits separated by dots (an optional leading "v" aside).
    static bool parseVersion(const QString &text, QList<int> *parts);
    // -1, 0 or 1 as a sorts before, equal to or after b, number by number,
    // missing numbers counting as 0. Both must parse (else 0 and *ok false).
    static int compareVersions(const QString &a, const QString &b, bool *ok = nullptr);
    // The META tags of a page (name="..." content="..." in any order, either
    // quote), by name as written in the page; the first of a name wins.
    static QMap<QString, QString> readMetaTags(const QByteArray &page);
    // The sentence for a reply that ended in error: names the failure (no
    // connection, host not found, certificate refused ...) and the host.
    static QString failureText(QNetworkReply::NetworkError error, const QString &qtText, const QUrl &url,
                               const QStringList &sslErrors = {});

signals:
    // Before the page is requested.
    void beforeGetInfo();
    // The page was read and names a readable version: its mxVersion. Not sent when the
    // page names none (the check then ends in downloadError()).
    void afterGetInfo(const QString &version);
    void noUpdateFound(const QString &actualVersion, const QString &webVersion);
    void updateAvailable(const QString &actualVersion, const QString &newVersion);
    void downloadError(const QString &message);
    void finished();

private:
    // Asks for the page at url (the first address, or a redirect's target).
    void request(const QUrl &url);
    void onFinished();
    void fail(const QString &message);
    void abandon();

    QString m_host;
    QString m_path = QStringLiteral("/update/mwu.htm");
    QString m_productVersion;
    int m_timeoutMs = 20000;
    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    QString m_webVersion;
    QString m_download;
    QMap<QString, QString> m_tags;
    QString m_error;
    QStringList m_sslErrors;
    int m_redirects = 0;
    QDeadlineTimer m_deadline; // the bound of the whole check, redirects included
    bool m_timedOut = false;
};
