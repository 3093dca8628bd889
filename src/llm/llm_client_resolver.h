#pragma once

#include "llm/llm_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderStore;

// Builds a ready client for a character: its provider (or the first one),
// that provider's key from the Secret Service and its model. The key is read
// off the main thread, so this is a coroutine.
class LLMClientResolver {
public:
    static constexpr const char* defaultModel = "claude-sonnet-4-20250514";

    // `characterName` and `characterFolder` are Character::name and
    // Character::directoryURL. The store must outlive the call.
    static QCoro::Task<std::optional<ResolvedLLMClient>> resolve(QString characterName, QString characterFolder,
                                                                 const ProviderStore* providerStore);

    // The provider a character's usage is recorded under: the type of its
    // provider (or of the first one), "unknown" when there is none.
    static QString providerLabel(const QString& characterFolder, const ProviderStore& providerStore);
};
