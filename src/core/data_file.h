#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// JSON data files: sorted pretty-printed atomic writes, and reads that keep
// a damaged file safe before the caller falls back to defaults.
class DataFile {
public:
    // The parsed file, or std::nullopt when it is missing or unreadable. An
    // unreadable file has already been set aside (AtomicFile::setAsideCorrupt)
    // when this returns, so the caller can go on with defaults and save.
    // Callers whose own decoding of the JSON fails set the file aside themselves.
    static std::optional<nlohmann::json> load(const QString& path);

    static bool save(const QString& path, const nlohmann::json& value, QString* error = nullptr);
};
