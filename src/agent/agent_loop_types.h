#pragma once

#include "agent/agent_tool.h"
#include "llm/llm_client.h"
#include "llm/llm_message.h"
#include "llm/llm_response.h"
#include "llm/llm_stream_event.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One run of the tool-use loop: the client of every model call, the prompt,
// the tools and the transforms applied right before each call (for that call
// only; the run's own message list never holds what they add).
struct AgentLoopConfig {
    std::shared_ptr<LLMClient> client;
    QString systemPrompt;
    int maxIterations = 1;
    AgentTools tools;
    int maxTokens = 0;
    std::function<QList<LLMMessage>(const QList<LLMMessage>&)> transformMessages;
    std::function<QString(const QString&)> transformSystemPrompt;
};

// The outcome of one tool call as the loop reports it.
struct ToolExecutionResult {
    QString toolCallId;
    QString toolName;
    QString result;
    bool isError = false;

    bool operator==(const ToolExecutionResult&) const = default;
};

// What the loop reports while it runs, in the order the loop gives.
struct AgentEvent {
    struct AgentEnd {
        QList<LLMMessage> messages;
    };
    struct TurnStart {
        int iteration = 0;
    };
    struct TurnEnd {
        LLMResponse response;
        QList<ToolExecutionResult> toolResults;
    };
    struct MessageStart {
        LLMMessage message;
    };
    struct MessageEnd {
        LLMMessage message;
    };
    struct ToolExecutionStart {
        QString toolCallId;
        QString toolName;
        JSONObject arguments;
    };
    struct ToolExecutionEnd {
        QString toolCallId;
        QString toolName;
        QString result;
        bool isError = false;
    };
    struct StreamDelta {
        LLMStreamEvent event;
    };
    struct AgentStart {};

    std::variant<AgentEnd, TurnStart, TurnEnd, MessageStart, MessageEnd, ToolExecutionStart, ToolExecutionEnd,
                 StreamDelta, AgentStart>
        event;

    template <typename T>
    const T* get() const {
        return std::get_if<T>(&event);
    }
};

// Awaited for every event before the loop goes on.
using AgentEventHandler = std::function<QCoro::Task<>(const AgentEvent&)>;

// `messages`: the initial messages, then each tool-calling turn's assistant
// message and tool results; a final text-only reply is only in `finalText`.
struct AgentLoopResult {
    QList<LLMMessage> messages;
    std::optional<QString> finalText;
    bool terminated = false;
};
