#include "llm/talk_endpoint_client.h"

#include "core/json.h"
#include "llm/llm_http.h"
#include "state/log_store.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

namespace {

// Its own manager: the talk endpoint follows no redirect at all, while the
// model clients' manager follows same-origin ones.
QNetworkAccessManager* talkNetwork() {
    static QNetworkAccessManager* const manager = [] {
        auto* network = new QNetworkAccessManager;
        network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return network;
    }();
    return manager;
}

QByteArray talkBody(const QString& message, const QList<QByteArray>& images) {
    nlohmann::json body{{"message", message}};
    if (!images.isEmpty()) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const QByteArray& image : images)
            encoded.push_back(QString::fromLatin1(image.toBase64()));
        body["images"] = std::move(encoded);
    }
    return dumpCompact(body);
}

void logFailure(const QString& failure) {
    std::printf("[Compose] %s\n", qPrintable(failure));
    std::fflush(stdout);
    LogStore::shared()->append(LogEntry::Level::warning, QStringLiteral("Compose"), failure);
}

}  // namespace

void TalkEndpointClient::post(const QString& message, const QList<QByteArray>& images, const QString& endpoint,
                              TalkLimits limits) {
    const QUrl url(endpoint, QUrl::StrictMode);
    if (endpoint.isEmpty() || !url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(limits.inactivity.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply* reply = talkNetwork()->post(request, talkBody(message, images));
    LLMHttp::abortAfter(reply, limits.whole);
    // Endpoints are logged without user info or query, so a token in the URL
    // never reaches a log.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, target = LLMHttp::loggableURL(url)] {
        reply->deleteLater();
        // Any HTTP status is an answer; a transfer that got none, or that a
        // time limit cut off (nothing else cancels it), failed.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        if (!timedOut && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        const QString reason = timedOut ? QStringLiteral("The request timed out.") : reply->errorString();
        logFailure(QStringLiteral("POST %1 failed: %2").arg(target, reason));
    });
}
