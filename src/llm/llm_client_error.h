#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The one error type of both model clients. Its texts name the kind of
// service that failed, so a log line or a settings message never blames the
// Anthropic API for an OpenAI-compatible provider.
class LLMClientError : public std::exception {
public:
    enum class Kind { rateLimited, serverError, networkError, decodingError, invalidAPIKey };
    // The wire protocol spoken; Azure Anthropic speaks Anthropic's.
    enum class Service { anthropic, openAICompatible };

    static LLMClientError rateLimited(Service service, std::optional<QString> retryAfter);
    static LLMClientError serverError(Service service, int status, const QString& message);
    static LLMClientError networkError(Service service, const QString& underlying);
    static LLMClientError decodingError(Service service, const QString& underlying);
    static LLMClientError invalidAPIKey(Service service);

    Kind kind() const { return kind_; }
    Service service() const { return service_; }
    int status() const { return status_; }
    // The server's message for serverError; the underlying error's text for
    // networkError and decodingError.
    const QString& message() const { return message_; }
    const std::optional<QString>& retryAfter() const { return retryAfter_; }

    QString description() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    LLMClientError(Kind kind, Service service, int status, QString message, std::optional<QString> retryAfter);
    QString apiName() const;

    Kind kind_;
    Service service_;
    int status_ = 0;
    QString message_;
    std::optional<QString> retryAfter_;
    std::string what_;
};
