/*
 * Talks to an OpenAI-compatible chat completions endpoint, either as a whole request with retries
 * or as a server-sent event stream. requestBody turns provider-neutral messages, the system prompt
 * and tools into wire JSON, and chatRequest builds the HTTP request with the bearer key.
 * sendMessage exchanges that body and converts the reply with convertResponse. streamMessage hands
 * the body to runOpenAIStream, which parses SSE events into OpenAIStreamState and sends
 * LLMStreamEvent values into a channel. Both paths share mapFinishReason and
 * decodeJSONStringToDict, so streamed and whole replies end in the same LLMResponse shape.
 */
#include "llm/openai_llm_client.h"

#include "core/json.h"
#include "llm/llm_client_error.h"
#include "llm/llm_http.h"
#include "llm/sse_line_parser.h"
#include "llm/streaming_transport.h"

#include <QLoggingCategory>

#include <map>

Q_LOGGING_CATEGORY(lcOpenAILLMClient, "com.zuv-notch-ui.OpenAILLMClient")

using ojson = nlohmann::ordered_json;

namespace {

constexpr auto openAI = LLMClientError::Service::openAICompatible;

// Array schemas nest: items is converted recursively, so an array of arrays gives nested items
// objects.
ojson propertySchema(const LLMPropertySchema& schema) {
    ojson out{{"type", schema.type.toStdString()}, {"description", schema.description.toStdString()}};
    if (schema.items)
        out["items"] = propertySchema(*schema.items);
    return out;
}

// The parameters type is always written as object, whatever tool.parameters.type holds. Properties
// come out in std::map key order, so the same tool always serialises the same way.
ojson convertToolDefinition(const LLMToolDefinition& tool) {
    ojson properties = ojson::object();
    for (const auto& [name, property] : tool.parameters.properties)
        properties[name.toStdString()] = propertySchema(property);
    ojson required = ojson::array();
    for (const auto& name : tool.parameters.required)
        required.push_back(name.toStdString());
    return ojson{{"type", "function"},
                 {"function", ojson{{"name", tool.name.toStdString()},
                                    {"description", tool.description.toStdString()},
                                    {"parameters",
                                     ojson{{"type", "object"}, {"properties", properties}, {"required", required}}}}}};
}

// Text-only content is sent as one string, its text blocks joined with newlines, so a and b give
// a\nb. With any image it becomes a parts array that keeps block order. Blocks of other kinds are
// dropped in both cases.
ojson convertUserMessage(const std::vector<LLMContent>& content) {
    const bool hasImage = std::any_of(content.begin(), content.end(), [](const LLMContent& block) {
        return std::holds_alternative<LLMImageContent>(block);
    });
    if (!hasImage) {
        QStringList texts;
        for (const auto& block : content)
            if (const auto* text = std::get_if<LLMTextContent>(&block))
                texts.append(text->text);
        return ojson{{"role", "user"}, {"content", texts.join(QLatin1Char('\n')).toStdString()}};
    }
    ojson parts = ojson::array();
    for (const auto& block : content) {
        if (const auto* text = std::get_if<LLMTextContent>(&block)) {
            parts.push_back(ojson{{"type", "text"}, {"text", text->text.toStdString()}});
        } else if (const auto* image = std::get_if<LLMImageContent>(&block)) {
            // The image travels inline as a base64 data URL carrying its own MIME type.
            const QString url = QStringLiteral("data:") + image->mimeType + QStringLiteral(";base64,") +
                                QString::fromLatin1(image->data.toBase64());
            parts.push_back(ojson{{"type", "image_url"}, {"image_url", ojson{{"url", url.toStdString()}}}});
        }
    }
    return ojson{{"role", "user"}, {"content", parts}};
}

ojson convertAssistantMessage(const std::vector<LLMContent>& content) {
    QStringList texts;
    ojson calls = ojson::array();
    for (const auto& block : content) {
        if (const auto* text = std::get_if<LLMTextContent>(&block)) {
            texts.append(text->text);
        } else if (const auto* use = std::get_if<LLMToolUseContent>(&block)) {
            // Sorted keys, so the same arguments always read the same.
            const std::string arguments = toJson(use->arguments).dump();
            calls.push_back(ojson{{"id", use->id.toStdString()},
                                  {"type", "function"},
                                  {"function", ojson{{"name", use->name.toStdString()}, {"arguments", arguments}}}});
        }
    }
    ojson message{{"role", "assistant"}};
    // With no text, content is written as JSON null rather than an empty string; tool_calls is
    // added only when there is at least one call.
    message["content"] = texts.isEmpty() ? ojson(nullptr) : ojson(texts.join(QLatin1Char('\n')).toStdString());
    if (!calls.empty())
        message["tool_calls"] = calls;
    return message;
}

// Known reasons map directly. An absent or unknown one falls back on the content: content_filter
// with two tool calls gives toolUse, and with none gives stop.
LLMResponse::StopReason mapFinishReason(const std::optional<QString>& reason, bool hasToolCalls) {
    if (reason == QLatin1String("stop"))
        return LLMResponse::StopReason::stop;
    if (reason == QLatin1String("tool_calls"))
        return LLMResponse::StopReason::toolUse;
    if (reason == QLatin1String("length"))
        return LLMResponse::StopReason::length;
    return hasToolCalls ? LLMResponse::StopReason::toolUse : LLMResponse::StopReason::stop;
}

// Prefers the message field of a JSON error body. Otherwise it returns the raw body if a UTF-8
// round trip gives back the same bytes, since invalid bytes decode to replacement characters and
// re-encode differently. Failing both, it returns a fixed text.
QString openAIErrorMessage(const QByteArray& body) {
    try {
        const OpenAIErrorResponse response = openAIErrorResponseFromJson(parseJsonOrThrow(body));
        if (response.error && response.error->message)
            return *response.error->message;
    } catch (const std::exception&) {
    }
    const QString text = QString::fromUtf8(body);
    return text.toUtf8() == body ? text : QStringLiteral("Unknown error");
}

// A tool call being assembled from stream fragments; arguments grows as raw JSON text until finish
// decodes it.
struct StreamedCall {
    QString id;
    QString name;
    QString arguments;
};

// The state of one streamed reply.
struct OpenAIStreamState {
    // All text deltas so far, concatenated; this becomes the single text block of the response.
    QString text;
    // Keyed by the provider's index, so fragments land on the right call and finish emits calls in
    // ascending index order.
    std::map<int, StreamedCall> calls;
    // The latest finish reason seen. It also lets a reply count as complete when [DONE] never
    // arrives.
    std::optional<QString> finishReason;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;

