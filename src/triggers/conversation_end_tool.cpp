/*
 * Sets up the end_conversation tool with two optional string arguments, message and face, and runs
 * it. Without a message it reports the end at once; with one, it first shows the message through
 * the base class's say.
 */
#include "triggers/conversation_end_tool.h"

#include "agent/tool_arguments.h"

namespace {

LLMToolParameters endParameters() {
    LLMToolParameters parameters;
    parameters.properties.emplace(
        QStringLiteral("message"),
        LLMPropertySchema{
            QStringLiteral("string"), QStringLiteral("Optional final message to display before ending."), {}});
    parameters.properties.emplace(
        QStringLiteral("face"),
        LLMPropertySchema{QStringLiteral("string"), QStringLiteral("Face/emotion for the final message."), {}});
    return parameters;
}

}  // namespace

ConversationEndTool::ConversationEndTool(ConversationSpeaker speaker)
    : ConversationMessageTool(QStringLiteral("end_conversation"),
                              QStringLiteral("End the conversation. Optionally send a final message before closing."),
                              endParameters(), std::move(speaker)) {
}

QCoro::Task<AgentToolResult> ConversationEndTool::execute(JSONObject arguments) {
    const AgentToolResult ended{QStringLiteral("Conversation ended."), false, true};
    const std::optional<QString> message = stringArgument(arguments, QStringLiteral("message"));
    // No message, or an empty one, ends the conversation without a card.
    if (!message || message->isEmpty())
        co_return ended;
    const std::optional<QString> face = stringArgument(arguments, QStringLiteral("face"));
    const bool said = co_await say(*message, face);
    // The ended result comes back only when the message was said; otherwise the result of
    // dismissed is returned.
    co_return said ? ended : dismissed();
}
