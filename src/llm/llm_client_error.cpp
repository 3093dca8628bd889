/*
 * Builds the model clients' single error type through named factories, each of which fixes the
 * HTTP status for its kind: 429 for rate limiting, 401 for a bad key, the server's own status for
 * server errors, and 0 for network and decoding failures, which have none. The readable text is
 * rendered once at construction, so what() can hand out a pointer that stays valid for as long as
 * the error object exists.
 */
#include "llm/llm_client_error.h"

LLMClientError::LLMClientError(Kind kind, Service service, int status, QString message,
                               std::optional<QString> retryAfter)
    : kind_(kind),
      service_(service),
      status_(status),
      message_(std::move(message)),
      retryAfter_(std::move(retryAfter)) {
    // This runs in the body rather than the initializer list because description() reads the other
    // members, which must be set first.
    what_ = description().toStdString();
}

LLMClientError LLMClientError::rateLimited(Service service, std::optional<QString> retryAfter) {
    return {Kind::rateLimited, service, 429, {}, std::move(retryAfter)};
}

LLMClientError LLMClientError::serverError(Service service, int status, const QString& message) {
    return {Kind::serverError, service, status, message, std::nullopt};
}

LLMClientError LLMClientError::networkError(Service service, const QString& underlying) {
    return {Kind::networkError, service, 0, underlying, std::nullopt};
}

LLMClientError LLMClientError::decodingError(Service service, const QString& underlying) {
    return {Kind::decodingError, service, 0, underlying, std::nullopt};
}

LLMClientError LLMClientError::invalidAPIKey(Service service) {
    return {Kind::invalidAPIKey, service, 401, {}, std::nullopt};
}

QString LLMClientError::apiName() const {
    switch (service_) {
        case Service::anthropic:
            return QStringLiteral("Anthropic API");
        case Service::openAICompatible:
            return QStringLiteral("OpenAI-compatible API");
    }
    // Reached only for a value outside the enum; the error text then has no API name.
    return {};
}

// serverError(openAICompatible, 503, "overloaded") reads "OpenAI-compatible API error (HTTP 503):
// overloaded". A retryAfter of "30" yields "Rate limited by Anthropic API. Retry after 30
// seconds.", with the header text inserted as it was received.
QString LLMClientError::description() const {
    switch (kind_) {
        case Kind::rateLimited:
            if (!retryAfter_)
                return QStringLiteral("Rate limited by ") + apiName() + QStringLiteral(".");
            return QStringLiteral("Rate limited by ") + apiName() + QStringLiteral(". Retry after ") + *retryAfter_ +
                   QStringLiteral(" seconds.");
        case Kind::serverError:
            return apiName() + QStringLiteral(" error (HTTP ") + QString::number(status_) + QStringLiteral("): ") +
                   message_;
        case Kind::networkError:
            return QStringLiteral("Network error: ") + message_;
        case Kind::decodingError:
            return QStringLiteral("Failed to decode ") + apiName() + QStringLiteral(" response: ") + message_;
        case Kind::invalidAPIKey:
            return QStringLiteral("Invalid or missing ") + apiName() + QStringLiteral(" key.");
    }
    return {};
}
