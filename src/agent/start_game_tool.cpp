/*
 * Runs the start_game tool. The base class's gameStart() checks the arguments and yields either a
 * GameStart or an error result, and play() suspends the coroutine until the game finishes. The
 * game's result text comes back with, for tic-tac-toe only, a note on the difficulty that the
 * settings name. The constructor only hands the base class the tool's descriptions.
 */
#include "agent/start_game_tool.h"

#include "agent/agent_panel.h"
#include "state/app_settings.h"

namespace {

// Easy and medium get their own notes; hard, and any value that falls out of the switch, gets the
// unbeatable note.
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

StartGameTool::StartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                             std::shared_ptr<Character> character, GameViewModel* gameViewModel)
    : CharacterGameTool(
          {"Start a mini-game with the user. The game runs in a small widget at the top of the screen. You will "
           "receive "
           "the result when the game ends. Use this to have fun with the user!",
           "The face/emotion to show during the game. Must be one of the available faces.",
           "For hangman only: 'user_guesses' (you pick a word, user guesses) or 'agent_guesses' (user picks a word, "
           "you guess). Defaults to 'user_guesses'.",
           "For hangman user_guesses mode only: the word for the user to guess. Pick a fun, interesting word! 5-10 "
           "letters, single word, English."},
          viewModel, panel, settings, std::move(character), gameViewModel) {
}

QString StartGameTool::unknownGameError(const QString& game) const {
    return QStringLiteral("Error: unknown game '%1'. Valid games: tic_tac_toe, snake, hangman.").arg(game);
}

QCoro::Task<AgentToolResult> StartGameTool::execute(JSONObject arguments) {
    // A refusal from gameStart() is returned unchanged, before any game starts.
    const std::variant<GameStart, AgentToolResult> checked = gameStart(arguments);
    if (const auto* refused = std::get_if<AgentToolResult>(&checked))
        co_return *refused;
    const GameStart& start = std::get<GameStart>(checked);
    // Fixed now: a change of the setting during the game changes the play,
    // not what the character is told.
    const QString note = start.type == GameType::ticTacToe
                             ? QStringLiteral(" ") + difficultyNote(settings()->ticTacToeDifficulty())
                             : QString();
    const PlayedGame played = co_await play(start);
    // When the game's card was hidden, the panel's interaction is disabled before the result is
    // returned.
    if (played.cardHidden)
        panel()->disableInteraction();
    // The note starts with a space so it reads as a new sentence after the result; for the other
    // games it is empty and the result is returned alone.
    co_return AgentToolResult{played.result + note};
}
