/*
 * Plain data types filled by the three reader functions at the end. OpenAIResponse and
 * OpenAIStreamChunk each nest choices, then a message or delta, then tool calls, and
 * OpenAIErrorResponse holds only the error detail. Field names follow the JSON keys, so each maps
 * one to one.
 */
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// Records of the chat-completions replies the app reads. Every key may be
// missing or null; a value of the wrong type fails the whole record
// (std::invalid_argument), also in fields the app does not use.

struct OpenAIFunctionCall {
    // Both are kept as the text sent; arguments stays JSON text and is not parsed here.
    QString name;
    QString arguments;
};

// Its three keys are required.
struct OpenAIToolCall {
    QString id;
    QString type;
    OpenAIFunctionCall function;
};

struct OpenAIUsage {
    // Each count is absent when the usage object omits it.
    std::optional<std::int64_t> prompt_tokens;
    std::optional<std::int64_t> completion_tokens;
};

struct OpenAIResponseMessage {
    std::optional<QString> role;
    std::optional<QString> content;
    // A nullopt vector means no "tool_calls" key, which differs from an empty array.
    std::optional<std::vector<OpenAIToolCall>> tool_calls;
};

struct OpenAIChoice {
    std::optional<OpenAIResponseMessage> message;
    std::optional<QString> finish_reason;
};

struct OpenAIResponse {
    std::optional<QString> id;
    std::optional<std::vector<OpenAIChoice>> choices;
    std::optional<OpenAIUsage> usage;
};

struct OpenAIStreamFunction {
    std::optional<QString> name;
    std::optional<QString> arguments;
};

struct OpenAIStreamToolCall {
    // An int, unlike the 64-bit index of OpenAIStreamChoice.
    std::optional<int> index;
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<OpenAIStreamFunction> function;
};

struct OpenAIStreamDelta {
    std::optional<QString> role;
    std::optional<QString> content;
    std::optional<std::vector<OpenAIStreamToolCall>> tool_calls;
};

struct OpenAIStreamChoice {
    std::optional<std::int64_t> index;
    std::optional<OpenAIStreamDelta> delta;
    // Absent on chunks that do not end the choice.
    std::optional<QString> finish_reason;
};

struct OpenAIStreamChunk {
    std::optional<QString> id;
    std::optional<std::vector<OpenAIStreamChoice>> choices;
    std::optional<OpenAIUsage> usage;
};

struct OpenAIErrorDetail {
    std::optional<QString> message;
    std::optional<QString> type;
};

struct OpenAIErrorResponse {
    // Nullopt when the body has no "error" object.
    std::optional<OpenAIErrorDetail> error;
};

OpenAIResponse openAIResponseFromJson(const nlohmann::json& json);
OpenAIStreamChunk openAIStreamChunkFromJson(const nlohmann::json& json);
OpenAIErrorResponse openAIErrorResponseFromJson(const nlohmann::json& json);
