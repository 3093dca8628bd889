#pragma once

#include "core/pending_save.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

class QNetworkAccessManager;

// Looks for a newer release in a small JSON feed ({"version": "1.2.0",
// "url": "https://…"}) and only ever reports a link: nothing is downloaded
// or run. With no feed configured, updates are simply unavailable. Whether it
// checks on its own, and how often, is kept in the INI file at
// `settingsPath` under "updates/"; a failed write of it is tried again
// (PendingSave).
class UpdateFeedChecker : public QObject {
    Q_OBJECT
public:
    // A shorter interval would make the feed a polling target.
    static constexpr double minimumCheckInterval = 3600;
    static constexpr double defaultCheckInterval = 86400;

    UpdateFeedChecker(QUrl feedUrl, QVersionNumber currentVersion, const QString& settingsPath,
                      QObject* parent = nullptr);

    // Makes update checks available when a feed is configured and its address
    // is https (or loopback http, for a local mirror). Returns why a configured
    // feed cannot be used; no feed at all is no error.
    std::optional<QString> start();
    bool isAvailable() const { return available_; }

    // Checks now and reports every outcome.
    void checkForUpdates();

    // Off until the user turns it on. Automatic checks report only a found
    // update, never "up to date" or a failure.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool enabled);
    // Seconds between automatic checks, at least `minimumCheckInterval`.
    double updateCheckInterval() const;
    void setUpdateCheckInterval(double seconds);

signals:
    void updateFound(const QString& version, const QUrl& pageUrl);
    void upToDate();
    void checkFailed(const QString& reason);

private:
    void check(bool reportEveryOutcome);
    void handleReply(const QByteArray& body, bool reportEveryOutcome);
    void scheduleAutomaticChecks();

    QUrl feedUrl_;
    QVersionNumber currentVersion_;
    QNetworkAccessManager* network_ = nullptr;
    QSettings settings_;
    PendingSave saved_;
    QTimer automaticCheck_;
    bool available_ = false;
};
