/*
 * Converts between nlohmann JSON and the JSONValue tree in both directions. Reading sorts numbers
 * into int64 or double, keeps strings as QString and recurses through arrays and objects, where
 * fromJson and jsonObjectFromJson call each other. Writing shares one set of templates for plain
 * and ordered JSON, which makes toJson and toOrderedJson differ only in the container type they
 * produce.
 */
#include "llm/json_value.h"

#include <cmath>
#include <stdexcept>

namespace {

// Any whole number that fits becomes an int64, including whole floats: 2.0 gives 2. An unsigned
// value above INT64_MAX becomes the nearest double, and 2.5 stays a double.
JSONValue numberFromJson(const nlohmann::json& json) {
    // is_number_integer is also true for unsigned values, so those are excluded here and handled
    // below.
    if (json.is_number_integer() && !json.is_number_unsigned())
        return JSONValue(json.get<std::int64_t>());
    if (json.is_number_unsigned()) {
        const auto u = json.get<std::uint64_t>();
        if (u <= std::uint64_t(INT64_MAX))
            return JSONValue(std::int64_t(u));
        return JSONValue(double(u));
    }
    const double d = json.get<double>();
    if (const auto whole = exactInt64(d))
        return JSONValue(*whole);
    return JSONValue(d);
}

}  // namespace

// 2^63 is exactly representable as a double, while INT64_MAX is not. The range is therefore
// [-2^63, 2^63): -9223372036854775808.0 gives INT64_MIN, and 9223372036854775808.0 gives nullopt,
// as do NaN, infinities and 0.5.
std::optional<std::int64_t> exactInt64(double number) {
    constexpr double twoToThe63 = 9223372036854775808.0;
    if (!std::isfinite(number) || number != std::trunc(number) || number < -twoToThe63 || number >= twoToThe63)
        return std::nullopt;
    return std::int64_t(number);
}

JSONValue JSONValue::fromJson(const nlohmann::json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::null:
            return JSONValue(nullptr);
        case nlohmann::json::value_t::boolean:
            return JSONValue(json.get<bool>());
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return numberFromJson(json);
        case nlohmann::json::value_t::string:
            return JSONValue(QString::fromStdString(json.get<std::string>()));
        case nlohmann::json::value_t::array: {
            Array items;
            items.reserve(json.size());
            for (const auto& item : json)
                items.push_back(fromJson(item));
            return JSONValue(std::move(items));
        }
        case nlohmann::json::value_t::object:
            return JSONValue(jsonObjectFromJson(json));
        // Covers the remaining nlohmann types, such as binary and discarded, which have no
        // JSONValue form.
        default:
            throw std::invalid_argument("Unable to decode JSONValue");
    }
}

namespace {

// Declared ahead because objectToJson and valueToJson call each other for nested values.
template <typename Json>
Json objectToJson(const JSONObject& object);

template <typename Json>
Json valueToJson(const JSONValue::Storage& storage) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v.toStdString();
            } else if constexpr (std::is_same_v<T, JSONValue::Array>) {
                auto out = Json::array();
                for (const auto& item : v)
                    out.push_back(valueToJson<Json>(item.storage()));
                return out;
            } else if constexpr (std::is_same_v<T, JSONValue::Object>) {
                return objectToJson<Json>(v);
            } else {
                // The int64, double, bool and nullptr_t alternatives are handed straight to the
                // Json constructor. As a result an int64 is written as a JSON integer and a double
                // as a float.
                return Json(v);
            }
        },
        storage);
}

template <typename Json>
Json objectToJson(const JSONObject& object) {
    auto out = Json::object();
    // std::map iterates in QString key order, so even ordered_json output lists the keys sorted,
    // not in the order they arrived.
    for (const auto& [key, value] : object)
        out[key.toStdString()] = valueToJson<Json>(value.storage());
    return out;
}

}  // namespace

nlohmann::json JSONValue::toJson() const {
    return valueToJson<nlohmann::json>(value_);
}

nlohmann::ordered_json JSONValue::toOrderedJson() const {
    return valueToJson<nlohmann::ordered_json>(value_);
}

nlohmann::json toJson(const JSONObject& object) {
    return objectToJson<nlohmann::json>(object);
}

nlohmann::ordered_json toOrderedJson(const JSONObject& object) {
    return objectToJson<nlohmann::ordered_json>(object);
}

JSONObject jsonObjectFromJson(const nlohmann::json& json) {
    if (!json.is_object())
        throw std::invalid_argument("Expected a JSON object");
    JSONObject members;
    for (const auto& [key, value] : json.items())
        members.emplace(QString::fromStdString(key), JSONValue::fromJson(value));
    return members;
}
