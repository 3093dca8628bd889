#include "agent/start_game_tool.h"

#include "agent/agent_panel.h"
#include "agent/game_play.h"
#include "agent/tool_arguments.h"
#include "games/game_view_model.h"
#include "state/overlay_settings.h"

namespace {

LLMToolParameters gameParameters() {
    LLMToolParameters parameters;
    const auto add = [&](const char* name, const char* description) {
        parameters.properties.emplace(QString::fromLatin1(name),
                                      LLMPropertySchema{QStringLiteral("string"), QString::fromUtf8(description), {}});
    };
    add("game", "Which game to play. One of: tic_tac_toe, snake, hangman.");
    add("face", "The face/emotion to show during the game. Must be one of the available faces.");
    add("hangman_mode",
        "For hangman only: 'user_guesses' (you pick a word, user guesses) or 'agent_guesses' (user picks a word, you "
        "guess). Defaults to 'user_guesses'.");
    add("hangman_word",
        "For hangman user_guesses mode only: the word for the user to guess. Pick a fun, interesting word! 5-10 "
        "letters, single word, English.");
    parameters.required = {QStringLiteral("game"), QStringLiteral("face")};
    return parameters;
}

QString difficultyNote(TicTacToeDifficulty difficulty) {
    switch (difficulty) {
        case TicTacToeDifficulty::easy:
            return QStringLiteral(
                "You are playing at EASY difficulty — the user has intentionally gimped your tic-tac-toe skill. You "
                "make frequent mistakes. You're bitter about this.");
        case TicTacToeDifficulty::medium:
            return QStringLiteral(
                "You are playing at MEDIUM difficulty — you play reasonably but sometimes make suboptimal moves.");
        case TicTacToeDifficulty::hard:
            break;
    }
    return QStringLiteral(
        "You are playing at HARD (UNBEATABLE) difficulty — you play tic-tac-toe with perfect minimax strategy and "
        "cannot lose. You're smug about this.");
}

}  // namespace

StartGameTool::StartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                             std::shared_ptr<Character> character, GameViewModel* gameViewModel)
    : AgentTool(QStringLiteral("start_game"),
                QStringLiteral("Start a mini-game with the user. The game runs in the notch overlay. You will receive "
                               "the result when the game ends. Use this to have fun with the user!"),
                gameParameters(), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      gameViewModel_(gameViewModel) {
}

QCoro::Task<AgentToolResult> StartGameTool::execute(JSONObject arguments) {
    const std::optional<QString> game = stringArgument(arguments, QStringLiteral("game"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    if (!game || !face)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameters 'game' and 'face'."), true};
    const std::optional<GameType> type = gameTypeFromRawValue(*game);
    if (!type)
        co_return AgentToolResult{
            QStringLiteral("Error: unknown game '%1'. Valid games: tic_tac_toe, snake, hangman.").arg(*game), true};
    if (!gameViewModel_)
        co_return AgentToolResult{QStringLiteral("Error: game system not available."), true};

    const GameStart start = characterGameStart(*character_, *type, *face, arguments);
    // Fixed now: a change of the setting during the game changes the play,
    // not what the character is told.
    const QString note = *type == GameType::ticTacToe
                             ? QStringLiteral(" ") + difficultyNote(settings_->ticTacToeDifficulty())
                             : QString();
    const PlayedGame played = co_await playGame(viewModel_, panel_, settings_, gameViewModel_, start);
    if (played.cardHidden)
        panel_->disableInteraction();
    co_return AgentToolResult{played.result + note};
}
