/*
 * Sends whole, non-streamed Messages API requests for one base URL, key and model, and maps each
 * HTTP outcome to an LLMClientError. messagesRequest builds the endpoint and headers that both
 * this client and the streaming path use, and encode serialises the request record. sendMessage
 * loops over attempts: a 200 is decoded and returned, while 401 and non-retryable statuses throw
 * at once. Transport failures, 429 and the listed 5xx statuses wait through the injected sleep_
 * function and try again until maxRetries is used up.
 */
#include "llm/anthropic_client.h"

#include "core/json.h"
#include "llm/llm_client_error.h"
#include "llm/llm_http.h"

#include <QLoggingCategory>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcAnthropicClient, "com.zuv-notch-ui.AnthropicClient")

namespace {

constexpr auto anthropic = LLMClientError::Service::anthropic;

// Only these four statuses are retried as server errors; any other status that is not 200, 401 or
// 429 throws on the first attempt.
bool isRetryable(int status) {
    return status == 500 || status == 502 || status == 503 || status == 529;
}

// Prefers the message field of an Anthropic error record; when the body is not such a record, it
// falls back to the raw body text, but only if that text survives a UTF-8 round trip unchanged.
QString anthropicErrorMessage(const QByteArray& body) {
    try {
        return anthropicErrorFromJson(parseJsonOrThrow(body)).error.message;
    } catch (const std::exception&) {
    }
    QString text = QString::fromUtf8(body);
    // A body that is not valid UTF-8 decodes with replacement characters and so re-encodes to
    // different bytes; such bodies get a fixed text instead of garbled output.
    if (text.toUtf8() != body)
        return QStringLiteral("Unknown error");
    return text;
}

// Any parse or record-shape failure becomes decodingError carrying the exception's text, so
// callers see one error type.
AnthropicResponse decodeResponse(const QByteArray& body) {
    try {
        return anthropicResponseFromJson(parseJsonOrThrow(body));
    } catch (const std::exception& error) {
        throw LLMClientError::decodingError(anthropic, QString::fromUtf8(error.what()));
    }
}

}  // namespace

// The base URL is normalised once here, so every request built later uses the same form.
AnthropicClient::AnthropicClient(QString baseURL, QString apiKey, QString model, AuthStyle authStyle,
                                 LLMRetry::SleepFunction sleep)
    : baseURL_(LLMHttp::normalizedBaseURL(baseURL)),
      apiKey_(std::move(apiKey)),
      model_(std::move(model)),
      authStyle_(authStyle),
      sleep_(std::move(sleep)) {
}

// When no endpoint URL can be built from baseURL_, this throws serverError with status 0 before
// any header is made.
QNetworkRequest AnthropicClient::messagesRequest(bool streamed) const {
    const auto url = LLMHttp::endpointURL(baseURL_, QStringLiteral("/v1/messages"));
    if (!url)
        throw LLMClientError::serverError(anthropic, 0, QStringLiteral("Invalid base URL: ") + baseURL_);
    LLMHttp::Headers headers;
    // The key goes either in the x-api-key header or as a Bearer token in Authorization, chosen by
    // authStyle_, never both.
    if (authStyle_ == AuthStyle::xApiKey)
        headers.emplace_back("x-api-key", apiKey_.toUtf8());
    else
        headers.emplace_back("Authorization", "Bearer " + apiKey_.toUtf8());
    headers.emplace_back("anthropic-version", "2023-06-01");
    headers.emplace_back("content-type", "application/json");
    // Streamed requests ask for server-sent events and no caching; the whole-response path sends
    // neither header.
    if (streamed) {
        headers.emplace_back("Accept", "text/event-stream");
        headers.emplace_back("Cache-Control", "no-cache");
    }
    return LLMHttp::request(*url, headers, lcAnthropicClient());
}

// Serialisation failures are also reported as decodingError, so an unencodable request looks the
// same to callers as an undecodable reply.
QByteArray AnthropicClient::encode(const AnthropicRequest& request) {
    try {
        return QByteArray::fromStdString(toJson(request).dump());
    } catch (const std::exception& error) {
        throw LLMClientError::decodingError(anthropic, QString::fromUtf8(error.what()));
    }
}

QCoro::Task<AnthropicResponse> AnthropicClient::sendMessage(std::vector<AnthropicMessage> messages,
                                                            QString systemPrompt,
                                                            std::optional<QList<AnthropicTool>> tools, int maxTokens,
                                                            std::optional<QString> modelOverride, int maxRetries,
                                                            CancelToken token) {
    // The request and its encoded body are built once and reused unchanged by every attempt.
    const QNetworkRequest request = messagesRequest(false);
    AnthropicRequest body;
    // modelOverride replaces the configured model for this call only.
    body.model = modelOverride.value_or(model_);
    body.max_tokens = maxTokens;
    body.system = systemPrompt;
    // tool_choice is set only when tools are given, and it is tested before tools is moved into
    // the body.
    if (tools)
        body.tool_choice = AnthropicToolChoice{QStringLiteral("auto"), true};
    body.tools = std::move(tools);
    body.messages = std::move(messages);
    const QByteArray encoded = encode(body);
    LLMHttp::logBody("Anthropic request", encoded);

    // attempt counts from 0, so with maxRetries 3 attempts 0 through 3 run: at most four requests.
    for (int attempt = 0;; ++attempt) {
        token.throwIfCancelled();
        const LLMHttp::Reply reply =
            co_await LLMHttp::exchange(request, "POST", encoded, LLMHttp::wholeRequestTimeout, token);
        // A cancel aborts the request, which then fails as a transport
        // failure: the back-off sleep ends the call as cancelled, and the
        // last attempt, which has none, reports the failure itself.
        const bool lastAttempt = attempt >= maxRetries;
        // Each branch below either returns, throws, or sets this, so it always holds a value by
        // the time the last-attempt check reads it.
        std::optional<LLMClientError> failure;
        if (reply.transportFailed) {
            failure = LLMClientError::networkError(anthropic, reply.transportError);
        } else if (reply.status == 200) {
            LLMHttp::logBody("Anthropic response", reply.body);
            co_return decodeResponse(reply.body);
        } else if (reply.status == 401) {
            // A rejected key is never retried.
            throw LLMClientError::invalidAPIKey(anthropic);
        } else if (reply.status == 429) {
            failure = LLMClientError::rateLimited(anthropic, reply.retryAfter);
        } else {
            const auto error = LLMClientError::serverError(anthropic, reply.status, anthropicErrorMessage(reply.body));
            if (!isRetryable(reply.status))
                throw error;
            failure = error;
        }
        if (lastAttempt)
            throw *failure;

        // Only a rate limit passes its Retry-After value to the back-off; other failures use the
        // delay for the attempt number alone, e.g. a 503 on attempt 0 waits delay(0, nullopt).
        const auto wait = LLMRetry::delay(
            attempt, failure->kind() == LLMClientError::Kind::rateLimited ? failure->retryAfter() : std::nullopt);
        qCInfo(lcAnthropicClient, "Retry attempt %d/%d after %llds delay (error: %s)", attempt + 1, maxRetries,
               static_cast<long long>(wait.count()), qPrintable(failure->description()));
        // A false result from sleep_ ends the call as CancelledError instead of starting another
        // attempt.
        if (!co_await sleep_(wait, token))
            throw CancelledError();
    }
}
