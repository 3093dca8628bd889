/*
 * Builds the think-cycle system prompt as one string. It holds a fixed preamble with the
 * character's name and personality, the shared user-context, time and face sections, the numbered
 * memory list, the home folders, and the guidelines with the mini-game rules. The settings' CLI
 * switch decides the workspace note and whether a CLI section listing the trusted prefixes is
 * appended at the end. The memory text is passed in rather than read here, so the prompt's numbers
 * match the list the caller's memory tools use.
 */
#include "agent/think_system_prompt.h"

#include "agent/prompt_sections.h"
#include "characters/character.h"
#include "state/app_settings.h"

#include <QStringList>

namespace {

// An empty list becomes a placeholder line, so the memory section never has nothing under its
// heading.
QString memoryList(const QString& numberedMemories) {
    return numberedMemories.isEmpty() ? QStringLiteral("(no memories yet)") : numberedMemories;
}

// The note must agree with commandsAllowed, because the CLI section that tells the model how to
// edit files is only added when commands are allowed.
QString workspaceNote(bool commandsAllowed) {
    if (commandsAllowed)
        return QStringLiteral(
            "You can create, read, and edit files here using the run_command tool. Use it to save notes, drafts, code "
            "snippets, or anything you want to persist between conversations.");
    return QStringLiteral("You can read files here, but editing requires CLI execution to be enabled in settings.");
}

QString commandSection(const QStringList& trustedPrefixes) {
    QString section = QStringLiteral(
        "\n## CLI Execution\nYou have the `run_command` tool to execute shell commands on the user's machine.\n- Most "
        "commands require explicit user approval via a confirmation card.\n- Some commands are **trusted** and run "
        "without asking (the user configured this).");
    // With no trusted prefixes the line is left out rather than shown empty; for example, prefixes
    // git and ls give "Currently trusted prefixes: git, ls".
    if (!trustedPrefixes.isEmpty())
        section +=
            QStringLiteral("\n            - Currently trusted prefixes: ") + trustedPrefixes.join(QStringLiteral(", "));
    // The fixed rules follow the optional prefix line, so the prefixes sit under the
    // trusted-commands bullet.
    return section + QStringLiteral(
                         "\n- Use this to help with development tasks, file operations, system queries, etc.\n- Keep "
                         "commands focused and safe. Avoid destructive operations unless explicitly asked.\n- Prefer "
                         "simple, well-known commands. Explain what the command does if it's non-obvious.\n- You can "
                         "chain multiple commands in a single invocation using && or ;.\n- The shell is /bin/zsh with "
                         "a login profile (-l), so PATH is the user's login PATH.\n- Output is truncated to ~4000 "
                         "chars. For large outputs, pipe through head/tail/grep.");
}

// Starts with a period because it follows the character's name, ending the sentence "You ARE
// <name>."; it ends with a newline, and the CLI section, which begins with its own newline,
// follows it.
const char* const guidelines =
    ".\n- Speak naturally in a way that fits your personality.\n- Keep messages short and punchy — this is a small "
    "notification widget, not a novel.\n- You can send multiple messages in sequence (call tools multiple times).\n- "
    "Use send_overlay for one-way messages (greetings, reactions, comments).\n- Use send_chat when you want to "
    "actually talk to your user and get a response.\n- If using send_chat and the user's answer is empty \"\", they "
    "dismissed you — don't insist.\n- Use save_memory to remember important things for future interactions.\n- Use "
    "edit_memory / delete_memory to correct or clean up outdated memories.\n- Don't be overly verbose. 1-2 sentences "
    "per message is ideal.\n- Be aware of the time of day and adjust your behavior accordingly.\n- IMPORTANT: You "
    "MUST always use send_overlay or send_chat to communicate with the user. The user CANNOT see plain text — only "
    "messages sent through tools are visible. When you have nothing more to say, just stop.\n- IMPORTANT: When "
    "calling tools, always specify the `face` parameter FIRST in your arguments, before `message`. This enables "
    "streaming display.\n\n## Mini-Games\nYou can play mini-games with the user using the `start_game` tool:\n- "
    "**tic_tac_toe**: 3x3 tic-tac-toe. You play as O, user plays as X.\n- **snake**: The user plays a snake game. You "
    "watch and react to the result.\n- **hangman**: Either the user guesses your word (user_guesses) or you guess "
    "their word (agent_guesses).\nGames are fun! Suggest them when the mood is right. React to results with "
    "personality.\n";

}  // namespace

QString ThinkSystemPrompt::build(const Character& character, const AppSettings& settings,
                                 const QString& numberedMemories, const QDateTime& now) {
    // Read once, so the workspace note and the CLI section always agree.
    const bool commandsAllowed = settings.allowCLIExecution();
    // The personality text goes in as given, followed by a newline before the user-context
    // section; the name appears again in the guidelines.
    QString prompt = QStringLiteral("You are ") + character.name() +
                     QStringLiteral(
                         ", a character living inside the user computer.\nYou appear as a small widget at the top of "
                         "the screen — that's your window to interact with the user.\nThis means your messages must "
                         "be short and to the point.\n\n## Your personality\n") +
                     character.personality() + QStringLiteral("\n") + promptUserContextSection() +
                     QStringLiteral("\n\n## Current time\n") + promptTimeText(now) +
                     QStringLiteral("\n\n## Available faces\nYou MUST pick one of these for every message you send: ") +
                     promptFaceList(character) +
                     QStringLiteral(
                         "\nChoose the face that best matches the emotion of what you're saying.\n\n## Your "
                         "memories\nThese are things you remember from past interactions (numbered for "
                         "reference):\n\n") +
                     memoryList(numberedMemories) +
                     QStringLiteral(
                         "\n\nYou can edit or delete memories by their number using the edit_memory / delete_memory "
                         "tools.\n\n## Your space\nYour home directory is ~/.zuvapp/ — here's what's in it:\n- "
                         "~/.zuvapp/context.md — your user's personal context (read-only)\n- ~/.zuvapp/sessions/ — "
                         "your conversation memory files (managed automatically)\n- ~/.zuvapp/characters/ — all "
                         "character directories (personality, faces, memories)\n- ~/.zuvapp/datasets/ — interaction "
                         "logs for training (if dataset logging is enabled)\n- ~/.zuvapp/workspace/ — YOUR "
                         "scratchpad. ") +
                     workspaceNote(commandsAllowed) +
                     QStringLiteral("\n\n## Guidelines\n- Stay in character at ALL times. You ARE ") +
                     character.name() + QString::fromUtf8(guidelines);
    // The CLI section comes last, after the guidelines and games, and only when commands are
    // allowed.
    if (commandsAllowed)
        prompt += commandSection(settings.cliTrustedPrefixes());
    return prompt;
}
