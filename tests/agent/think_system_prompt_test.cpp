/*
 * Tests ThinkSystemPrompt::build by building prompts from a fixture that holds a temporary home,
 * app settings, a three-face character and a fixed clock. One test compares the whole prompt text
 * with commands enabled, trusted prefixes, a context file and memories. A table-driven test
 * changes the settings and the context file between builds and checks for expected and forbidden
 * substrings. A last test covers a character with no faces. The context file is written or removed
 * before each build, and the table cases get different results from one fixture, so build reads
 * that file on every call.
 */
#include "agent/think_system_prompt.h"

#include "agent_fixtures.h"
#include "state/app_settings.h"
#include "support/temp_home.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class ThinkSystemPromptTest : public ::testing::Test {
protected:
    // Wraps the static build call with the fixture's character, settings and clock, so tests vary
    // only the memories text. The default empty string is what produces the "(no memories yet)"
    // line checked in the no_memories case.
    QString build(const QString& memories = QString()) const {
        return ThinkSystemPrompt::build(*character, settings, memories, now);
    }

    // Declared first so it is constructed before settings and character, because members are
    // initialized in declaration order.
    TempHome home;
    AppSettings settings;
    // Faces are given as happy, angry, calm, but the expected prompt lists "angry, calm, happy",
    // so build sorts them. The personality keeps its trailing newline, which is why an absent
    // context leaves three newlines before "## Current time".
    std::shared_ptr<Character> character =
        makeCharacter(QStringLiteral("Zuv"), {QStringLiteral("happy"), QStringLiteral("angry"), QStringLiteral("calm")},
                      QStringLiteral("A curious robot.\n"));
    // A Tuesday afternoon.
    QDateTime now{QDate(2026, 3, 10), QTime(14, 7), QTimeZone("Europe/Paris")};
};

// Every piece as the model reads it: commands allowed, two trusted prefixes,
// a context file and memories.
TEST_F(ThinkSystemPromptTest, WholeTextWithCommandsContextAndMemories) {
    writeFile(DataDirectory::filePath(QStringLiteral("context.md")), "\n\n  I am a night owl.  \n\n");
    // Enabling execution adds the "## CLI Execution" section after Mini-Games and switches the
    // workspace line to the run_command wording.
    settings.setAllowCLIExecution(true);
    // The prefixes appear in the prompt in the order given, joined by ", ", as "git status, ls".
    settings.setCliTrustedPrefixes({QStringLiteral("git status"), QStringLiteral("ls")});
    const QString expected = QString::fromUtf8(
        "You are Zuv, a character living inside the user computer.\n"
        "You appear as a small widget at the top of the screen — that's your window to interact with the user.\n"
        "This means your messages must be short and to the point.\n"
        "\n"
        "## Your personality\n"
        "A curious robot.\n"
        "\n"
        "            ## User Context\n"
        "            I am a night owl.\n"
        "\n"
        "## Current time\n"
        "Tuesday 10 March 2026 — 14h07 (Europe/Paris)\n"
        "\n"
        "## Available faces\n"
        "You MUST pick one of these for every message you send: angry, calm, happy\n"
        "Choose the face that best matches the emotion of what you're saying.\n"
        "\n"
        "## Your memories\n"
        "These are things you remember from past interactions (numbered for reference):\n"
        "\n"
        "1. [2026-03-01 09:00] Likes tea\n"
        "2. [2026-03-02 10:00] Has a cat\n"
        "\n"
        "You can edit or delete memories by their number using the edit_memory / delete_memory tools.\n"
        "\n"
        "## Your space\n"
        "Your home directory is ~/.zuvapp/ — here's what's in it:\n"
        "- ~/.zuvapp/context.md — your user's personal context (read-only)\n"
        "- ~/.zuvapp/sessions/ — your conversation memory files (managed automatically)\n"
        "- ~/.zuvapp/characters/ — all character directories (personality, faces, memories)\n"
        "- ~/.zuvapp/datasets/ — interaction logs for training (if dataset logging is enabled)\n"
        "- ~/.zuvapp/workspace/ — YOUR scratchpad. You can create, read, and edit files here using the run_command "
        "tool. Use it to save notes, drafts, code snippets, or anything you want to persist between conversations.\n"
        "\n"
        "## Guidelines\n"
        "- Stay in character at ALL times. You ARE Zuv.\n"
        "- Speak naturally in a way that fits your personality.\n"
        "- Keep messages short and punchy — this is a small notification widget, not a novel.\n"
        "- You can send multiple messages in sequence (call tools multiple times).\n"
        "- Use send_overlay for one-way messages (greetings, reactions, comments).\n"
        "- Use send_chat when you want to actually talk to your user and get a response.\n"
        "- If using send_chat and the user's answer is empty \"\", they dismissed you — don't insist.\n"
        "- Use save_memory to remember important things for future interactions.\n"
        "- Use edit_memory / delete_memory to correct or clean up outdated memories.\n"
        "- Don't be overly verbose. 1-2 sentences per message is ideal.\n"
        "- Be aware of the time of day and adjust your behavior accordingly.\n"
        "- IMPORTANT: You MUST always use send_overlay or send_chat to communicate with the user. The user CANNOT "
        "see plain text — only messages sent through tools are visible. When you have nothing more to say, just "
        "stop.\n"
        "- IMPORTANT: When calling tools, always specify the `face` parameter FIRST in your arguments, before "
        "`message`. This enables streaming display.\n"
        "\n"
        "## Mini-Games\n"
        "You can play mini-games with the user using the `start_game` tool:\n"
        "- **tic_tac_toe**: 3x3 tic-tac-toe. You play as O, user plays as X.\n"
        "- **snake**: The user plays a snake game. You watch and react to the result.\n"
        "- **hangman**: Either the user guesses your word (user_guesses) or you guess their word (agent_guesses).\n"
        "Games are fun! Suggest them when the mood is right. React to results with personality.\n"
        "\n"
        "## CLI Execution\n"
        "You have the `run_command` tool to execute shell commands on the user's machine.\n"
        "- Most commands require explicit user approval via a confirmation card.\n"
        "- Some commands are **trusted** and run without asking (the user configured this).\n"
        "            - Currently trusted prefixes: git status, ls\n"
        "- Use this to help with development tasks, file operations, system queries, etc.\n"
        "- Keep commands focused and safe. Avoid destructive operations unless explicitly asked.\n"
        "- Prefer simple, well-known commands. Explain what the command does if it's non-obvious.\n"
        "- You can chain multiple commands in a single invocation using && or ;.\n"
        "- The shell is /bin/zsh with a login profile (-l), so PATH is the user's login PATH.\n"
        "- Output is truncated to ~4000 chars. For large outputs, pipe through head/tail/grep.");
    // The memories are passed already numbered and appear verbatim between the "numbered for
    // reference" line and the edit/delete hint. Both sides are converted to std::string so a
    // failing comparison prints readable text.
    EXPECT_EQ(build(QStringLiteral("1. [2026-03-01 09:00] Likes tea\n2. [2026-03-02 10:00] Has a cat")).toStdString(),
              expected.toStdString());
}

