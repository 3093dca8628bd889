#pragma once

#include <QString>

// What a tool call gives back to the model. `terminate` asks the loop to end
// the run: no further model call, and no further call of a sequential reply.
struct AgentToolResult {
    QString content{};
    bool isError = false;
    bool terminate = false;

    bool operator==(const AgentToolResult&) const = default;
};
