/*
 * Starts a game on the overlay for one caller and routes its result back through the game view
 * model's completion handler. That handler also ends the card's game and turns panel interaction
 * off. The id of the long poll that asked for the current game is kept, so a departing poll
 * dismisses only its own game.
 */
#include "panel/game_presenter.h"

#include "games/game_view_model.h"
#include "overlay/notch_overlay_view_model.h"
#include "panel/panel_interaction.h"
#include "state/app_settings.h"

GamePresenter::GamePresenter(NotchOverlayViewModel* viewModel, GameViewModel* game, AppSettings* settings,
                             PanelInteraction* interaction, QObject* parent)
    : QObject(parent), viewModel_(viewModel), game_(game), settings_(settings), interaction_(interaction) {
}

void GamePresenter::present(const GameStart& start, std::function<void(const GameResult&)> onResult,
                            std::optional<quint64> pollId) {
    // The dismiss must come before the handler below is replaced, or the earlier starter's
    // callback would never run.
    if (game_->activeGame() && game_->completionHandler)
        game_->dismiss();
    game_->settings = settings_;
    QPointer<GamePresenter> self(this);
    // The caller's callback runs before the self check, so it gets the result even if the
    // presenter is gone. The id check leaves pollId_ alone when a later present already set
    // another one.
    game_->completionHandler = [self, onResult = std::move(onResult), pollId](const GameResult& result) {
        onResult(result);
        if (!self)
            return;
        if (self->pollId_ == pollId)
            self->pollId_.reset();
        self->viewModel_->game()->endGame();
        self->interaction_->disable();
    };
    pollId_ = pollId;
    game_->start(start);
    viewModel_->startGame(game_);
    interaction_->bringPanelForward();
    interaction_->enable();
}

void GamePresenter::withdraw(quint64 pollId) {
    if (pollId_ == pollId && game_->activeGame())
        game_->dismiss();
}

#include "moc_game_presenter.cpp"
