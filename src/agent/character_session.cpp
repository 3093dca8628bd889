/*
 * Keeps one character's conversation on disk as a JSON list of messages, each holding a role, a
 * timestamp and typed content blocks. session() hands out one shared instance per name. load reads
 * the file and repairs it in memory, appendMessages turns model messages into stored form and
 * toLLMMessages turns them back, and save writes the file atomically. A file that could not be
 * loaded is set aside at the next save instead of being overwritten. compactIfNeeded drops
 * messages past an age limit and replaces the older part of a long session with one summary
 * message produced by a model call.
 */
#include "agent/character_session.h"

#include "agent/agent_file_name.h"
#include "core/atomic_file.h"
#include "core/data_directory.h"
#include "core/data_file_reader.h"
#include "core/json.h"
#include "core/text.h"
#include "core/uuid.h"
#include "llm/llm_client_error.h"

#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCharacterSession, "com.zuv-notch-ui.CharacterSession")

namespace {

using nlohmann::json;

// These are the stored "type" values. decode accepts any type string, but toLLMMessages logs a
// block of an unrecognised type and skips it, so renaming one of these strands the blocks already
// in files.
const QString typeText = QStringLiteral("text");
const QString typeToolUse = QStringLiteral("toolUse");
const QString typeToolResult = QStringLiteral("toolResult");
const QString typeImage = QStringLiteral("imagePlaceholder");
// Image data is never stored; this text is stored in its place and is also sent back to the model
// as plain text.
const QString imagePlaceholderText = QStringLiteral("[user sent an image]");
const QString summaryPrefix = QStringLiteral("[CONVERSATION SUMMARY]\n");
const QString summarySystemPrompt =
    QStringLiteral("You are a helpful assistant. Summarize the conversation concisely.");
// This caps the length of the model's reply when summarising.
constexpr int summaryMaxTokens = 500;
// Far above any real session; a larger file is refused unread.
constexpr qint64 maxFileBytes = 64LL * 1024 * 1024;

// Absent optional fields are left out of the object. optionalString reads both an absent key and a
// null value back as nullopt.
json blockJson(const SessionContentBlock& block) {
    json object = {{"type", block.type}};
    if (block.text)
        object["text"] = *block.text;
    if (block.toolName)
        object["toolName"] = *block.toolName;
    if (block.toolCallId)
        object["toolCallId"] = *block.toolCallId;
    return object;
}

// A value of any other type throws; decode catches that and rejects the whole file.
std::optional<QString> optionalString(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return found->get<QString>();  // throws for another type
}

SessionContentBlock blockFromJson(const json& object) {
    return {object.at("type").get<QString>(), optionalString(object, "text"), optionalString(object, "toolName"),
            optionalString(object, "toolCallId")};
}

// The role, a content array and a valid timestamp are all required. Any one missing or malformed
// throws, and decode then rejects the whole file.
SessionMessage messageFromJson(const json& object) {
    SessionMessage message;
    message.role = object.at("role").get<QString>();
    const json& content = object.at("content");
    if (!content.is_array())
        throw std::invalid_argument("content is not an array");
    for (const json& block : content)
        message.content.append(blockFromJson(block));
    message.timestamp = object.at("timestamp").get<QDateTime>();
    if (!message.timestamp.isValid())
        throw std::invalid_argument("timestamp is missing");
    return message;
}

// The cut counts graphemes, so a user-perceived character is never split. With a limit of N, a
// text of N+1 graphemes keeps N of them plus "...", while a text of exactly N is stored as it is.
QString cutToolResult(const QString& text) {
    if (graphemeCount(text) <= CharacterSession::toolResultStoredLength)
        return text;
    return leftGraphemes(text, CharacterSession::toolResultStoredLength) + QStringLiteral("...");
}

// Tool-use arguments are stored as compact JSON in the text field and read back by
// decodeArguments. A tool result's error flag is not stored, so toLLMMessages always restores it
// as false.
SessionContentBlock storedBlock(const LLMContent& content) {
    return std::visit(
        [](const auto& block) -> SessionContentBlock {
            using T = std::decay_t<decltype(block)>;
            if constexpr (std::is_same_v<T, LLMTextContent>) {
                return {typeText, block.text, std::nullopt, std::nullopt};
            } else if constexpr (std::is_same_v<T, LLMImageContent>) {
                return {typeImage, imagePlaceholderText, std::nullopt, std::nullopt};
            } else if constexpr (std::is_same_v<T, LLMToolUseContent>) {
                return {typeToolUse, QString::fromUtf8(dumpCompact(toJson(block.arguments))), block.name, block.id};
            } else {
                return {typeToolResult, cutToolResult(block.content), std::nullopt, block.toolCallId};
            }
        },
        content);
}

// No text, unparsable text, a non-object value and a failed conversion all give an empty object,
// which AgentTool::execute treats as having no arguments.
JSONObject decodeArguments(const std::optional<QString>& text) {
    if (!text)
        return {};
    const std::optional<json> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->is_object())
        return {};
    try {
        return jsonObjectFromJson(*parsed);
    } catch (const std::exception&) {
        return {};
    }
}

