/*
 * Defines the four kinds of content block that make up a provider-neutral message. Each one
 * compares by value through a defaulted ==, and together they form the LLMContent variant.
 */
#pragma once

#include "llm/json_value.h"

#include <QByteArray>
#include <QString>

#include <variant>

// One content block of a provider-neutral message.
struct LLMTextContent {
    QString text;
    bool operator==(const LLMTextContent&) const = default;
};

struct LLMImageContent {
    QByteArray data;
    QString mimeType;
    bool operator==(const LLMImageContent&) const = default;
};

struct LLMToolUseContent {
    QString id;
    QString name;
    // Kept as a JSONObject, so integers and doubles keep their distinct types when a call is sent
    // back.
    JSONObject arguments;
    bool operator==(const LLMToolUseContent&) const = default;
};

struct LLMToolResultContent {
    QString toolCallId;
    QString content;
    bool isError = false;
    bool operator==(const LLMToolResultContent&) const = default;
};

using LLMContent = std::variant<LLMTextContent, LLMImageContent, LLMToolUseContent, LLMToolResultContent>;
