#pragma once

#include "triggers/transcript_ref.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class Character;

// The texts one turn of a conversation sends to the speaker's model: a system
// prompt built afresh for the turn (who it is, its faces, whom it talks to,
// which turn this is, what has been said) and the one user message that
// starts the turn. They go to the model exactly as written here.
class ConversationSystemPrompt {
public:
    // `turnIndex` counts from 0, skipped turns included; `now` carries the
    // time zone the prompt names.
    static QString build(const Character& speaker, const QList<std::shared_ptr<Character>>& participants,
                         const QList<ConversationTranscriptEntry>& transcript, qint64 turnIndex, qint64 maxTurns,
                         const QDateTime& now);

    // The start text until someone has spoken, whatever the turn.
    static QString turnMessage(const QList<ConversationTranscriptEntry>& transcript, const QString& context);
};
