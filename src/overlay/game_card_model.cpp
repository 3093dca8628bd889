/*
 * Shows and hides the game card and holds the current game. A counter of start() calls lets the
 * delayed drop in endGame() tell whether a newer game began in the meantime.
 */
#include "overlay/game_card_model.h"

#include <QTimer>

void GameCardModel::setIsGameActive(bool active) {
    assign(isGameActive_, active, &GameCardModel::isGameActiveChanged);
}

void GameCardModel::setGameViewModel(GameViewModel* gameVM) {
    if (gameViewModel_ == gameVM)
        return;
    gameViewModel_ = gameVM;
    emit gameViewModelChanged();
}

void GameCardModel::start(GameViewModel* gameVM) {
    setGameViewModel(gameVM);
    ++gameStarts_;
    withAnimation(OverlayAnimation::show(), [&] { setIsGameActive(true); });
}

void GameCardModel::endGame() {
    withAnimation(OverlayAnimation::hide(), [&] { setIsGameActive(false); });
    // The game is kept for dropDelayMs so the closing animation can still draw it. If start() runs
    // in that time, the captured count no longer matches, and the new game is kept.
    QTimer::singleShot(dropDelayMs, this, [this, gameStart = gameStarts_] {
        if (!isGameActive_ && gameStart == gameStarts_)
            setGameViewModel(nullptr);
    });
}

void GameCardModel::cancelGame() {
    // Nothing happens when the card is already hidden, even if a game is still held for the
    // closing animation.
    if (!isGameActive_)
        return;
    if (gameViewModel_)
        gameViewModel_->dismiss();
    setIsGameActive(false);
    setGameViewModel(nullptr);
}

#include "moc_game_card_model.cpp"
