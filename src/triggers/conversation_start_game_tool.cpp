#include "triggers/conversation_start_game_tool.h"

#include "agent/game_play.h"
#include "agent/tool_arguments.h"
#include "games/game_view_model.h"

namespace {

LLMToolParameters gameParameters() {
    LLMToolParameters parameters;
    const auto add = [&](const char* name, const char* description) {
        parameters.properties.emplace(QString::fromLatin1(name),
                                      LLMPropertySchema{QStringLiteral("string"), QString::fromUtf8(description), {}});
    };
    add("game", "Which game to play. One of: tic_tac_toe, snake, hangman.");
    add("face", "The face/emotion to show during the game.");
    add("hangman_mode", "For hangman: 'user_guesses' or 'agent_guesses'.");
    add("hangman_word", "For hangman user_guesses: the word for the user to guess.");
    parameters.required = {QStringLiteral("game"), QStringLiteral("face")};
    return parameters;
}

}  // namespace

ConversationStartGameTool::ConversationStartGameTool(NotchOverlayViewModel* viewModel, AgentPanel* panel,
                                                     OverlaySettings* settings, std::shared_ptr<Character> character,
                                                     GameViewModel* gameViewModel)
    : AgentTool(QStringLiteral("start_game"),
                QStringLiteral("Start a mini-game with the user during the conversation. The game runs in a small "
                               "widget at the top of the screen. You will receive the result when the game ends."),
                gameParameters(), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      gameViewModel_(gameViewModel) {
}

QCoro::Task<AgentToolResult> ConversationStartGameTool::execute(JSONObject arguments) {
    const std::optional<QString> game = stringArgument(arguments, QStringLiteral("game"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    if (!game || !face)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameters 'game' and 'face'."), true};
    const std::optional<GameType> type = gameTypeFromRawValue(*game);
    if (!type)
        co_return AgentToolResult{QStringLiteral("Error: unknown game '%1'.").arg(*game), true};
    if (!gameViewModel_)
        co_return AgentToolResult{QStringLiteral("Error: game system not available."), true};

    const GameStart start = characterGameStart(*character_, *type, *face, arguments);
    const PlayedGame played = co_await playGame(viewModel_, panel_, settings_, gameViewModel_, start);
    co_return AgentToolResult{played.result};
}
