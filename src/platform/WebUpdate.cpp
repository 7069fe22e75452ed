#include "WebUpdate.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QTimer>

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

// The rule for the page's address and for every redirect.
bool addressAllowed(const QUrl &url, QString *why)
{
    if (!url.isValid() || url.host().isEmpty()) {
        if (why)
            *why = QStringLiteral("The update host is not a valid address");
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return true;
    if (why)
        *why = QStringLiteral("The update page must be fetched over HTTPS: %1").arg(url.toDisplayString());
    return false;
}

// "host" or "host:port" of an address, as the user set it.
QString hostText(const QUrl &url)
{
    return url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

const QString CheckConnection = QStringLiteral("Please check your internet connection");

// The errors of a reply that got no answer of its own from a web server: Qt numbers those of the
// connection, the transfer and the proxy below 200, those read from an HTTP status above.
bool isConnectionFailure(QNetworkReply::NetworkError e)
{
    return e != QNetworkReply::NoError && int(e) < int(QNetworkReply::ContentAccessDenied);
}

} // namespace

// What went wrong with a reply that ended in error, as a sentence that names
// the failure (the cases a user can act on get words of their own).
QString WebUpdate::failureText(QNetworkReply::NetworkError error, const QString &qtText, const QUrl &url,
                               const QStringList &sslErrors)
{
    const QString host = hostText(url);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("No connection: the update host %1 refused the connection. %2").arg(host, CheckConnection);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("The update host %1 was not found. %2").arg(host, CheckConnection);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The update host %1 closed the connection without a valid answer").arg(host);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The update host %1 did not answer in time").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        if (!sslErrors.isEmpty())
            return QStringLiteral("The certificate of the update host %1 was refused: %2")
                .arg(host, sslErrors.join(QStringLiteral("; ")));
        return QStringLiteral("The secure connection to the update host %1 failed: %2").arg(host, qtText);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("No connection to the update host %1 (%2). %3").arg(host, qtText, CheckConnection);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("The proxy to the update host %1 failed: %2").arg(host, qtText);
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("The update page redirects too often");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("The update page redirects to an address that is not allowed");
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("The update host %1 did not answer as a web server does (%2)").arg(host, qtText);
    default:
        return QStringLiteral("The update page could not be read from %1: %2").arg(host, qtText);
    }
}

namespace {

QString decodeEntities(QString s)
{
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

} // namespace

const QStringList &WebUpdate::metaTagNames()
{
    static const QStringList names = {
        QStringLiteral("mxAuthor"),   QStringLiteral("mxEmail"),         QStringLiteral("mxClientSideName"),
        QStringLiteral("mxDownload"), QStringLiteral("mxProduct"),       QStringLiteral("mxRedirection"),
        QStringLiteral("mxRunParameters"), QStringLiteral("mxVersion")};
    return names;
}

WebUpdate::WebUpdate(QObject *parent)
    : QObject(parent)
{
}

WebUpdate::~WebUpdate()
{
    abandon();
}

QUrl WebUpdate::pageUrl(const QString &host, const QString &path, QString *error)
{
    const QString h = host.trimmed();
    if (h.isEmpty()) {
        if (error)
            *error = QStringLiteral("No update host is set");
        return QUrl();
    }
    QUrl url(h.contains(QLatin1String("://")) ? h : QStringLiteral("https://") + h, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment() || (url.path() != QLatin1String("/") && !url.path().isEmpty())) {
        if (error)
            *error = QStringLiteral("The update host is not a valid address: %1").arg(h);
        return QUrl();
    }
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    QString why;
    if (!addressAllowed(url, &why)) {
        if (error)
            *error = why;
        return QUrl();
    }
    return url;
}

void WebUpdate::abandon()
{
    if (m_timer)
        m_timer->stop();
    if (QNetworkReply *r = m_reply) {
        m_reply = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void WebUpdate::start()
{
    abandon();
    m_webVersion.clear();
    m_download.clear();
    m_tags.clear();
    m_error.clear();
    m_timedOut = false;

    emit beforeGetInfo();
    QString why;
    const QUrl url = pageUrl(m_host, m_path, &why);
    if (!url.isValid()) {
        fail(why);
        return;
    }
    if (!m_net) {
        m_net = new QNetworkAccessManager(this);
        m_net->setStrictTransportSecurityEnabled(true);
    }
    m_redirects = 0;
    m_deadline = QDeadlineTimer(m_timeoutMs);
    request(url);
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] {
            if (QNetworkReply *r = m_reply) {
                m_timedOut = true;
                r->abort();
            }
        });
    }
    m_timer->start(m_timeoutMs);
}

