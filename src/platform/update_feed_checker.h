#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

class QNetworkAccessManager;

// Looks for a newer release in a small JSON feed ({"version": "1.2.0",
// "url": "https://…"}) and only ever reports a link: nothing is downloaded
// or run. With no feed configured, updates are simply unavailable.
class UpdateFeedChecker : public QObject {
    Q_OBJECT
public:
    UpdateFeedChecker(QUrl feedUrl, QVersionNumber currentVersion, QObject* parent = nullptr);

    // Makes update checks available when a feed is configured and its address
    // is https (or loopback http, for a local mirror). Returns why a configured
    // feed cannot be used; no feed at all is no error.
    std::optional<QString> start();
    bool isAvailable() const { return available_; }

    void checkForUpdates();

signals:
    void updateFound(const QString& version, const QUrl& pageUrl);
    void upToDate();
    void checkFailed(const QString& reason);

private:
    void handleReply(const QByteArray& body);

    QUrl feedUrl_;
    QVersionNumber currentVersion_;
    QNetworkAccessManager* network_ = nullptr;
    bool available_ = false;
};
