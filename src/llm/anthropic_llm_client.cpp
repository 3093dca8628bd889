/*
 * Adapts the provider-neutral LLMClient interface to the Anthropic Messages API. Outgoing messages
 * and tool definitions become wire records, and sendMessage passes them to the shared
 * AnthropicClient, which retries, then converts the reply back. streamMessage starts a coroutine
 * that posts the request and feeds response chunks through SSELineParser and
 * AnthropicStreamReader. It pushes the resulting LLMStreamEvents into a channel. On the streaming
 * path any exception becomes one failed event, and the channel is closed whether the stream ends
 * normally or not.
 */
#include "llm/anthropic_llm_client.h"

#include "llm/anthropic_stream_reader.h"
#include "llm/llm_client_error.h"
#include "llm/llm_http.h"
#include "llm/sse_line_parser.h"
#include "llm/streaming_transport.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAnthropicLLMClient, "com.zuv-notch-ui.AnthropicLLMClient")

namespace {

// Recurses through items so that an array of arrays keeps its full nesting; items stays null when
// the source has none.
AnthropicPropertySchema convertToAnthropicPropertySchema(const LLMPropertySchema& schema) {
    AnthropicPropertySchema converted{schema.type, schema.description, nullptr};
    if (schema.items)
        converted.items =
            std::make_shared<const AnthropicPropertySchema>(convertToAnthropicPropertySchema(*schema.items));
    return converted;
}

// Each neutral content kind maps to exactly one wire block; images are sent inline as base64 text
// with their MIME type.
AnthropicContentBlock convertBlock(const LLMContent& content) {
    return std::visit(
        [](const auto& block) -> AnthropicContentBlock {
            using T = std::decay_t<decltype(block)>;
            if constexpr (std::is_same_v<T, LLMTextContent>) {
                return AnthropicTextBlock{block.text};
            } else if constexpr (std::is_same_v<T, LLMImageContent>) {
                return AnthropicImageBlock{AnthropicImageSource{QStringLiteral("base64"), block.mimeType,
                                                                QString::fromLatin1(block.data.toBase64())}};
            } else if constexpr (std::is_same_v<T, LLMToolUseContent>) {
                return AnthropicToolUseBlock{block.id, block.name, block.arguments};
            } else {
                // The last branch takes the remaining content alternative, the tool result.
                return AnthropicToolResultBlock{block.toolCallId, block.content};
            }
        },
        content);
}

// Runs one streamed request until it completes or the consumer goes away. A non-200 status throws
// serverError with the body text before any event is sent. Otherwise Start is sent first, then
// every event the reader derives, in the order received.
QCoro::Task<> performAnthropicStream(std::shared_ptr<AnthropicClient> client, AnthropicRequest body,
                                     StreamingTransport::Limits limits, ChannelSender<LLMStreamEvent> events) {
    const QNetworkRequest request = client->messagesRequest(true);
    const QByteArray encoded = AnthropicClient::encode(body);
    LLMHttp::logBody("Anthropic stream request", encoded);
    auto response = co_await StreamingTransport::performStreamingRequest(request, encoded, limits,
                                                                         LLMClientError::Service::anthropic);
    if (response.status != 200) {
        // Awaited apart from the throw: GCC 12 miscompiles co_await inside a throw expression.
        const QString errorBody = co_await response.errorText();
        throw LLMClientError::serverError(LLMClientError::Service::anthropic, response.status, errorBody);
    }

    events.send({LLMStreamEvent::Start{}});
    SSELineParser parser;
    AnthropicStreamReader reader;
    std::vector<SSELineParser::SSEEvent> parsed;
    std::vector<LLMStreamEvent> produced;
    const CancelToken consumerGone = events.consumerGone();
    // Reading ends when the body ends or when the consumer-gone token fires, so no more chunks are
    // fetched once nobody is listening.
    while (auto chunk = co_await response.body.next(consumerGone)) {
        // parsed and produced are reused across chunks and cleared before each use, so each batch
        // holds only the new events.
        parsed.clear();
        parser.feed(*chunk, parsed);
        for (const auto& event : parsed) {
            produced.clear();
            const bool stopped = reader.read(event, produced);
            for (auto& streamEvent : produced)
                events.send(std::move(streamEvent));
            // message_stop ends the stream at once, even if more bytes follow; Done was already
            // sent as the last produced event.
            if (stopped)
                co_return;
        }
    }
    // Reached only when the body ended without message_stop. An unterminated final event still
    // held by the parser is read, but Done is sent only if that event is message_stop.
    if (const auto last = parser.finish()) {
        produced.clear();
        reader.read(*last, produced);
        for (auto& streamEvent : produced)
            events.send(std::move(streamEvent));
    }
}

// Turns every exception from the stream, whether HTTP, decoding or transport, into one failed
// event. It then closes the channel in every case, so the consumer never waits forever.
QCoro::Task<> runAnthropicStream(std::shared_ptr<AnthropicClient> client, AnthropicRequest body,
                                 StreamingTransport::Limits limits, ChannelSender<LLMStreamEvent> events) {
    try {
        co_await performAnthropicStream(std::move(client), std::move(body), limits, events);
    } catch (const std::exception& error) {
        LLMStreamEvent failed = LLMStreamEvent::failed(error);
        qCWarning(lcAnthropicLLMClient, "Stream failed: %s", qPrintable(failed.get<LLMStreamEvent::Error>()->message));
        events.send(std::move(failed));
    }
    events.close();
}

}  // namespace

