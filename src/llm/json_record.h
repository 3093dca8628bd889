#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// One JSON object of a model service's reply, read the way the service's
// records are declared: a missing key or null is an absent field, and a value
// of another type than its field's fails the whole record with
// std::invalid_argument, so a reply is taken whole or not at all. Refers to
// the parsed value, which must outlive the record.
class JSONRecord {
public:
    // Throws unless `value` is an object.
    explicit JSONRecord(const nlohmann::json& value);

    std::optional<QString> optionalString(const char* key) const;
    QString string(const char* key) const;
    // Whole numbers that fit 64 bits, 2.0 and 2e3 included.
    std::optional<std::int64_t> optionalInteger(const char* key) const;
    std::int64_t integer(const char* key) const;
    // A position in a reply, kept as an int: other integers fail the record.
    std::optional<int> optionalIndex(const char* key) const;
    int index(const char* key) const;
    std::optional<JSONRecord> optionalRecord(const char* key) const;
    JSONRecord record(const char* key) const;
    // An array whose elements are all records.
    std::optional<std::vector<JSONRecord>> optionalRecords(const char* key) const;
    std::vector<JSONRecord> records(const char* key) const;
    // Any value but null, for fields read by rules of their own.
    const nlohmann::json& value(const char* key) const;

private:
    const nlohmann::json* find(const char* key) const;
    static std::invalid_argument wrongType(const char* key, const char* expected);

    const nlohmann::json* object_;
};
