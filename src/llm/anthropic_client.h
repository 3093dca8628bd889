#pragma once

#include "core/cancel_token.h"
#include "llm/anthropic_wire_format.h"
#include "llm/llm_retry.h"

#include <QList>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

// One provider and model of the Anthropic Messages API: whole requests with
// back-off retries, in the API's own records.
class AnthropicClient {
public:
    enum class AuthStyle { xApiKey, bearer };

    AnthropicClient(QString baseURL, QString apiKey, QString model, AuthStyle authStyle,
                    LLMRetry::SleepFunction sleep = LLMRetry::defaultSleep());

    // At most maxRetries + 1 requests. Throws LLMClientError, or
    // CancelledError when `token` is cancelled while attempts remain; a
    // cancelled last attempt is a networkError.
    QCoro::Task<AnthropicResponse> sendMessage(std::vector<AnthropicMessage> messages, QString systemPrompt,
                                               std::optional<QList<AnthropicTool>> tools, int maxTokens,
                                               std::optional<QString> modelOverride, int maxRetries,
                                               CancelToken token = CancelToken::none());

    const QString& baseURL() const { return baseURL_; }
    const QString& model() const { return model_; }
    AuthStyle authStyle() const { return authStyle_; }

    // The endpoint and headers of every request, streamed or not. Throws
    // serverError(0, "Invalid base URL: …") when the URL does not parse.
    QNetworkRequest messagesRequest(bool streamed) const;
    static QByteArray encode(const AnthropicRequest& request);

private:
    QString baseURL_;
    QString apiKey_;
    QString model_;
    AuthStyle authStyle_;
    LLMRetry::SleepFunction sleep_;
};
