/*
 * Holds one provider's settings as a QObject that emits changed from each setter. It converts its
 * type to and from strings, and saves or restores itself as a JSON object with the keys toJson
 * writes and fromJson reads back.
 */
#include "llm/llm_provider.h"

#include <stdexcept>

namespace {

QString requiredString(const nlohmann::json& object, const char* key) {
    return QString::fromStdString(object.at(key).get<std::string>());
}

}  // namespace

// A new provider gets a fresh id, and its key reference is derived from that id as
// provider.<ID>.apiKey, with the id upper-case and without braces. Each new provider therefore
// points at its own secret entry.
LLMProvider::LLMProvider(QString name, QString apiBaseURL, ProviderType providerType)
    : LLMProvider(QUuid::createUuid(), std::move(name), std::move(apiBaseURL), QString(), providerType) {
    apiKeyRef_ = QStringLiteral("provider.") + idString(id_) + QStringLiteral(".apiKey");
}

LLMProvider::LLMProvider(QUuid id, QString name, QString apiBaseURL, QString apiKeyRef, ProviderType providerType)
    : id_(id),
      name_(std::move(name)),
      apiBaseURL_(std::move(apiBaseURL)),
      apiKeyRef_(std::move(apiKeyRef)),
      providerType_(providerType) {
}

void LLMProvider::setName(const QString& name) {
    name_ = name;
    emit changed();
}

void LLMProvider::setApiBaseURL(const QString& url) {
    apiBaseURL_ = url;
    emit changed();
}

void LLMProvider::setProviderType(ProviderType type) {
    providerType_ = type;
    emit changed();
}

// The URL is written directly, without a signal, so setProviderType emits changed once for both
// edits. Any URL ending in the Azure tail counts as a default, even one with a real resource name.
// Switching such a URL to anthropic replaces it with the public default.
void LLMProvider::changeType(ProviderType type) {
    static const QString azureTail = QStringLiteral(".openai.azure.com/anthropic");
    const bool isDefault =
        apiBaseURL_.isEmpty() || apiBaseURL_ == QLatin1String(anthropicBaseURL) || apiBaseURL_.endsWith(azureTail);
    if (isDefault)
        apiBaseURL_ = defaultBaseURL(type);
    setProviderType(type);
}

// openAICompatible has no default and yields an empty string, which changeType treats as a default
// on the next type change.
QString LLMProvider::defaultBaseURL(ProviderType type) {
    switch (type) {
        case ProviderType::anthropic:
            return QString::fromLatin1(anthropicBaseURL);
        case ProviderType::azureAnthropic:
            return QString::fromLatin1(azureAnthropicBaseURL);
        case ProviderType::openAICompatible:
            return {};
    }
    return {};
}

QString LLMProvider::typeString(ProviderType type) {
    switch (type) {
        case ProviderType::anthropic:
            return QStringLiteral("anthropic");
        case ProviderType::azureAnthropic:
            return QStringLiteral("azureAnthropic");
        case ProviderType::openAICompatible:
            return QStringLiteral("openAICompatible");
    }
    // Reached only for a value outside the enumerators, and gives an empty name that
    // typeFromString would not accept back.
    return {};
}

std::optional<LLMProvider::ProviderType> LLMProvider::typeFromString(const QString& value) {
    for (auto type : {ProviderType::anthropic, ProviderType::azureAnthropic, ProviderType::openAICompatible}) {
        if (typeString(type) == value)
            return type;
    }
    return std::nullopt;
}

nlohmann::json LLMProvider::toJson() const {
    return nlohmann::json{{"id", idString(id_).toStdString()},
                          {"name", name_.toStdString()},
                          {"apiBaseURL", apiBaseURL_.toStdString()},
                          {"apiKeyRef", apiKeyRef_.toStdString()},
                          {"providerType", typeString(providerType_).toStdString()}};
}

// The object is created with no parent, so the caller owns it. A string that is not a UUID gives a
// null QUuid and is rejected, and so is an unknown type name. A missing or non-string key throws
// from nlohmann::json inside requiredString.
LLMProvider* LLMProvider::fromJson(const nlohmann::json& json) {
    const QUuid id(requiredString(json, "id"));
    if (id.isNull())
        throw std::invalid_argument("Invalid provider id");
    const auto type = typeFromString(requiredString(json, "providerType"));
    if (!type)
        throw std::invalid_argument("Unknown provider type");
    return new LLMProvider(id, requiredString(json, "name"), requiredString(json, "apiBaseURL"),
                           requiredString(json, "apiKeyRef"), *type);
}

#include "moc_llm_provider.cpp"
