#include "llm/anthropic_client_error.h"

AnthropicClientError::AnthropicClientError(Kind kind, int status, QString message, std::optional<QString> retryAfter)
    : kind_(kind), status_(status), message_(std::move(message)), retryAfter_(std::move(retryAfter)) {
    what_ = description().toStdString();
}

AnthropicClientError AnthropicClientError::rateLimited(std::optional<QString> retryAfter) {
    return {Kind::rateLimited, 429, {}, std::move(retryAfter)};
}

AnthropicClientError AnthropicClientError::serverError(int status, const QString& message) {
    return {Kind::serverError, status, message, std::nullopt};
}

AnthropicClientError AnthropicClientError::networkError(const QString& underlying) {
    return {Kind::networkError, 0, underlying, std::nullopt};
}

AnthropicClientError AnthropicClientError::decodingError(const QString& underlying) {
    return {Kind::decodingError, 0, underlying, std::nullopt};
}

AnthropicClientError AnthropicClientError::invalidAPIKey() {
    return {Kind::invalidAPIKey, 401, {}, std::nullopt};
}

QString AnthropicClientError::description() const {
    switch (kind_) {
        case Kind::rateLimited:
            if (!retryAfter_)
                return QStringLiteral("Rate limited by Anthropic API.");
            return QStringLiteral("Rate limited by Anthropic API. Retry after ") + *retryAfter_ +
                   QStringLiteral(" seconds.");
        case Kind::serverError:
            return QStringLiteral("Anthropic API error (HTTP ") + QString::number(status_) + QStringLiteral("): ") +
                   message_;
        case Kind::networkError:
            return QStringLiteral("Network error: ") + message_;
        case Kind::decodingError:
            return QStringLiteral("Failed to decode Anthropic API response: ") + message_;
        case Kind::invalidAPIKey:
            return QStringLiteral("Invalid or missing Anthropic API key.");
    }
    return {};
}
