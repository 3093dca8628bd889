#include "platform/update_feed_checker.h"

#include "support/blocked_folder.h"
#include "support/log_capture.h"
#include "support/save_recovery.h"
#include "support/wait_until.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString settingsPath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("zuv-notch-ui.conf"));
}

// Answers every connection with one fixed HTTP reply.
class OneReplyServer : public QTcpServer {
public:
    explicit OneReplyServer(QByteArray body) : body_(std::move(body)) {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(serverPort())); }

private:
    QByteArray body_;
};

TEST(UpdateFeedChecker, AvailableOnlyWithASafeFeedAndSaysWhyNot) {
    const struct {
        const char* feed;
        bool available;
        const char* failure;  // nullptr: no failure to report
    } cases[] = {
        {"", false, nullptr},
        {"http://updates.example.com/feed.json", false,
         "The update feed http://updates.example.com/feed.json is not an https address"},
        {"ftp://example.com/feed", false, "The update feed ftp://example.com/feed is not an https address"},
        {"http://user:secret@updates.example.com/feed.json?token=t", false,
         "The update feed http://updates.example.com/feed.json is not an https address"},
        {"https://updates.example.com:badport/feed.json", false, "The update feed address is not valid"},
        {"not a url", false, "The update feed not a url is not an https address"},
        {"https://updates.example.com/feed.json", true, nullptr},
    };
    for (const auto& c : cases) {
        UpdateFeedChecker checker{QUrl(QLatin1String(c.feed)), QVersionNumber(1, 0), settingsPath()};
        const std::optional<QString> failure = checker.start();
        EXPECT_EQ(checker.isAvailable(), c.available) << c.feed;
        EXPECT_EQ(failure, c.failure ? std::optional<QString>(QLatin1String(c.failure)) : std::nullopt) << c.feed;
    }
}

struct FeedCase {
    const char* body;
    const char* signal;
};

class UpdateFeedReplies : public ::testing::TestWithParam<FeedCase> {};

TEST_P(UpdateFeedReplies, ReportsTheOutcome) {
    OneReplyServer server{QByteArray(GetParam().body)};
    UpdateFeedChecker checker{server.url(), QVersionNumber(1, 2, 0), settingsPath()};
    ASSERT_EQ(checker.start(), std::nullopt);
    ASSERT_TRUE(checker.isAvailable());
    QSignalSpy found(&checker, &UpdateFeedChecker::updateFound);
    QSignalSpy current(&checker, &UpdateFeedChecker::upToDate);
    QSignalSpy failed(&checker, &UpdateFeedChecker::checkFailed);
    checker.checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return found.size() + current.size() + failed.size() > 0; }, 5000));
    const QString signal = QLatin1String(GetParam().signal);
    EXPECT_EQ(found.size(), signal == QLatin1String("found") ? 1 : 0);
    EXPECT_EQ(current.size(), signal == QLatin1String("current") ? 1 : 0);
    EXPECT_EQ(failed.size(), signal == QLatin1String("failed") ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, UpdateFeedReplies,
    ::testing::Values(FeedCase{R"({"version":"1.10.0","url":"https://example.com/release"})", "found"},
                      FeedCase{R"({"version":"1.2.0","url":"https://example.com/release"})", "current"},
                      FeedCase{R"({"version":"0.9","url":"https://example.com/release"})", "current"},
                      FeedCase{R"({"version":"2.0","url":"http://example.com/release"})", "failed"},
                      FeedCase{R"({"url":"https://example.com/release"})", "failed"}, FeedCase{"not json", "failed"}));

TEST(UpdateFeedChecker, KeepsItsScheduleBesideTheOtherSettings) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zuv-notch-ui.conf"));
    {
        QSettings overlay(path, QSettings::IniFormat);
        overlay.setValue(QStringLiteral("overlay.apiPort"), 8080);
    }
    {
        UpdateFeedChecker checker{QUrl(), QVersionNumber(1, 0), path};
        EXPECT_FALSE(checker.automaticallyChecksForUpdates());
        EXPECT_EQ(checker.updateCheckInterval(), 86400);
        checker.setAutomaticallyChecksForUpdates(true);
        checker.setUpdateCheckInterval(21600);
    }
    UpdateFeedChecker nextLaunch{QUrl(), QVersionNumber(1, 0), path};
    EXPECT_TRUE(nextLaunch.automaticallyChecksForUpdates());
    EXPECT_EQ(nextLaunch.updateCheckInterval(), 21600);
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("overlay.apiPort")).toInt(), 8080);
    EXPECT_EQ(file.value(QStringLiteral("updates/updateCheckInterval")).toDouble(), 21600);
    for (double tooShort : {0.0, -5.0, 60.0}) {
        nextLaunch.setUpdateCheckInterval(tooShort);
        EXPECT_EQ(nextLaunch.updateCheckInterval(), UpdateFeedChecker::minimumCheckInterval) << tooShort;
    }
}

class UpdateSettingsAfterAFailedWrite : public ::testing::TestWithParam<SaveRecovery> {};

TEST_P(UpdateSettingsAfterAFailedWrite, ReachTheFileOnceItTakesWrites) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/zuv-notch-ui.conf"));
    UpdateFeedChecker checker{QUrl(), QVersionNumber(1, 0), path};
    LogCapture log;
    BlockedFolder blocked(dir.filePath(QStringLiteral("config")));
    checker.setAutomaticallyChecksForUpdates(true);
    checker.setUpdateCheckInterval(21600);
    // QSettings tries once more by itself when the event loop next turns.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.errors("Updater").join('\n').toStdString(),
              ("Failed to save the update settings: could not write " + path).toStdString());

    blocked.release();
    const auto written = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("updateCheckInterval=21600");
    };
    EXPECT_TRUE(recoverSave(GetParam(), written));
}

INSTANTIATE_TEST_SUITE_P(Recoveries, UpdateSettingsAfterAFailedWrite,
                         ::testing::Values(SaveRecovery::retry, SaveRecovery::quit),
                         [](const auto& info) { return saveRecoveryName(info.param); });

}  // namespace
