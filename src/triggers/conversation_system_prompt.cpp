/*
 * Builds the two texts of a turn. build() makes the system prompt afresh from the speaker's
 * personality, the user context, the time, the speaker's faces, its partners' names, the turn
 * number and the whole transcript so far. turnMessage() gives the start text with the context
 * until the transcript holds a line, and a fixed continue text after that. Nothing is cached, so
 * each turn reads what the earlier turns appended.
 */
#include "triggers/conversation_system_prompt.h"

#include "agent/prompt_sections.h"
#include "characters/character.h"

#include <QStringList>

namespace {

QString partnerList(const Character& speaker, const QList<std::shared_ptr<Character>>& participants) {
    QStringList names;
    // Partners are matched by name, so a participant that shares the speaker's name is left out
    // too; with Ann, Bo and Cy, Ann's list reads "Bo, Cy".
    for (const std::shared_ptr<Character>& participant : participants)
        if (participant->name() != speaker.name())
            names.append(participant->name());
    return names.join(QStringLiteral(", "));
}

QString transcriptBlock(const QList<ConversationTranscriptEntry>& transcript) {
    // An empty transcript gets a placeholder so the "Conversation so far" heading never stands
    // over nothing.
    if (transcript.isEmpty())
        return QStringLiteral("(conversation just started — nothing said yet)");
    QStringList lines;
    for (const ConversationTranscriptEntry& entry : transcript)
        lines.append(QStringLiteral("[") + entry.speaker + QStringLiteral("]: ") + entry.message);
    return lines.join(QStringLiteral("\n"));
}

// Begins with ". " because build() appends it right after the partner names, which finishes the
// sentence "You are chatting with …".
const char* const guidelines =
    ". Talk TO them, react to what THEY said.\n- Use reply_to to send your message in the conversation.\n- Use "
    "end_conversation when the exchange feels complete or you want to wrap up.\n- Do NOT talk to the user. This is a "
    "conversation between characters only.\n- Be natural and conversational. Banter, tease, joke, disagree — be "
    "lively.\n- You MUST call exactly one of: reply_to or end_conversation.\n- IMPORTANT: When calling tools, always "
    "specify the `face` parameter FIRST in your arguments, before `message`.";

}  // namespace

QString ConversationSystemPrompt::build(const Character& speaker, const QList<std::shared_ptr<Character>>& participants,
                                        const QList<ConversationTranscriptEntry>& transcript, qint64 turnIndex,
                                        qint64 maxTurns, const QDateTime& now) {
    const QString partners = partnerList(speaker, participants);
    // The turn is shown counting from one: turnIndex 0 with maxTurns 4 reads "Turn 1 of 4".
    return QStringLiteral("You are ") + speaker.name() +
           QStringLiteral(
               ", a character living inside the user's computer.\nYou appear as a small widget at the top of the "
               "screen.\n\n## Your personality\n") +
           speaker.personality() + QStringLiteral("\n") + promptUserContextSection() +
           QStringLiteral("\n\n## Current time\n") + promptTimeText(now) +
           QStringLiteral("\n\n## Available faces\nYou MUST pick one of these for every message you send: ") +
           promptFaceList(speaker) +
           QStringLiteral(
               "\nChoose the face that best matches the emotion of what you're saying.\n\n## Conversation\nYou are "
               "having a conversation WITH ") +
           partners +
           QStringLiteral(
               " — another character who lives in a small widget at the top of the screen, just like you.\nYou are "
               "NOT talking to the user. You are talking to ") +
           partners +
           QStringLiteral(
               ". Address them directly by name.\nThe user is just watching you two chat. Do NOT address the user, do "
               "NOT say \"Master\", do NOT talk to the human.\nTurn ") +
           QString::number(turnIndex + 1) + QStringLiteral(" of ") + QString::number(maxTurns) +
           QStringLiteral(".\n\nConversation so far:\n") + transcriptBlock(transcript) +
           QStringLiteral(
               "\n\n## Guidelines\n- Stay in character at ALL times.\n- Keep messages short and punchy (1-2 "
               "sentences).\n- You are chatting with ") +
           partners + QString::fromUtf8(guidelines);
}

QString ConversationSystemPrompt::turnMessage(const QList<ConversationTranscriptEntry>& transcript,
                                              const QString& context) {
    // The choice depends on the transcript, not on the turn: if the first speakers skipped, a
    // later turn still gets the start text and the context.
    if (transcript.isEmpty())
        return QStringLiteral("[CONVERSATION START] Context: ") + context +
               QStringLiteral("\n\nYou go first. Start the conversation.");
    return QStringLiteral("[YOUR TURN] Continue the conversation. React to what was said.");
}
