/*
 * Provides the shared part of the "start_game" tools: the argument schema, the argument checks
 * that give either a GameStart or an error result, and the playing of a game on a clickable panel.
 * gameStart is expected to succeed before play is called, because play uses the game view model
 * without the null check that gameStart makes. play installs a completion handler that fulfils a
 * one-shot, starts the game, puts it on the overlay and waits. It then hides the card only if no
 * later game has taken the card's place, which it tells by the game generation.
 */
#include "agent/character_game_tool.h"

#include "agent/agent_panel.h"
#include "agent/tool_arguments.h"
#include "characters/character.h"
#include "core/one_shot.h"
#include "games/game_view_model.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

namespace {

// Only game and face are required, so a call may leave out both hangman arguments; the
// descriptions are taken as UTF-8 text, while the parameter names are Latin-1.
LLMToolParameters gameParameters(const char* face, const char* hangmanMode, const char* hangmanWord) {
    LLMToolParameters parameters;
    const auto add = [&](const char* name, const char* description) {
        parameters.properties.emplace(QString::fromLatin1(name),
                                      LLMPropertySchema{QStringLiteral("string"), QString::fromUtf8(description), {}});
    };
    add("game", "Which game to play. One of: tic_tac_toe, snake, hangman.");
    add("face", face);
    add("hangman_mode", hangmanMode);
    add("hangman_word", hangmanWord);
    parameters.required = {QStringLiteral("game"), QStringLiteral("face")};
    return parameters;
}

}  // namespace

CharacterGameTool::CharacterGameTool(const Texts& texts, NotchOverlayViewModel* viewModel, AgentPanel* panel,
                                     AppSettings* settings, std::shared_ptr<Character> character,
                                     GameViewModel* gameViewModel)
    : AgentTool(QStringLiteral("start_game"), QString::fromUtf8(texts.description),
                gameParameters(texts.face, texts.hangmanMode, texts.hangmanWord), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      gameViewModel_(gameViewModel) {
}

// The checks run in order: a missing game or face comes first, then an unknown game name worded by
// the subclass, and then a missing game view model. The QPointer also reads as missing once that
// object has been destroyed.
std::variant<GameStart, AgentToolResult> CharacterGameTool::gameStart(const JSONObject& arguments) const {
    const std::optional<QString> game = stringArgument(arguments, QStringLiteral("game"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    if (!game || !face)
        return AgentToolResult{QStringLiteral("Error: missing required parameters 'game' and 'face'."), true};
    const std::optional<GameType> type = gameTypeFromRawValue(*game);
    if (!type)
        return AgentToolResult{unknownGameError(*game), true};
    if (!gameViewModel_)
        return AgentToolResult{QStringLiteral("Error: game system not available."), true};

    GameStart start{*type, character_->name(), character_->accentHex()};
    // An unknown face gives empty face data instead of an error, so the game still starts.
    start.faceData = character_->faceImage(*face).value_or(QByteArray());
    start.hangmanWord = stringArgument(arguments, QStringLiteral("hangman_word")).value_or(QString());
    // An absent hangman_mode reaches hangmanModeFromArgument as the empty string, and that
    // function decides what the empty string means.
    start.hangmanMode =
        hangmanModeFromArgument(stringArgument(arguments, QStringLiteral("hangman_mode")).value_or(QString()));
    return start;
}

QCoro::Task<CharacterGameTool::PlayedGame> CharacterGameTool::play(GameStart start) {
    // The earlier game is dismissed while its own completion handler is still installed, so that
    // handler, and not the one below, receives the earlier game's result.
    if (gameViewModel_->activeGame())
        gameViewModel_->dismiss();
    gameViewModel_->settings = settings_;
    const OneShot<QString> finished;
    // Only the result's description is passed on; it becomes PlayedGame::result.
    gameViewModel_->completionHandler = [finished](const GameResult& result) { finished.fulfil(result.description()); };
    gameViewModel_->start(start);
    viewModel_->startGame(gameViewModel_);
    // The generation is read after startGame, so it names this game's card. Comparing it again
    // after the wait tells whether another game has replaced the card.
    const quint64 generation = viewModel_->game()->gameGeneration();
    panel_->showPanel();
    panel_->enableInteraction(settings_->smallMode(), viewModel_->interactiveCardHeight());

    const QString result = co_await finished;
    PlayedGame played{result};
    // A game started since (within the moments between this game's end and
    // its result) keeps its card.
    if (viewModel_->game()->gameGeneration() == generation) {
        // The card is ended only here. cardHidden tells the subclass that the panel is no longer
        // in use by a game it started.
        viewModel_->game()->endGame();
        played.cardHidden = true;
    }
    co_return played;
}
