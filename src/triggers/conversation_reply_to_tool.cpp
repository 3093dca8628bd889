/*
 * "reply_to" checks its two arguments and shrinks a card that was left expanded. It then waits a
 * short pause, which the cancel cuts short, and shows the message through say(). When the
 * conversation was cancelled, the model gets the dismissed result instead of "Message sent.".
 */
#include "triggers/conversation_reply_to_tool.h"

#include "agent/character_cards.h"
#include "agent/tool_arguments.h"
#include "core/sleep.h"
#include "overlay/notch_overlay_view_model.h"

namespace {

LLMToolParameters replyParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(
        QStringLiteral("message"),
        LLMPropertySchema{QStringLiteral("string"), QStringLiteral("The message to send in the conversation."), {}});
    parameters.properties.emplace(QStringLiteral("face"), cardFaceProperty());
    // Both arguments are required so the model always names a face; execute() refuses the call if
    // either one is missing.
    parameters.required = {QStringLiteral("face"), QStringLiteral("message")};
    return parameters;
}

}  // namespace

ConversationReplyToTool::ConversationReplyToTool(ConversationSpeaker speaker)
    : ConversationMessageTool(
          QStringLiteral("reply_to"),
          QStringLiteral("Send a message in the conversation. This shows your message as an overlay to the user."),
          replyParameters(), std::move(speaker)) {
}

QCoro::Task<AgentToolResult> ConversationReplyToTool::execute(JSONObject arguments) {
    const std::optional<QString> message = stringArgument(arguments, QStringLiteral("message"));
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    // A missing argument is sent back to the model as an error text, and no card is shown.
    if (!message || !face)
        co_return AgentToolResult{QStringLiteral("Error: missing required parameters 'message' and 'face'."), true};
    // Never collapse(): that would end the conversation.
    if (speaker().viewModel->notification()->isExpanded())
        speaker().viewModel->notification()->collapseCard();
    // The pause's result is ignored; say() checks the cancel itself, so a dismissal during the
    // pause still shows no card.
    co_await sleepFor(pauseBeforeCard, speaker().cancel);
    const bool said = co_await say(*message, face);
    co_return said ? AgentToolResult{QStringLiteral("Message sent.")} : dismissed();
}
