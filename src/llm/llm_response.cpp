/*
 * Reads the parts of a model reply that callers need, and converts stop reasons to and from their
 * string names.
 */
#include "llm/llm_response.h"

// Tool calls come in the order their blocks appear in content; other blocks are skipped, and a
// reply with none gives an empty list.
QList<LLMToolCall> LLMResponse::toolCalls() const {
    QList<LLMToolCall> calls;
    for (const auto& block : content) {
        if (const auto* use = std::get_if<LLMToolUseContent>(&block))
            calls.append(LLMToolCall{use->id, use->name, use->arguments});
    }
    return calls;
}

std::optional<QString> LLMResponse::textContent() const {
    for (const auto& block : content) {
        if (const auto* text = std::get_if<LLMTextContent>(&block))
            return text->text;
    }
    return std::nullopt;
}

QString LLMResponse::stopReasonString(StopReason reason) {
    switch (reason) {
        case StopReason::stop:
            return QStringLiteral("stop");
        case StopReason::length:
            return QStringLiteral("length");
        case StopReason::toolUse:
            return QStringLiteral("toolUse");
        case StopReason::error:
            return QStringLiteral("error");
    }
    return {};
}

// Inverse of stopReasonString, found by trying each reason in turn; an unknown name gives nullopt
// rather than a default.
std::optional<LLMResponse::StopReason> LLMResponse::stopReasonFromString(const QString& value) {
    for (StopReason reason : {StopReason::stop, StopReason::length, StopReason::toolUse, StopReason::error}) {
        if (stopReasonString(reason) == value)
            return reason;
    }
    return std::nullopt;
}
