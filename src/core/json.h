#pragma once

// nlohmann/json with the Qt types the app stores, plus the dump and parse
// forms every data file and wire format uses.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

NLOHMANN_JSON_NAMESPACE_BEGIN

template <>
struct adl_serializer<QString> {
    static void to_json(json& j, const QString& value);
    static void from_json(const json& j, QString& value);
};

// Bytes travel as UTF-8 text; invalid sequences are replaced when dumped.
template <>
struct adl_serializer<QByteArray> {
    static void to_json(json& j, const QByteArray& value);
    static void from_json(const json& j, QByteArray& value);
};

// ISO-8601 in UTC with whole seconds ("2026-12-14T14:00:00Z"); an invalid
// date is null. Reading also takes fractional seconds and offsets; a time
// without an offset is taken as UTC.
template <>
struct adl_serializer<QDateTime> {
    static void to_json(json& j, const QDateTime& value);
    static void from_json(const json& j, QDateTime& value);
};

// Absent values are null, and null reads back as absent.
template <typename T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value) {
        if (value)
            j = *value;
        else
            j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& value) {
        if (j.is_null())
            value.reset();
        else
            value = j.get<T>();
    }
};

NLOHMANN_JSON_NAMESPACE_END

// Pretty-printed with sorted keys and a final newline, so data files diff well.
QByteArray dumpDataFile(const nlohmann::json& value);

// One line, for wire bodies.
QByteArray dumpCompact(const nlohmann::json& value);

// JSON text from outside is read through the two parsers below. A
// document that nests arrays and objects deeper than this is not valid JSON
// here: nothing real comes near it, and copying a parsed value recurses once
// per level, so a deeper one could exhaust the stack.
constexpr int maxJsonDepth = 512;

// Never throws: invalid JSON, invalid UTF-8 or deeper nesting gives std::nullopt.
std::optional<nlohmann::json> parseJson(std::string_view text);
std::optional<nlohmann::json> parseJson(const QByteArray& text);

// The same for decoders that report failures as exceptions: throws a
// std::exception that says what is wrong.
nlohmann::json parseJsonOrThrow(std::string_view text);
nlohmann::json parseJsonOrThrow(const QByteArray& text);
