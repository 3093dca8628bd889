#pragma once

#include "agent/agent_tool.h"
#include "agent/shown_memories.h"

#include <memory>

class Character;

// save_memory, edit_memory and delete_memory: parallel tools that
// stamp new text with the local time and change the character's memories.md.
// Numbers refer to the list shown at the start of the cycle (ShownMemories).

class SaveMemoryTool : public AgentTool {
public:
    explicit SaveMemoryTool(std::shared_ptr<Character> character);
    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    std::shared_ptr<Character> character_;
};

class EditMemoryTool : public AgentTool {
public:
    EditMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown);
    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    std::shared_ptr<Character> character_;
    std::shared_ptr<ShownMemories> shown_;
};

class DeleteMemoryTool : public AgentTool {
public:
    DeleteMemoryTool(std::shared_ptr<Character> character, std::shared_ptr<ShownMemories> shown);
    QCoro::Task<AgentToolResult> execute(JSONObject arguments) override;

private:
    std::shared_ptr<Character> character_;
    std::shared_ptr<ShownMemories> shown_;
};

// "[yyyy-MM-dd HH:mm] " in local time, put before every saved or edited memory.
QString memoryTimeStamp();
