/*
 * Turns a character folder into a ready client. It loads the character's llm.json, picks the
 * provider named there or else the store's first one, reads that provider's key asynchronously
 * through KeychainHelper, and builds the client type that matches the provider's protocol using
 * the configured model or defaultModel. Resolution gives nullopt when no provider is found or the
 * key is absent or empty. providerLabel makes its own synchronous provider choice and never reads
 * a key.
 */
#include "llm/llm_client_resolver.h"

#include "llm/anthropic_llm_client.h"
#include "llm/character_llm_config.h"
#include "llm/openai_llm_client.h"
#include "llm/provider_store.h"
#include "platform/keychain_helper.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLLMClientResolver, "com.zuv-notch-ui.LLMClientResolver")

namespace {

// A providerID that is set but not in the store gives nullptr here; the first provider is used
// only when no ID is configured.
LLMProvider* chooseProvider(const CharacterLLMConfig& config, const ProviderStore& store) {
    if (config.providerID)
        return store.provider(*config.providerID);
    return store.providers().isEmpty() ? nullptr : store.providers().first();
}

std::shared_ptr<LLMClient> buildClient(const LLMProvider& provider, const QString& key, const QString& model) {
    switch (provider.providerType()) {
        case LLMProvider::ProviderType::anthropic:
        case LLMProvider::ProviderType::azureAnthropic: {
            // Both variants speak the Anthropic protocol and differ only in how the key is sent:
            // an x-api-key header for Anthropic, a bearer token for Azure Anthropic.
            const auto style = provider.providerType() == LLMProvider::ProviderType::anthropic
                                   ? AnthropicClient::AuthStyle::xApiKey
                                   : AnthropicClient::AuthStyle::bearer;
            return std::make_shared<AnthropicLLMClient>(
                std::make_shared<AnthropicClient>(provider.apiBaseURL(), key, model, style));
        }
        case LLMProvider::ProviderType::openAICompatible:
            return std::make_shared<OpenAILLMClient>(key, model, provider.apiBaseURL());
    }
    // Reached only for a type value outside the enum, which leaves the resolved client null.
    return nullptr;
}

}  // namespace

QCoro::Task<std::optional<ResolvedLLMClient>> LLMClientResolver::resolve(QString characterName, QString characterFolder,
                                                                         const ProviderStore* providerStore) {
    const CharacterLLMConfig config = CharacterLLMConfig::load(characterFolder);
    // QPointer, because the provider may be deleted while this coroutine waits on the keychain;
    // the check after the await then sees null instead of a dangling pointer.
    QPointer<LLMProvider> provider = chooseProvider(config, *providerStore);
    std::optional<QString> key;
    if (provider)
        key = co_await KeychainHelper::loadAsync(provider->apiKeyRef());
    // An empty key is refused the same way as a missing one, so no client is ever built without a
    // credential.
    if (!provider || !key || key->isEmpty()) {
        qCCritical(lcLLMClientResolver, "No valid provider found for character %s", qPrintable(characterName));
        co_return std::nullopt;
    }
    const QString model = config.modelID.value_or(QString::fromLatin1(defaultModel));
    ResolvedLLMClient resolved{buildClient(*provider, *key, model), model};
    qCInfo(lcLLMClientResolver, "Resolved %s client for %s — model: %s",
           qPrintable(LLMProvider::typeString(provider->providerType())), qPrintable(characterName), qPrintable(model));
    co_return resolved;
}

QString LLMClientResolver::providerLabel(const QString& characterFolder, const ProviderStore& providerStore) {
    const CharacterLLMConfig config = CharacterLLMConfig::load(characterFolder);
    // Unlike resolve, this falls back to the first provider even when the configured ID matches
    // none.
    const LLMProvider* provider = config.providerID ? providerStore.provider(*config.providerID) : nullptr;
    if (!provider && !providerStore.providers().isEmpty())
        provider = providerStore.providers().first();
    return provider ? LLMProvider::typeString(provider->providerType()) : QStringLiteral("unknown");
}
