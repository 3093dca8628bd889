#pragma once

#include "overlay/animated_overlay_state.h"

#include "games/game_view_model.h"

#include <QPointer>

// The game card: whether it shows, and the application's one game while it
// does. Main thread only.
class GameCardModel : public AnimatedOverlayState {
    Q_OBJECT
    Q_PROPERTY(bool isGameActive READ isGameActive NOTIFY isGameActiveChanged)
    Q_PROPERTY(GameViewModel* gameViewModel READ gameViewModel NOTIFY gameViewModelChanged)

public:
    using AnimatedOverlayState::AnimatedOverlayState;

    bool isGameActive() const { return isGameActive_; }
    GameViewModel* gameViewModel() const { return gameViewModel_; }
    // Counts start() calls, so a starter can tell whether the game card on
    // show is still its own.
    quint64 gameGeneration() const { return gameStarts_; }

    void start(GameViewModel* gameVM);
    // Hides the card; the game stays for the closing animation.
    void endGame();
    // A running game ends at once with its result so far, and the card goes.
    void cancelGame();

signals:
    void isGameActiveChanged();
    void gameViewModelChanged();

private:
    void setIsGameActive(bool active);
    void setGameViewModel(GameViewModel* gameVM);

    bool isGameActive_ = false;
    QPointer<GameViewModel> gameViewModel_;
    quint64 gameStarts_ = 0;
};