    // The chunk has been decoded whole, so nothing here can fail half-way.
    void read(const OpenAIStreamChunk& chunk, const ChannelSender<LLMStreamEvent>& events) {
        // Only the first choice is read, and a later reason replaces an earlier one. Usage is read
        // apart from the choices, so a chunk with an empty choices list can still carry the token
        // counts.
        if (chunk.choices && !chunk.choices->empty()) {
            const OpenAIStreamChoice& choice = chunk.choices->front();
            if (choice.finish_reason)
                finishReason = choice.finish_reason;
            if (choice.delta)
                readDelta(*choice.delta, events);
        }
        if (chunk.usage) {
            if (chunk.usage->prompt_tokens)
                inputTokens = *chunk.usage->prompt_tokens;
            if (chunk.usage->completion_tokens)
                outputTokens = *chunk.usage->completion_tokens;
        }
    }

    // Text is accumulated and forwarded at once. For tool calls, a piece without function is
    // skipped and a missing index counts as 0. A piece with both id and name starts the call at
    // its index, replacing any earlier call there. Fragments for an index that has not started are
    // dropped, and empty fragments send no delta.
    void readDelta(const OpenAIStreamDelta& delta, const ChannelSender<LLMStreamEvent>& events) {
        if (delta.content) {
            text += *delta.content;
            events.send({LLMStreamEvent::TextDelta{*delta.content}});
        }
        if (!delta.tool_calls)
            return;
        for (const OpenAIStreamToolCall& piece : *delta.tool_calls) {
            if (!piece.function)
                continue;
            const int index = piece.index.value_or(0);
            if (piece.id && piece.function->name) {
                calls[index] = StreamedCall{*piece.id, *piece.function->name, {}};
                events.send({LLMStreamEvent::ToolCallStart{index, *piece.id, *piece.function->name}});
            }
            const auto& fragment = piece.function->arguments;
            const auto call = calls.find(index);
            if (fragment && !fragment->isEmpty() && call != calls.end()) {
                call->second.arguments += *fragment;
                events.send({LLMStreamEvent::ToolCallDelta{index, *fragment, call->second.arguments}});
            }
        }
    }

