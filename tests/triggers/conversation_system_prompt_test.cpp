/*
 * Checks the text ConversationSystemPrompt builds for one character's turn in a chat between
 * characters, and the user message that opens each turn. The fixture makes two characters and pins
 * the clock to a Paris afternoon. Ada has two faces and Bo has none. One test compares the whole
 * prompt word for word. A parameterised suite checks single pieces: the optional context file, the
 * face list, the first-turn placeholder and how the partner is named. The helper always passes 4
 * as the turn limit.
 */
#include "triggers/conversation_system_prompt.h"

#include "agent/agent_fixtures.h"
#include "support/temp_home.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class ConversationPromptTest : public ::testing::Test {
protected:
    QString build(const std::shared_ptr<Character>& speaker, const QList<std::shared_ptr<Character>>& participants,
                  const QList<ConversationTranscriptEntry>& transcript = {}, qint64 turnIndex = 0) const {
        // Turns are shown counting from one, so turnIndex 2 reads as "Turn 3 of 4." and the
        // default 0 reads as "Turn 1 of 4.".
        return ConversationSystemPrompt::build(*speaker, participants, transcript, turnIndex, 4, now);
    }

    TempHome home;
    // Faces are given as "sad" and "Happy" and appear lowercased as "happy, sad". The
    // personality's trailing newline is not doubled: only one blank line follows it in the prompt.
    std::shared_ptr<Character> ada = makeCharacter(
        QStringLiteral("Ada"), {QStringLiteral("sad"), QStringLiteral("Happy")}, QStringLiteral("A grumpy cat.\n"));
    std::shared_ptr<Character> bo = makeCharacter(QStringLiteral("Bo"), {}, QStringLiteral("A cheerful dog."));
    // A Monday afternoon.
    QDateTime now{QDate(2026, 1, 5), QTime(14, 7), QTimeZone("Europe/Paris")};
};

// Every piece as the model reads it, with a context file and two lines said,
// one of them over two lines.
TEST_F(ConversationPromptTest, WholeTextWithContextAndTranscript) {
    // The file is trimmed at both ends, so the leading blank line, the leading spaces and the
    // trailing spaces and blank lines go, while the line break inside stays.
    writeFile(DataDirectory::filePath(QStringLiteral("context.md")), "\n  I code at night.\nI like jazz.  \n\n");
    // Ada's entry carries a face and Bo's has none, and neither face shows in the transcript
    // lines. Bo's two-line message follows "[Bo]: " with its break kept.
    const QList<ConversationTranscriptEntry> transcript{
        {QStringLiteral("Ada"), QStringLiteral("Hello, dog."), QStringLiteral("sad")},
        {QStringLiteral("Bo"), QStringLiteral("Woof!\nHi."), std::nullopt},
    };
    const QString expected = QString::fromUtf8(
        "You are Ada, a character living inside the user's computer.\n"
        "You appear as a small widget at the top of the screen.\n"
        "\n"
        "## Your personality\n"
        "A grumpy cat.\n"
        "\n"
        "            ## User Context\n"
        "            I code at night.\n"
        "I like jazz.\n"
        "\n"
        "## Current time\n"
        "Monday 05 January 2026 — 14h07 (Europe/Paris)\n"
        "\n"
        "## Available faces\n"
        "You MUST pick one of these for every message you send: happy, sad\n"
        "Choose the face that best matches the emotion of what you're saying.\n"
        "\n"
        "## Conversation\n"
        "You are having a conversation WITH Bo — another character who lives in a small widget at the top of the "
        "screen, just like you.\n"
        "You are NOT talking to the user. You are talking to Bo. Address them directly by name.\n"
        "The user is just watching you two chat. Do NOT address the user, do NOT say \"Master\", do NOT talk to the "
        "human.\n"
        "Turn 3 of 4.\n"
        "\n"
        "Conversation so far:\n"
        "[Ada]: Hello, dog.\n"
        "[Bo]: Woof!\n"
        "Hi.\n"
        "\n"
        "## Guidelines\n"
        "- Stay in character at ALL times.\n"
        "- Keep messages short and punchy (1-2 sentences).\n"
        "- You are chatting with Bo. Talk TO them, react to what THEY said.\n"
        "- Use reply_to to send your message in the conversation.\n"
        "- Use end_conversation when the exchange feels complete or you want to wrap up.\n"
        "- Do NOT talk to the user. This is a conversation between characters only.\n"
        "- Be natural and conversational. Banter, tease, joke, disagree — be lively.\n"
        "- You MUST call exactly one of: reply_to or end_conversation.\n"
        "- IMPORTANT: When calling tools, always specify the `face` parameter FIRST in your arguments, before "
        "`message`.");
    // Ada speaks with Bo as her partner at turnIndex 2. Comparing std::strings makes a failure
    // print both texts in full.
    EXPECT_EQ(build(ada, {ada, bo}, transcript, 2).toStdString(), expected.toStdString());
}

