/*
 * Drives LocalOverlayAPIServer end to end over real loopback sockets and checks the exact reply
 * bytes, which callbacks reach the app and in what order. The fixture starts a server on a
 * system-chosen port with short limits and records every callback in events_. It keeps the
 * APIReply handles of the chat, listen and game long polls in replies_, so a test can answer them
 * later, and collects withdrawn poll ids in withdrawn_. Client wraps a QTcpSocket and reads until
 * the server closes. exchange and StrangerHoldingRequests use raw system calls so they can run on
 * other threads, or in a forked process under another uid. The tests cover routing, framing, size
 * and time limits, connection and long-poll caps, Host and Origin checks, and errors at start.
 */
#include "api/local_overlay_api_server.h"

#include "core/json.h"
#include "support/nested_json.h"
#include "support/user_client.h"
#include "support/user_listener.h"
#include "support/wait_until.h"

#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// The limit handed to every waitUntil in this file; exchangeAtOnce triples it for its threaded
// burst.
constexpr int waitLimit = 5000;

// Builds the exact bytes that every reply except a preflight is expected to carry: a fixed header
// order, a Content-Length from the body's byte count, Connection: close and a wildcard CORS
// header. Tests compare whole replies against this, so any change to the server's headers or their
// order must be mirrored here.
QByteArray replyBytes(const QByteArray& status, const QByteArray& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n" + body;
}

// A client on a real loopback socket that collects everything the server
// sends until the server closes.
class Client {
public:
    // The readyRead hook collects bytes as they arrive, so a reply is kept even when it comes
    // before reply() is called. The constructor only checks that the connection opened within the
    // limit.
    explicit Client(quint16 port) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
        EXPECT_TRUE(waitUntil([&] { return isOpen(); }, waitLimit));
    }

    Client& send(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.flush();
        return *this;
    }

    // The client has said everything, but still reads.
    Client& finishSending() {
        // Waits until every queued byte has left the Qt buffer. A shutdown on the raw descriptor
        // acts on the kernel socket directly and would otherwise end the stream before those bytes
        // were written.
        EXPECT_TRUE(waitUntil([&] { return socket_.bytesToWrite() == 0; }, waitLimit));
        ::shutdown(int(socket_.socketDescriptor()), SHUT_WR);
        return *this;
    }

    // The server closes after every reply, so reaching UnconnectedState means the whole reply is
    // in. The final readAll picks up anything still buffered after the last readyRead.
    QByteArray reply() {
        EXPECT_TRUE(waitUntil([&] { return socket_.state() == QAbstractSocket::UnconnectedState; }, waitLimit))
            << "no reply; received so far: " << received_.constData();
        received_ += socket_.readAll();
        return received_;
    }

    nlohmann::json replyJson() {
        const QByteArray whole = reply();
        // Skips the head up to the first CRLF CRLF. If there is none, indexOf gives -1 and mid(3)
        // keeps all but the first three bytes, which then fails to parse and trips the check
        // below.
        const auto body = parseJson(whole.mid(whole.indexOf("\r\n\r\n") + 4));
        EXPECT_TRUE(body) << whole.constData();
        // Falls back to a null json so a failed parse shows up as a mismatch in the caller's
        // comparison rather than an exception.
        return body.value_or(nlohmann::json());
    }

    bool isOpen() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    // abort resets the connection at once and drops unsent data, so the server sees its peer
    // vanish instead of an orderly end of sending.
    void close() { socket_.abort(); }

private:
    QTcpSocket socket_;
    QByteArray received_;
};

