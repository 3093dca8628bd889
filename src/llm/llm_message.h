#pragma once

#include "llm/llm_content.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

struct LLMToolResult {
    QString toolCallId;
    QString content;
    bool isError = false;
};

// One message of a conversation with a model, independent of any wire format.
struct LLMMessage {
    enum class Role { user, assistant, toolResult };

    Role role = Role::user;
    std::vector<LLMContent> content;

    bool operator==(const LLMMessage&) const = default;

    static QString roleString(Role role);
    static std::optional<Role> roleFromString(const QString& value);

    static LLMMessage toolResults(const QList<LLMToolResult>& results);
};