void WebUpdate::request(const QUrl &url)
{
    m_net->setProxy(isLoopbackHost(url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy)
                                               : QNetworkProxy(QNetworkProxy::DefaultProxy));
    QNetworkRequest req(url);
    // Redirects are followed here, one request each, each to its end: the check counts them and
    // checks every target. (A reply stopped while the network layer follows a redirect itself
    // left that layer's request behind, never freed.)
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("update-check"));
    m_reply = m_net->get(req);
    QNetworkReply *reply = m_reply;
    m_sslErrors.clear();
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply](const QList<QSslError> &errors) {
        if (reply != m_reply)
            return;
        // Not ignored: the check goes on only with a certificate the system trusts.
        for (const QSslError &e : errors)
            m_sslErrors << e.errorString();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (reply == m_reply && received > MaxPageBytes) {
            m_error = QStringLiteral("The update page is too large");
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &WebUpdate::onFinished);
}

void WebUpdate::checkForAnUpdate()
{
    QEventLoop loop;
    connect(this, &WebUpdate::finished, &loop, &QEventLoop::quit);
    start();
    if (isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void WebUpdate::fail(const QString &message)
{
    m_error = message;
    emit downloadError(message);
    emit finished();
}

void WebUpdate::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply || sender() != reply)
        return;
    m_reply = nullptr;
    if (m_timer)
        m_timer->stop();
    reply->deleteLater();

    if (m_timedOut) {
        fail(QStringLiteral("The update check took too long: the update host %1 did not answer in time")
                 .arg(hostText(reply->url())));
        return;
    }
    if (!m_error.isEmpty()) { // a refused redirect, a page too large
        fail(m_error);
        return;
    }
    // A failure to reach the host (refused, not found, certificate, proxy) comes first: after an
    // allowed redirect the reply still carries the status of the redirect's answer, which names
    // no failure.
    if (isConnectionFailure(reply->error())) {
        fail(failureText(reply->error(), reply->errorString(), reply->url(), m_sslErrors));
        return;
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    // A redirect: its target is asked next, when it is allowed and the count is not used up.
    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status >= 300 && status < 400 && location.isValid() && !location.toUrl().isEmpty()) {
        const QUrl to = reply->url().resolved(location.toUrl());
        if (++m_redirects > MaxRedirects) {
            fail(QStringLiteral("The update page redirects too often"));
        } else if (!addressAllowed(to, nullptr)) {
            fail(QStringLiteral("The update page redirects to an address that is not allowed: %1").arg(to.toDisplayString()));
        } else {
            if (m_timer)
                m_timer->start(qMax(1, int(m_deadline.remainingTime())));
            request(to);
        }
        return;
    }
    // A reply that followed redirects and still ends on a redirect's answer never reached the page.
    if (m_redirects > 0 && statusAttribute.isValid() && (status < 200 || (status > 299 && status < 400))) {
        fail(QStringLiteral("The update page redirects too often"));
        return;
    }
    if (statusAttribute.isValid() && (status < 200 || status > 299)) {
        // An answer, but not the page: the status says why (a redirect that
        // was not followed ends here too).
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        fail(phrase.isEmpty() ? QStringLiteral("The update page answered with HTTP status %1").arg(status)
                              : QStringLiteral("The update page answered with HTTP status %1 (%2)").arg(status).arg(phrase));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(failureText(reply->error(), reply->errorString(), reply->url(), m_sslErrors));
        return;
    }
    if (!statusAttribute.isValid()) {
        fail(QStringLiteral("The update host %1 did not answer as a web server does").arg(hostText(reply->url())));
        return;
    }
    const QByteArray page = reply->read(MaxPageBytes + 1);
    if (page.size() > MaxPageBytes) {
        fail(QStringLiteral("The update page is too large"));
        return;
    }
    m_tags = readMetaTags(page);
    for (auto it = m_tags.cbegin(); it != m_tags.cend(); ++it) {
        if (it.key().compare(QLatin1String("mxVersion"), Qt::CaseInsensitive) == 0 && m_webVersion.isEmpty())
            m_webVersion = it.value().trimmed();
        if (it.key().compare(QLatin1String("mxDownload"), Qt::CaseInsensitive) == 0 && m_download.isEmpty())
            m_download = it.value().trimmed();
    }
    // A page without a readable version is a failed check: the callers show "Latest version"
    // only from afterGetInfo(), so it is not told a text that is no version.
    if (!parseVersion(m_webVersion, nullptr)) {
        fail(m_webVersion.isEmpty() ? QStringLiteral("The update page names no version")
                                    : QStringLiteral("The update page names no readable version: %1").arg(m_webVersion));
        return;
    }
    emit afterGetInfo(m_webVersion);
    bool ok = false;
    const int c = compareVersions(m_productVersion, m_webVersion, &ok);
    if (!ok) {
        fail(QStringLiteral("The running version cannot be read: %1").arg(m_productVersion));
        return;
    }
    if (c < 0)
        emit updateAvailable(m_productVersion, m_webVersion);
    else
        emit noUpdateFound(m_productVersion, m_webVersion);
    emit finished();
}

