#pragma once

#include "core/cancel_token.h"
#include "core/channel.h"
#include "llm/llm_client_error.h"
#include "llm/llm_message.h"
#include "llm/llm_response.h"
#include "llm/llm_stream_event.h"
#include "llm/llm_tool_definition.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

using LLMTools = std::optional<QList<LLMToolDefinition>>;

// A model service as the agents see it, whatever its wire protocol.
class LLMClient {
public:
    virtual ~LLMClient() = default;

    // One whole request; transient failures are retried inside. Throws
    // LLMClientError, or CancelledError when `token` is cancelled while
    // attempts remain; a cancelled last attempt is a networkError.
    virtual QCoro::Task<LLMResponse> sendMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                                 int maxTokens, CancelToken token = CancelToken::none()) = 0;

    virtual bool supportsStreaming() const = 0;
    // Whose API its errors name.
    virtual LLMClientError::Service service() const = 0;

    // Returns at once. Events arrive as the service sends them: `start`, the
    // deltas, and `done` for a complete reply; a failure ends with one `error`
    // event. A reply that breaks off ends without `done`. Dropping the channel
    // aborts the request. Never retried.
    virtual Channel<LLMStreamEvent> streamMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                                  int maxTokens) = 0;
};

struct ResolvedLLMClient {
    std::shared_ptr<LLMClient> client;
    QString model;
};
