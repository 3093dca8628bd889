/*
 * Shows the model's message as a chat card in the character's name with the chosen face, waits for
 * the user's answer and turns it into the tool result. The message goes to history before the card
 * opens, and a non-empty answer goes after the card closes. Images the user pasted are read from
 * the chat view model, handed to the image injector and cleared, and the result text tells the
 * model they will follow. An empty answer with no images counts as a dismissal, which carries the
 * hard-dismiss flag when that setting is on.
 */
#include "agent/send_chat_tool.h"

#include "agent/agent_panel.h"
#include "agent/character_cards.h"
#include "agent/image_injector.h"
#include "agent/tool_arguments.h"
#include "characters/character.h"
#include "characters/history_store.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

namespace {

// face and message are required; proposed_answers is an optional array of strings.
LLMToolParameters chatParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(
        QStringLiteral("message"),
        LLMPropertySchema{QStringLiteral("string"), QStringLiteral("The message to display."), {}});
    parameters.properties.emplace(QStringLiteral("face"), cardFaceProperty());
    parameters.properties.emplace(
        QStringLiteral("proposed_answers"),
        LLMPropertySchema::arrayOf(
            QStringLiteral("Optional list of suggested answers the user can pick from."),
            LLMPropertySchema{QStringLiteral("string"), QStringLiteral("A proposed answer option."), {}}));
    parameters.required = {QStringLiteral("face"), QStringLiteral("message")};
    return parameters;
}

// The string elements of a JSON array, in order; none for anything else.
QStringList proposedAnswers(const JSONObject& arguments) {
    // A missing key, a value that is not an array, or elements that are not strings give no
    // answers. Example: ["A", 3, "B"] gives A and B.
    const auto found = arguments.find(QStringLiteral("proposed_answers"));
    if (found == arguments.end())
        return {};
    const JSONValue::Array* array = found->second.get<JSONValue::Array>();
    if (!array)
        return {};
    QStringList answers;
    for (const JSONValue& element : *array)
        if (const QString* answer = element.get<QString>())
            answers.append(*answer);
    return answers;
}

const QString imagesNote =
    QStringLiteral("The user also pasted image(s) — they will be visible to you in the next message.");

}  // namespace

SendChatTool::SendChatTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                           std::shared_ptr<Character> character, std::shared_ptr<ImageInjector> imageInjector)
    : AgentTool(QStringLiteral("send_chat"),
                QStringLiteral("Send a chat message to the user and wait for their response. Use when you want to "
                               "have a conversation."),
                chatParameters(), ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      imageInjector_(std::move(imageInjector)) {
}

QCoro::Task<AgentToolResult> SendChatTool::execute(JSONObject arguments) {
    const std::optional<QString> message = stringArgument(arguments, QStringLiteral("message"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    // Both values are checked together, so a missing one of either gives the same error.
    if (!message || !face)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameters 'message' and 'face'."), true};

    // Clears any streamed overlay text before the card opens.
    viewModel_->notification()->setStreamingOverlayMessage(std::nullopt);
    HistoryStore::shared()->recordCharacterMessage(character_->name(), character_->accentHex(), *message, *face);
    const ChatCardRequest request{CardContent::spokenBy(character_->withFace(*face), *message),
                                  proposedAnswers(arguments)};
    const QString answer = co_await askOnChatCard(viewModel_, panel_, settings_, request);
    if (!answer.isEmpty())
        HistoryStore::shared()->recordUserMessage(answer);

    // Images are read only after the answer arrives. Clearing them after the hand-off keeps a
    // later call from handing the same images over again.
    const QList<QByteArray> images = viewModel_->chat()->lastChatImages();
    if (!images.isEmpty()) {
        imageInjector_->setPendingImages(images);
        viewModel_->chat()->setLastChatImages({});
        if (answer.isEmpty())
            co_return AgentToolResult{QStringLiteral("User sent image(s) without text. ") + imagesNote};
        co_return AgentToolResult{QStringLiteral("User answered: ") + answer + QStringLiteral(" — ") + imagesNote};
    }
    if (!answer.isEmpty())
        co_return AgentToolResult{QStringLiteral("User answered: ") + answer};
    // Reached only with an empty answer and no images.
    if (settings_->hardDismiss())
        co_return AgentToolResult{QStringLiteral("User dismissed the chat. [HARD DISMISS — interaction terminated]"),
                                  false, true};
    // A soft dismissal is neither an error nor flagged as a hard dismissal.
    co_return AgentToolResult{QStringLiteral("User dismissed the chat (no answer).")};
}
