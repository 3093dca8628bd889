/*
 * Runs the local HTTP API: it starts a listener, admits connections held by this user, parses and
 * routes each request, and answers directly or through a long poll that the app completes later.
 * Every call into the app except the character list goes through post, queued and guarded against
 * exceptions. Three counts bound load: open sockets pause the listener, active connections past
 * their limit get 503, and long polls past theirs get 503 too. A long poll stays in longPolls_
 * from routing until it is answered, abandoned or timed out, and the app is told to withdraw one
 * it had already seen.
 */
#include "api/local_overlay_api_server.h"

#include "api/api_connection.h"
#include "api/api_listener.h"
#include "api/http_request.h"
#include "core/json.h"
#include "games/game_type.h"
#include "platform/socket_peer.h"

#include <QLoggingCategory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcServer, "com.zuv-notch-ui.LocalOverlayAPIServer")

const QByteArray ok = "200 OK";
const QByteArray badRequest = "400 Bad Request";

// Example: port 4000 with game types a and b gives {"status":"ok","port":4000,"games":["a","b"]}.
QByteArray healthBody(quint16 port) {
    QByteArrayList games;
    for (GameType type : allGameTypes)
        games.append('"' + gameTypeRawValue(type).toUtf8() + '"');
    return R"({"status":"ok","port":)" + QByteArray::number(port) + R"(,"games":[)" + games.join(',') + "]}";
}

// Every caller passes a fixed literal, which is inserted as is.
QByteArray errorBody(const char* message) {
    return QByteArray(R"({"error":")") + message + R"("})";
}

// Every Host and every Origin header must be loopback; a request that carries no Origin header
// passes on its Host headers alone.
bool comesFromLoopbackPage(const HTTPRequest& request) {
    for (const QByteArray& host : request.hosts) {
        if (!HTTPRequest::isLoopbackHost(host))
            return false;
    }
    for (const QByteArray& origin : request.origins) {
        if (!HTTPRequest::isLoopbackOrigin(origin))
            return false;
    }
    return true;
}

}  // namespace

LocalOverlayAPIServer::LocalOverlayAPIServer(APIServerLimits limits, QObject* parent)
    : QObject(parent), limits_(limits), ownUid_(::getuid()) {
}

LocalOverlayAPIServer::~LocalOverlayAPIServer() = default;

LocalOverlayAPIServer& LocalOverlayAPIServer::shared() {
    // Kept for the life of the process; never destroyed after the application object.
    static auto* instance = new LocalOverlayAPIServer();
    return *instance;
}

// Example: 0, -1 or 70000 fall back to the default port; 8080 is used as is.
quint16 LocalOverlayAPIServer::portFromSetting(qint64 setting) {
    return setting >= 1 && setting <= 65535 ? quint16(setting) : defaultLocalApiPort;
}

bool LocalOverlayAPIServer::isListening() const {
    return listener_ && listener_->isListening();
}

std::optional<QString> LocalOverlayAPIServer::start(quint16 port, Callbacks callbacks) {
    // A second start while running reports success and keeps the first port and callbacks.
    if (listener_)
        return std::nullopt;
    port_ = port;
    callbacks_ = std::move(callbacks);
    auto* listener = new APIListener(this);
    // A burst of clients, and the clients that come while every connection
    // is taken, wait in the kernel's queue instead of retrying a dropped
    // connection a second later.
    if (const auto error = listener->listen(port, SOMAXCONN)) {
        // Deleted so listener_ stays null and a later start may try again.
        delete listener;
        return error;
    }
    listener_ = listener;
    // Read back so a requested port of 0 reports the port the kernel picked.
    port_ = listener_->port();
    connect(listener_, &APIListener::accepted, this, &LocalOverlayAPIServer::accept);
    return std::nullopt;
}

void LocalOverlayAPIServer::accept(qintptr descriptor) {
    // Closed before it takes a slot or waits for its request: otherwise
    // another user's connections, left half-sent, would keep the user's own
    // clients waiting.
    if (SocketPeer::uid(descriptor) != ownUid_) {
        qCWarning(lcServer) << "Closed a connection that no process of this user holds";
        ::close(int(descriptor));
        return;
    }
    // Counted before anything else; forget, run on closed, undoes it.
    ++openConnections_;
    updateAccepting();
    auto* connection = new APIConnection(descriptor, limits_, this);
    // Connected before the busy reply below, so a refused connection is also counted back when it
    // closes.
    connect(connection, &APIConnection::closed, this, [this, connection] { forget(connection); });
    // A connection over the active limit still holds an open socket but is answered busy at once
    // and never started to read.
    if (activeConnections_.size() >= limits_.maxConnections) {
        connection->respond("503 Service Unavailable", errorBody("busy"));
        return;
    }
    activeConnections_.insert(connection);
    connect(connection, &APIConnection::requestReceived, this,
            [this, connection](const QByteArray& request) { requestReceived(connection, request); });
    connect(connection, &APIConnection::abandoned, this, [this, connection] { longPollAbandoned(connection); });
    // Frees the active slot as soon as the reply is on its way, while the socket may still drain
    // and count toward openConnections_.
    connect(connection, &APIConnection::answered, this, [this, connection] {
        activeConnections_.remove(connection);
        longPolls_.remove(connection);
    });
    connect(connection, &APIConnection::answerTimedOut, this, [this, connection] { longPollTimedOut(connection); });
    // Started only after every signal is connected.
    connection->start();
}

