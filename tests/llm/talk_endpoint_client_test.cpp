#include "llm/talk_endpoint_client.h"

#include "state/log_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// A loopback talk endpoint that records each request and answers with a
// fixed status.
class TalkEndpoint {
public:
    explicit TalkEndpoint(int status = 200) : status_(status) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++closed_; });
            }
        });
    }

    // Destroying the server would cut replies still being written, and the
    // client would retry against a closed port.
    ~TalkEndpoint() {
        (void)waitUntil([this] { return closed_ >= heads.size(); }, 2000);
    }

    QString url(const QString& path = "/talk") const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    QList<QByteArray> heads;
    QList<QByteArray> bodies;

private:
    void read(QTcpSocket* socket) {
        buffer_ += socket->readAll();
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer_.left(headEnd);
        const qsizetype lengthAt = head.toLower().indexOf("content-length:");
        const int length = lengthAt < 0 ? 0 : head.mid(lengthAt + 15).split('\r').first().trimmed().toInt();
        if (buffer_.size() < headEnd + 4 + length)
            return;
        heads << head;
        bodies << buffer_.mid(headEnd + 4, length);
        buffer_.clear();
        socket->write(
            QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n").arg(status_).toLatin1());
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray buffer_;
    int status_;
    qsizetype closed_ = 0;
};

// A talk endpoint that answers at once and then sends its body one byte at a
// time, never finishing, so only a limit on the whole transfer ends it.
class TricklingEndpoint {
public:
    TricklingEndpoint() {
        server_.listen(QHostAddress::LocalHost);
        trickle_.setInterval(20);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            socket_ = server_.nextPendingConnection();
            socket_->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            QObject::connect(socket_, &QTcpSocket::disconnected, [this] { cutOff = true; });
            trickle_.start();
        });
        QObject::connect(&trickle_, &QTimer::timeout, [this] { socket_->write("x"); });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/talk").arg(server_.serverPort()); }

    bool cutOff = false;

private:
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    QTimer trickle_;
};

qsizetype composeEntries() {
    qsizetype count = 0;
    for (const LogEntry& entry : LogStore::shared()->entries())
        count += entry.category == u"Compose";
    return count;
}

TEST(TalkEndpointClientTest, SendsTheMessageAndOnlyPresentImages) {
    const struct {
        QList<QByteArray> images;
        nlohmann::json expected;
    } cases[] = {
        {{}, {{"message", "hi there"}}},
        {{"\x89PNG", "GIF89a"}, {{"message", "hi there"}, {"images", {"iVBORw==", "R0lGODlh"}}}},
    };
    for (const auto& c : cases) {
        TalkEndpoint endpoint;
        TalkEndpointClient::post("hi there", c.images, endpoint.url());
        ASSERT_TRUE(waitUntil([&] { return !endpoint.bodies.isEmpty(); }, 5000));
        EXPECT_TRUE(endpoint.heads.first().startsWith("POST /talk HTTP/1.1"));
        EXPECT_TRUE(endpoint.heads.first().toLower().contains("content-type: application/json"));
        EXPECT_EQ(nlohmann::json::parse(endpoint.bodies.first().toStdString()), c.expected);
    }
}

TEST(TalkEndpointClientTest, RefusedEndpointsSendAndLogNothing) {
    TalkEndpoint endpoint;
    const qsizetype before = composeEntries();
    const QString port = QString::number(QUrl(endpoint.url()).port());
    const QStringList refused = {"", "not a url at all", "ftp://127.0.0.1:" + port + "/talk", "file:///tmp/talk",
                                 "127.0.0.1:" + port};
    for (const QString& bad : refused)
        TalkEndpointClient::post("hi", {}, bad);
    QTest::qWait(300);
    EXPECT_TRUE(endpoint.heads.isEmpty());
    EXPECT_EQ(composeEntries(), before);
}

TEST(TalkEndpointClientTest, AnyHttpStatusIsSuccess) {
    TalkEndpoint endpoint(500);
    const qsizetype before = composeEntries();
    TalkEndpointClient::post("hi", {}, endpoint.url());
    ASSERT_TRUE(waitUntil([&] { return !endpoint.bodies.isEmpty(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(composeEntries(), before);
}

TEST(TalkEndpointClientTest, ATransportFailureIsLoggedWithoutSecrets) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    const qsizetype before = composeEntries();

    TalkEndpointClient::post("hi", {}, QStringLiteral("http://me:secret@127.0.0.1:%1/talk?token=abc").arg(port));

    ASSERT_TRUE(waitUntil([&] { return composeEntries() > before; }, 5000));
    const LogEntry entry = LogStore::shared()->entries().last();
    EXPECT_EQ(entry.level, LogEntry::Level::warning);
    EXPECT_TRUE(entry.message.startsWith(QStringLiteral("POST http://127.0.0.1:%1/talk failed: ").arg(port)))
        << entry.message.toStdString();
    EXPECT_FALSE(entry.message.contains("secret"));
    EXPECT_FALSE(entry.message.contains("abc"));
}

TEST(TalkEndpointClientTest, ATransferThatNeverEndsIsCutOffByTheWholeLimitAndLogged) {
    TricklingEndpoint endpoint;
    const qsizetype before = composeEntries();
    QElapsedTimer clock;
    clock.start();

    TalkEndpointClient::post("hi", {}, endpoint.url(), {.inactivity = 2000ms, .whole = 300ms});

    ASSERT_TRUE(waitUntil([&] { return endpoint.cutOff; }, 3000)) << "still trickling";
    EXPECT_GE(clock.elapsed(), 250) << "not before the limit, give or take a coarse timer";
    ASSERT_TRUE(waitUntil([&] { return composeEntries() > before; }, 1000));
    EXPECT_EQ(LogStore::shared()->entries().last().message,
              "POST " + endpoint.url() + " failed: The request timed out.");
}

}  // namespace
