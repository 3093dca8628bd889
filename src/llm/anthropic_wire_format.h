#pragma once

#include "llm/json_record.h"
#include "llm/json_value.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

// Records of the Anthropic Messages API, as much of it as the app uses.
// Request records encode in field order; response records decode and throw
// std::exception on anything that does not fit.

struct AnthropicPropertySchema {
    QString type;
    QString description;
    std::shared_ptr<const AnthropicPropertySchema> items;
};

struct AnthropicToolSchema {
    QString type;
    std::map<QString, AnthropicPropertySchema> properties;
    QList<QString> required;
};

struct AnthropicTool {
    QString name;
    QString description;
    AnthropicToolSchema input_schema;
};

struct AnthropicToolChoice {
    QString type = QStringLiteral("auto");
    std::optional<bool> disable_parallel_tool_use;
};

struct AnthropicTextBlock {
    QString text;
};

// Tool input keeps nested objects: models send them, and a call must go back
// in the history exactly as the model made it.
struct AnthropicToolUseBlock {
    QString id;
    QString name;
    JSONObject input;
};

struct AnthropicToolResultBlock {
    QString tool_use_id;
    QString content;
};

struct AnthropicImageSource {
    QString type = QStringLiteral("base64");
    QString media_type;
    QString data;
};

struct AnthropicImageBlock {
    AnthropicImageSource source;
};

using AnthropicContentBlock =
    std::variant<AnthropicTextBlock, AnthropicToolUseBlock, AnthropicToolResultBlock, AnthropicImageBlock>;

// A lone user text travels as a bare string; everything else as blocks.
using AnthropicContent = std::variant<QString, std::vector<AnthropicContentBlock>>;

struct AnthropicMessage {
    QString role;
    AnthropicContent content;
};

struct AnthropicRequest {
    QString model;
    std::int64_t max_tokens = 0;
    QString system;
    std::optional<QList<AnthropicTool>> tools;
    std::optional<AnthropicToolChoice> tool_choice;
    std::vector<AnthropicMessage> messages;
    bool stream = false;
};

struct AnthropicUsage {
    std::optional<std::int64_t> input_tokens;
    std::optional<std::int64_t> output_tokens;
};

using AnthropicResponseContentBlock = std::variant<AnthropicTextBlock, AnthropicToolUseBlock>;

struct AnthropicResponse {
    QString id;
    QString type;
    QString role;
    std::vector<AnthropicResponseContentBlock> content;
    std::optional<QString> stop_reason;
    std::optional<AnthropicUsage> usage;
};

struct AnthropicErrorDetail {
    QString type;
    QString message;
};

struct AnthropicError {
    QString type;
    AnthropicErrorDetail error;
};

nlohmann::ordered_json toJson(const AnthropicPropertySchema& schema);
nlohmann::ordered_json toJson(const AnthropicTool& tool);
nlohmann::ordered_json toJson(const AnthropicContentBlock& block);
nlohmann::ordered_json toJson(const AnthropicMessage& message);
// The "stream" key is written only for streamed requests.
nlohmann::ordered_json toJson(const AnthropicRequest& request);

AnthropicResponse anthropicResponseFromJson(const nlohmann::json& json);
AnthropicUsage anthropicUsageFromJson(const JSONRecord& usage);
AnthropicError anthropicErrorFromJson(const nlohmann::json& json);
