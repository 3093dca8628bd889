#include "llm/anthropic_stream_reader.h"

#include "core/json.h"

namespace {

using nlohmann::json;

QString stringAt(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

std::optional<std::int64_t> intAt(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        throw std::invalid_argument("Expected an integer");
    return it->get<std::int64_t>();
}

int indexOf(const json& payload) {
    const auto index = intAt(payload, "index");
    if (!index)
        throw std::invalid_argument("Missing index");
    return int(*index);
}

JSONObject decodeArguments(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    try {
        return jsonObjectFromJson(parseJsonOrThrow(utf8));
    } catch (const std::exception&) {
        return {};
    }
}

LLMResponse::StopReason mapStopReason(const std::optional<QString>& reason) {
    if (reason == QLatin1String("tool_use"))
        return LLMResponse::StopReason::toolUse;
    if (reason == QLatin1String("max_tokens"))
        return LLMResponse::StopReason::length;
    return LLMResponse::StopReason::stop;
}

}  // namespace

bool AnthropicStreamReader::read(const SSELineParser::SSEEvent& event, std::vector<LLMStreamEvent>& out) {
    const QByteArray data = event.data.toUtf8();
    json payload;
    try {
        payload = parseJsonOrThrow(data);
        if (!payload.is_object())
            return false;
        const QString type = QString::fromStdString(payload.at("type").get<std::string>());

        if (type == QLatin1String("message_start")) {
            const auto& message = payload.at("message");
            const auto usage = message.find("usage");
            const bool hasUsage = usage != message.end() && usage->is_object();
            const auto input = hasUsage ? intAt(*usage, "input_tokens") : std::nullopt;
            const auto output = hasUsage ? intAt(*usage, "output_tokens") : std::nullopt;
            inputTokens_ = input.value_or(0);
            outputTokens_ = output.value_or(0);
        } else if (type == QLatin1String("content_block_start")) {
            const int index = indexOf(payload);
            const auto& info = payload.at("content_block");
            const QString blockType = QString::fromStdString(info.at("type").get<std::string>());
            if (blockType == QLatin1String("text")) {
                blocks_[index] = TextBlock{};
            } else if (blockType == QLatin1String("tool_use")) {
                ToolUseBlock block{stringAt(info, "id"), stringAt(info, "name"), {}};
                out.push_back({LLMStreamEvent::ToolCallStart{index, block.id, block.name}});
                blocks_[index] = std::move(block);
            }
        } else if (type == QLatin1String("content_block_delta")) {
            const int index = indexOf(payload);
            const auto& delta = payload.at("delta");
            const QString deltaType = stringAt(delta, "type");
            const auto block = blocks_.find(index);
            if (deltaType == QLatin1String("text_delta")) {
                const QString text = stringAt(delta, "text");
                if (block != blocks_.end())
                    if (auto* textBlock = std::get_if<TextBlock>(&block->second))
                        textBlock->text += text;
                out.push_back({LLMStreamEvent::TextDelta{text}});
            } else if (deltaType == QLatin1String("input_json_delta") && block != blocks_.end()) {
                if (auto* toolBlock = std::get_if<ToolUseBlock>(&block->second)) {
                    const QString fragment = stringAt(delta, "partial_json");
                    toolBlock->arguments += fragment;
                    out.push_back({LLMStreamEvent::ToolCallDelta{index, fragment, toolBlock->arguments}});
                }
            }
        } else if (type == QLatin1String("content_block_stop")) {
            const auto block = blocks_.find(indexOf(payload));
            if (block != blocks_.end())
                if (const auto* toolBlock = std::get_if<ToolUseBlock>(&block->second))
                    out.push_back({LLMStreamEvent::ToolCallEnd{block->first, toolBlock->id, toolBlock->name,
                                                               decodeArguments(toolBlock->arguments)}});
        } else if (type == QLatin1String("message_delta")) {
            const auto& delta = payload.at("delta");
            std::optional<QString> reason;
            if (const auto it = delta.find("stop_reason"); it != delta.end() && !it->is_null())
                reason = QString::fromStdString(it->get<std::string>());
            std::optional<std::int64_t> output;
            if (const auto usage = payload.find("usage"); usage != payload.end() && usage->is_object())
                output = intAt(*usage, "output_tokens");
            stopReason_ = reason;
            if (output)
                outputTokens_ = *output;
        } else if (type == QLatin1String("message_stop")) {
            out.push_back({LLMStreamEvent::Done{assemble()}});
            return true;
        }
    } catch (const std::exception&) {
        // An event that does not fit its record changes nothing.
    }
    return false;
}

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