// Blocks without an id are skipped, so dropUnpairedToolBlocks removes them.
QSet<QString> idsOf(const SessionMessage& message, const QString& type) {
    QSet<QString> ids;
    for (const SessionContentBlock& block : message.content) {
        if (block.type == type && block.toolCallId)
            ids.insert(*block.toolCallId);
    }
    return ids;
}

bool holdsToolResult(const SessionMessage& message) {
    return std::any_of(message.content.begin(), message.content.end(),
                       [](const SessionContentBlock& block) { return block.type == typeToolResult; });
}

// A tool call stays only with its result in the next message, a result only
// with its call in the message before: the services refuse a request with
// either one alone. Returns the number of blocks dropped.
qsizetype dropUnpairedToolBlocks(QList<SessionMessage>& messages) {
    // The id sets are gathered from the unfiltered list first, so each message is checked against
    // its neighbours' original blocks and never against ones already filtered. Example: a call x
    // in message 0 followed by a result x in message 1 keeps both, while the same call followed by
    // plain text loses the call.
    QList<QSet<QString>> calls;
    QList<QSet<QString>> results;
    for (const SessionMessage& message : messages) {
        calls.append(idsOf(message, typeToolUse));
        results.append(idsOf(message, typeToolResult));
    }
    qsizetype dropped = 0;
    QList<SessionMessage> kept;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QSet<QString> noIds;
        // At the ends of the list an empty set stands in for the missing neighbour, so a call in
        // the last message or a result in the first message is always dropped.
        const QSet<QString>& nextResults = i + 1 < messages.size() ? results[i + 1] : noIds;
        const QSet<QString>& previousCalls = i > 0 ? calls[i - 1] : noIds;
        SessionMessage message = messages[i];
        const qsizetype before = message.content.size();
        message.content.removeIf([&](const SessionContentBlock& block) {
            if (block.type == typeToolUse)
                return !block.toolCallId || !nextResults.contains(*block.toolCallId);
            if (block.type == typeToolResult)
                return !block.toolCallId || !previousCalls.contains(*block.toolCallId);
            return false;
        });
        dropped += before - message.content.size();
        // A message left with no blocks is removed entirely.
        if (!message.content.isEmpty())
            kept.append(std::move(message));
    }
    messages = std::move(kept);
    return dropped;
}

// Every role other than assistant and user gets the label System.
QString summaryLabel(const QString& role, const QString& characterName) {
    if (role == QStringLiteral("assistant"))
        return characterName;
    if (role == QStringLiteral("user"))
        return QStringLiteral("User");
    return QStringLiteral("System");
}

// Only blocks that hold text are used, joined with spaces; tool-use blocks count too, because
// their arguments are stored as text. Messages with no text are left out. A user's "hi" becomes
// the line "[User]: hi".
QString summaryRequest(const QList<SessionMessage>& messages, const QString& characterName) {
    QString request = QStringLiteral("Summarize this conversation history between ") + characterName +
                      QStringLiteral(
                          " and the user in 2-3 short paragraphs. Capture the key topics, decisions, "
                          "and emotional tone:\n\n");
    for (const SessionMessage& message : messages) {
        QStringList texts;
        for (const SessionContentBlock& block : message.content) {
            if (block.text)
                texts.append(*block.text);
        }
        const QString joined = texts.join(QLatin1Char(' '));
        if (!joined.isEmpty())
            request += QLatin1Char('[') + summaryLabel(message.role, characterName) + QStringLiteral("]: ") + joined +
                       QLatin1Char('\n');
    }
    return request;
}

QList<LLMMessage> summaryRequestMessages(const QList<SessionMessage>& messages, const QString& characterName) {
    LLMMessage request{LLMMessage::Role::user, {}};
    request.content.push_back(LLMTextContent{summaryRequest(messages, characterName)});
    return {request};
}

// The summary is stored as a user message.
SessionMessage summaryMessage(const QString& summary, const QDateTime& timestamp) {
    SessionMessage message{QStringLiteral("user"), {}, timestamp};
    message.content.append(SessionContentBlock{typeText, summaryPrefix + summary, std::nullopt, std::nullopt});
    return message;
}

}  // namespace

// The cache lives for the whole process, so every caller asking for the same name shares one
// instance and its messages. Creating an instance does not read the file; load does.
std::shared_ptr<CharacterSession> CharacterSession::session(const QString& characterName) {
    static QHash<QString, std::shared_ptr<CharacterSession>> cache;
    std::shared_ptr<CharacterSession>& cached = cache[characterName];
    if (!cached)
        cached = std::make_shared<CharacterSession>(characterName);
    return cached;
}