// Answered and refused connections still drain for a moment, so under a
// flood the open sockets are bounded here rather than by the busy reply.
void LocalOverlayAPIServer::updateAccepting() {
    // Example: with 256 allowed, the 256th open socket pauses accepting and the next forget
    // resumes it.
    listener_->setAccepting(openConnections_ < limits_.maxOpenConnections);
}

// Runs once per connection on closed; deleteLater frees it only after control returns to the event
// loop.
void LocalOverlayAPIServer::forget(APIConnection* connection) {
    --openConnections_;
    updateAccepting();
    activeConnections_.remove(connection);
    longPolls_.remove(connection);
    connection->deleteLater();
}

// No reply means a long poll began; the connection stays open for its APIReply.
void LocalOverlayAPIServer::requestReceived(APIConnection* connection, const QByteArray& requestData) {
    if (const auto reply = route(requestData, connection))
        connection->respond(reply->status, reply->body);
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::route(const QByteArray& requestData,
                                                                         APIConnection* connection) {
    const auto parsed = HTTPRequest::parse(requestData);
    if (const auto* error = std::get_if<HTTPRequest::Error>(&parsed)) {
        if (*error == HTTPRequest::Error::invalidRequest)
            return Reply{badRequest, errorBody("invalid request")};
        return Reply{badRequest, errorBody("malformed request line")};
    }
    const auto& request = std::get<HTTPRequest>(parsed);
    // A page in a browser may reach loopback too; only local tools get through.
    if (!comesFromLoopbackPage(request))
        return Reply{"403 Forbidden", errorBody("forbidden")};
    return routeRequest(request, connection);
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::routeRequest(const HTTPRequest& request,
                                                                                APIConnection* connection) {
    const QString& method = request.method;
    const QString& path = request.path;
    // Any OPTIONS request, whatever its path, gets an empty 204 after the origin check has passed.
    if (method == u"OPTIONS")
        return Reply{"204 No Content", {}};
    if (method == u"GET" && path == u"/health")
        return Reply{ok, healthBody(port_)};
    if (method == u"POST" && path == u"/overlay")
        return handleOverlay(request.body);
    if (method == u"POST" && path == u"/chat")
        return handleChat(request.body, connection);
    if (method == u"GET" && path == u"/listen")
        return handleListen(connection);
    if (method == u"POST" && path == u"/collapse") {
        // The reply comes at once; the callback runs later on the event loop, so the reply does
        // not mean it has run.
        post([this] {
            if (callbacks_.onCollapse)
                callbacks_.onCollapse();
        });
        return Reply{ok, R"({"status":"collapsed"})"};
    }
    if (method == u"POST" && path == u"/clear") {
        post([this] {
            if (callbacks_.onClear)
                callbacks_.onClear();
        });
        return Reply{ok, R"({"status":"cleared"})"};
    }
    if (method == u"POST" && path == u"/game")
        return handleGame(request.body, connection);
    if (method == u"GET" && path == u"/characters")
        return handleCharacters();
    // Paths are compared exactly, so "/health?x=1" or "/health/" end here.
    return Reply{"404 Not Found", errorBody("unknown route")};
}

LocalOverlayAPIServer::Reply LocalOverlayAPIServer::handleOverlay(const QByteArray& body) {
    auto request = OverlayAPIRequest::decode(body);
    if (!request)
        return Reply{badRequest, errorBody("invalid JSON body")};
    // The decoded request is moved into the queued step so it outlives this call.
    post([this, request = std::move(*request)] {
        if (callbacks_.onOverlay)
            callbacks_.onOverlay(request);
    });
    return Reply{ok, R"({"status":"updated"})"};
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::handleChat(const QByteArray& body,
                                                                              APIConnection* connection) {
    auto request = ChatAPIRequest::decode(body);
    if (!request)
        return Reply{badRequest, errorBody("invalid JSON body")};
    // The answer is written as {"status":"answered","answer":text}.
    return beginLongPoll(connection, QStringLiteral("answered"), QStringLiteral("answer"),
                         [this, request = std::move(*request)](APIReply reply) {
                             if (callbacks_.onChat)
                                 callbacks_.onChat(request, std::move(reply));
                         });
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::handleListen(APIConnection* connection) {
    // The answer is written as {"status":"received","message":text}.
    return beginLongPoll(connection, QStringLiteral("received"), QStringLiteral("message"), [this](APIReply reply) {
        if (callbacks_.onListen)
            callbacks_.onListen(std::move(reply));
    });
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::handleGame(const QByteArray& body,
                                                                              APIConnection* connection) {
    auto request = GameAPIRequest::decode(body);
    if (!request)
        return Reply{badRequest, errorBody("invalid JSON body")};
    // The answer is written as {"status":"completed","result":text}.
    return beginLongPoll(connection, QStringLiteral("completed"), QStringLiteral("result"),
                         [this, request = std::move(*request)](APIReply reply) {
                             if (callbacks_.onGame)
                                 callbacks_.onGame(request, std::move(reply));
                         });
}

LocalOverlayAPIServer::Reply LocalOverlayAPIServer::handleCharacters() {
    nlohmann::json list = nlohmann::json::array();
    // This callback runs synchronously, not through post, so its exceptions are caught here and
    // become a 500.
    try {
        if (callbacks_.onCharacters) {
            for (const nlohmann::json& character : callbacks_.onCharacters())
                list.push_back(character);
        }
    } catch (const std::exception& error) {
        qCWarning(lcServer) << "The character list failed:" << error.what();
        return Reply{"500 Internal Server Error", errorBody("internal error")};
    }
    return Reply{ok, dumpCompact(list)};
}

std::optional<LocalOverlayAPIServer::Reply> LocalOverlayAPIServer::beginLongPoll(APIConnection* connection,
                                                                                 const QString& statusWord,
                                                                                 const QString& key,
                                                                                 LongPollStep step) {
    // Checked before the poll is recorded, so a refused request never enters longPolls_ and gets
    // its 503 from the route.
    if (longPolls_.size() >= limits_.maxLongPolls)
        return Reply{"503 Service Unavailable", errorBody("busy")};
    // Ids start at 1 and only grow; handedToApp stays false until the queued hand-over runs.
    longPolls_.insert(connection, LongPoll{++lastPollId_, false});
    // The time-out starts, and the app sees the request, in one queued step.
    post([this, connection = QPointer<APIConnection>(connection), statusWord, key, step = std::move(step)] {
        if (connection)
            handToApp(connection, statusWord, key, step);
    });
    // No reply: the connection stays open until the app answers or a limit ends it.
    return std::nullopt;
}

void LocalOverlayAPIServer::handToApp(APIConnection* connection, const QString& statusWord, const QString& key,
                                      LongPollStep step) {
    const auto poll = longPolls_.find(connection);
    if (poll == longPolls_.end() || connection->isAnswered())
        return;  // The client left before the app could see its request.
    // Set before the app is called, so a later abandon or time-out knows to send a withdrawal
    // notice.
    poll->handedToApp = true;
    // Started here rather than on arrival, so time spent in the event queue does not count against
    // connectionTimeout.
    connection->waitForAnswer(limits_.connectionTimeout);
    step(APIReply(connection, poll->id, statusWord, key));
}

void LocalOverlayAPIServer::longPollAbandoned(APIConnection* connection) {
    // abandoned can come for any active connection; only a poll the app has seen is withdrawn.
    const LongPoll poll = longPolls_.take(connection);
    if (poll.handedToApp)
        withdraw(poll.id);
}

void LocalOverlayAPIServer::longPollTimedOut(APIConnection* connection) {
    const LongPoll poll = longPolls_.take(connection);
    // The entry is removed first; the 408 is then the connection's first reply, since it was still
    // waiting.
    connection->respond("408 Request Timeout", errorBody("request timeout"));
    if (poll.handedToApp)
        withdraw(poll.id);
}

void LocalOverlayAPIServer::withdraw(quint64 pollId) {
    // Queued like every other call into the app, so it reaches the app after any step posted
    // earlier.
    post([this, pollId] {
        if (callbacks_.onWithdraw)
            callbacks_.onWithdraw(pollId);
    });
}

void LocalOverlayAPIServer::post(std::function<void()> step) {
    // An exception must not unwind through the event loop.
    const auto guarded = [step = std::move(step)] {
        try {
            step();
        } catch (const std::exception& error) {
            qCWarning(lcServer) << "An API callback failed:" << error.what();
        }
    };
    // Queued even on the main thread, so callbacks never run inside the routing that triggered
    // them.
    QMetaObject::invokeMethod(this, guarded, Qt::QueuedConnection);
}

#include "moc_local_overlay_api_server.cpp"
