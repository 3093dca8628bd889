/*
 * Turns each tool into the name, description and parameters the model is told about, keeping the
 * list's order.
 */
#include "agent/agent_tool.h"

QList<LLMToolDefinition> toLLMToolDefinitions(const AgentTools& tools) {
    QList<LLMToolDefinition> definitions;
    definitions.reserve(tools.size());
    for (const std::shared_ptr<AgentTool>& tool : tools)
        definitions.append(LLMToolDefinition{tool->name(), tool->description(), tool->parameters()});
    return definitions;
}
