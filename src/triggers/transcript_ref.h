#pragma once

#include <QList>
#include <QString>

#include <optional>

// One line of a conversation: who spoke, what was shown, and the face as the
// model named it.
struct ConversationTranscriptEntry {
    QString speaker;
    QString message;
    std::optional<QString> face;

    bool operator==(const ConversationTranscriptEntry&) const = default;
};

// What has been said in one conversation, oldest first. Shared by the engine
// and every tool of every turn, so that what one turn says the next turn's
// prompt reads. Main thread only.
class TranscriptRef {
public:
    const QList<ConversationTranscriptEntry>& entries() const { return entries_; }
    void append(ConversationTranscriptEntry entry) { entries_.append(std::move(entry)); }

private:
    QList<ConversationTranscriptEntry> entries_;
};
