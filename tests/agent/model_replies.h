/*
 * Builds canned model replies for FakeModelServer from one ScriptedReply. openAIStream and
 * anthropicStream turn it into server-sent-event chunks, and openAIWhole turns it into a single
 * JSON body. The helpers in model_replies serialize JSON, split argument text into fixed-size
 * pieces, and frame each chunk with its data: prefix and blank-line ending. A test fills in text,
 * calls and token counts, picks a builder and hands the result to the fake server. Setting cut
 * drops the closing chunks, so the client sees the stream end without its finish marker or final
 * usage.
 */
#pragma once

// Scripted replies of the two model services for FakeModelServer: streamed
// (server-sent events, tool-call arguments cut into small pieces, optionally
// cut off before the end) and whole.

#include "support/fake_model_server.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// One tool call of the reply. The streamed builders send id and name once, in the call's opening
// chunk, and arguments afterwards in pieces.
struct ScriptedCall {
    QString id;
    QString name;
    // The argument object as JSON text, streamed as it stands.
    QString arguments;
};

// Shared input of all three builders. The defaults let a test give only the fields it cares about,
// as textReply does with {{}, text}.
struct ScriptedReply {
    QList<ScriptedCall> calls{};
    QString text{};
    // Token counts reach the client only in the closing usage data, so a cut reply never reports
    // outputTokens; anthropicStream does send inputTokens up front in message_start.
    int inputTokens = 10;
    int outputTokens = 5;
    // Characters per argument piece.
    int piece = 8;
    // Stop before the end of the reply, as a dropped stream does.
    bool cut = false;
};

namespace model_replies {

// Compact JSON text with no indentation, as nlohmann's dump() gives by default; every chunk
// payload goes through it.
inline QByteArray dump(const nlohmann::json& value) {
    return QByteArray::fromStdString(value.dump());
}

// Splits text into consecutive runs of size characters, the last one shorter: 20 characters with
// size 8 give 8, 8 and 4. Empty text gives no pieces, so a call with empty arguments sends only
// its opening chunk.
inline QList<QString> pieces(const QString& text, int size) {
    QList<QString> parts;
    for (qsizetype i = 0; i < text.size(); i += size)
        parts.append(text.mid(i, size));
    return parts;
}

// One SSE data line wrapping delta in a single choice. finish_reason is added only when given, and
// only the closing chunk of openAIStream gives it.
inline QByteArray openAIChunk(const nlohmann::json& delta, const char* finishReason = nullptr) {
    nlohmann::json choice{{"delta", delta}};
    if (finishReason)
        choice["finish_reason"] = finishReason;
    return "data: " + dump({{"choices", {choice}}}) + "\n\n";
}

// The type goes both on the event: line and into the payload's type field. data is taken by value,
// so adding the type never touches the caller's object.
inline QByteArray anthropicEvent(const char* type, nlohmann::json data) {
    data["type"] = type;
    return QByteArray("event: ") + type + "\ndata: " + dump(data) + "\n\n";
}

}  // namespace model_replies

// An OpenAI-compatible streamed reply: its text, then each call, several calls
// in one reply if given.
inline FakeModelServer::Reply openAIStream(const ScriptedReply& reply) {
    using namespace model_replies;
    // Every stream starts with a chunk that only announces the role, even when the reply is cut.
    QList<QByteArray> chunks{openAIChunk({{"role", "assistant"}})};
    // Text goes out whole in one chunk; only call arguments are split into pieces.
    if (!reply.text.isEmpty())
        chunks.append(openAIChunk({{"content", reply.text.toStdString()}}));
    // index ties each argument piece to its call, so several calls can stream one after another in
    // one reply. Each call opens with its id, its name and empty arguments.
    for (int index = 0; index < reply.calls.size(); ++index) {
        const ScriptedCall& call = reply.calls[index];
        chunks.append(openAIChunk({{"tool_calls",
                                    {{{"index", index},
                                      {"id", call.id.toStdString()},
                                      {"function", {{"name", call.name.toStdString()}, {"arguments", ""}}}}}}}));
        for (const QString& part : pieces(call.arguments, reply.piece))
            chunks.append(
                openAIChunk({{"tool_calls", {{{"index", index}, {"function", {{"arguments", part.toStdString()}}}}}}}));
    }
    // A cut reply stops right after the last argument piece: no finish_reason, no usage chunk and
    // no [DONE] line.
    if (!reply.cut) {
        chunks.append(openAIChunk(nlohmann::json::object(), reply.calls.isEmpty() ? "stop" : "tool_calls"));
        // Usage rides in its own chunk with an empty choices array, and the [DONE] terminator is
        // appended to the same write.
        chunks.append(
            "data: " +
            dump({{"choices", nlohmann::json::array()},
                  {"usage", {{"prompt_tokens", reply.inputTokens}, {"completion_tokens", reply.outputTokens}}}}) +
            "\n\ndata: [DONE]\n\n");
    }
    return FakeModelServer::sse(chunks);
}

