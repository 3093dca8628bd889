/*
 * Turns one agent run into a single JSON line and appends it to a per-character JSONL file.
 * messageJson and blockJson map each message and its content blocks onto role/content objects.
 * encodeLine wraps them with the character, time stamp, provider, model, system prompt and trigger
 * context. log adds the line feed, makes the folder and appends. Nothing here keeps state between
 * calls.
 */
#include "agent/dataset_logger.h"

#include "agent/agent_file_name.h"
#include "core/data_directory.h"
#include "core/data_file.h"
#include "core/json.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDatasetLogger, "com.zuv-notch-ui.DatasetLogger")

namespace {

using nlohmann::json;

// Each content alternative becomes one object. Images are written only as a placeholder text, so
// the file never holds image bytes. Any alternative not matched by the first three branches is
// written as a tool result, using its content and toolCallId.
json blockJson(const LLMContent& block) {
    return std::visit(
        [](const auto& content) -> json {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, LLMTextContent>) {
                return {{"type", "text"}, {"text", content.text}};
            } else if constexpr (std::is_same_v<T, LLMImageContent>) {
                return {{"type", "image"}, {"text", "[image omitted]"}};
            } else if constexpr (std::is_same_v<T, LLMToolUseContent>) {
                return {{"type", "tool_use"},
                        {"name", content.name},
                        {"tool_use_id", content.id},
                        {"input", toJson(content.arguments)}};
            } else {
                return {{"type", "tool_result"}, {"text", content.content}, {"tool_use_id", content.toolCallId}};
            }
        },
        block);
}

json messageJson(const LLMMessage& message) {
    json content;
    // A message of exactly one text block is stored as a plain string, e.g. "content":"hi".
    // Anything else becomes an array of block objects, e.g. text plus a tool use gives two
    // entries. A message with no content also takes this branch and yields an empty array.
    if (message.content.size() == 1 && std::holds_alternative<LLMTextContent>(message.content.front())) {
        content = std::get<LLMTextContent>(message.content.front()).text;
    } else {
        content = json::array();
        for (const LLMContent& block : message.content)
            content.push_back(blockJson(block));
    }
    return {{"role", LLMMessage::roleString(message.role)}, {"content", std::move(content)}};
}

}  // namespace

QString DatasetLogger::fileURL(const QString& characterName) {
    return DataDirectory::filePath(QStringLiteral("datasets/") + agentFileStem(characterName) +
                                   QStringLiteral(".jsonl"));
}

QByteArray DatasetLogger::encodeLine(const QString& characterName, const QString& systemPrompt,
                                     const QList<LLMMessage>& messages, const QString& triggerContext,
                                     const QString& model, const QString& provider, const QDateTime& timestamp) {
    json list = json::array();
    for (const LLMMessage& message : messages)
        list.push_back(messageJson(message));
    const json entry = {{"character", characterName},
                        {"timestamp", timestamp},
                        {"provider", provider},
                        {"model", model},
                        {"system_prompt", systemPrompt},
                        {"messages", std::move(list)},
                        {"trigger_context", triggerContext}};
    return dumpCompact(entry);
}

bool DatasetLogger::log(const QString& characterName, const QString& systemPrompt, const QList<LLMMessage>& messages,
                        const QString& triggerContext, const QString& model, const QString& provider) {
    const QString path = fileURL(characterName);
    // The result is not checked here; if the folder cannot be made, the append below fails and
    // reports it.
    DataDirectory::ensureFolder(QFileInfo(path).path());
    // encodeLine returns the JSON without a line feed, so one is added here to keep exactly one
    // entry per line.
    const QByteArray line = encodeLine(characterName, systemPrompt, messages, triggerContext, model, provider,
                                       QDateTime::currentDateTimeUtc()) +
                            '\n';
    QString error;
    if (!DataFile::append(path, line, &error)) {
        qCCritical(lcDatasetLogger).noquote()
            << QStringLiteral("Failed to write dataset file: %1 (%2)").arg(QDir(path).dirName(), error);
        return false;
    }
    qCInfo(lcDatasetLogger).noquote()
        << QStringLiteral("Logged dataset entry for %1 (%2 messages)").arg(characterName).arg(messages.size());
    return true;
}
