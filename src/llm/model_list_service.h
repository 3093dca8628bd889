#pragma once

#include "core/cancel_token.h"
#include "llm/llm_provider.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>

// Asks a provider which model ids it offers.
class ModelListService {
public:
    class ModelListError : public std::exception {
    public:
        enum class Kind { httpError, noAPIKey, invalidURL, decodingError, transportError };

        ModelListError(Kind kind, int status = 0, QString transportMessage = {});
        Kind kind() const { return kind_; }
        int status() const { return status_; }
        QString description() const;
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        Kind kind_;
        int status_;
        QString transportMessage_;
        std::string what_;
    };

    // What one fetch asks with, so a caller can tell whether its result
    // still fits the provider once it arrives.
    struct Request {
        QUuid providerID;
        LLMProvider::ProviderType type = LLMProvider::ProviderType::anthropic;
        QString apiBaseURL;
        QString apiKey;
        bool operator==(const Request&) const = default;
    };

    static constexpr int timeoutSeconds = 15;

    // The ids sorted by code point; the Azure-hosted type answers a fixed
    // list without asking. Throws ModelListError.
    static QCoro::Task<QList<QString>> fetchModels(const LLMProvider* provider);
    // The same with the key given; a cancelled fetch fails as a transport error.
    static QCoro::Task<QList<QString>> fetchModels(Request request, CancelToken token);
};