sockaddr_in loopbackAddress(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A well-formed POST with a loopback Host and a Content-Length counted in bytes, so the request
// passes both the Host check and framing and only the route and body decide the reply.
QByteArray post(const QByteArray& path, const QByteArray& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Records what reaches the app, in order, and keeps the long polls' reply
// functions so a test can answer them.
class LocalOverlayAPIServerTest : public testing::Test {
protected:
    // Port 0 lets the system pick a free port, which is read back into port_. A test that needs
    // other limits calls this again; the server from SetUp is destroyed when server_ is
    // reassigned.
    void startServer(APIServerLimits limits = shortLimits()) {
        server_ = std::make_unique<LocalOverlayAPIServer>(limits);
        const auto error = server_->start(0, callbacks());
        // The streamed message is built only when the assertion fails, so error is dereferenced
        // only when it holds a value.
        ASSERT_EQ(error, std::nullopt) << error->toStdString();
        port_ = server_->port();
    }

    void SetUp() override { startServer(); }

    // Only the three time-outs are set; every other limit keeps APIServerLimits' defaults.
    static APIServerLimits shortLimits() {
        APIServerLimits limits;
        // Long enough never to fire by accident on a loaded machine; the
        // tests of the time-outs shorten them further.
        limits.connectionTimeout = 3s;
        limits.arrivalTimeout = 3s;
        limits.lingerTimeout = 400ms;
        return limits;
    }

    // Immediate routes only append to events_. Long-poll routes also keep the APIReply, so the
    // test decides when and with what each poll is answered. onCharacters returns characters_ as
    // it stands at the moment of the call, and onWithdraw records the ids the server gives up on.
    LocalOverlayAPIServer::Callbacks callbacks() {
        return {
            .onOverlay = [this](const OverlayAPIRequest& r) { events_ << "overlay " + r.message; },
            .onCollapse = [this] { events_ << "collapse"; },
            .onClear = [this] { events_ << "clear"; },
            .onChat =
                [this](const ChatAPIRequest& r, APIReply reply) {
                    events_ << "chat " + r.message;
                    replies_.push_back(reply);
                },
            .onListen =
                [this](APIReply reply) {
                    events_ << "listen";
                    replies_.push_back(reply);
                },
            .onGame =
                [this](const GameAPIRequest& r, APIReply reply) {
                    events_ << "game " + r.game;
                    replies_.push_back(reply);
                },
            .onCharacters = [this] { return characters_; },
            .onWithdraw = [this](quint64 pollId) { withdrawn_.push_back(pollId); },
        };
    }

    // Waits for at least count replies, not exactly count, so an extra poll that arrives late does
    // not make the wait fail.
    bool waitForReplies(size_t count) {
        return waitUntil([&] { return replies_.size() >= count; }, waitLimit);
    }

    std::unique_ptr<LocalOverlayAPIServer> server_;
    quint16 port_ = 0;
    QStringList events_;
    std::vector<APIReply> replies_;
    std::vector<quint64> withdrawn_;
    QList<nlohmann::json> characters_;
};

TEST_F(LocalOverlayAPIServerTest, HealthReplyBytes) {
    // The health body reports the port the server actually bound, not the one in the Host header,
    // along with the fixed list of games.
    const QByteArray body =
        R"({"status":"ok","port":)" + QByteArray::number(port_) + R"(,"games":["tic_tac_toe","snake","hangman"]})";
    EXPECT_EQ(Client(port_).send("GET /health HTTP/1.1\r\nHost: localhost:47037\r\n\r\n").reply(),
              replyBytes("200 OK", body));
}

TEST_F(LocalOverlayAPIServerTest, OptionsOnAnyPathReplyBytes) {
    // A preflight is answered 204 on any path, even an unknown one, and adds the allowed methods
    // and headers after the common headers.
    for (const char* path : {"/health", "/nowhere"}) {
        EXPECT_EQ(Client(port_).send(QByteArray("OPTIONS ") + path + " HTTP/1.1\r\n\r\n").reply(),
                  "HTTP/1.1 204 No Content\r\nContent-Type: application/json\r\nContent-Length: 0\r\n"
                  "Connection: close\r\nAccess-Control-Allow-Origin: *\r\n"
                  "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
                  "Access-Control-Allow-Headers: Content-Type\r\n\r\n");
    }
}

TEST_F(LocalOverlayAPIServerTest, ImmediateRoutes) {
    struct Case {
        QByteArray request;
        QByteArray status;
        QByteArray body;
    };
    // Bodies are validated before any callback runs: an overlay without message, a chat body that
    // is not an object, and a game body holding only hangman_mode are refused with 400, while
    // collapse and clear ignore their body. Routes match method and path exactly, so a lowercase
    // method, a query string or a trailing slash gives 404.
    const Case cases[] = {
        {post("/overlay", R"({"message":"hi","name_color":"#FFFFFF"})"), "200 OK", R"({"status":"updated"})"},
        {post("/overlay", ""), "400 Bad Request", R"({"error":"invalid JSON body"})"},
        {post("/overlay", R"({"title":"no message"})"), "400 Bad Request", R"({"error":"invalid JSON body"})"},
        {post("/chat", "[1,2]"), "400 Bad Request", R"({"error":"invalid JSON body"})"},
        {post("/game", R"({"hangman_mode":"x"})"), "400 Bad Request", R"({"error":"invalid JSON body"})"},
        {post("/collapse", "not json"), "200 OK", R"({"status":"collapsed"})"},
        {post("/clear", ""), "200 OK", R"({"status":"cleared"})"},
        {"GET /characters HTTP/1.1\r\n\r\n", "200 OK", "[]"},
        {"GET /overlay HTTP/1.1\r\n\r\n", "404 Not Found", R"({"error":"unknown route"})"},
        {post("/health", ""), "404 Not Found", R"({"error":"unknown route"})"},
        {"get /health HTTP/1.1\r\n\r\n", "404 Not Found", R"({"error":"unknown route"})"},
        {"GET /health?verbose=1 HTTP/1.1\r\n\r\n", "404 Not Found", R"({"error":"unknown route"})"},
        {"GET /health/ HTTP/1.1\r\n\r\n", "404 Not Found", R"({"error":"unknown route"})"},
        {"GET\r\n\r\n", "400 Bad Request", R"({"error":"malformed request line"})"},
        {"GET /he\xffllo HTTP/1.1\r\n\r\n", "400 Bad Request", R"({"error":"invalid request"})"},
    };
    // Each case opens its own connection, because the server closes after every reply.
    for (const Case& c : cases)
        EXPECT_EQ(Client(port_).send(c.request).reply(), replyBytes(c.status, c.body)) << c.request.constData();
    // Refused bodies never reach the app.
    EXPECT_TRUE(waitUntil([&] { return events_.size() == 3; }, waitLimit));
    EXPECT_EQ(events_, (QStringList{"overlay hi", "collapse", "clear"}));
}

// The nested value sits inside the overlay object, so maxJsonDepth - 1 nested levels plus that
// object reach the limit exactly and are accepted. The very deep cases are refused with no event,
// and the closing health request shows the server survived them.
TEST_F(LocalOverlayAPIServerTest, BodyNestedDeeperThanTheLimitIsInvalid) {
    struct Case {
        const char* name;
        QByteArray nested;
        bool accepted;
    };
    // The body's own object is the first level.
    const Case cases[] = {
        {"arrays just under the limit", nestedArrays(maxJsonDepth - 1), true},
        {"objects just under the limit", nestedObjects(maxJsonDepth - 1), true},
        {"arrays far over", nestedArrays(150'000), false},
        {"objects far over", nestedObjects(80'000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so each case checks only its own overlay.
        events_.clear();
        const QByteArray body = R"({"message":"x","x":)" + c.nested + "}";
        EXPECT_EQ(Client(port_).send(post("/overlay", body)).reply(),
                  c.accepted ? replyBytes("200 OK", R"({"status":"updated"})")
                             : replyBytes("400 Bad Request", R"({"error":"invalid JSON body"})"));
        if (c.accepted)
            EXPECT_TRUE(waitUntil([&] { return events_ == QStringList{"overlay x"}; }, waitLimit));
        else
            EXPECT_TRUE(events_.isEmpty());
    }
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(LocalOverlayAPIServerTest, RequestWithoutVersionIsServed) {
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
}

// Checks that the reply is already in the client's kernel receive buffer when onOverlay runs,
// which means app work never delays the HTTP answer. It also checks that later callbacks still run
// in arrival order.
TEST_F(LocalOverlayAPIServerTest, CallbacksRunAfterTheReplyInArrivalOrder) {
    // A plain socket, so the check inside the callback sees what the kernel
    // holds for the client rather than what a client object has read.
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    std::optional<bool> replyWrittenFirst;
    LocalOverlayAPIServer::Callbacks checking = callbacks();
    checking.onOverlay = [&](const OverlayAPIRequest& request) {
        char byte;
        // Only the first overlay is probed; the later one comes through a Client on another
        // socket.
        if (!replyWrittenFirst)
            replyWrittenFirst = ::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
        events_ << "overlay " + request.message;
    };
    // The replacement server reuses port_, which is free again because the old server is destroyed
    // by this assignment before start is called.
    server_ = std::make_unique<LocalOverlayAPIServer>(shortLimits());
    ASSERT_EQ(server_->start(port_, checking), std::nullopt);
    const sockaddr_in address = loopbackAddress(port_);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const QByteArray request = post("/overlay", R"({"message":"first"})");
    ASSERT_EQ(::send(client, request.constData(), size_t(request.size()), 0), request.size());
    ASSERT_TRUE(waitUntil([&] { return !events_.isEmpty(); }, waitLimit));
    EXPECT_EQ(replyWrittenFirst, true);
    ::close(client);

    // Each request waits for its reply before the next is sent, and the recorded events must
    // follow that arrival order.
    Client(port_).send(post("/collapse", "")).reply();
    Client(port_).send(post("/overlay", R"({"message":"second"})")).reply();
    EXPECT_TRUE(waitUntil([&] { return events_.size() == 3; }, waitLimit));
    EXPECT_EQ(events_, (QStringList{"overlay first", "collapse", "overlay second"}));
}

TEST_F(LocalOverlayAPIServerTest, CharacterList) {
    // The JSON values from onCharacters are sent back unchanged, as one JSON array.
    characters_ = {{{"name", "Zuv"}, {"accent_hex", "#7FD6FF"}, {"faces", {"happy", "sad/x"}}}};
    const auto list = Client(port_).send("GET /characters HTTP/1.1\r\n\r\n").replyJson();
    EXPECT_EQ(list, nlohmann::json::parse(R"([{"name":"Zuv","accent_hex":"#7FD6FF","faces":["happy","sad/x"]}])"));
}

// The overlay is still answered 200 even though its callback throws, because callbacks run after
// the reply. The character list needs its callback's result, so that exception becomes a 500. The
// health check shows neither exception stopped the server.
TEST_F(LocalOverlayAPIServerTest, FailingCallbacksDoNotStopTheServer) {
    LocalOverlayAPIServer::Callbacks failing;
    failing.onOverlay = [](const OverlayAPIRequest&) { throw std::runtime_error("card failed"); };
    failing.onCharacters = []() -> QList<nlohmann::json> { throw std::runtime_error("store failed"); };
    server_ = std::make_unique<LocalOverlayAPIServer>(shortLimits());
    ASSERT_EQ(server_->start(0, failing), std::nullopt);
    const quint16 port = server_->port();
    EXPECT_EQ(Client(port).send(post("/overlay", R"({"message":"m"})")).reply(),
              replyBytes("200 OK", R"({"status":"updated"})"));
    EXPECT_EQ(Client(port).send("GET /characters\r\n\r\n").reply(),
              replyBytes("500 Internal Server Error", R"({"error":"internal error"})"));
    EXPECT_TRUE(Client(port).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(LocalOverlayAPIServerTest, LongPollsAnswered) {
    struct Case {
        QByteArray request;
        QString event;
        QString answer;
        nlohmann::json reply;
    };
    // Each long poll has its own reply shape: chat returns answer, listen returns message, and
    // game returns result. An empty answer is passed through as it is.
    const Case cases[] = {
        {post("/chat", R"({"message":"pick one","proposed_answers":["a","b"]})"),
         "chat pick one",
         "a",
         {{"status", "answered"}, {"answer", "a"}}},
        {post("/chat", R"({"message":"dismiss me"})"), "chat dismiss me", "", {{"status", "answered"}, {"answer", ""}}},
        {"GET /listen HTTP/1.1\r\n\r\n",
         "listen",
         "hello \"there\" / ✓",
         {{"status", "received"}, {"message", "hello \"there\" / ✓"}}},
        {post("/game", R"({"game":"chess"})"),
         "game chess",
         "Error: unknown game",
         {{"status", "completed"}, {"result", "Error: unknown game"}}},
    };
    for (const Case& c : cases) {
        events_.clear();
        replies_.clear();
        Client client(port_);
        client.send(c.request);
        ASSERT_TRUE(waitForReplies(1)) << c.request.constData();
        EXPECT_EQ(events_, QStringList{c.event});
        // The connection stays open while the poll waits for the app's answer.
        EXPECT_TRUE(client.isOpen());
        replies_[0](c.answer);
        // Only the first answer is sent; the second call must change nothing, and because both
        // polls were answered none of them is withdrawn.
        replies_[0]("a later answer is dropped");
        EXPECT_EQ(client.replyJson(), c.reply);
    }
    EXPECT_TRUE(withdrawn_.empty());
}

// Content-Length must count bytes, not characters: the accented letter and the check mark take
// more than one byte each in UTF-8, so a character count would come out short.
TEST_F(LocalOverlayAPIServerTest, ReplyLengthCountsBytes) {
    Client client(port_);
    client.send("GET /listen HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitForReplies(1));
    replies_[0](QStringLiteral("héllo ✓"));
    const QByteArray body = R"({"message":"héllo ✓","status":"received"})";
    EXPECT_EQ(client.reply(), replyBytes("200 OK", body));
}

TEST_F(LocalOverlayAPIServerTest, TwoListenersGetTheSameMessage) {
    Client first(port_);
    Client second(port_);
    first.send("GET /listen HTTP/1.1\r\n\r\n");
    second.send("GET /listen HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitForReplies(2));
    // Each listener gets its own poll id, and the app may deliver the same text to both.
    EXPECT_NE(replies_[0].pollId(), replies_[1].pollId());
    for (const APIReply& reply : replies_)
        reply("typed text");
    EXPECT_EQ(first.replyJson()["message"], "typed text");
    EXPECT_EQ(second.replyJson()["message"], "typed text");
}

// Past connectionTimeout the client gets 408, and the server withdraws exactly that poll. The late
// answer at the end comes after the withdrawal and must not disturb anything.
TEST_F(LocalOverlayAPIServerTest, UnansweredLongPollTimesOutAndIsWithdrawn) {
    APIServerLimits limits = shortLimits();
    limits.connectionTimeout = 300ms;
    startServer(limits);
    Client client(port_);
    client.send(post("/game", R"({"game":"snake"})"));
    ASSERT_TRUE(waitForReplies(1));
    EXPECT_EQ(client.reply(), replyBytes("408 Request Timeout", R"({"error":"request timeout"})"));
    ASSERT_TRUE(waitUntil([&] { return !withdrawn_.empty(); }, waitLimit));
    EXPECT_THAT(withdrawn_, ElementsAre(replies_[0].pollId()));
    replies_[0]("too late");
}

TEST_F(LocalOverlayAPIServerTest, LongPollWithdrawnWhenClientLeaves) {
    auto client = std::make_unique<Client>(port_);
    client->send(post("/chat", R"({"message":"still there?"})"));
    ASSERT_TRUE(waitForReplies(1));
    // An abort, not an answer, is what triggers the withdrawal here.
    client->close();
    ASSERT_TRUE(waitUntil([&] { return !withdrawn_.empty(); }, waitLimit));
    EXPECT_THAT(withdrawn_, ElementsAre(replies_[0].pollId()));
    replies_[0]("nobody reads this");
    // The server goes on serving.
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
}

// A half-close from SHUT_WR is not treated as the client leaving: the poll stays alive and its
// answer still reaches the client.
TEST_F(LocalOverlayAPIServerTest, LongPollOfAClientThatOnlyFinishedSendingIsAnswered) {
    Client client(port_);
    client.send("GET /listen HTTP/1.1\r\n\r\n").finishSending();
    ASSERT_TRUE(waitForReplies(1));
    // Gives the server time to notice the end of sending before checking that nothing was
    // withdrawn.
    QTest::qWait(50);
    EXPECT_TRUE(withdrawn_.empty());
    replies_[0]("still heard");
    EXPECT_EQ(client.replyJson()["message"], "still heard");
}

TEST_F(LocalOverlayAPIServerTest, EveryPollTheAppSawIsWithdrawnWhenItsClientLeaves) {
    // Whether the app saw a poll before its client left depends on timing;
    // either way nothing it saw may be left waiting.
    for (int i = 0; i < 5; ++i) {
        Client client(port_);
        client.send("GET /listen HTTP/1.1\r\n\r\n");
        // Waits from 0 to 4 ms, so the close lands at varied points relative to the moment the
        // poll is handed to the app.
        QTest::qWait(i);
        client.close();
    }
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(waitUntil([&] { return replies_.size() == withdrawn_.size(); }, waitLimit));
    std::vector<quint64> handed;
    for (const APIReply& reply : replies_)
        handed.push_back(reply.pollId());
    // Withdrawals must match the handed-out polls one for one and in the same order.
    EXPECT_EQ(handed, withdrawn_);
}

TEST_F(LocalOverlayAPIServerTest, Framing) {
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        bool finishSending;
        QByteArray status;
        QByteArray body;
    };
    const QByteArray overlay = R"({"message":"in pieces"})";
    // Chunks are sent 20 ms apart so they arrive as separate reads. A head ends only at CRLF CRLF,
    // so bare LF endings never complete it. Bytes past Content-Length are not read as body. A
    // client that stops sending before the head or the body is complete gets 400 incomplete
    // request.
    const Case cases[] = {
        {"body in small writes",
         {"POST /overlay HTTP/1.1\r\nContent-Length: 23\r\n\r\n", overlay.left(5), overlay.mid(5, 9), overlay.mid(14)},
         false,
         "200 OK",
         R"({"status":"updated"})"},
        {"blank line split across writes", {"GET /health HTTP/1.1\r\n\r", "\n"}, false, "200 OK", {}},
        {"bytes past Content-Length are not the body",
         {"POST /overlay\r\nContent-Length: 23\r\n\r\n" + overlay + "trailing junk"},
         false,
         "200 OK",
         R"({"status":"updated"})"},
        {"complete request, then the client stops sending", {"GET /health\r\n\r\n"}, true, "200 OK", {}},
        {"client stops before the blank line",
         {"GET /health HTTP/1.1\r\n"},
         true,
         "400 Bad Request",
         R"({"error":"incomplete request"})"},
        {"bare line feeds", {"GET /health HTTP/1.1\n\n"}, true, "400 Bad Request", R"({"error":"incomplete request"})"},
        {"client stops inside the body",
         {"POST /overlay\r\nContent-Length: 100\r\n\r\n{"},
         true,
         "400 Bad Request",
         R"({"error":"incomplete request"})"},
    };
    for (const Case& c : cases) {
        Client client(port_);
        for (const QByteArray& chunk : c.chunks) {
            client.send(chunk);
            QTest::qWait(20);
        }
        if (c.finishSending)
            client.finishSending();
        const QByteArray reply = client.reply();
        // An empty expected body means only the status line is compared; the health replies here
        // carry the port, which changes from run to run.
        if (c.body.isEmpty())
            EXPECT_TRUE(reply.startsWith("HTTP/1.1 " + c.status + "\r\n")) << c.name << ": " << reply.constData();
        else
            EXPECT_EQ(reply, replyBytes(c.status, c.body)) << c.name;
    }
}

// Each request that could be framed in more than one way is refused before any body reaches the
// app. The final plain post proves that none of the refused overlays got through, because events_
// then holds only that one.
TEST_F(LocalOverlayAPIServerTest, RequestsWhoseFramingIsAmbiguousAreRefused) {
    const QByteArray body = R"({"message":"smuggled"})";
    const QByteArray head = "POST /overlay HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const QByteArray invalid = replyBytes("400 Bad Request", R"({"error":"invalid request"})");
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray reply;
    };
    // The chunk size 16 is hexadecimal for the body's 22 bytes. Transfer-Encoding gets 501 rather
    // than 400. Duplicate lengths, a signed, hexadecimal or overflowing length, a lone CR inside
    // the headers and a folded header line are all invalid requests.
    const Case cases[] = {
        {"chunked body", head + "Transfer-Encoding: chunked\r\n\r\n16\r\n" + body + "\r\n0\r\n\r\n",
         replyBytes("501 Not Implemented", R"({"error":"transfer coding not supported"})")},
        {"two different lengths", head + "Content-Length: 22\r\nContent-Length: 2\r\n\r\n" + body, invalid},
        {"signed length", head + "Content-Length: +22\r\n\r\n" + body, invalid},
        {"hexadecimal length", head + "Content-Length: 0x16\r\n\r\n" + body, invalid},
        {"length past 64 bits", head + "Content-Length: 18446744073709551617\r\n\r\n" + body, invalid},
        {"bare CR", head + "X-A: 1\rContent-Length: 22\r\n\r\n" + body, invalid},
        {"folded line", head + "Content-Length: 22\r\nX-A: 1\r\n 2\r\n\r\n" + body, invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Client(port_).send(c.request).reply(), c.reply) << c.name;
    EXPECT_TRUE(Client(port_).send(post("/overlay", body)).reply().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(waitUntil([&] { return !events_.isEmpty(); }, waitLimit));
    EXPECT_EQ(events_, QStringList{"overlay smuggled"});
}

TEST_F(LocalOverlayAPIServerTest, RequestThatDoesNotArriveInTimeIsAnswered408) {
    APIServerLimits limits = shortLimits();
    limits.arrivalTimeout = 300ms;
    startServer(limits);
    const QByteArray timeout = replyBytes("408 Request Timeout", R"({"error":"request timeout"})");
    // A body that never finishes and a connection that never sends anything both get 408 once
    // arrivalTimeout passes, and neither reaches the app.
    EXPECT_EQ(Client(port_).send("POST /overlay\r\nContent-Length: 100\r\n\r\n{").reply(), timeout);
    EXPECT_EQ(Client(port_).reply(), timeout);
    EXPECT_TRUE(events_.isEmpty());
}

TEST_F(LocalOverlayAPIServerTest, SizeLimit) {
    // The limit covers head and body together. The body is padded so the whole request is exactly
    // size bytes. The placeholder has seven digits, like the body length that replaces it, so the
    // head's size stays as computed. 1048576 bytes pass, and one byte more gets 413.
    const auto requestOfSize = [](qsizetype size) {
        const QByteArray head = "POST /collapse HTTP/1.1\r\nContent-Length: 1048500\r\n\r\n";
        const QByteArray body(size - head.size(), 'x');
        return QByteArray(head).replace("1048500", QByteArray::number(body.size())) + body;
    };
    const QByteArray tooLarge = replyBytes("413 Payload Too Large", R"({"error":"request too large"})");
    EXPECT_TRUE(Client(port_).send(requestOfSize(1'048'576)).reply().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(Client(port_).send(requestOfSize(1'048'577)).reply(), tooLarge);

    // A declared body that cannot fit is refused before it is sent, and the
    // reply still reaches a client that goes on uploading.
    Client uploader(port_);
    uploader.send("POST /overlay HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n");
    // Keeps uploading until the server closes or eight 64 KiB chunks have gone out; the 413 must
    // still be readable despite the unread upload.
    for (int i = 0; i < 8 && uploader.isOpen(); ++i) {
        uploader.send(QByteArray(65'536, 'x'));
        QTest::qWait(10);
    }
    EXPECT_EQ(uploader.reply(), tooLarge);
}

// A POST and a preflight OPTIONS are both checked against Host and Origin. Every Host header and
// any Origin must be loopback, and a request with no Host at all is allowed. Only the five allowed
// POSTs produce events. The short extra wait confirms that no forbidden request shows up late.
TEST_F(LocalOverlayAPIServerTest, RequestsThatAPageCouldSendAreForbidden) {
    struct Case {
        QByteArray headers;
        bool allowed;
    };
    const Case cases[] = {
        {"", true},
        {"Host: localhost\r\n", true},
        {"Host: 127.0.0.1:47037\r\n", true},
        {"Host: [::1]:47037\r\nOrigin: http://localhost:5173\r\n", true},
        {"Origin: https://127.0.0.1\r\n", true},
        {"Host: attacker.example:47037\r\n", false},
        {"Host: localhost\r\nHost: attacker.example\r\n", false},
        {"Host: localhost\r\nOrigin: https://attacker.example\r\n", false},
        {"Origin: null\r\n", false},
    };
    const QByteArray forbidden = replyBytes("403 Forbidden", R"({"error":"forbidden"})");
    for (const Case& c : cases) {
        for (const QByteArray& method : {QByteArray("POST /overlay"), QByteArray("OPTIONS /overlay")}) {
            const QByteArray body = R"({"message":"m"})";
            const QByteArray reply = Client(port_)
                                         .send(method + " HTTP/1.1\r\n" + c.headers +
                                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
                                         .reply();
            if (c.allowed)
                EXPECT_FALSE(reply.startsWith("HTTP/1.1 403")) << method.constData() << " " << c.headers.constData();
            else
                EXPECT_EQ(reply, forbidden) << method.constData() << " " << c.headers.constData();
        }
    }
    EXPECT_TRUE(waitUntil([&] { return events_.size() == 5; }, waitLimit));
    QTest::qWait(20);
    EXPECT_EQ(events_.size(), 5);
}

// With maxLongPolls at 2, a third poll gets 503 at once. Answering one poll frees a slot, so the
// next poll reaches the app again.
TEST_F(LocalOverlayAPIServerTest, TooManyLongPollsAreBusy) {
    APIServerLimits limits = shortLimits();
    limits.connectionTimeout = 5s;
    limits.maxLongPolls = 2;
    startServer(limits);
    Client first(port_);
    Client second(port_);
    first.send("GET /listen\r\n\r\n");
    second.send(post("/chat", R"({"message":"m"})"));
    ASSERT_TRUE(waitForReplies(2));
    EXPECT_EQ(Client(port_).send("GET /listen\r\n\r\n").reply(),
              replyBytes("503 Service Unavailable", R"({"error":"busy"})"));
    replies_[0]("done");
    first.reply();
    Client third(port_);
    third.send("GET /listen\r\n\r\n");
    EXPECT_TRUE(waitForReplies(3));
}

// With maxConnections at 2, two half-sent requests hold both slots, so a third client gets 503.
// Finishing one of those requests and reading its reply frees a slot.
TEST_F(LocalOverlayAPIServerTest, TooManyConnectionsAreBusy) {
    APIServerLimits limits = shortLimits();
    limits.arrivalTimeout = 5s;
    limits.maxConnections = 2;
    startServer(limits);
    Client idle1(port_);
    Client idle2(port_);
    idle1.send("GET /hea");
    idle2.send("GET /hea");
    QTest::qWait(50);
    EXPECT_EQ(Client(port_).send("GET /health\r\n\r\n").reply(),
              replyBytes("503 Service Unavailable", R"({"error":"busy"})"));
    idle1.send("lth\r\n\r\n").reply();
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
}

// What one plain blocking client got: every byte until the server closed,
// and the error that ended the exchange (0 for an orderly close).
struct Exchange {
    QByteArray received;
    int error = 0;
};

// Runs on a thread of its own, so many clients can connect at once while the
// test's thread runs the server.
Exchange exchange(quint16 port, const QByteArray& request) {
    Exchange result;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    // Ten-second send and receive time-outs keep a stuck server from hanging the thread. A
    // time-out ends the loop with a negative size, and its errno is recorded.
    const timeval patience{10, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    const sockaddr_in address = loopbackAddress(port);
    // size carries the result of connect, send and recv in turn. A zero from connect moves on to
    // send, and the loop reads until recv returns 0 for an orderly close or -1 for an error.
    ssize_t size = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (size == 0)
        size = ::send(client, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    char buffer[4096];
    while (size > 0) {
        size = ::recv(client, buffer, sizeof buffer, 0);
        if (size > 0)
            result.received.append(buffer, size);
    }
    if (size < 0)
        result.error = errno;
    ::close(client);
    return result;
}

std::vector<Exchange> exchangeAtOnce(quint16 port, const QByteArray& request, int count) {
    // The results are sized before any thread starts and never resized, so the reference each
    // thread holds to its slot stays valid.
    std::vector<Exchange> results(size_t(count), Exchange{});
    std::atomic<int> finished = 0;
    std::vector<std::thread> clients;
    for (Exchange& result : results) {
        clients.emplace_back([&, port] {
            result = exchange(port, request);
            ++finished;
        });
    }
    // The server runs on this thread, so it must keep being serviced inside waitUntil until every
    // client is done; joining first would leave the clients unanswered.
    EXPECT_TRUE(waitUntil([&] { return finished == count; }, 3 * waitLimit));
    for (std::thread& client : clients)
        client.join();
    return results;
}

// Four half-sent requests hold every slot in maxConnections. A burst of 60 clients, far more than
// maxOpenConnections, must each get the full 503 and an orderly close, never a reset. Afterwards
// the held requests can still finish.
TEST_F(LocalOverlayAPIServerTest, ClientsPastTheLimitAreToldBusyInsteadOfReset) {
    APIServerLimits limits = shortLimits();
    limits.arrivalTimeout = 20s;
    limits.maxConnections = 4;
    limits.maxOpenConnections = 8;
    startServer(limits);
    std::vector<std::unique_ptr<Client>> held;
    for (int i = 0; i < limits.maxConnections; ++i)
        held.push_back(std::make_unique<Client>(port_));
    for (const auto& client : held)
        client->send("GET /hea");
    const QByteArray busy = replyBytes("503 Service Unavailable", R"({"error":"busy"})");
    // Connections are taken in the order they came, so the held ones are in.
    ASSERT_EQ(Client(port_).send("GET /health\r\n\r\n").reply(), busy);

    const std::vector<Exchange> burst = exchangeAtOnce(port_, post("/overlay", R"({"message":"m"})"), 60);

    for (size_t i = 0; i < burst.size(); ++i) {
        EXPECT_EQ(burst[i].error, 0) << "client " << i << ": " << strerror(burst[i].error);
        EXPECT_EQ(burst[i].received, busy) << "client " << i;
    }
    for (const auto& client : held)
        EXPECT_TRUE(client->send("lth\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(Client(port_).send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
    // Every burst post was refused, so no overlay reached the app.
    EXPECT_TRUE(events_.isEmpty());
}

// Another user's process that opens `count` connections, sends each the start
// of a request and holds them all until this object goes away.
class StrangerHoldingRequests {
public:
    // The parent waits on the ready pipe for one byte: 'h' when every connect succeeded, 'f'
    // otherwise. It keeps the write end of release; closing that end in the destructor makes the
    // child's blocking read return, and the child then exits. If creating a pipe fails, the
    // constructor returns without forking.
    StrangerHoldingRequests(uid_t uid, quint16 port, int count) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        child_ = ::fork();
        // The child closes the ends it does not use. Otherwise it would hold the write end of
        // release itself, and its read would never see end of file.
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            holdRequests(uid, port, count, ready[1], release[0]);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        ::fcntl(ready[0], F_SETFL, O_NONBLOCK);
        char byte = 0;
        EXPECT_TRUE(waitUntil([&] { return ::read(ready[0], &byte, 1) == 1; }, waitLimit));
        EXPECT_EQ(byte, 'h') << "the stranger could not connect";
        ::close(ready[0]);
    }

    ~StrangerHoldingRequests() {
        ::close(release_);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }

private:
    // Only raw system calls after fork: the child never touches Qt.
    [[noreturn]] static void holdRequests(uid_t uid, quint16 port, int count, int ready, int release) {
        const sockaddr_in address = loopbackAddress(port);
        const char request[] = "POST /overlay HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{";
        // The group is dropped before the user, because after setuid the process can no longer
        // change its group. The gid used is the same number as the uid.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0)
            ::_exit(1);
        char outcome = 'h';
        for (int i = 0; i < count; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM, 0);
            // A failed connect only marks the outcome, and the loop goes on. The sockets are never
            // closed, so every connection stays held until _exit.
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                outcome = 'f';
            ::send(client, request, sizeof request - 1, MSG_NOSIGNAL);
        }
        ::write(ready, &outcome, 1);
        ::read(release, &outcome, 1);
        ::_exit(0);
    }

    pid_t child_ = -1;
    int release_ = -1;
};

TEST_F(LocalOverlayAPIServerTest, AnotherUsersHalfSentRequestsDoNotKeepTheUsersClientsWaiting) {
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    APIServerLimits limits = shortLimits();
    limits.arrivalTimeout = 20s;
    limits.lingerTimeout = 20s;
    limits.maxConnections = 4;
    limits.maxOpenConnections = 8;
    startServer(limits);
    // As root, a process under another uid holds four times maxOpenConnections half-sent requests,
    // with long arrival and linger time-outs. The user's own clients must still be served at once,
    // and only their overlay reaches the app.
    const StrangerHoldingRequests stranger(65534, port_, 4 * limits.maxOpenConnections);

    std::vector<std::unique_ptr<Client>> own;
    for (int i = 0; i < limits.maxConnections; ++i)
        own.push_back(std::make_unique<Client>(port_));
    for (const auto& client : own)
        EXPECT_TRUE(client->send("GET /health\r\n\r\n").reply().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_EQ(Client(port_).send(post("/overlay", R"({"message":"mine"})")).reply(),
              replyBytes("200 OK", R"({"status":"updated"})"));
    EXPECT_TRUE(waitUntil([&] { return !events_.isEmpty(); }, waitLimit));
    EXPECT_EQ(events_, QStringList{"overlay mine"});
}

// A connection from another uid is closed with no bytes sent, while the same request from uid 0
// succeeds. Because both carry the same message, events_ holding only one overlay shows that only
// the uid 0 request got through.
TEST_F(LocalOverlayAPIServerTest, AnotherUsersProcessIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const QByteArray request = post("/overlay", R"({"message":"from a stranger"})");
    // Closed unanswered: a reply would hold the connection open while it drains.
    EXPECT_EQ(exchangeAsUser(65534, port_, request), QByteArray());
    EXPECT_EQ(exchangeAsUser(0, port_, request), replyBytes("200 OK", R"({"status":"updated"})"));
    EXPECT_TRUE(waitUntil([&] { return !events_.isEmpty(); }, waitLimit));
    EXPECT_EQ(events_, QStringList{"overlay from a stranger"});
}

// portFromSetting keeps 1 through 65535 and maps 0, negatives and values past 65535 to 47037. A
// second start on a running server succeeds but keeps the first port and the first callbacks.
// Starting another server on a taken port returns a non-empty error and leaves that server not
// listening.
TEST(LocalOverlayAPIServerStartTest, PortSettingsAndSecondStart) {
    struct Case {
        qint64 setting;
        quint16 port;
    };
    for (const Case c :
         {Case{0, 47037}, Case{-1, 47037}, Case{70000, 47037}, Case{1, 1}, Case{65535, 65535}, Case{8080, 8080}})
        EXPECT_EQ(LocalOverlayAPIServer::portFromSetting(c.setting), c.port) << c.setting;

    LocalOverlayAPIServer server;
    int overlays = 0;
    ASSERT_EQ(server.start(0, {.onOverlay = [&](const OverlayAPIRequest&) { ++overlays; }}), std::nullopt);
    const quint16 port = server.port();
    int replaced = 0;
    EXPECT_EQ(server.start(0, {.onOverlay = [&](const OverlayAPIRequest&) { ++replaced; }}), std::nullopt);
    EXPECT_EQ(server.port(), port);
    Client(port).send(post("/overlay", R"({"message":"m"})")).reply();
    EXPECT_TRUE(waitUntil([&] { return overlays == 1; }, waitLimit));
    EXPECT_EQ(replaced, 0);

    LocalOverlayAPIServer taken;
    const auto error = taken.start(port, {});
    ASSERT_NE(error, std::nullopt);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_FALSE(taken.isListening());
}

// When the port is held by a listener running under another uid, the start error names that uid in
// a fixed sentence.
TEST(LocalOverlayAPIServerStartTest, PortHeldByAnotherUsersProgramIsNamed) {
    if (::getuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to switch users";
    UserListener stranger(65534, UserListener::Accepting::late);
    ASSERT_NE(stranger.port(), 0);
    LocalOverlayAPIServer server;
    const auto error = server.start(stranger.port(), {});
    EXPECT_EQ(error.value_or(QString()).toStdString(),
              "port " + std::to_string(stranger.port()) + " is held by another user's program (uid 65534)");
    EXPECT_FALSE(server.isListening());
}

}  // namespace
