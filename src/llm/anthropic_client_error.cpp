/*
 * Builds the error values the model clients throw: each factory fixes the kind, status and message
 * for one kind of failure. description composes the user-facing text from those fields and names
 * the API from the service. The constructor renders description once into what_, so what() returns
 * the same C string for the error's whole lifetime.
 */
#include "llm/anthropic_client_error.h"

AnthropicClientError::AnthropicClientError(Kind kind, Service service, int status, QString message,
                                           std::optional<QString> retryAfter)
    : kind_(kind),
      service_(service),
      status_(status),
      message_(std::move(message)),
      retryAfter_(std::move(retryAfter)) {
    // Computed only after every field is set, since description reads kind_, status_, message_ and
    // retryAfter_.
    what_ = description().toStdString();
}

AnthropicClientError AnthropicClientError::rateLimited(Service service, std::optional<QString> retryAfter) {
    // The status is fixed at 429 whatever the reply said; the message stays empty and only
    // retryAfter carries detail.
    return {Kind::rateLimited, service, 429, {}, std::move(retryAfter)};
}

AnthropicClientError AnthropicClientError::serverError(Service service, int status, const QString& message) {
    return {Kind::serverError, service, status, message, std::nullopt};
}

AnthropicClientError AnthropicClientError::networkError(Service service, const QString& underlying) {
    // Network and decoding errors carry status 0, since no HTTP status applies to them.
    return {Kind::networkError, service, 0, underlying, std::nullopt};
}

AnthropicClientError AnthropicClientError::decodingError(Service service, const QString& underlying) {
    return {Kind::decodingError, service, 0, underlying, std::nullopt};
}

AnthropicClientError AnthropicClientError::invalidAPIKey(Service service) {
    // The status is fixed at 401 and the message stays empty.
    return {Kind::invalidAPIKey, service, 401, {}, std::nullopt};
}

QString AnthropicClientError::apiName() const {
    switch (service_) {
        case Service::anthropic:
            return QStringLiteral("Anthropic API");
        case Service::openAICompatible:
            return QStringLiteral("OpenAI-compatible API");
    }
    // Reached only if service_ holds a value outside the enumerators, and then the name is empty.
    return {};
}

QString AnthropicClientError::description() const {
    switch (kind_) {
        case Kind::rateLimited:
            if (!retryAfter_)
                return QStringLiteral("Rate limited by ") + apiName() + QStringLiteral(".");
            // retryAfter_ is inserted as given, e.g. "30" gives "Rate limited by Anthropic API.
            // Retry after 30 seconds."
            return QStringLiteral("Rate limited by ") + apiName() + QStringLiteral(". Retry after ") + *retryAfter_ +
                   QStringLiteral(" seconds.");
        case Kind::serverError:
            // Example: status 503 with message "Overloaded" gives "Anthropic API error (HTTP 503):
            // Overloaded".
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
