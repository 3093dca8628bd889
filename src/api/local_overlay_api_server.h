#pragma once

#include "api/api_reply.h"
#include "api/api_server_limits.h"
#include "api/chat_api_request.h"
#include "api/game_api_request.h"
#include "api/overlay_api_request.h"
#include "core/local_api_port.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class APIConnection;
class APIListener;
struct HTTPRequest;

// The loopback HTTP API that scripts and the `zuv` companion use to drive the
// notch: one request per connection, one compact JSON reply, then close.
// It listens on 127.0.0.1 only, serves only the user's own processes, and
// refuses requests that a web page could have sent (a foreign Host or Origin).
//
// Everything runs on the main thread. The app's callbacks are queued, so they
// run after the reply of their request is written and in the order the
// requests arrived.
class LocalOverlayAPIServer : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(const OverlayAPIRequest&)> onOverlay = {};
        std::function<void()> onCollapse = {};
        std::function<void()> onClear = {};
        std::function<void(const ChatAPIRequest&, APIReply)> onChat = {};
        std::function<void(APIReply)> onListen = {};
        std::function<void(const GameAPIRequest&, APIReply)> onGame = {};
        // One JSON object per character; called while the request waits.
        std::function<QList<nlohmann::json>()> onCharacters = {};
        // A long poll whose client went away, or that was answered 408, wants
        // no answer any more: the app removes the listener or ends the chat or
        // game that it started for this poll.
        std::function<void(quint64 pollId)> onWithdraw = {};
    };

    explicit LocalOverlayAPIServer(APIServerLimits limits = {}, QObject* parent = nullptr);
    ~LocalOverlayAPIServer() override;

    static LocalOverlayAPIServer& shared();

    // The port for a stored setting: 1 to 65535 as is, anything else the default.
    static quint16 portFromSetting(qint64 setting);

    // Listens on 127.0.0.1 at `port` (0 picks a free port). Returns the
    // listener's error description when that fails. Once listening, further
    // calls change nothing, not even the callbacks.
    std::optional<QString> start(quint16 port, Callbacks callbacks);

    quint16 port() const { return port_; }
    bool isListening() const;

private:
    struct Reply {
        QByteArray status;
        QByteArray body;
    };
    struct LongPoll {
        quint64 id = 0;
        bool handedToApp = false;
    };
    using LongPollStep = std::function<void(APIReply)>;

    void accept(qintptr descriptor);
    void updateAccepting();
    void forget(APIConnection* connection);
    void requestReceived(APIConnection* connection, const QByteArray& requestData);
    std::optional<Reply> route(const QByteArray& requestData, APIConnection* connection);
    std::optional<Reply> routeRequest(const HTTPRequest& request, APIConnection* connection);
    Reply handleOverlay(const QByteArray& body);
    std::optional<Reply> handleChat(const QByteArray& body, APIConnection* connection);
    std::optional<Reply> handleListen(APIConnection* connection);
    std::optional<Reply> handleGame(const QByteArray& body, APIConnection* connection);
    Reply handleCharacters();
    std::optional<Reply> beginLongPoll(APIConnection* connection, const QString& statusWord, const QString& key,
                                       LongPollStep step);
    void handToApp(APIConnection* connection, const QString& statusWord, const QString& key, LongPollStep step);
    void longPollAbandoned(APIConnection* connection);
    void longPollTimedOut(APIConnection* connection);
    void withdraw(quint64 pollId);
    void post(std::function<void()> step);

    APIServerLimits limits_;
    quint16 port_ = defaultLocalApiPort;
    APIListener* listener_ = nullptr;
    Callbacks callbacks_;
    quint32 ownUid_;
    int openConnections_ = 0;
    QSet<APIConnection*> activeConnections_;
    QHash<APIConnection*, LongPoll> longPolls_;
    quint64 lastPollId_ = 0;
};
