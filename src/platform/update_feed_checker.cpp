/*
 * Checks a JSON update feed over HTTP and reports the result through updateFound, upToDate or
 * checkFailed. start() validates the address and creates the network manager. Only after that do
 * check() and the timer do anything. The on/off switch and the interval live in QSettings. Every
 * change to them saves the file and reschedules the repeating timer. A manual check reports every
 * outcome, while a timed one reports only a found update.
 */
#include "platform/update_feed_checker.h"

#include "core/settings_file.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcUpdater, "com.zuv-notch-ui.Updater")

namespace {

// Used as a transfer timeout, so the request is aborted after 15 seconds with no data.
constexpr int kTimeoutMs = 15000;
const QString kAutomaticKey = QStringLiteral("updates/automaticallyChecksForUpdates");
const QString kIntervalKey = QStringLiteral("updates/updateCheckInterval");
// downloadProgress aborts the reply once more than 64 KiB has arrived. The reply then finishes
// with an error and is treated as a failed check.
constexpr qint64 kMaxFeedBytes = 64 * 1024;

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

std::optional<QString> feedProblem(const QUrl& url) {
    if (!url.isValid())
        return QStringLiteral("The update feed address is not valid");
    if (url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopback(url)))
        return std::nullopt;
    return QStringLiteral("The update feed %1 is not an https address")
        .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

}  // namespace

UpdateFeedChecker::UpdateFeedChecker(QUrl feedUrl, QVersionNumber currentVersion, const QString& settingsPath,
                                     QObject* parent)
    : QObject(parent),
      feedUrl_(std::move(feedUrl)),
      currentVersion_(std::move(currentVersion)),
      settings_(settingsPath, QSettings::IniFormat),
      saved_(lcUpdater, QStringLiteral("the update settings"),
             [this](QString* error) { return SettingsFile::sync(settings_.fileName(), error); }) {
    connect(&automaticCheck_, &QTimer::timeout, this, [this] { check(false); });
}

std::optional<QString> UpdateFeedChecker::start() {
    // Cleared first, so a restart with a bad address stops checks that were already scheduled.
    available_ = false;
    if (feedUrl_.isEmpty())
        return std::nullopt;
    if (std::optional<QString> problem = feedProblem(feedUrl_))
        return problem;
    available_ = true;
    if (!network_) {
        network_ = new QNetworkAccessManager(this);
        // This policy refuses redirects from https to plain http.
        network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    scheduleAutomaticChecks();
    return std::nullopt;
}

bool UpdateFeedChecker::automaticallyChecksForUpdates() const {
    return settings_.value(kAutomaticKey, false).toBool();
}

void UpdateFeedChecker::setAutomaticallyChecksForUpdates(bool enabled) {
    settings_.setValue(kAutomaticKey, enabled);
    saved_.save();
    scheduleAutomaticChecks();
}

double UpdateFeedChecker::updateCheckInterval() const {
    bool ok = false;
    const double seconds = settings_.value(kIntervalKey).toDouble(&ok);
    // A stored value of 60 reads as 3600. A missing or non-numeric value reads as 86400.
    return ok ? std::max(seconds, minimumCheckInterval) : defaultCheckInterval;
}

void UpdateFeedChecker::setUpdateCheckInterval(double seconds) {
    settings_.setValue(kIntervalKey, seconds);
    saved_.save();
    scheduleAutomaticChecks();
}

void UpdateFeedChecker::scheduleAutomaticChecks() {
    if (!available_ || !automaticallyChecksForUpdates()) {
        automaticCheck_.stop();
        return;
    }
    // Integer division gives 2147483 seconds, which keeps the milliseconds within an int. The
    // timer repeats, and the first check comes one interval after scheduling, not at once.
    constexpr double kLongestTimerSeconds = std::numeric_limits<int>::max() / 1000;
    automaticCheck_.start(int(std::min(updateCheckInterval(), kLongestTimerSeconds) * 1000));
}

void UpdateFeedChecker::checkForUpdates() {
    check(true);
}

void UpdateFeedChecker::check(bool reportEveryOutcome) {
    if (!available_)
        return;
    QNetworkRequest request(feedUrl_);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxFeedBytes)
            reply->abort();
    });
    // deleteLater comes first, so the reply is freed on every path, including the silent automatic
    // failures.
    connect(reply, &QNetworkReply::finished, this, [this, reply, reportEveryOutcome] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            if (reportEveryOutcome)
                emit checkFailed(reply->errorString());
            return;
        }
        handleReply(reply->readAll(), reportEveryOutcome);
    });
}

void UpdateFeedChecker::handleReply(const QByteArray& body, bool reportEveryOutcome) {
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QVersionNumber latest = QVersionNumber::fromString(feed.value(QLatin1String("version")).toString());
    const QUrl page(feed.value(QLatin1String("url")).toString());
    if (latest.isNull() || !page.isValid() || page.scheme() != QLatin1String("https")) {
        if (reportEveryOutcome)
            emit checkFailed(tr("The update feed could not be read."));
        return;
    }
    // The comparison is segment by segment: 1.10.0 is newer than 1.9.2. An equal or older version
    // reports upToDate only for manual checks.
    if (QVersionNumber::compare(latest, currentVersion_) > 0)
        emit updateFound(latest.toString(), page);
    else if (reportEveryOutcome)
        emit upToDate();
}

#include "moc_update_feed_checker.cpp"
