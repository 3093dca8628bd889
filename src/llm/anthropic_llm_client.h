#pragma once

#include "llm/anthropic_client.h"
#include "llm/llm_client.h"
#include "llm/streaming_transport.h"

#include <memory>

// The LLMClient of the Anthropic protocol (direct or hosted on Azure): turns
// the provider-neutral messages into Messages API records and back, whole
// through its AnthropicClient or streamed as server-sent events.
class AnthropicLLMClient : public LLMClient, public std::enable_shared_from_this<AnthropicLLMClient> {
public:
    explicit AnthropicLLMClient(std::shared_ptr<AnthropicClient> client, StreamingTransport::Limits streamLimits = {});

    QCoro::Task<LLMResponse> sendMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                         int maxTokens, CancelToken token = CancelToken::none()) override;
    bool supportsStreaming() const override { return true; }
    LLMClientError::Service service() const override { return LLMClientError::Service::anthropic; }
    Channel<LLMStreamEvent> streamMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                          int maxTokens) override;

    const AnthropicClient& client() const { return *client_; }
    const StreamingTransport::Limits& streamLimits() const { return streamLimits_; }

    static AnthropicMessage convertToAnthropicMessage(const LLMMessage& message);
    static LLMResponse convertFromAnthropicResponse(const AnthropicResponse& response);
    static std::optional<QList<AnthropicTool>> convertTools(const LLMTools& tools);

private:
    std::shared_ptr<AnthropicClient> client_;
    StreamingTransport::Limits streamLimits_;
};
