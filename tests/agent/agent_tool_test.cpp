/*
 * Checks that toLLMToolDefinitions maps an empty tool list to no definitions, and each tool to one
 * definition in list order carrying its name, description and parameters.
 */
#include "agent/agent_tool.h"

#include <gtest/gtest.h>

namespace {

class NamedTool : public AgentTool {
public:
    NamedTool(QString name, ToolExecutionMode mode)
        : AgentTool(name, name + QStringLiteral(" does it"), LLMToolParameters{}, mode) {}
    // The description is built as name plus " does it", which the test matches.
    QCoro::Task<AgentToolResult> execute(JSONObject) override { co_return AgentToolResult{name()}; }
};

TEST(AgentToolTest, DefinitionsFollowTheToolsInOrderWithoutTheirMode) {
    EXPECT_TRUE(toLLMToolDefinitions({}).isEmpty());
    LLMToolParameters parameters;
    parameters.properties.emplace(QStringLiteral("message"), LLMPropertySchema{QStringLiteral("string"), {}, {}});
    parameters.required = {QStringLiteral("message")};
    class WithParameters : public AgentTool {
    public:
        explicit WithParameters(LLMToolParameters p)
            : AgentTool(QStringLiteral("send"), QStringLiteral("Sends"), std::move(p), ToolExecutionMode::parallel) {}
        // Returns an empty result; only this tool's parameters are checked.
        QCoro::Task<AgentToolResult> execute(JSONObject) override { co_return AgentToolResult{}; }
    };
    const AgentTools tools{std::make_shared<NamedTool>(QStringLiteral("b"), ToolExecutionMode::sequential),
                           std::make_shared<WithParameters>(parameters)};
    const QList<LLMToolDefinition> definitions = toLLMToolDefinitions(tools);
    ASSERT_EQ(definitions.size(), 2);
    EXPECT_EQ(definitions[0].name, QStringLiteral("b"));
    EXPECT_EQ(definitions[0].description, QStringLiteral("b does it"));
    EXPECT_EQ(definitions[1].name, QStringLiteral("send"));
    // The required list and property type come through from the tool's parameter schema as given.
    EXPECT_EQ(definitions[1].parameters.required, QList<QString>{QStringLiteral("message")});
    EXPECT_EQ(definitions[1].parameters.properties.at(QStringLiteral("message")).type, QStringLiteral("string"));
}

}  // namespace
