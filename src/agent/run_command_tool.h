#pragma once

#include "agent/agent_tool.h"
#include "platform/child_process_runner.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AgentPanel;
class Character;
class NotchOverlayViewModel;
class AppSettings;

// run_command: runs a shell command in /bin/zsh -l -c after the
// user approved it on a chat card, or without a card when a trusted prefix
// covers it. Only the card's own answers approve; typed text denies.
class RunCommandTool : public AgentTool {
public:
    static constexpr int defaultTimeoutSeconds = 30;
    static constexpr int maxTimeoutSeconds = 120;
    static constexpr int maxOutputCharacters = 4000;

    static const QString approveOnce;    // "Yes, just this time"
    static const QString approveAlways;  // "Yes, always"
    static const QString deny;           // "No"

    RunCommandTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, AppSettings* settings,
                   std::shared_ptr<Character> character,
                   std::shared_ptr<ChildProcessRunner> runner = ChildProcessRunner::system());

    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

    // The rules, public for tests and the settings window.

    // Every word plain (letters, digits, "-_./=:,@+%") and the leading words
    // equal to some trusted prefix's words.
    static bool isCommandTrusted(const QString& command, const QStringList& trustedPrefixes);
    // What "Yes, always" would trust: the first two words (one when there is
    // only one); nothing when the command is not plain or its program is not
    // one that only reads and shows (no program it runs, no file it writes,
    // whatever its options). Entries the user typed are not held to this.
    static std::optional<QString> trustablePrefix(const QString& command);
    // Control and invisible format characters as escapes (\n, \t, \r, \u{…}).
    static QString escapedForDisplay(const QString& text, bool* escaped = nullptr);
    // The approval card's text.
    static QString approvalText(const QString& command, const QString& workingDirectory,
                                const std::optional<QString>& trustedPrefix);

private:
    NotchOverlayViewModel* viewModel_;
    AgentPanel* panel_;
    AppSettings* settings_;
    std::shared_ptr<Character> character_;
    std::shared_ptr<ChildProcessRunner> runner_;
};
