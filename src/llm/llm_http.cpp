/*
 * Provides the shared HTTP plumbing of the model clients. It checks and trims base URLs, builds
 * requests with fixed attributes (same-origin redirects only, no cache, manual cookies, an
 * inactivity timeout), and runs one exchange under both an overall time limit and a cancel token.
 * The exchange's outcome becomes either a status, body and retry-after value, or a transport
 * failure carrying Qt's error text. Bodies are logged only at debug level, cut to a fixed length.
 */
#include "llm/llm_http.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

Q_LOGGING_CATEGORY(lcLLMWire, "com.zuv-notch-ui.LLMWire", QtWarningMsg)

namespace {

// Maximum number of body bytes shown in one debug log line.
constexpr qsizetype kLoggedBodyLimit = 2048;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Set up outside the coroutine so no lambda lives in a coroutine frame.
// Connection, time-out and proxy failures, as opposed to an HTTP status the
// server chose; a reply cut off by the time limit counts as a failure even
// when its status line had arrived. A redirect that was not followed is the
// server's answer: its status is reported, and it is not worth retrying.
bool isTransportError(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        return false;
    // The range between NoError and ContentAccessDenied holds Qt's network-layer and proxy errors,
    // including OperationCanceledError, so an abort from the time limit or the cancel token lands
    // here. Errors from ContentAccessDenied onward reflect an HTTP status and are returned as
    // replies.
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

CancelCallback abortWhenCancelled(QNetworkReply* reply, const CancelToken& token) {
    // The QPointer makes a cancel that arrives after the reply was deleted do nothing.
    return token.onCancel([reply = QPointer<QNetworkReply>(reply)] {
        if (reply)
            reply->abort();
    });
}

}  // namespace

QString LLMHttp::normalizedBaseURL(const QString& baseURL) {
    if (baseURL.endsWith(QLatin1Char('/')))
        return baseURL.chopped(1);
    return baseURL;
}

std::optional<QUrl> LLMHttp::endpointURL(const QString& baseURL, const QString& path) {
    const QUrl url(baseURL + path, QUrl::StrictMode);
    // Rejects input without a host, for example "localhost:8080/v1", which parses "localhost" as
    // the scheme. Schemes other than http and https, compared case-insensitively, are rejected
    // too.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

QString LLMHttp::loggableURL(const QUrl& url) {
    // Strips user info, query and fragment so credentials embedded in the URL never reach the
    // logs.
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

bool LLMHttp::isPlainHttpToRemoteHost(const QUrl& url) {
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty() &&
           !isLoopbackHost(url.host());
}

QNetworkRequest LLMHttp::request(const QUrl& url, const Headers& headers, const QLoggingCategory& category) {
    if (isPlainHttpToRemoteHost(url))
        qCWarning(category, "Sending the API key over plain http to %s", qPrintable(loggableURL(url)));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // The transfer timeout aborts only when no data flows for inactivityTimeout; the overall
    // deadline is set separately by abortAfter.
    request.setTransferTimeout(int(std::chrono::duration_cast<std::chrono::milliseconds>(inactivityTimeout).count()));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

void LLMHttp::abortAfter(QNetworkReply* reply, std::chrono::milliseconds limit) {
    // Parenting the timer to the reply deletes it along with the reply, so it cannot fire on a
    // freed object.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    timer->start(limit);
}

QNetworkAccessManager* LLMHttp::networkAccessManager() {
    // Created on the first call and parented to the application instance, so a QCoreApplication
    // must already exist.
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

QCoro::Task<LLMHttp::Reply> LLMHttp::exchange(QNetworkRequest request, QByteArray method, QByteArray body,
                                              std::chrono::milliseconds limit, CancelToken token) {
    // The unique_ptr deletes the reply, and with it the timer, when the coroutine ends. The timer
    // and the cancel hook are both installed before the await so they can abort a reply still in
    // flight.
    std::unique_ptr<QNetworkReply> reply(networkAccessManager()->sendCustomRequest(request, method, body));
    abortAfter(reply.get(), limit);
    const CancelCallback abortOnCancel = abortWhenCancelled(reply.get(), token);
    co_await qCoro(reply.get()).waitForFinished();

    Reply result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A missing status attribute means no HTTP response arrived at all. A status paired with a
    // transport error, such as a reply cut off by the time limit, is still treated as a failure.
    if (!status.isValid() || isTransportError(reply->error())) {
        result.transportFailed = true;
        result.transportError = reply->errorString();
        co_return result;
    }
    // HTTP error statuses such as 401 or 500 come back here as ordinary replies for the caller to
    // classify.
    result.status = status.toInt();
    result.body = reply->readAll();
    // The header is passed on unparsed, decoded as Latin-1.
    if (reply->hasRawHeader("retry-after"))
        result.retryAfter = QString::fromLatin1(reply->rawHeader("retry-after"));
    co_return result;
}

void LLMHttp::logBody(const char* what, const QByteArray& body) {
    // Returning early skips copying the body when debug output is off, which is the category's
    // default at QtWarningMsg.
    if (!lcLLMWire().isDebugEnabled())
        return;
    // A 5000-byte body is logged as its first 2048 bytes followed by "…".
    const QByteArray shown = body.size() > kLoggedBodyLimit ? body.left(kLoggedBodyLimit) + "…" : body;
    qCDebug(lcLLMWire, "%s: %s", what, shown.constData());
}