// This makes sure the sessions folder exists before any save is attempted.
CharacterSession::CharacterSession(QString characterName) : characterName_(std::move(characterName)) {
    DataDirectory::ensureFolder(QFileInfo(fileURL()).path());
}

QString CharacterSession::fileURL() const {
    return DataDirectory::filePath(QStringLiteral("sessions/") + agentFileStem(characterName_) +
                                   QStringLiteral(".json"));
}

QByteArray CharacterSession::encode(const QList<SessionMessage>& messages) {
    json list = json::array();
    for (const SessionMessage& message : messages) {
        json content = json::array();
        for (const SessionContentBlock& block : message.content)
            content.push_back(blockJson(block));
        list.push_back({{"role", message.role}, {"content", std::move(content)}, {"timestamp", message.timestamp}});
    }
    return dumpDataFile(list);
}

// An empty array decodes to an empty list. A value that is not an array, or any single bad
// message, gives nullopt for the whole file.
std::optional<QList<SessionMessage>> CharacterSession::decode(const QByteArray& data) {
    const std::optional<json> parsed = parseJson(data);
    if (!parsed || !parsed->is_array())
        return std::nullopt;
    try {
        QList<SessionMessage> messages;
        for (const json& object : *parsed)
            messages.append(messageFromJson(object));
        return messages;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The list is cleared first, so a failed load leaves an empty session. A missing file is an empty
// session and is not logged as an error. A file larger than maxFileBytes is reported as unreadable
// and is not read.
void CharacterSession::load() {
    const QString path = fileURL();
    messages_.clear();
    setAsideBeforeSave_ = false;
    const DataFileReader::Result read = DataFileReader::read(path, maxFileBytes);
    if (read.outcome == DataFileReader::Outcome::missing)
        return;
    std::optional<QList<SessionMessage>> decoded;
    QString error = QStringLiteral("not a list of session messages");
    if (read.unreadable())
        error = read.reason;
    else
        decoded = decode(read.bytes);
    if (!decoded) {
        qCCritical(lcCharacterSession).noquote()
            << QStringLiteral("Failed to load session for %1: %2").arg(characterName_, error);
        // The next save moves the bad file aside instead of writing over it.
        setAsideBeforeSave_ = true;
        return;
    }
    messages_ = std::move(*decoded);
    // The repair happens in memory only and reaches the file at the next save.
    if (const qsizetype dropped = dropUnpairedToolBlocks(messages_))
        qCWarning(lcCharacterSession).noquote()
            << QStringLiteral("Dropped %1 unpaired tool block(s) from the session of %2")
                   .arg(QString::number(dropped), characterName_);
    qCInfo(lcCharacterSession).noquote()
        << QStringLiteral("Loaded %1 session message(s) for %2").arg(QString::number(messages_.size()), characterName_);
}

bool CharacterSession::save() {
    const QString path = fileURL();
    if (setAsideBeforeSave_) {
        // The flag is cleared whether or not the write below succeeds, so the file is set aside at
        // most once per failed load.
        AtomicFile::setAsideCorrupt(path);
        setAsideBeforeSave_ = false;
    }
    QString error;
    if (!AtomicFile::write(path, encode(messages_), &error)) {
        qCCritical(lcCharacterSession).noquote()
            << QStringLiteral("Failed to save session for %1: %2").arg(characterName_, error);
        return false;
    }
    qCInfo(lcCharacterSession).noquote()
        << QStringLiteral("Saved %1 session message(s) for %2").arg(QString::number(messages_.size()), characterName_);
    return true;
}

// A message with an unknown role is skipped whole. A block of an unknown type is skipped on its
// own, and a message with no usable block left is dropped.
QList<LLMMessage> CharacterSession::toLLMMessages() const {
    QList<LLMMessage> converted;
    for (const SessionMessage& message : messages_) {
        const std::optional<LLMMessage::Role> role = LLMMessage::roleFromString(message.role);
        if (!role) {
            qCCritical(lcCharacterSession).noquote()
                << QStringLiteral("Unknown role '%1' in session for %2").arg(message.role, characterName_);
            continue;
        }
        LLMMessage out{*role, {}};
        for (const SessionContentBlock& block : message.content) {
            if (block.type == typeText) {
                out.content.push_back(LLMTextContent{block.text.value_or(QString())});
            } else if (block.type == typeToolUse) {
                // A tool use with no stored id gets a fresh UUID.
                out.content.push_back(LLMToolUseContent{block.toolCallId.value_or(createUuidString()),
                                                        block.toolName.value_or(QString()),
                                                        decodeArguments(block.text)});
            } else if (block.type == typeToolResult) {
                out.content.push_back(
                    LLMToolResultContent{block.toolCallId.value_or(QString()), block.text.value_or(QString()), false});
            } else if (block.type == typeImage) {
                out.content.push_back(LLMTextContent{imagePlaceholderText});
            } else {
                qCCritical(lcCharacterSession).noquote()
                    << QStringLiteral("Unknown block type '%1' in session for %2").arg(block.type, characterName_);
            }
        }
        if (!out.content.empty())
            converted.append(std::move(out));
    }
    return converted;
}

// Empty messages are skipped, and every stored message gets the same timestamp. Nothing is written
// to disk until save is called.
void CharacterSession::appendMessages(const QList<LLMMessage>& messages, const QDateTime& now) {
    for (const LLMMessage& message : messages) {
        if (message.content.empty())
            continue;
        SessionMessage stored{LLMMessage::roleString(message.role), {}, now};
        for (const LLMContent& block : message.content)
            stored.content.append(storedBlock(block));
        messages_.append(std::move(stored));
    }
}

QCoro::Task<> CharacterSession::compactIfNeeded(std::shared_ptr<LLMClient> client, QString characterName,
                                                qint64 maxMessages, qint64 maxAgeDays, UsageRecorder recordUsage,
                                                CancelToken token) {
    // A limit below 1 falls back to its default.
    if (maxMessages < 1)
        maxMessages = defaultMaxMessages;
    if (maxAgeDays < 1)
        maxAgeDays = defaultMaxAgeDays;

    // The pruning is saved at once, so it stays even if the summary step below fails or returns
    // early.
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-maxAgeDays);
    if (cutOff.isValid()) {
        const qsizetype removed =
            messages_.removeIf([&](const SessionMessage& message) { return message.timestamp < cutOff; });
        if (removed > 0) {
            qCInfo(lcCharacterSession).noquote()
                << QStringLiteral("Pruned %1 messages older than %2 days for %3")
                       .arg(QString::number(removed), QString::number(maxAgeDays), characterName_);
            save();
        }
    }

    const qsizetype count = messages_.size();
    if (count <= maxMessages)
        co_return;
    // At least 10 messages are kept. With maxMessages 60 and 70 messages, 20 are kept and the
    // split falls at 50. With maxMessages 5 and 8 messages, 10 would be kept, 8 − 10 < 1, and
    // nothing is summarised.
    const qsizetype keep = std::max<qint64>(maxMessages / 3, 10);
    if (count - keep < 1)
        co_return;
    // Results go with the calls they answer: a result whose call is
    // summarised is summarised too.
    qsizetype split = count - keep;
    // If every message from the split onward holds a result, split reaches count, everything is
    // summarised and no recent messages are kept.
    while (split < count && holdsToolResult(messages_[split]))
        ++split;

    // This copy is taken before the model call, so any change made to the session during the await
    // can be detected.
    const QList<SessionMessage> before = messages_;
    const QList<SessionMessage> summarised = messages_.mid(0, split);
    const QList<SessionMessage> kept = messages_.mid(split);
    QList<LLMMessage> request = summaryRequestMessages(summarised, characterName);
    LLMResponse response;
    try {
        response = co_await client->sendMessage(std::move(request), summarySystemPrompt, std::nullopt, summaryMaxTokens,
                                                token);
    } catch (const LLMClientError& error) {
        qCCritical(lcCharacterSession).noquote()
            << QStringLiteral("Session compaction failed for %1: %2").arg(characterName_, error.description());
        co_return;
    } catch (const std::exception& error) {
        qCCritical(lcCharacterSession).noquote() << QStringLiteral("Session compaction failed for %1: %2")
                                                        .arg(characterName_, QString::fromUtf8(error.what()));
        co_return;
    }
    // Usage is recorded even when the summary is later discarded.
    if (recordUsage && (response.usage.inputTokens > 0 || response.usage.outputTokens > 0))
        recordUsage(response.usage);
    const std::optional<QString> summary = response.textContent();
    if (!summary)
        co_return;
    // If messages were appended or loaded during the await, the split no longer matches the list,
    // so the session is left as it is.
    if (messages_ != before) {
        qCWarning(lcCharacterSession).noquote()
            << QStringLiteral("Session of %1 changed during its compaction; the summary is not used")
                   .arg(characterName_);
        co_return;
    }
    messages_ = kept;
    // The summary takes the oldest summarised message's timestamp, so age pruning removes it once
    // that message would have expired.
    messages_.prepend(summaryMessage(*summary, summarised.front().timestamp));
    save();
    qCInfo(lcCharacterSession).noquote() << QStringLiteral(
                                                "Compacted session for %1: %2 messages → 1 summary + %3 recent")
                                                .arg(characterName_, QString::number(summarised.size()),
                                                     QString::number(kept.size()));
}