    // Builds the text block first, then one tool-use block per call in index order. Each call is
    // announced with ToolCallEnd before Done goes out, and arguments that do not parse become an
    // empty object.
    LLMResponse finish(const ChannelSender<LLMStreamEvent>& events) const {
        LLMResponse response;
        if (!text.isEmpty())
            response.content.push_back(LLMTextContent{text});
        for (const auto& [index, call] : calls) {
            JSONObject arguments = OpenAILLMClient::decodeJSONStringToDict(call.arguments);
            response.content.push_back(LLMToolUseContent{call.id, call.name, arguments});
            events.send({LLMStreamEvent::ToolCallEnd{index, call.id, call.name, std::move(arguments)}});
        }
        response.stopReason = mapFinishReason(finishReason, !calls.empty());
        response.usage = LLMUsage{inputTokens, outputTokens};
        return response;
    }
};

// Start is sent only after a 200 status, so a consumer sees either Start followed by deltas or
// only an error event. Chunks that are not valid JSON are skipped. The loop ends at [DONE], at the
// end of the body, or when the consumer goes away.
QCoro::Task<> performOpenAIStream(QNetworkRequest request, QByteArray body, StreamingTransport::Limits limits,
                                  ChannelSender<LLMStreamEvent> events) {
    LLMHttp::logBody("OpenAI stream request", body);
    auto response = co_await StreamingTransport::performStreamingRequest(request, body, limits, openAI);
    if (response.status != 200) {
        // Awaited apart from the throw: GCC 12 miscompiles co_await inside a throw expression.
        const QString errorBody = co_await response.errorText();
        // Thrown to runOpenAIStream, which turns it into an Error event that keeps the status.
        throw LLMClientError::serverError(openAI, response.status, errorBody);
    }

    events.send({LLMStreamEvent::Start{}});
    SSELineParser parser;
    OpenAIStreamState state;
    // Reused across chunks and cleared before each feed, since feed appends to it.
    std::vector<SSELineParser::SSEEvent> parsed;
    bool sawEnd = false;
    // Passed to next so that a pending read ends once the consumer drops its end of the channel.
    const CancelToken consumerGone = events.consumerGone();
    while (!sawEnd) {
        auto chunk = co_await response.body.next(consumerGone);
        if (!chunk)
            break;
        parsed.clear();
        parser.feed(*chunk, parsed);
        for (const auto& event : parsed) {
            // Any events after [DONE] in the same batch are ignored.
            if (event.data.trimmed() == QLatin1String("[DONE]")) {
                sawEnd = true;
                break;
            }
            const QByteArray data = event.data.toUtf8();
            try {
                state.read(openAIStreamChunkFromJson(parseJsonOrThrow(data)), events);
            } catch (const std::exception&) {
                // Not a chunk: skipped, the rest of the reply still counts.
            }
        }
    }
    // Nobody is listening any more, so no end events or Done are produced.
    if (consumerGone.isCancelled())
        co_return;
    if (!sawEnd) {
        // An event the body ended in the middle of, held back by the parser, is read here like any
        // other; it may itself be [DONE].
        if (const auto last = parser.finish()) {
            if (last->data.trimmed() == QLatin1String("[DONE]")) {
                sawEnd = true;
            } else {
                const QByteArray data = last->data.toUtf8();
                try {
                    state.read(openAIStreamChunkFromJson(parseJsonOrThrow(data)), events);
                } catch (const std::exception&) {
                }
            }
        }
    }
    // A reply that stopped without "[DONE]" or a finish reason was cut off:
    // no `done`, so the caller asks again with a whole request.
    if (!sawEnd && !state.finishReason)
        co_return;
    const LLMResponse done = state.finish(events);
    events.send({LLMStreamEvent::Done{done}});
}

// Every std::exception from the stream becomes one Error event. The channel is closed after both a
// normal return and a caught exception, so the consumer sees the end.
QCoro::Task<> runOpenAIStream(QNetworkRequest request, QByteArray body, StreamingTransport::Limits limits,
                              ChannelSender<LLMStreamEvent> events) {
    try {
        co_await performOpenAIStream(std::move(request), std::move(body), limits, events);
    } catch (const std::exception& error) {
        LLMStreamEvent failed = LLMStreamEvent::failed(error);
        qCWarning(lcOpenAILLMClient, "Stream failed: %s", qPrintable(failed.get<LLMStreamEvent::Error>()->message));
        events.send(std::move(failed));
    }
    events.close();
}

}  // namespace

