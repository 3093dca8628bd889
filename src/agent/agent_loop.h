#pragma once

#include "agent/agent_loop_types.h"

#include <QList>

#include <qcoro/qcorotask.h>

// The one tool-use loop: call the model, run the tools it calls, feed their
// results back, until it replies without a tool call, a tool ends the run or
// the iteration limit is reached. Streamed calls pass every event on as it
// arrives. Fails with the error of a failed model call (AnthropicClientError);
// tools never fail it.
class AgentLoop {
public:
    // The caller's handler is awaited for every event before the loop goes
    // on; without one the loop runs the same, silently.
    static QCoro::Task<AgentLoopResult> run(AgentLoopConfig config, QList<LLMMessage> initialMessages,
                                            AgentEventHandler onEvent = {});

    // Given to the calls of a sequential reply that a terminating call
    // before them kept from running, so every stored call has its result.
    static constexpr const char* notExecutedText = "Not executed: the interaction was ended.";
};