bool WebUpdate::parseVersion(const QString &text, QList<int> *parts)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        t.remove(0, 1);
    if (t.isEmpty())
        return false;
    const QStringList items = t.split(QLatin1Char('.'));
    if (items.size() > 8)
        return false;
    QList<int> out;
    for (const QString &item : items) {
        if (item.isEmpty() || item.size() > 9)
            return false;
        for (const QChar c : item)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        out.append(item.toInt());
    }
    if (parts)
        *parts = out;
    return true;
}

int WebUpdate::compareVersions(const QString &a, const QString &b, bool *ok)
{
    QList<int> pa, pb;
    const bool good = parseVersion(a, &pa) && parseVersion(b, &pb);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    const int n = int(qMax(pa.size(), pb.size()));
    for (int i = 0; i < n; ++i) {
        const int x = pa.value(i, 0);
        const int y = pb.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

QMap<QString, QString> WebUpdate::readMetaTags(const QByteArray &page)
{
    static const QRegularExpression tagRe(QStringLiteral("<meta\\b([^>]*)>"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attrRe(
        QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    QMap<QString, QString> tags;
    const QString text = QString::fromUtf8(page);
    auto it = tagRe.globalMatch(text);
    while (it.hasNext()) {
        const QString attrs = it.next().captured(1);
        QString name, content;
        bool hasContent = false;
        auto at = attrRe.globalMatch(attrs);
        while (at.hasNext()) {
            const auto m = at.next();
            const QString key = m.captured(1).toLower();
            QString value = m.captured(2);
            if (value.isEmpty())
                value = m.captured(3);
            if (value.isEmpty())
                value = m.captured(4);
            if (key == QLatin1String("name") && name.isEmpty())
                name = decodeEntities(value).trimmed();
            else if (key == QLatin1String("content") && !hasContent) {
                content = decodeEntities(value);
                hasContent = true;
            }
        }
        if (!name.isEmpty() && hasContent && !tags.contains(name))
            tags.insert(name, content);
    }
    return tags;
}