// The base URL is normalised once here, so each request joins its path to it the same way.
OpenAILLMClient::OpenAILLMClient(QString apiKey, QString model, QString baseURL, LLMRetry::SleepFunction sleep,
                                 StreamingTransport::Limits streamLimits)
    : baseURL_(LLMHttp::normalizedBaseURL(baseURL)),
      apiKey_(std::move(apiKey)),
      model_(std::move(model)),
      sleep_(std::move(sleep)),
      streamLimits_(streamLimits) {
}

// An unusable base URL is reported as a server error with status 0 while the request is being
// built, before any network traffic.
QNetworkRequest OpenAILLMClient::chatRequest(bool streamed) const {
    const auto url = LLMHttp::endpointURL(baseURL_, QStringLiteral("/v1/chat/completions"));
    if (!url)
        throw LLMClientError::serverError(openAI, 0, QStringLiteral("Invalid base URL: ") + baseURL_);
    LLMHttp::Headers headers;
    headers.emplace_back("Authorization", "Bearer " + apiKey_.toUtf8());
    headers.emplace_back("Content-Type", "application/json");
    if (streamed) {
        headers.emplace_back("Accept", "text/event-stream");
        headers.emplace_back("Cache-Control", "no-cache");
    }
    return LLMHttp::request(*url, headers, lcOpenAILLMClient());
}

// Messages are written in order, with a system message first when the prompt is non-empty. A
// toolResult message expands into one tool message per result block, so two results become two
// wire messages. Tools are left out when absent or empty.
ojson OpenAILLMClient::requestBody(const QList<LLMMessage>& messages, const QString& systemPrompt,
                                   const LLMTools& tools, int maxTokens, bool streamed) const {
    ojson wire = ojson::array();
    if (!systemPrompt.isEmpty())
        wire.push_back(ojson{{"role", "system"}, {"content", systemPrompt.toStdString()}});
    for (const auto& message : messages) {
        switch (message.role) {
            case LLMMessage::Role::user:
                wire.push_back(convertUserMessage(message.content));
                break;
            case LLMMessage::Role::assistant:
                wire.push_back(convertAssistantMessage(message.content));
                break;
            case LLMMessage::Role::toolResult:
                for (const auto& block : message.content)
                    if (const auto* result = std::get_if<LLMToolResultContent>(&block))
                        wire.push_back(ojson{{"role", "tool"},
                                             {"content", result->content.toStdString()},
                                             {"tool_call_id", result->toolCallId.toStdString()}});
                break;
        }
    }
    ojson body{{"model", model_.toStdString()}, {"max_tokens", maxTokens}, {"messages", wire}};
    if (tools && !tools->isEmpty()) {
        ojson converted = ojson::array();
        for (const auto& tool : *tools)
            converted.push_back(convertToolDefinition(tool));
        body["tools"] = converted;
    }
    if (streamed) {
        // stream_options asks for token usage in the stream, which OpenAIStreamState reads from
        // the chunks.
        body["stream"] = true;
        body["stream_options"] = ojson{{"include_usage", true}};
    }
    return body;
}

// Arguments that do not parse, such as text cut off mid-stream, give an empty object. The warning
// logs only the size, and the text itself goes to the wire category.
JSONObject OpenAILLMClient::decodeJSONStringToDict(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    try {
        return jsonObjectFromJson(parseJsonOrThrow(utf8));
    } catch (const std::exception&) {
        qCWarning(lcOpenAILLMClient, "Failed to parse tool call arguments (%lld bytes)",
                  static_cast<long long>(utf8.size()));
        LLMHttp::logBody("Unparsable tool call arguments", utf8);
        return {};
    }
}

LLMResponse OpenAILLMClient::convertResponse(const OpenAIResponse& reply) {
    // Only the first choice is used. A reply with no choice or no message becomes an error-stop
    // response rather than an exception.
    const OpenAIChoice* choice = reply.choices && !reply.choices->empty() ? &reply.choices->front() : nullptr;
    if (!choice || !choice->message) {
        LLMResponse empty;
        empty.stopReason = LLMResponse::StopReason::error;
        empty.errorMessage = QStringLiteral("OpenAI response contained no choices");
        return empty;
    }
    const OpenAIResponseMessage& message = *choice->message;
    LLMResponse response;
    // Empty text is dropped, so a reply with only calls has no empty text block.
    if (message.content && !message.content->isEmpty())
        response.content.push_back(LLMTextContent{*message.content});
    const bool hasToolCalls = message.tool_calls && !message.tool_calls->empty();
    if (hasToolCalls) {
        for (const OpenAIToolCall& call : *message.tool_calls)
            response.content.push_back(
                LLMToolUseContent{call.id, call.function.name, decodeJSONStringToDict(call.function.arguments)});
    }
    response.stopReason = mapFinishReason(choice->finish_reason, hasToolCalls);
    if (reply.usage)
        response.usage = LLMUsage{reply.usage->prompt_tokens.value_or(0), reply.usage->completion_tokens.value_or(0)};
    return response;
}

