/*
 * Builds a game's start description from a character and its tool arguments, and runs one game on
 * the overlay as a coroutine. playGame gives the game view model a completion handler that fulfils
 * a one-shot. It then shows the card on a clickable panel and suspends until the game reports its
 * result. It hides the card only if no newer game took its place.
 */
#include "agent/game_play.h"

#include "agent/agent_panel.h"
#include "agent/tool_arguments.h"
#include "characters/character.h"
#include "core/base64.h"
#include "core/one_shot.h"
#include "games/game_view_model.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/overlay_settings.h"

GameStart characterGameStart(const Character& character, GameType type, const QString& face,
                             const JSONObject& arguments) {
    GameStart start{type, character.name(), character.accentHex()};
    // A face the character lacks and base64 that fails to decode both leave faceData empty.
    if (const std::optional<QString> image = character.getFaceBase64(face))
        start.faceData = decodeBase64(*image).value_or(QByteArray());
    start.hangmanWord = stringArgument(arguments, QStringLiteral("hangman_word")).value_or(QString());
    // Absent arguments become empty strings: an empty word, and whatever mode
    // hangmanModeFromArgument gives for "".
    start.hangmanMode =
        hangmanModeFromArgument(stringArgument(arguments, QStringLiteral("hangman_mode")).value_or(QString()));
    return start;
}

QCoro::Task<PlayedGame> playGame(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                                 GameViewModel* gameViewModel, GameStart start) {
    // Any game still on show is dismissed before its completion handler is replaced below.
    if (gameViewModel->activeGame())
        gameViewModel->dismiss();
    gameViewModel->settings = settings;
    const OneShot<QString> finished;
    gameViewModel->completionHandler = [finished](const GameResult& result) { finished.fulfil(result.description()); };
    gameViewModel->start(start);
    viewModel->startGame(gameViewModel);
    // Read after startGame so the number belongs to this game's card. If another game starts
    // before this result arrives, the generation differs and the newer card is left alone.
    const quint64 generation = viewModel->gameGeneration();
    panel->showPanel();
    panel->enableInteraction(settings->smallMode(), viewModel->interactiveCardHeight());

    const QString result = co_await finished;
    PlayedGame played{result};
    // A game started since (within the moments between this game's end and
    // its result) keeps its card.
    if (viewModel->gameGeneration() == generation) {
        viewModel->endGame();
        played.cardHidden = true;
    }
    co_return played;
}
