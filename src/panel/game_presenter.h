#pragma once

#include "games/game_start.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class GameResult;
class GameViewModel;
class NotchOverlayViewModel;
class AppSettings;
class PanelInteraction;

// Puts the one game on the card and takes it off again. Whoever starts a game
// (a request of the local API, a test action) gets its result once; then the
// card ends and the panel turns click-through.
class GamePresenter : public QObject {
    Q_OBJECT
public:
    GamePresenter(NotchOverlayViewModel* viewModel, GameViewModel* game, AppSettings* settings,
                  PanelInteraction* interaction, QObject* parent = nullptr);

    // A game still running is dismissed first, so its starter gets the
    // result so far instead of waiting for a time-out. `pollId` names the
    // long poll that asked for the game, if one did.
    void present(const GameStart& start, std::function<void(const GameResult&)> onResult,
                 std::optional<quint64> pollId = std::nullopt);

    // The long poll went away: its game ends if it is still the one playing.
    void withdraw(quint64 pollId);

private:
    NotchOverlayViewModel* viewModel_;
    GameViewModel* game_;
    AppSettings* settings_;
    PanelInteraction* interaction_;
    std::optional<quint64> pollId_;
};
