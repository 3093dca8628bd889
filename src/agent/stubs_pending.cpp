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
AgentToolResult notBuilt() {
    return {QStringLiteral("Error: this tool is not built yet."), true};
}
}  // namespace


std::shared_ptr<ShownMemories> ShownMemories::take(const Character& character) {
    return std::make_shared<ShownMemories>(character.memoryLines());
}
ShownMemories::ShownMemories(QStringList) {}
QString ShownMemories::numbered() const {
    return {};
}
std::optional<qsizetype> ShownMemories::locate(int, const QStringList&) const {
    return std::nullopt;
}
void ShownMemories::edited(int, const QString&) {}
void ShownMemories::deleted(int) {}

QString memoryTimeStamp() {
    return {};
}
SaveMemoryTool::SaveMemoryTool(std::shared_ptr<Character> character)
    : AgentTool(QStringLiteral("save_memory"), {}, {}, ToolExecutionMode::parallel), character_(std::move(character)) {}
QCoro::Task<AgentToolResult> SaveMemoryTool::execute(JSONObject) {
    co_return notBuilt();
}
EditMemoryTool::EditMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown)
    : AgentTool(QStringLiteral("edit_memory"), {}, {}, ToolExecutionMode::parallel),
      character_(std::move(character)),
      shown_(std::move(shown)) {}
QCoro::Task<AgentToolResult> EditMemoryTool::execute(JSONObject) {
    co_return notBuilt();
}
DeleteMemoryTool::DeleteMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown)
    : AgentTool(QStringLiteral("delete_memory"), {}, {}, ToolExecutionMode::parallel),
      character_(std::move(character)),
      shown_(std::move(shown)) {}
QCoro::Task<AgentToolResult> DeleteMemoryTool::execute(JSONObject) {
    co_return notBuilt();
}

const QString RunCommandTool::approveOnce = QStringLiteral("Yes, just this time");
const QString RunCommandTool::approveAlways = QStringLiteral("Yes, always");
const QString RunCommandTool::deny = QStringLiteral("No");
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