// Non-streamed form of the same reply: one body with the full message, each call's arguments as
// one whole string, and usage. piece and cut play no part here.
inline FakeModelServer::Reply openAIWhole(const ScriptedReply& reply) {
    using namespace model_replies;
    // content is always present, as an empty string when the reply holds only calls.
    nlohmann::json message{{"role", "assistant"}, {"content", reply.text.toStdString()}};
    if (!reply.calls.isEmpty()) {
        nlohmann::json calls = nlohmann::json::array();
        for (const ScriptedCall& call : reply.calls)
            calls.push_back(
                {{"id", call.id.toStdString()},
                 {"type", "function"},
                 {"function", {{"name", call.name.toStdString()}, {"arguments", call.arguments.toStdString()}}}});
        message["tool_calls"] = calls;
    }
    const nlohmann::json body{
        {"choices", {{{"message", message}, {"finish_reason", reply.calls.isEmpty() ? "stop" : "tool_calls"}}}},
        {"usage", {{"prompt_tokens", reply.inputTokens}, {"completion_tokens", reply.outputTokens}}}};
    return FakeModelServer::json(200, dump(body));
}

// An Anthropic streamed reply: its text block, then its calls.
inline FakeModelServer::Reply anthropicStream(const ScriptedReply& reply) {
    using namespace model_replies;
    // message_start reports inputTokens with an output count of 1; the real outputTokens arrive
    // only in message_delta, which a cut reply omits.
    QList<QByteArray> chunks{anthropicEvent(
        "message_start", {{"message", {{"usage", {{"input_tokens", reply.inputTokens}, {"output_tokens", 1}}}}}})};
    // Block indices count text and calls together: with text, the first call is block 1; without
    // text, it is block 0.
    int index = 0;
    if (!reply.text.isEmpty()) {
        chunks.append(anthropicEvent("content_block_start",
                                     {{"index", index}, {"content_block", {{"type", "text"}, {"text", ""}}}}));
        chunks.append(anthropicEvent(
            "content_block_delta",
            {{"index", index}, {"delta", {{"type", "text_delta"}, {"text", reply.text.toStdString()}}}}));
        chunks.append(anthropicEvent("content_block_stop", {{"index", index}}));
        ++index;
    }
    for (const ScriptedCall& call : reply.calls) {
        chunks.append(anthropicEvent(
            "content_block_start",
            {{"index", index},
             {"content_block",
              {{"type", "tool_use"}, {"id", call.id.toStdString()}, {"name", call.name.toStdString()}}}}));
        // Argument pieces go out as input_json_delta events carrying partial_json, split by piece
        // exactly as in openAIStream.
        for (const QString& part : pieces(call.arguments, reply.piece))
            chunks.append(anthropicEvent(
                "content_block_delta",
                {{"index", index}, {"delta", {{"type", "input_json_delta"}, {"partial_json", part.toStdString()}}}}));
        chunks.append(anthropicEvent("content_block_stop", {{"index", index}}));
        ++index;
    }
    // A cut reply ends after the last content_block_stop, with no stop reason, no final usage and
    // no message_stop.
    if (!reply.cut) {
        chunks.append(anthropicEvent("message_delta",
                                     {{"delta", {{"stop_reason", reply.calls.isEmpty() ? "end_turn" : "tool_use"}}},
                                      {"usage", {{"output_tokens", reply.outputTokens}}}}));
        chunks.append(anthropicEvent("message_stop", nlohmann::json::object()));
    }
    return FakeModelServer::sse(chunks);
}

// A streamed reply of plain text, no calls.
inline FakeModelServer::Reply textReply(const QString& text) {
    // Uses openAIStream with default token counts and piece size, not cut.
    return openAIStream({{}, text});
}
