#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>

class LLMProvider;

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

    static constexpr int timeoutSeconds = 15;

    // The ids sorted by code point; the Azure-hosted type answers a fixed
    // list without asking. Throws ModelListError.
    static QCoro::Task<QList<QString>> fetchModels(const LLMProvider* provider);
};
