#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The one error type of both model clients. Its texts name the Anthropic API
// whichever client raised it, so log lines read the same for every provider.
class AnthropicClientError : public std::exception {
public:
    enum class Kind { rateLimited, serverError, networkError, decodingError, invalidAPIKey };

    static AnthropicClientError rateLimited(std::optional<QString> retryAfter);
    static AnthropicClientError serverError(int status, const QString& message);
    static AnthropicClientError networkError(const QString& underlying);
    static AnthropicClientError decodingError(const QString& underlying);
    static AnthropicClientError invalidAPIKey();

    Kind kind() const { return kind_; }
    int status() const { return status_; }
    // The server's message for serverError; the underlying error's text for
    // networkError and decodingError.
    const QString& message() const { return message_; }
    const std::optional<QString>& retryAfter() const { return retryAfter_; }

    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    AnthropicClientError(Kind kind, int status, QString message, std::optional<QString> retryAfter);

    Kind kind_;
    int status_ = 0;
    QString message_;
    std::optional<QString> retryAfter_;
    std::string what_;
};