AnthropicLLMClient::AnthropicLLMClient(std::shared_ptr<AnthropicClient> client, StreamingTransport::Limits streamLimits)
    : client_(std::move(client)), streamLimits_(streamLimits) {
}

// Only assistant messages keep the assistant role; every other role is sent as user.
AnthropicMessage AnthropicLLMClient::convertToAnthropicMessage(const LLMMessage& message) {
    AnthropicMessage converted;
    converted.role = message.role == LLMMessage::Role::assistant ? QStringLiteral("assistant") : QStringLiteral("user");
    // A user message made of exactly one text part is sent as a plain string. Any other shape
    // becomes a list of blocks, e.g. one text plus one image gives two blocks.
    if (message.role == LLMMessage::Role::user && message.content.size() == 1) {
        if (const auto* text = std::get_if<LLMTextContent>(&message.content.front())) {
            converted.content = text->text;
            return converted;
        }
    }
    std::vector<AnthropicContentBlock> blocks;
    blocks.reserve(message.content.size());
    for (const auto& block : message.content)
        blocks.push_back(convertBlock(block));
    converted.content = std::move(blocks);
    return converted;
}

std::optional<QList<AnthropicTool>> AnthropicLLMClient::convertTools(const LLMTools& tools) {
    // Absent tools stay absent, so the request gets neither tools nor tool_choice; a present but
    // empty list is still sent as an empty tools array.
    if (!tools)
        return std::nullopt;
    QList<AnthropicTool> converted;
    for (const auto& tool : *tools) {
        AnthropicToolSchema schema{tool.parameters.type, {}, tool.parameters.required};
        for (const auto& [name, property] : tool.parameters.properties)
            schema.properties.emplace(name, convertToAnthropicPropertySchema(property));
        converted.append(AnthropicTool{tool.name, tool.description, std::move(schema)});
    }
    return converted;
}

// Only text and tool-use blocks are kept, in order. stop_reason "tool_use" maps to toolUse and
// "max_tokens" to length; anything else, including a missing reason, maps to stop.
LLMResponse AnthropicLLMClient::convertFromAnthropicResponse(const AnthropicResponse& response) {
    LLMResponse converted;
    for (const auto& block : response.content) {
        if (const auto* text = std::get_if<AnthropicTextBlock>(&block))
            converted.content.push_back(LLMTextContent{text->text});
        else if (const auto* use = std::get_if<AnthropicToolUseBlock>(&block))
            converted.content.push_back(LLMToolUseContent{use->id, use->name, use->input});
    }
    if (response.stop_reason == QLatin1String("tool_use"))
        converted.stopReason = LLMResponse::StopReason::toolUse;
    else if (response.stop_reason == QLatin1String("max_tokens"))
        converted.stopReason = LLMResponse::StopReason::length;
    else
        converted.stopReason = LLMResponse::StopReason::stop;
    // A missing token count reads as 0; with no usage record at all, usage stays unset.
    if (response.usage)
        converted.usage = LLMUsage{response.usage->input_tokens.value_or(0), response.usage->output_tokens.value_or(0)};
    return converted;
}

QCoro::Task<LLMResponse> AnthropicLLMClient::sendMessage(QList<LLMMessage> messages, QString systemPrompt,
                                                         LLMTools tools, int maxTokens, CancelToken token) {
    std::vector<AnthropicMessage> converted;
    converted.reserve(messages.size());
    for (const auto& message : messages)
        converted.push_back(convertToAnthropicMessage(message));
    const AnthropicResponse response = co_await client_->sendMessage(
        std::move(converted), systemPrompt, convertTools(tools), maxTokens, std::nullopt, 3, token);
    co_return convertFromAnthropicResponse(response);
}

Channel<LLMStreamEvent> AnthropicLLMClient::streamMessage(QList<LLMMessage> messages, QString systemPrompt,
                                                          LLMTools tools, int maxTokens) {
    AnthropicRequest body;
    // The streaming path builds its body directly, so it always uses the client's configured model
    // and has no retries.
    body.model = client_->model();
    body.max_tokens = maxTokens;
    body.system = systemPrompt;
    body.tools = convertTools(tools);
    // As on the whole-response path, tool_choice is set only when tools are present.
    if (body.tools)
        body.tool_choice = AnthropicToolChoice{QStringLiteral("auto"), true};
    for (const auto& message : messages)
        body.messages.push_back(convertToAnthropicMessage(message));
    body.stream = true;

    Channel<LLMStreamEvent> events;
    // The coroutine is started but not awaited; it takes its own copies of the client pointer and
    // body, so it keeps feeding the returned channel after this call returns.
    runAnthropicStream(client_, std::move(body), streamLimits_, events.sender());
    return events;
}