TEST_F(ThinkSystemPromptTest, PiecesFollowTheSettingsAndTheData) {
    // present must occur in the prompt. absent, when not null, must not occur. A null context
    // means the file is removed and not written again.
    struct Case {
        const char* name;
        bool commands;
        QStringList prefixes;
        const char* context;  // nullptr: no file
        const char* present;
        const char* absent;
    };
    // The blank_context_file case holds only spaces, tabs and newlines, and it must give the same
    // text as no file: the heading is omitted and the personality runs straight into the time
    // section.
    const Case cases[] = {
        {"no_memories", false, {}, nullptr, "numbered for reference):\n\n(no memories yet)\n\nYou can edit", nullptr},
        {"no_context_file", false, {}, nullptr, "A curious robot.\n\n\n## Current time\n", "## User Context"},
        {"blank_context_file", false, {}, "\n \n\t\n", "A curious robot.\n\n\n## Current time\n", "## User Context"},
        {"commands_off",
         false,
         {},
         nullptr,
         "scratchpad. You can read files here, but editing requires CLI execution to be enabled in settings.",
         "## CLI Execution"},
        {"commands_without_prefixes",
         true,
         {},
         nullptr,
         "the user configured this).\n- Use this to help",
         "Currently trusted prefixes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from no file, so a context written by an earlier case cannot carry
        // over into the next one.
        QFile::remove(DataDirectory::filePath(QStringLiteral("context.md")));
        if (c.context)
            writeFile(DataDirectory::filePath(QStringLiteral("context.md")), c.context);
        // The same fixture settings are reused across the loop, so both values are set on every
        // iteration rather than only where a case needs them.
        settings.setAllowCLIExecution(c.commands);
        settings.setCliTrustedPrefixes(c.prefixes);
        const QString prompt = build();
        EXPECT_TRUE(prompt.contains(QString::fromUtf8(c.present))) << prompt.toStdString();
        if (c.absent) {
            EXPECT_FALSE(prompt.contains(QString::fromUtf8(c.absent)));
        }
        // With commands off, Mini-Games is the last section. With commands on, the CLI section
        // follows it, so the ending check is tied directly to c.commands.
        EXPECT_EQ(prompt.endsWith(QStringLiteral("React to results with personality.\n")), !c.commands);
    }
}

// With an empty face list, nothing follows "send: " on the faces line, and the next guideline line
// comes directly after it.
TEST_F(ThinkSystemPromptTest, CharacterWithoutFacesListsNone) {
    const auto faceless = makeCharacter(QStringLiteral("Blank"), {});
    const QString prompt = ThinkSystemPrompt::build(*faceless, settings, QString(), now);
    EXPECT_TRUE(prompt.contains(QStringLiteral("for every message you send: \nChoose the face")));
}

}  // namespace
