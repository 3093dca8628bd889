#pragma once

#include "core/cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

Q_DECLARE_LOGGING_CATEGORY(lcLLMWire)

// What the model clients share about HTTP: URL rules, the safety settings of
// every request that carries a key, and one whole-body exchange.
class LLMHttp {
public:
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

    struct Reply {
        bool transportFailed = false;
        QString transportError;
        int status = 0;
        QByteArray body;
        std::optional<QString> retryAfter;
    };

    // Whole requests; streamed ones have limits of their own (StreamingTransport).
    static constexpr std::chrono::seconds inactivityTimeout{60};
    static constexpr std::chrono::seconds wholeRequestTimeout{120};

    // One trailing "/" removed, so "http://host/" and "http://host" give the same paths.
    static QString normalizedBaseURL(const QString& baseURL);
    // The base URL text followed by the path, when that is an http(s) URL with a host.
    static std::optional<QUrl> endpointURL(const QString& baseURL, const QString& path);
    // For logs: no user info, no query, no fragment.
    static QString loggableURL(const QUrl& url);
    // A key sent to this URL crosses the network unencrypted.
    static bool isPlainHttpToRemoteHost(const QUrl& url);

    // A request that never follows a redirect to another origin (the key would
    // go with it), sends no cookies and skips any cache. A plain-http URL to a
    // host other than this machine is logged as a warning under `category`.
    static QNetworkRequest request(const QUrl& url, const Headers& headers, const QLoggingCategory& category);

    // Sends and reads the whole reply; the transfer is aborted after `limit`
    // or when `token` is cancelled (then it reads as a transport failure).
    static QCoro::Task<Reply> exchange(QNetworkRequest request, QByteArray method, QByteArray body,
                                       std::chrono::milliseconds limit, CancelToken token);

    // Ends a transfer that is still running after `limit`, however steadily
    // its bytes trickle in; the reply then reads as cancelled.
    static void abortAfter(QNetworkReply* reply, std::chrono::milliseconds limit);

    // The process-wide access manager of the model clients (main thread).
    static QNetworkAccessManager* networkAccessManager();

    // Logs a body only in the wire category (off by default), cut to 2 KB.
    static void logBody(const char* what, const QByteArray& body);
};
