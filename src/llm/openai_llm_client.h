#pragma once

#include "llm/llm_client.h"
#include "llm/llm_retry.h"
#include "llm/openai_wire_format.h"
#include "llm/streaming_transport.h"

#include <QNetworkRequest>

#include <nlohmann/json.hpp>

// The LLMClient of OpenAI-compatible chat-completion services.
class OpenAILLMClient : public LLMClient {
public:
    OpenAILLMClient(QString apiKey, QString model, QString baseURL,
                    LLMRetry::SleepFunction sleep = LLMRetry::defaultSleep(),
                    StreamingTransport::Limits streamLimits = {});

    QCoro::Task<LLMResponse> sendMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                         int maxTokens, CancelToken token = CancelToken::none()) override;
    bool supportsStreaming() const override { return true; }
    LLMClientError::Service service() const override { return LLMClientError::Service::openAICompatible; }
    Channel<LLMStreamEvent> streamMessage(QList<LLMMessage> messages, QString systemPrompt, LLMTools tools,
                                          int maxTokens) override;

    const QString& baseURL() const { return baseURL_; }
    const QString& model() const { return model_; }
    const StreamingTransport::Limits& streamLimits() const { return streamLimits_; }

    // The chat-completions body: system prompt first, tool results as one
    // "tool" message each, tools only when there are some.
    nlohmann::ordered_json requestBody(const QList<LLMMessage>& messages, const QString& systemPrompt,
                                       const LLMTools& tools, int maxTokens, bool streamed) const;
    // Reads a whole reply; a reply without choices is a response with stop reason error.
    static LLMResponse convertResponse(const OpenAIResponse& reply);
    // Arguments text to a map; anything but a JSON object gives an empty map.
    static JSONObject decodeJSONStringToDict(const QString& text);

private:
    QNetworkRequest chatRequest(bool streamed) const;

    QString baseURL_;
    QString apiKey_;
    QString model_;
    LLMRetry::SleepFunction sleep_;
    StreamingTransport::Limits streamLimits_;
};
