#pragma once

#include "agent/agent_loop_types.h"
#include "core/cancel_token.h"

#include <QList>

#include <qcoro/qcorotask.h>

// The one tool-use loop: call the model, run the tools it calls, feed their
// results back, until it replies without a tool call, a tool ends the run or
// the iteration limit is reached. Streamed calls pass every event on as it
// arrives. Fails with the error of a failed model call (LLMClientError);
// tools never fail it.
class AgentLoop {
public:
    // The caller's handler is awaited for every event before the loop goes
    // on; without one the loop runs the same, silently. Cancelling `token`
    // drops the model call under way and fails the run with CancelledError
    // before any further call; a tool under way runs to its end first.
    static QCoro::Task<AgentLoopResult> run(AgentLoopConfig config, QList<LLMMessage> initialMessages,
                                            AgentEventHandler onEvent = {}, CancelToken token = CancelToken::none());

    // Given to the calls of a sequential reply that a terminating call
    // before them kept from running, so every stored call has its result.
    static constexpr const char* notExecutedText = "Not executed: the interaction was ended.";
};
