// Stub bodies so the headers can be coded against; replaced part by part.
#include "agent/agent_file_name.h"
#include "agent/character_session.h"
#include "agent/dataset_logger.h"
#include "agent/memory_tools.h"
#include "agent/partial_json_parser.h"
#include "agent/run_command_tool.h"
#include "agent/shown_memories.h"
#include "characters/character.h"

namespace {
// Shared result for the tool's execute(): an error text, with the result's flag set to true.
AgentToolResult notBuilt() {
    return {QStringLiteral("Error: this tool is not built yet."), true};
}
}  // namespace


// The three answer texts the class exposes for approving a command: once, always, or not at all.
const QString RunCommandTool::approveOnce = QStringLiteral("Yes, just this time");
const QString RunCommandTool::approveAlways = QStringLiteral("Yes, always");
const QString RunCommandTool::deny = QStringLiteral("No");
// Registers under the name run_command with empty description lists and sequential mode, so its
// calls do not run alongside the other calls of the same reply. It stores the view model, panel,
// settings, character and runner for later use.
RunCommandTool::RunCommandTool(NotchOverlayViewModel* viewModel, AgentPanel* panel, OverlaySettings* settings,
                               std::shared_ptr<Character> character, std::shared_ptr<ChildProcessRunner> runner)
    : AgentTool(QStringLiteral("run_command"), {}, {}, ToolExecutionMode::sequential),
      viewModel_(viewModel),
      panel_(panel),
      settings_(settings),
      character_(std::move(character)),
      runner_(std::move(runner)) {}
QCoro::Task<AgentToolResult> RunCommandTool::execute(JSONObject) {
    co_return notBuilt();
}
bool RunCommandTool::isCommandTrusted(const QString&, const QStringList&) {
    return false;
}
std::optional<QString> RunCommandTool::trustablePrefix(const QString&) {
    return std::nullopt;
}
QString RunCommandTool::escapedForDisplay(const QString& text, bool*) {
    return text;
}
QString RunCommandTool::approvalText(const QString&, const QString&, const std::optional<QString>&) {
    return {};
}
