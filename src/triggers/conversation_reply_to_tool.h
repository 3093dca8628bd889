#pragma once

#include "triggers/conversation_message_tool.h"

// "reply_to": the speaker's message in the conversation, shown as a card of
// its own once the card before it has closed.
class ConversationReplyToTool : public ConversationMessageTool {
public:
    static constexpr std::chrono::milliseconds pauseBeforeCard{500};

    explicit ConversationReplyToTool(ConversationSpeaker speaker);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;
};
