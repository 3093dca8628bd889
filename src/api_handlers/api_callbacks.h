#pragma once

#include "api/local_overlay_api_server.h"
#include "api_handlers/api_characters.h"

#include <QHash>
#include <QObject>

#include <variant>

class CharacterStore;
class GamePresenter;
class NotchOverlayViewModel;
class AppSettings;
class PanelInteraction;

// What a request of the local API does inside the app: finds the character it
// names, checks the lid, records history, drives the overlay and switches the
// panel between click-through and clickable. It also keeps what each long
// poll started, so a poll that goes away takes its card with it.
class APICallbacks : public QObject {
    Q_OBJECT
public:
    APICallbacks(NotchOverlayViewModel* viewModel, AppSettings* settings, const CharacterStore* characterStore,
                 GamePresenter* games, PanelInteraction* interaction, QObject* parent = nullptr);

    // The server's callbacks; they do nothing once this object is gone.
    LocalOverlayAPIServer::Callbacks callbacks();

    void onOverlay(const OverlayAPIRequest& request);
    void onCollapse();
    void onClear();
    void onChat(const ChatAPIRequest& request, APIReply reply);
    void onListen(APIReply reply);
    void onGame(const GameAPIRequest& request, APIReply reply);
    QList<nlohmann::json> onCharacters() const;
    void onWithdraw(quint64 pollId);

private:
    // What a long poll started, so its withdrawal can end it.
    struct ListenPoll {
        quint64 handlerId;
    };
    struct ChatPoll {
        quint64 chatId;
    };
    struct GamePoll {};
    using PollWork = std::variant<ListenPoll, ChatPoll, GamePoll>;

    NotchOverlayViewModel* viewModel_;
    AppSettings* settings_;
    APICharacters characters_;
    GamePresenter* games_;
    PanelInteraction* interaction_;
    QHash<quint64, PollWork> pollWork_;
};
