#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLLMProvider)

// One configured model service. Its API key lives in the Secret Service under
// `apiKeyRef`, never here.
class LLMProvider : public QObject {
    Q_OBJECT
public:
    enum class ProviderType { anthropic, azureAnthropic, openAICompatible };

    static constexpr const char* anthropicBaseURL = "https://api.anthropic.com";
    static constexpr const char* azureAnthropicBaseURL = "https://<resource>.openai.azure.com/anthropic";

    LLMProvider(QString name, QString apiBaseURL, ProviderType providerType);
    LLMProvider(QUuid id, QString name, QString apiBaseURL, QString apiKeyRef, ProviderType providerType);

    QUuid id() const { return id_; }
    QString name() const { return name_; }
    QString apiBaseURL() const { return apiBaseURL_; }
    QString apiKeyRef() const { return apiKeyRef_; }
    ProviderType providerType() const { return providerType_; }

    void setName(const QString& name);
    void setApiBaseURL(const QString& url);
    void setProviderType(ProviderType type);
    // A type change as the settings offer it: a base URL that is empty or
    // still another type's default becomes the new type's default; one the
    // user typed stays.
    void changeType(ProviderType type);

    static QString defaultBaseURL(ProviderType type);

    static QString typeString(ProviderType type);
    static std::optional<ProviderType> typeFromString(const QString& value);
    static QString idString(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    nlohmann::json toJson() const;
    // Throws std::exception when a key is missing or of the wrong kind.
    static LLMProvider* fromJson(const nlohmann::json& json);

signals:
    void changed();

private:
    QUuid id_;
    QString name_;
    QString apiBaseURL_;
    QString apiKeyRef_;
    ProviderType providerType_;
};