struct PieceCase {
    const char* name;
    const char* contextFile;  // none when null
    // When set, Bo is listed twice, so no participant other than the speaker exists.
    bool speakerTwice;
    const char* expectedPiece;
};

class ConversationPromptPieces : public ConversationPromptTest, public ::testing::WithParamInterface<PieceCase> {};

// Bo has no faces and speaks first in the first turn.
TEST_P(ConversationPromptPieces, ReadAsWritten) {
    // Without a context file nothing is written, and the prompt is built as if none existed.
    if (GetParam().contextFile)
        writeFile(DataDirectory::filePath(QStringLiteral("context.md")), GetParam().contextFile);
    const QList<std::shared_ptr<Character>> participants = GetParam().speakerTwice
                                                               ? QList<std::shared_ptr<Character>>{bo, bo}
                                                               : QList<std::shared_ptr<Character>>{bo, ada};
    const QString prompt = build(bo, participants);
    // Only a fragment is checked, so the whole prompt is printed on failure.
    EXPECT_TRUE(prompt.contains(QString::fromUtf8(GetParam().expectedPiece))) << prompt.toStdString();
}

// A blank context file gives the same two blank lines before the time as no file at all. A speaker
// with no faces leaves an empty list after the colon. The partner is the participant other than
// the speaker, here Ada. With the speaker listed twice, the partner's name comes out empty
// wherever it is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationPromptPieces,
    ::testing::Values(
        PieceCase{"no_context_file", nullptr, false, "A cheerful dog.\n\n\n## Current time\n"},
        PieceCase{"blank_context_file", " \n\t\n", false, "A cheerful dog.\n\n\n## Current time\n"},
        PieceCase{"no_faces", nullptr, false,
                  "every message you send: \nChoose the face that best matches the emotion of what you're saying."},
        PieceCase{"first_turn", nullptr, false,
                  "Turn 1 of 4.\n\nConversation so far:\n(conversation just started — nothing said yet)\n\n## "
                  "Guidelines"},
        PieceCase{"partner", nullptr, false, "You are having a conversation WITH Ada — another"},
        PieceCase{"speaker_listed_twice", nullptr, true,
                  "a conversation WITH  — another character who lives in a small widget at the top of the screen, "
                  "just like you.\nYou are NOT talking to the user. You are talking to . Address them"}),
    [](const auto& info) { return std::string(info.param.name); });

// The opening message carries the given context only while the transcript is empty. Once any entry
// exists, the context is dropped and the fixed continue line is returned.
TEST_F(ConversationPromptTest, TurnMessageStartsUntilSomeoneHasSpoken) {
    EXPECT_EQ(ConversationSystemPrompt::turnMessage({}, QStringLiteral("At the beach.")),
              QStringLiteral("[CONVERSATION START] Context: At the beach.\n\nYou go first. Start the conversation."));
    const QList<ConversationTranscriptEntry> said{{QStringLiteral("Ada"), QStringLiteral("Hi"), std::nullopt}};
    EXPECT_EQ(ConversationSystemPrompt::turnMessage(said, QStringLiteral("At the beach.")),
              QStringLiteral("[YOUR TURN] Continue the conversation. React to what was said."));
}

}  // namespace
