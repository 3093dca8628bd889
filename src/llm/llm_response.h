#pragma once

#include "llm/llm_content.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct LLMUsage {
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    bool operator==(const LLMUsage&) const = default;
};

struct LLMToolCall {
    QString id;
    QString name;
    JSONObject arguments;
    bool operator==(const LLMToolCall&) const = default;
};

// The result of one model call.
struct LLMResponse {
    enum class StopReason { stop, length, toolUse, error };

    std::vector<LLMContent> content;
    StopReason stopReason = StopReason::stop;
    LLMUsage usage;
    std::optional<QString> errorMessage;

    bool operator==(const LLMResponse&) const = default;

    QList<LLMToolCall> toolCalls() const;
    // Only the first text block: later text blocks are commentary around tool calls.
    std::optional<QString> textContent() const;

    static QString stopReasonString(StopReason reason);
    static std::optional<StopReason> stopReasonFromString(const QString& value);
};
