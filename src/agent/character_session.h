#pragma once

#include "core/cancel_token.h"
#include "llm/llm_client.h"
#include "llm/llm_message.h"
#include "llm/llm_response.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// One stored content block: "text", "toolUse", "toolResult" or "imagePlaceholder".
struct SessionContentBlock {
    QString type;
    std::optional<QString> text;
    std::optional<QString> toolName;
    std::optional<QString> toolCallId;

    bool operator==(const SessionContentBlock&) const = default;
};

// One stored message; `role` is "user", "assistant" or "toolResult".
struct SessionMessage {
    QString role;
    QList<SessionContentBlock> content;
    QDateTime timestamp;

    bool operator==(const SessionMessage&) const = default;
};

// A character's recent exchanges with the model, kept in
// ~/.zuvapp/sessions/<name>.json. The think cycle loads it,
// appends what the loop produced, saves and compacts. Main thread only.
//
// Stored tool calls and results always come in pairs: loading drops a result
// whose call is not in the message before it and a call whose result is not
// in the message after it (the services refuse either), and compaction never
// keeps a result whose call it summarised.
class CharacterSession {
public:
    // What the summary call used, for the usage record.
    using UsageRecorder = std::function<void(const LLMUsage&)>;

    static constexpr int toolResultStoredLength = 500;
    static constexpr qint64 defaultMaxMessages = 50;
    static constexpr qint64 defaultMaxAgeDays = 5;

    // One object per character name for the life of the process; the file is
    // not read until load().
    static std::shared_ptr<CharacterSession> session(const QString& characterName);

    explicit CharacterSession(QString characterName);

    const QString& characterName() const { return characterName_; }
    const QList<SessionMessage>& messages() const { return messages_; }
    void setMessages(QList<SessionMessage> messages) { messages_ = std::move(messages); }

    // ~/.zuvapp/sessions/<agentFileStem(name)>.json, under the HOME of the moment.
    QString fileURL() const;

    // Replaces `messages` with the file's content: empty when the file is
    // missing or unreadable (an unreadable file is copied aside before the
    // next save overwrites it); unpaired tool calls and results are dropped.
    void load();
    // Writes `messages` atomically (0600). False on failure, which is logged.
    bool save();

    QList<LLMMessage> toLLMMessages() const;
    // All messages of one call share the time stamp `now`.
    void appendMessages(const QList<LLMMessage>& messages, const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Prunes messages older than `maxAgeDays` and summarises the oldest ones
    // above `maxMessages` with one call of `client` (limits below 1 read as 50
    // and 5). A failed or cancelled summary leaves the session unchanged.
    QCoro::Task<> compactIfNeeded(std::shared_ptr<LLMClient> client, QString characterName, qint64 maxMessages,
                                  qint64 maxAgeDays, UsageRecorder recordUsage = {},
                                  CancelToken token = CancelToken::none());

    // The stored file format, for tests and tools.
    static QByteArray encode(const QList<SessionMessage>& messages);
    static std::optional<QList<SessionMessage>> decode(const QByteArray& data);

private:
    QString characterName_;
    QList<SessionMessage> messages_;
    // The file could not be read at the last load: copy it aside before saving.
    bool setAsideBeforeSave_ = false;
};
