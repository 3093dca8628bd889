/*
 * Turns parsed JSON from chat-completions replies, streamed chunks and error bodies into the plain
 * structs of the header. Each public reader wraps its json in a JSONRecord and fills its struct
 * field by field. Nested objects and arrays go through the two templates, which hand each
 * sub-record to a small per-type reader in the anonymous namespace. A key that optionalRecord or
 * optionalRecords does not find gives nullopt rather than an empty value, so callers can tell
 * absence from emptiness. The readers share no state and may be called in any order.
 */
#include "llm/openai_wire_format.h"

#include "llm/json_record.h"

namespace {

// Reads an optional field through `read`, which gets the field's record.
template <typename T, typename Read>
std::optional<T> optionalRecord(const JSONRecord& record, const char* key, Read read) {
    // When there is no field, `read` is never called and the result is nullopt.
    const auto field = record.optionalRecord(key);
    if (!field)
        return std::nullopt;
    return read(*field);
}

// Reads an optional array of records through `read`, element by element.
template <typename T, typename Read>
std::optional<std::vector<T>> optionalRecords(const JSONRecord& record, const char* key, Read read) {
    const auto elements = record.optionalRecords(key);
    if (!elements)
        return std::nullopt;
    std::vector<T> values;
    // The element count is known up front, so the vector is sized once.
    values.reserve(elements->size());
    // Element order is kept. An exception from `read` on any element leaves the function with no
    // partial vector.
    for (const JSONRecord& element : *elements)
        values.push_back(read(element));
    return values;
}

OpenAIUsage usageFrom(const JSONRecord& usage) {
    return OpenAIUsage{usage.optionalInteger("prompt_tokens"), usage.optionalInteger("completion_tokens")};
}

OpenAIToolCall toolCallFrom(const JSONRecord& call) {
    // `record`, `string` are the required lookups, unlike the optional* ones used elsewhere, so a
    // tool call lacking its function object or any of these keys fails as a whole.
    const JSONRecord function = call.record("function");
    return OpenAIToolCall{call.string("id"), call.string("type"),
                          OpenAIFunctionCall{function.string("name"), function.string("arguments")}};
}

OpenAIResponseMessage messageFrom(const JSONRecord& message) {
    return OpenAIResponseMessage{message.optionalString("role"), message.optionalString("content"),
                                 optionalRecords<OpenAIToolCall>(message, "tool_calls", toolCallFrom)};
}

OpenAIChoice choiceFrom(const JSONRecord& choice) {
    return OpenAIChoice{optionalRecord<OpenAIResponseMessage>(choice, "message", messageFrom),
                        choice.optionalString("finish_reason")};
}

OpenAIStreamFunction streamFunctionFrom(const JSONRecord& function) {
    return OpenAIStreamFunction{function.optionalString("name"), function.optionalString("arguments")};
}

OpenAIStreamToolCall streamToolCallFrom(const JSONRecord& call) {
    // Unlike toolCallFrom, every field here is optional, so a chunk carrying only part of a call
    // still reads.
    return OpenAIStreamToolCall{call.optionalIndex("index"), call.optionalString("id"), call.optionalString("type"),
                                optionalRecord<OpenAIStreamFunction>(call, "function", streamFunctionFrom)};
}

OpenAIStreamDelta streamDeltaFrom(const JSONRecord& delta) {
    return OpenAIStreamDelta{delta.optionalString("role"), delta.optionalString("content"),
                             optionalRecords<OpenAIStreamToolCall>(delta, "tool_calls", streamToolCallFrom)};
}

OpenAIStreamChoice streamChoiceFrom(const JSONRecord& choice) {
    // The choice index is read as a 64-bit integer, while the tool-call index above goes through
    // optionalIndex into an int.
    return OpenAIStreamChoice{choice.optionalInteger("index"),
                              optionalRecord<OpenAIStreamDelta>(choice, "delta", streamDeltaFrom),
                              choice.optionalString("finish_reason")};
}

OpenAIErrorDetail errorDetailFrom(const JSONRecord& detail) {
    return OpenAIErrorDetail{detail.optionalString("message"), detail.optionalString("type")};
}

}  // namespace

// A reply with no "choices" key gives choices as nullopt, not an empty vector.
OpenAIResponse openAIResponseFromJson(const nlohmann::json& json) {
    const JSONRecord response(json);
    return OpenAIResponse{response.optionalString("id"), optionalRecords<OpenAIChoice>(response, "choices", choiceFrom),
                          optionalRecord<OpenAIUsage>(response, "usage", usageFrom)};
}

OpenAIStreamChunk openAIStreamChunkFromJson(const nlohmann::json& json) {
    const JSONRecord chunk(json);
    return OpenAIStreamChunk{chunk.optionalString("id"),
                             optionalRecords<OpenAIStreamChoice>(chunk, "choices", streamChoiceFrom),
                             optionalRecord<OpenAIUsage>(chunk, "usage", usageFrom)};
}

// Only the "error" object of an error body is read; any other top-level key is ignored.
OpenAIErrorResponse openAIErrorResponseFromJson(const nlohmann::json& json) {
    const JSONRecord response(json);
    return OpenAIErrorResponse{optionalRecord<OpenAIErrorDetail>(response, "error", errorDetailFrom)};
}
