/*
 * Maps message roles to and from their string names and builds a tool-result message from a list
 * of results.
 */
#include "llm/llm_message.h"

QString LLMMessage::roleString(Role role) {
    switch (role) {
        case Role::user:
            return QStringLiteral("user");
        case Role::assistant:
            return QStringLiteral("assistant");
        case Role::toolResult:
            return QStringLiteral("toolResult");
    }
    return {};
}

// Looks names up through roleString, so they live in one switch. Matching is exact and
// case-sensitive, and unknown text gives nullopt.
std::optional<LLMMessage::Role> LLMMessage::roleFromString(const QString& value) {
    for (Role role : {Role::user, Role::assistant, Role::toolResult}) {
        if (roleString(role) == value)
            return role;
    }
    return std::nullopt;
}

// One toolResult message holding a block per result, in list order; an empty list gives a message
// with no content.
LLMMessage LLMMessage::toolResults(const QList<LLMToolResult>& results) {
    LLMMessage message{Role::toolResult, {}};
    message.content.reserve(results.size());
    for (const auto& result : results)
        message.content.push_back(LLMToolResultContent{result.toolCallId, result.content, result.isError});
    return message;
}
