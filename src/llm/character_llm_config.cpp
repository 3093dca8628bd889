#include "llm/character_llm_config.h"

#include "core/atomic_file.h"
#include "core/json.h"
#include "llm/llm_provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLLMProvider)

namespace {

QString configPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("llm.json"));
}

std::optional<QString> optionalString(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

CharacterLLMConfig CharacterLLMConfig::load(const QString& characterFolder) {
    QFile file(configPath(characterFolder));
    if (!file.exists())
        return {};
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const auto json = parseJson(file.readAll());
        if (!json || !json->is_object())
            throw std::runtime_error("not a JSON object");
        CharacterLLMConfig config;
        if (const auto id = optionalString(*json, "providerID")) {
            const QUuid uuid(*id);
            if (uuid.isNull())
                throw std::runtime_error("providerID is not a UUID");
            config.providerID = uuid;
        }
        config.modelID = optionalString(*json, "modelID");
        config.defaultFace = optionalString(*json, "defaultFace");
        config.defaultCodingFace = optionalString(*json, "defaultCodingFace");
        return config;
    } catch (const std::exception& error) {
        qCCritical(lcLLMProvider, "Failed to load llm.json from %s: %s",
                   qPrintable(QFileInfo(characterFolder).fileName()), error.what());
        return {};
    }
}

void CharacterLLMConfig::save(const QString& characterFolder) const {
    auto json = nlohmann::json::object();
    if (providerID)
        json["providerID"] = LLMProvider::idString(*providerID).toStdString();
    if (modelID)
        json["modelID"] = modelID->toStdString();
    if (defaultFace)
        json["defaultFace"] = defaultFace->toStdString();
    if (defaultCodingFace)
        json["defaultCodingFace"] = defaultCodingFace->toStdString();
    QString error;
    if (!AtomicFile::write(configPath(characterFolder), dumpDataFile(json), &error))
        qCCritical(lcLLMProvider, "Failed to write llm.json: %s", qPrintable(error));
}
