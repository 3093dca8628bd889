#include "platform/update_feed_checker.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

TEST(UpdateFeedChecker, UnavailableWithoutASafeFeed) {
    for (const char* feed : {"", "http://updates.example.com/feed.json", "ftp://example.com/feed", "not a url"}) {
        UpdateFeedChecker checker{QUrl(QLatin1String(feed)), QVersionNumber(1, 0)};
        EXPECT_FALSE(checker.start()) << feed;
        EXPECT_FALSE(checker.isAvailable()) << feed;
    }
    UpdateFeedChecker https{QUrl(QStringLiteral("https://updates.example.com/feed.json")), QVersionNumber(1, 0)};
    EXPECT_TRUE(https.start());
}

struct FeedCase {
    const char* body;
    const char* signal;
};

class UpdateFeedReplies : public ::testing::TestWithParam<FeedCase> {};

TEST_P(UpdateFeedReplies, ReportsTheOutcome) {
    OneReplyServer server{QByteArray(GetParam().body)};
    UpdateFeedChecker checker{server.url(), QVersionNumber(1, 2, 0)};
    ASSERT_TRUE(checker.start());
    QSignalSpy found(&checker, &UpdateFeedChecker::updateFound);
    QSignalSpy current(&checker, &UpdateFeedChecker::upToDate);
    QSignalSpy failed(&checker, &UpdateFeedChecker::checkFailed);
    checker.checkForUpdates();
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() + current.size() + failed.size() > 0; }, 5000));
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

}  // namespace
