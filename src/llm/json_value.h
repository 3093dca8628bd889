#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

// A JSON value as tool arguments carry it. Integers and doubles stay apart
// (1 and 1.0 are different values), so arguments round-trip exactly.
class JSONValue {
public:
    using Array = std::vector<JSONValue>;
    using Object = std::map<QString, JSONValue>;
    using Storage = std::variant<QString, std::int64_t, double, bool, Array, Object, std::nullptr_t>;

    JSONValue() : value_(nullptr) {}
    JSONValue(const QString& s) : value_(s) {}
    JSONValue(const char* s) : value_(QString::fromUtf8(s)) {}
    JSONValue(std::int64_t i) : value_(i) {}
    JSONValue(int i) : value_(std::int64_t(i)) {}
    JSONValue(double d) : value_(d) {}
    JSONValue(bool b) : value_(b) {}
    JSONValue(Array a) : value_(std::move(a)) {}
    JSONValue(Object o) : value_(std::move(o)) {}
    JSONValue(std::nullptr_t) : value_(nullptr) {}

    const Storage& storage() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
    template <typename T>
    const T* get() const {
        return std::get_if<T>(&value_);
    }

    bool operator==(const JSONValue& other) const { return value_ == other.value_; }

    // Reads one bare JSON value: null, then Boolean, then whole numbers that
    // fit 64 bits as integers, other numbers as doubles, strings, arrays, objects.
    static JSONValue fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
    // Same value for writers that keep their own key order (wire bodies).
    nlohmann::ordered_json toOrderedJson() const;

private:
    Storage value_;
};

using JSONObject = JSONValue::Object;

// Tool arguments as an object of JSON values; members keep their own types.
nlohmann::json toJson(const JSONObject& object);
nlohmann::ordered_json toOrderedJson(const JSONObject& object);
JSONObject jsonObjectFromJson(const nlohmann::json& json);

// `number` as a 64-bit integer when it is whole and fits one.
std::optional<std::int64_t> exactInt64(double number);
