/*
 * Converts the app's Anthropic request records to JSON for the Messages API, and parses its
 * responses and error bodies back into records. Encoding uses nlohmann's ordered_json, so keys
 * appear in the order they are written. Decoding reads through JSONRecord accessors for required
 * and optional fields. Response content keeps only text and tool-use blocks.
 */
#include "llm/anthropic_wire_format.h"

using ojson = nlohmann::ordered_json;

namespace {

// properties and required are always written, as an empty object and an empty array when there are
// none; properties follow the iteration order of schema.properties.
ojson toJson(const AnthropicToolSchema& schema) {
    ojson properties = ojson::object();
    for (const auto& [name, property] : schema.properties)
        properties[name.toStdString()] = toJson(property);
    ojson required = ojson::array();
    for (const auto& name : schema.required)
        required.push_back(name.toStdString());
    return ojson{{"type", schema.type.toStdString()}, {"properties", properties}, {"required", required}};
}

// Any type other than text is read as tool_use; anthropicResponseFromJson filters with
// isKnownResponseBlock before calling this.
AnthropicResponseContentBlock responseBlockFromJson(const JSONRecord& block) {
    const QString type = block.string("type");
    if (type == QLatin1String("text"))
        return AnthropicTextBlock{block.string("text")};
    return AnthropicToolUseBlock{block.string("id"), block.string("name"), jsonObjectFromJson(block.value("input"))};
}

bool isKnownResponseBlock(const JSONRecord& block) {
    const QString type = block.string("type");
    return type == QLatin1String("text") || type == QLatin1String("tool_use");
}

}  // namespace

ojson toJson(const AnthropicPropertySchema& schema) {
    // description is always written, even when empty; items is written only when present,
    // recursing for nested arrays.
    ojson out{{"type", schema.type.toStdString()}, {"description", schema.description.toStdString()}};
    if (schema.items)
        out["items"] = toJson(*schema.items);
    return out;
}

ojson toJson(const AnthropicTool& tool) {
    return ojson{{"name", tool.name.toStdString()},
                 {"description", tool.description.toStdString()},
                 {"input_schema", toJson(tool.input_schema)}};
}

ojson toJson(const AnthropicContentBlock& block) {
    return std::visit(
        [](const auto& b) -> ojson {
            using T = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<T, AnthropicTextBlock>) {
                return ojson{{"type", "text"}, {"text", b.text.toStdString()}};
            } else if constexpr (std::is_same_v<T, AnthropicToolUseBlock>) {
                return ojson{{"type", "tool_use"},
                             {"id", b.id.toStdString()},
                             {"name", b.name.toStdString()},
                             {"input", toOrderedJson(b.input)}};
            } else if constexpr (std::is_same_v<T, AnthropicToolResultBlock>) {
                return ojson{{"type", "tool_result"},
                             {"tool_use_id", b.tool_use_id.toStdString()},
                             {"content", b.content.toStdString()}};
            } else {
                return ojson{{"type", "image"},
                             {"source", ojson{{"type", b.source.type.toStdString()},
                                              {"media_type", b.source.media_type.toStdString()},
                                              {"data", b.source.data.toStdString()}}}};
            }
        },
        block);
}

ojson toJson(const AnthropicMessage& message) {
    ojson content;
    // String content is written as a JSON string, and a block list as an array with one object per
    // block.
    if (const auto* text = std::get_if<QString>(&message.content)) {
        content = text->toStdString();
    } else {
        content = ojson::array();
        for (const auto& block : std::get<std::vector<AnthropicContentBlock>>(message.content))
            content.push_back(toJson(block));
    }
    return ojson{{"role", message.role.toStdString()}, {"content", content}};
}

ojson toJson(const AnthropicRequest& request) {
    ojson out{{"model", request.model.toStdString()},
              {"max_tokens", request.max_tokens},
              {"system", request.system.toStdString()}};
    // tools is left out when absent but written as an empty array when present and empty.
    if (request.tools) {
        ojson tools = ojson::array();
        for (const auto& tool : *request.tools)
            tools.push_back(toJson(tool));
        out["tools"] = tools;
    }
    if (request.tool_choice) {
        ojson choice{{"type", request.tool_choice->type.toStdString()}};
        // The flag is written whenever it holds a value, so an explicit false is also sent.
        if (request.tool_choice->disable_parallel_tool_use)
            choice["disable_parallel_tool_use"] = *request.tool_choice->disable_parallel_tool_use;
        out["tool_choice"] = choice;
    }
    ojson messages = ojson::array();
    for (const auto& message : request.messages)
        messages.push_back(toJson(message));
    out["messages"] = messages;
    // stream is written only when true, so the whole-response path leaves the key out.
    if (request.stream)
        out["stream"] = true;
    return out;
}

AnthropicUsage anthropicUsageFromJson(const JSONRecord& usage) {
    // Either count may be absent and stays nullopt.
    return AnthropicUsage{usage.optionalInteger("input_tokens"), usage.optionalInteger("output_tokens")};
}

AnthropicResponse anthropicResponseFromJson(const nlohmann::json& json) {
    const JSONRecord record(json);
    AnthropicResponse response;
    response.id = record.string("id");
    response.type = record.string("type");
    response.role = record.string("role");
    for (const JSONRecord& block : record.records("content")) {
        // Blocks the app has no use for (thinking, citations, …) are skipped,
        // so a newer model's extra blocks never make a whole reply unreadable.
        if (isKnownResponseBlock(block))
            response.content.push_back(responseBlockFromJson(block));
    }
    // stop_reason and usage are optional, so a reply without them still decodes.
    response.stop_reason = record.optionalString("stop_reason");
    if (const auto usage = record.optionalRecord("usage"))
        response.usage = anthropicUsageFromJson(*usage);
    return response;
}

// Expects a type plus an error record holding its own type and message; the client's error text
// uses only that message.
AnthropicError anthropicErrorFromJson(const nlohmann::json& json) {
    const JSONRecord record(json);
    const JSONRecord detail = record.record("error");
    return AnthropicError{record.string("type"), AnthropicErrorDetail{detail.string("type"), detail.string("message")}};
}
