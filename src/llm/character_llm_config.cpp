#include "llm/character_llm_config.h"

#include "core/data_file.h"
#include "core/data_file_reader.h"
#include "core/json.h"
#include "llm/llm_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

// Far above any real file; a larger one is refused unread.
constexpr qint64 maxBytes = 1024 * 1024;

QString configPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("llm.json"));
}

std::optional<QString> optionalString(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Throws when the bytes are not a configuration.
CharacterLLMConfig decode(const QByteArray& bytes) {
    const auto json = parseJson(bytes);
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
}

bool decodes(const QByteArray& bytes) {
    try {
        decode(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

CharacterLLMConfig CharacterLLMConfig::load(const QString& characterFolder) {
    const DataFileReader::Result read = DataFileReader::read(configPath(characterFolder), maxBytes);
    try {
        if (read.outcome == DataFileReader::Outcome::missing)
            return {};
        if (read.unreadable())
            throw std::runtime_error(read.reason.toStdString());
        return decode(read.bytes);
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
    // A file that did not decode was read as the empty configuration, so it
    // is kept aside rather than lose a model id the user wrote by hand; the
    // folder is never created, so a removed character stays removed.
    if (!DataFile::replace(configPath(characterFolder), dumpDataFile(json), maxBytes, decodes, &error))
        qCCritical(lcLLMProvider, "Failed to write llm.json: %s", qPrintable(error));
}
