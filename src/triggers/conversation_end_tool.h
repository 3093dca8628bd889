#pragma once

#include "triggers/conversation_message_tool.h"

// "end_conversation": ends the exchange after this turn, with an optional
// last card shown at once.
class ConversationEndTool : public ConversationMessageTool {
public:
    explicit ConversationEndTool(ConversationSpeaker speaker);

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;
};
