/*
 * Reads the Messages API's streamed events one at a time and keeps enough state to rebuild the
 * whole reply. read parses each event's JSON and dispatches on its type. Block starts open a text
 * or tool-use entry keyed by the block's index, and deltas append text or argument fragments to
 * that entry and emit incremental events. Message-level events record token counts and the stop
 * reason, and message_stop assembles everything into one LLMResponse. An event that throws while
 * being read is dropped.
 */
#include "llm/anthropic_stream_reader.h"

#include "core/json.h"
#include "llm/anthropic_wire_format.h"
#include "llm/json_record.h"

namespace {

// SSEDeltaPayload: the delta of "content_block_delta" and "message_delta".
struct Delta {
    std::optional<QString> type;
    std::optional<QString> text;
    std::optional<QString> partialJSON;
    std::optional<QString> stopReason;
};

// Each field of the delta is optional; an absent one reads as nullopt.
Delta deltaOf(const JSONRecord& event) {
    const JSONRecord delta = event.record("delta");
    return Delta{delta.optionalString("type"), delta.optionalString("text"), delta.optionalString("partial_json"),
                 delta.optionalString("stop_reason")};
}

AnthropicUsage usageOf(const JSONRecord& record) {
    const auto usage = record.optionalRecord("usage");
    return usage ? anthropicUsageFromJson(*usage) : AnthropicUsage{};
}

// Text that does not parse as a JSON object decodes to an empty object instead of failing the
// event.
JSONObject decodeArguments(const QString& text) {
    try {
        return jsonObjectFromJson(parseJsonOrThrow(text.toUtf8()));
    } catch (const std::exception&) {
        return {};
    }
}

// Example: "end_turn" and a missing reason both map to stop.
LLMResponse::StopReason mapStopReason(const std::optional<QString>& reason) {
    if (reason == QLatin1String("tool_use"))
        return LLMResponse::StopReason::toolUse;
    if (reason == QLatin1String("max_tokens"))
        return LLMResponse::StopReason::length;
    return LLMResponse::StopReason::stop;
}

}  // namespace

// Unknown event types produce nothing and return false.
bool AnthropicStreamReader::read(const SSELineParser::SSEEvent& event, std::vector<LLMStreamEvent>& out) {
    try {
        const nlohmann::json payload = parseJsonOrThrow(event.data.toUtf8());
        const JSONRecord record(payload);
        const QString type = record.string("type");
        if (type == QLatin1String("message_start")) {
            readMessageStart(record);
        } else if (type == QLatin1String("content_block_start")) {
            readBlockStart(record, out);
        } else if (type == QLatin1String("content_block_delta")) {
            readBlockDelta(record, out);
        } else if (type == QLatin1String("content_block_stop")) {
            readBlockStop(record, out);
        } else if (type == QLatin1String("message_delta")) {
            readMessageDelta(record);
        } else if (type == QLatin1String("message_stop")) {
            // Done carries the assembled response and is the last event appended; the true result
            // tells the caller to stop reading.
            out.push_back({LLMStreamEvent::Done{assemble()}});
            return true;
        }
    } catch (const std::exception&) {
        // An event that does not fit its record changes nothing.
    }
    return false;
}

// message_start sets both counts and replaces any earlier values; a missing count reads as 0.
void AnthropicStreamReader::readMessageStart(const JSONRecord& event) {
    const AnthropicUsage usage = usageOf(event.record("message"));
    inputTokens_ = usage.input_tokens.value_or(0);
    outputTokens_ = usage.output_tokens.value_or(0);
}

void AnthropicStreamReader::readBlockStart(const JSONRecord& event, std::vector<LLMStreamEvent>& out) {
    // Blocks are keyed by their stream index, so deltas and stops for index 1 reach the block
    // started at index 1 even when events for other blocks come in between.
    const int index = event.index("index");
    const JSONRecord info = event.record("content_block");
    const QString type = info.string("type");
    const QString id = info.optionalString("id").value_or(QString());
    const QString name = info.optionalString("name").value_or(QString());
    // Only text and tool_use blocks get an entry, so argument fragments and stops for other block
    // types are ignored; a repeated index replaces the earlier block.
    if (type == QLatin1String("text")) {
        blocks_[index] = TextBlock{};
    } else if (type == QLatin1String("tool_use")) {
        // A tool call is announced as soon as it starts, before any of its arguments arrive.
        out.push_back({LLMStreamEvent::ToolCallStart{index, id, name}});
        blocks_[index] = ToolUseBlock{id, name, {}};
    }
}

void AnthropicStreamReader::readBlockDelta(const JSONRecord& event, std::vector<LLMStreamEvent>& out) {
    const int index = event.index("index");
    const Delta delta = deltaOf(event);
    const auto block = blocks_.find(index);
    // A text delta is always emitted, even when its index has no text block; it is added to the
    // assembled reply only when it does.
    if (delta.type == QLatin1String("text_delta")) {
        const QString text = delta.text.value_or(QString());
        if (block != blocks_.end())
            if (auto* textBlock = std::get_if<TextBlock>(&block->second))
                textBlock->text += text;
        out.push_back({LLMStreamEvent::TextDelta{text}});
    } else if (delta.type == QLatin1String("input_json_delta") && block != blocks_.end()) {
        if (auto* toolBlock = std::get_if<ToolUseBlock>(&block->second)) {
            const QString fragment = delta.partialJSON.value_or(QString());
            toolBlock->arguments += fragment;
            out.push_back({LLMStreamEvent::ToolCallDelta{index, fragment, toolBlock->arguments}});
        }
    }
}

// Only tool-use blocks produce an end event, carrying their accumulated arguments decoded; text
// blocks end silently. The block stays in blocks_ so that assemble still sees it.
void AnthropicStreamReader::readBlockStop(const JSONRecord& event, std::vector<LLMStreamEvent>& out) const {
    const auto block = blocks_.find(event.index("index"));
    if (block == blocks_.end())
        return;
    const auto* toolBlock = std::get_if<ToolUseBlock>(&block->second);
    if (!toolBlock)
        return;
    // Built apart: at -O3 GCC 12 takes the braced temporary's strings for
    // uninitialised.
    LLMStreamEvent end{LLMStreamEvent::ToolCallEnd{block->first, toolBlock->id, toolBlock->name,
                                                   decodeArguments(toolBlock->arguments)}};
    out.push_back(std::move(end));
}

void AnthropicStreamReader::readMessageDelta(const JSONRecord& event) {
    const Delta delta = deltaOf(event);
    const AnthropicUsage usage = usageOf(event);
    // Each message_delta replaces the stop reason, with nullopt when it carries none.
    stopReason_ = delta.stopReason;
    // Output tokens change only when reported, otherwise the message_start count stays; input
    // tokens are never changed here.
    if (usage.output_tokens)
        outputTokens_ = *usage.output_tokens;
}

// Content comes out in ascending index order because blocks_ is an ordered map, not in the order
// the blocks arrived; tool arguments are decoded again here.
LLMResponse AnthropicStreamReader::assemble() const {
    LLMResponse response;
    for (const auto& [index, block] : blocks_) {
        if (const auto* text = std::get_if<TextBlock>(&block))
            response.content.push_back(LLMTextContent{text->text});
        else if (const auto* tool = std::get_if<ToolUseBlock>(&block))
            response.content.push_back(LLMToolUseContent{tool->id, tool->name, decodeArguments(tool->arguments)});
    }
    response.stopReason = mapStopReason(stopReason_);
    response.usage = LLMUsage{inputTokens_, outputTokens_};
    return response;
}
