/*
 * "start_game" during a conversation reuses CharacterGameTool. The constructor hands it the four
 * texts the model sees. execute() lets gameStart() check the arguments, then awaits play() and
 * reports only the game's result text.
 */
#include "triggers/conversation_start_game_tool.h"

ConversationStartGameTool::ConversationStartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel,
                                                     AppSettings* settings, std::shared_ptr<Character> character,
                                                     GameViewModel* gameViewModel)
    : CharacterGameTool({"Start a mini-game with the user during the conversation. The game runs in a small widget at "
                         "the top of the screen. You will receive the result when the game ends.",
                         "The face/emotion to show during the game.", "For hangman: 'user_guesses' or 'agent_guesses'.",
                         "For hangman user_guesses: the word for the user to guess."},
                        viewModel, panel, settings, std::move(character), gameViewModel) {
}

QString ConversationStartGameTool::unknownGameError(const QString& game) const {
    return QStringLiteral("Error: unknown game '%1'.").arg(game);
}

QCoro::Task<AgentToolResult> ConversationStartGameTool::execute(JSONObject arguments) {
    const std::variant<GameStart, AgentToolResult> checked = gameStart(arguments);
    // gameStart() yields either a ready GameStart or a refusal; a refusal goes back to the model
    // unchanged and no game starts.
    if (const auto* refused = std::get_if<AgentToolResult>(&checked))
        co_return *refused;
    const GameStart& start = std::get<GameStart>(checked);
    const PlayedGame played = co_await play(start);
    // Only played.result reaches the model; nothing else that play() returns is passed on.
    co_return AgentToolResult{played.result};
}
