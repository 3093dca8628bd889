#pragma once

#include "agent/agent_tool_result.h"
#include "agent/tool_execution_mode.h"
#include "llm/json_value.h"
#include "llm/llm_tool_definition.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

// A tool the model may call. Name, description, parameters and mode are set
// when the tool is made, together with the collaborators it needs. `execute`
// may wait as long as it needs (for the user's answer, a game's end) and never
// throws: a failure is a result with `isError` set.
class AgentTool {
public:
    AgentTool(QString name, QString description, LLMToolParameters parameters, ToolExecutionMode executionMode)
        : name_(std::move(name)),
          description_(std::move(description)),
          parameters_(std::move(parameters)),
          executionMode_(executionMode) {}
    virtual ~AgentTool() = default;
    AgentTool(const AgentTool&) = delete;
    AgentTool& operator=(const AgentTool&) = delete;

    const QString& name() const { return name_; }
    const QString& description() const { return description_; }
    const LLMToolParameters& parameters() const { return parameters_; }
    ToolExecutionMode executionMode() const { return executionMode_; }

    // `arguments` is the call's argument object as the client decoded it,
    // empty when there were none or they could not be decoded; each tool
    // checks its own arguments.
    virtual QCoro::Task<AgentToolResult> execute(JSONObject arguments) = 0;

private:
    QString name_;
    QString description_;
    LLMToolParameters parameters_;
    ToolExecutionMode executionMode_;
};

using AgentTools = QList<std::shared_ptr<AgentTool>>;

// What the model is told about each tool, in list order.
QList<LLMToolDefinition> toLLMToolDefinitions(const AgentTools& tools);