// The body is encoded once and reused on every attempt. Transport failures, 429 and 500, 502 or
// 503 are retried, while 401, any other status and an undecodable 200 body throw at once. With
// maxRetries 3 there are up to four requests, with waits of 2, 4 and 8 s between them.
QCoro::Task<LLMResponse> OpenAILLMClient::sendMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                                      int maxTokens, CancelToken token) {
    const QNetworkRequest request = chatRequest(false);
    QByteArray encoded;
    try {
        encoded = QByteArray::fromStdString(requestBody(messages, systemPrompt, tools, maxTokens, false).dump());
    } catch (const std::exception& error) {
        throw LLMClientError::decodingError(openAI, QString::fromUtf8(error.what()));
    }
    LLMHttp::logBody("OpenAI request", encoded);
    constexpr int maxRetries = 3;
    for (int attempt = 0;; ++attempt) {
        // A cancel is honoured before each request is sent.
        token.throwIfCancelled();
        const LLMHttp::Reply reply =
            co_await LLMHttp::exchange(request, "POST", encoded, LLMHttp::wholeRequestTimeout, token);
        // A cancel aborts the request, which then fails as a transport
        // failure: the back-off sleep ends the call as cancelled, and the
        // last attempt, which has none, reports the failure itself.
        std::optional<LLMClientError> failure;
        if (reply.transportFailed) {
            failure = LLMClientError::networkError(openAI, reply.transportError);
        } else if (reply.status == 200) {
            LLMHttp::logBody("OpenAI response", reply.body);
            try {
                co_return convertResponse(openAIResponseFromJson(parseJsonOrThrow(reply.body)));
            } catch (const std::exception& error) {
                qCWarning(lcOpenAILLMClient, "Failed to decode OpenAI response: %s", error.what());
                throw LLMClientError::decodingError(openAI, QString::fromUtf8(error.what()));
            }
        } else if (reply.status == 401) {
            throw LLMClientError::invalidAPIKey(openAI);
        } else if (reply.status == 429) {
            failure = LLMClientError::rateLimited(openAI, reply.retryAfter);
        } else {
            const auto error = LLMClientError::serverError(openAI, reply.status, openAIErrorMessage(reply.body));
            if (reply.status != 500 && reply.status != 502 && reply.status != 503)
                throw error;
            failure = error;
        }
        // After attempt 3, which is the fourth request, the last failure is thrown as it is.
        if (attempt >= maxRetries)
            throw *failure;
        // Retry-After is used only for rate limits; for other failures only the back-off counts.
        const auto wait = LLMRetry::delay(
            attempt, failure->kind() == LLMClientError::Kind::rateLimited ? failure->retryAfter() : std::nullopt);
        qCInfo(lcOpenAILLMClient, "Retry attempt %d/%d after %llds (error: %s)", attempt + 1, maxRetries,
               static_cast<long long>(wait.count()), qPrintable(failure->description()));
        // A cancel during the wait ends the call as CancelledError instead of the network failure.
        if (!co_await sleep_(wait, token))
            throw CancelledError();
    }
}

// The request and body are built before any event. A failure there, such as a bad URL or an
// encoding error, gives a channel holding one Error event that is already closed. Otherwise
// runOpenAIStream is started without being awaited and feeds the returned channel itself.
Channel<LLMStreamEvent> OpenAILLMClient::streamMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                                       int maxTokens) {
    Channel<LLMStreamEvent> events;
    try {
        const QNetworkRequest request = chatRequest(true);
        const QByteArray body =
            QByteArray::fromStdString(requestBody(messages, systemPrompt, tools, maxTokens, true).dump());
        runOpenAIStream(request, body, streamLimits_, events.sender());
    } catch (const std::exception& error) {
        const auto sender = events.sender();
        sender.send(LLMStreamEvent::failed(error));
        sender.close();
    }
    return events;
}
