/*
 * Fetches the model ids a provider offers. The provider overload loads the API key from the
 * keychain and passes a snapshot Request to the other overload. That overload checks the key,
 * answers the Azure-hosted type from a fixed list, and otherwise sends a GET to /v1/models with
 * the auth headers of the provider's type. Every failure, from a missing key to an undecodable
 * body, leaves as a ModelListError whose kind tells them apart.
 */
#include "llm/model_list_service.h"

#include "core/cancel_token.h"
#include "core/json.h"
#include "llm/json_record.h"
#include "llm/llm_http.h"
#include "llm/llm_provider.h"
#include "platform/keychain_helper.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

using Error = ModelListService::ModelListError;

// {"data": [entry]}, each entry {"id": string}; an Anthropic entry may also
// carry a "display_name" string.
QList<QString> decodeIds(const QByteArray& body, bool anthropic) {
    // Any exception thrown while decoding escapes to fetchModels, which reports it as
    // decodingError.
    const nlohmann::json json = parseJsonOrThrow(body);
    QList<QString> ids;
    for (const JSONRecord& entry : JSONRecord(json).records("data")) {
        ids.append(entry.string("id"));
        if (anthropic)
            entry.optionalString("display_name");  // unused, but still a string or nothing
    }
    // QString::compare is case-sensitive, so upper case sorts before lower case, and Zeta comes
    // before alpha.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return ids;
}

}  // namespace

// what_ is declared last, so description reads members that are already set. Computing it once
// keeps the pointer that what returns valid for the error's lifetime.
ModelListService::ModelListError::ModelListError(Kind kind, int status, QString transportMessage)
    : kind_(kind), status_(status), transportMessage_(std::move(transportMessage)), what_(description().toStdString()) {
}

QString ModelListService::ModelListError::description() const {
    switch (kind_) {
        case Kind::httpError:
            return QStringLiteral("HTTP %1 error fetching models.").arg(status_);
        case Kind::noAPIKey:
            return QStringLiteral("No API key set for this provider.");
        case Kind::invalidURL:
            return QStringLiteral("Invalid provider URL.");
        case Kind::decodingError:
            return QStringLiteral("Could not parse model list.");
        case Kind::transportError:
            return transportMessage_;
    }
    return {};
}

// The provider is read only before the first suspension, so later edits to it do not change this
// fetch. A missing key becomes an empty one and fails as noAPIKey.
QCoro::Task<QList<QString>> ModelListService::fetchModels(const LLMProvider* provider) {
    Request request{provider->id(), provider->providerType(), provider->apiBaseURL(), {}};
    const std::optional<QString> key = co_await KeychainHelper::loadAsync(provider->apiKeyRef());
    request.apiKey = key.value_or(QString());
    co_return co_await fetchModels(request, CancelToken::none());
}

QCoro::Task<QList<QString>> ModelListService::fetchModels(Request request, CancelToken token) {
    const LLMProvider::ProviderType type = request.type;
    const QString baseURL = LLMHttp::normalizedBaseURL(request.apiBaseURL);
    const QString key = request.apiKey;
    // The key is checked before the Azure shortcut, so even the fixed list needs a key.
    if (key.isEmpty())
        throw Error(Error::Kind::noAPIKey);
    if (type == LLMProvider::ProviderType::azureAnthropic)
        co_return QList<QString>{QStringLiteral("claude-opus-4-6"), QStringLiteral("claude-sonnet-4-20250514"),
                                 QStringLiteral("claude-haiku-35-20241022")};

    const auto url = LLMHttp::endpointURL(baseURL, QStringLiteral("/v1/models"));
    if (!url)
        throw Error(Error::Kind::invalidURL);
    LLMHttp::Headers headers;
    const bool anthropic = type == LLMProvider::ProviderType::anthropic;
    if (anthropic) {
        headers.emplace_back("x-api-key", key.toUtf8());
        headers.emplace_back("anthropic-version", "2023-06-01");
    } else {
        headers.emplace_back("Authorization", "Bearer " + key.toUtf8());
    }
    const LLMHttp::Reply reply = co_await LLMHttp::exchange(LLMHttp::request(*url, headers, lcLLMProvider()), "GET", {},
                                                            std::chrono::seconds(timeoutSeconds), token);
    // A transport failure has no HTTP status, so 0 is passed and the transport text becomes the
    // description; a timeout after timeoutSeconds or a cancel ends here.
    if (reply.transportFailed)
        throw Error(Error::Kind::transportError, 0, reply.transportError);
    // Any status but 200, including other 2xx codes, is an HTTP error carrying that status.
    if (reply.status != 200)
        throw Error(Error::Kind::httpError, reply.status);
    try {
        co_return decodeIds(reply.body, anthropic);
    } catch (const std::exception& error) {
        qCCritical(lcLLMProvider,
                   anthropic ? "Anthropic model list decode error: %s" : "OpenAI model list decode error: %s",
                   error.what());
    }
    // Reached only when decoding threw; the cause goes to the log and the caller sees the generic
    // kind.
    throw Error(Error::Kind::decodingError);
}
