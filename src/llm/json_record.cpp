/*
 * Reads typed fields from one parsed JSON object without copying it: each optional getter returns
 * nullopt for a missing or null key and throws std::invalid_argument when the value has another
 * type, and each required getter wraps its optional twin through `required`, which adds a "Missing
 * <key>" failure. Nested records and record arrays point into the same parsed tree, so the whole
 * tree must outlive every record taken from it.
 */
#include "llm/json_record.h"

#include "llm/json_value.h"

#include <limits>
#include <stdexcept>
#include <string>

using nlohmann::json;

// Only the address is kept, so a record built from a temporary leaves `object_` dangling once that
// temporary is gone.
JSONRecord::JSONRecord(const json& value) : object_(&value) {
    if (!value.is_object())
        throw std::invalid_argument("Expected a JSON object");
}

// A null value is reported exactly like an absent key, so every getter treats "key": null as a
// missing field.
const json* JSONRecord::find(const char* key) const {
    const auto it = object_->find(key);
    return it == object_->end() || it->is_null() ? nullptr : &*it;
}

std::invalid_argument JSONRecord::wrongType(const char* key, const char* expected) {
    return std::invalid_argument(std::string("Expected ") + expected + " at " + key);
}

std::optional<QString> JSONRecord::optionalString(const char* key) const {
    const json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw wrongType(key, "a string");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<std::int64_t> JSONRecord::optionalInteger(const char* key) const {
    const json* value = find(key);
    if (!value)
        return std::nullopt;
    // nlohmann counts unsigned numbers as integers too, so this check must run before the branch
    // below; without it 18446744073709551615 would come out of get<std::int64_t> as -1.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        throw wrongType(key, "a 64-bit integer");
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // Floats pass only when whole and within 64 bits: 2e3 is parsed as 2000.0 and yields 2000,
    // while 2.5 or 1e19 fails the record.
    const auto whole = value->is_number_float() ? exactInt64(value->get<double>()) : std::nullopt;
    if (!whole)
        throw wrongType(key, "an integer");
    return *whole;
}

std::optional<int> JSONRecord::optionalIndex(const char* key) const {
    const std::optional<std::int64_t> value = optionalInteger(key);
    if (!value)
        return std::nullopt;
    // Out-of-range values fail rather than being cut down, so 3000000000 throws "Expected an
    // index" instead of turning into a negative int.
    if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        throw wrongType(key, "an index");
    return int(*value);
}

std::optional<JSONRecord> JSONRecord::optionalRecord(const char* key) const {
    const json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw wrongType(key, "an object");
    return JSONRecord(*value);
}

std::optional<std::vector<JSONRecord>> JSONRecord::optionalRecords(const char* key) const {
    const json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throw wrongType(key, "an array");
    std::vector<JSONRecord> records;
    records.reserve(value->size());
    for (const json& element : *value) {
        // A single non-object element fails the whole array; a partial vector is never returned.
        if (!element.is_object())
            throw wrongType(key, "an array of objects");
        records.emplace_back(element);
    }
    return records;
}

namespace {

// Reached only after the optional getter has already passed its type check, so this adds just the
// absent-or-null case.
template <typename T>
T required(std::optional<T> field, const char* key) {
    if (!field)
        throw std::invalid_argument(std::string("Missing ") + key);
    return std::move(*field);
}

}  // namespace

QString JSONRecord::string(const char* key) const {
    return required(optionalString(key), key);
}

std::int64_t JSONRecord::integer(const char* key) const {
    return required(optionalInteger(key), key);
}

int JSONRecord::index(const char* key) const {
    return required(optionalIndex(key), key);
}

JSONRecord JSONRecord::record(const char* key) const {
    return required(optionalRecord(key), key);
}

std::vector<JSONRecord> JSONRecord::records(const char* key) const {
    return required(optionalRecords(key), key);
}

// The caller checks the type itself; only absence and null are refused here.
const json& JSONRecord::value(const char* key) const {
    const json* value = find(key);
    if (!value)
        throw std::invalid_argument(std::string("Missing ") + key);
    return *value;
}
