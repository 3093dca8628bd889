/*
 * Builds a decoder only from a JSON object, then answers typed field reads by scanning every key,
 * converting each from snake_case to camelCase and comparing the result with the accepted names. A
 * matching key whose value has the wrong type sets the shared failure flag and reading goes on.
 * decodeRequest checks that flag only after the whole reader has run, so one bad field voids the
 * body.
 */
#include "api/request_body_decoder.h"

#include "core/json.h"

#include <algorithm>

namespace {

bool matches(const QString& converted, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return converted == QLatin1String(name); });
}

QString capitalized(const QString& piece) {
    return piece.left(1).toUpper() + piece.mid(1).toLower();
}

}  // namespace

std::optional<RequestBodyDecoder> RequestBodyDecoder::fromBody(const QByteArray& body) {
    const std::optional<nlohmann::json> parsed = parseJson(body);
    if (!parsed)
        return std::nullopt;
    return fromJson(*parsed);
}

std::optional<RequestBodyDecoder> RequestBodyDecoder::fromJson(const nlohmann::json& value) {
    if (!value.is_object())
        return std::nullopt;
    return RequestBodyDecoder(value);
}

RequestBodyDecoder::RequestBodyDecoder(nlohmann::json object) : object_(std::move(object)) {
}

QString RequestBodyDecoder::convertFromSnakeCase(const QString& key) {
    qsizetype first = 0;
    // A key made only of underscores, such as "__", comes back unchanged.
    while (first < key.size() && key[first] == u'_')
        ++first;
    if (first == key.size())
        return key;
    qsizetype last = key.size() - 1;
    while (key[last] == u'_')
        --last;

    const QString middle = key.mid(first, last - first + 1);
    const QStringList pieces = middle.split(u'_', Qt::SkipEmptyParts);
    // A single piece returns the key as is, without lower-casing it. For example, "_name_color"
    // gives first 1, last 10, middle "name_color", pieces "name" and "color", and the result
    // "_nameColor".
    if (pieces.size() == 1)
        return key;

    QString joined = pieces.first().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        joined += capitalized(pieces[i]);
    return key.left(first) + joined + key.mid(last + 1);
}

const nlohmann::json* RequestBodyDecoder::lookup(std::initializer_list<const char*> names, const TypeCheck& hasType) {
    const nlohmann::json* chosen = nullptr;
    bool chosenIsExact = false;
    for (auto it = object_.cbegin(); it != object_.cend(); ++it) {
        const QString key = QString::fromStdString(it.key());
        // Null is skipped before the type check, so {"message": null} counts as absent rather than
        // as a wrong type.
        if (!matches(convertFromSnakeCase(key), names) || it->is_null())
            continue;
        if (!hasType(*it)) {
            failed_ = true;
            continue;
        }
        // Exactness compares the raw key with the first name, so "nameColor" beats "name_color" in
        // either order. Among inexact matches, the later key in the object's iteration order
        // replaces the earlier one.
        const bool exact = key == QLatin1String(*names.begin());
        if (chosenIsExact && !exact)
            continue;
        chosen = &*it;
        chosenIsExact = exact;
    }
    return chosen;
}

std::optional<QString> RequestBodyDecoder::optionalString(std::initializer_list<const char*> names) {
    const nlohmann::json* value = lookup(names, [](const nlohmann::json& v) { return v.is_string(); });
    if (!value)
        return std::nullopt;
    return value->get<QString>();
}

QString RequestBodyDecoder::requiredString(const char* name) {
    const std::optional<QString> value = optionalString({name});
    if (!value)
        failed_ = true;
    return value.value_or(QString());
}

std::optional<bool> RequestBodyDecoder::optionalBool(const char* name) {
    const nlohmann::json* value = lookup({name}, [](const nlohmann::json& v) { return v.is_boolean(); });
    if (!value)
        return std::nullopt;
    return value->get<bool>();
}

std::optional<QStringList> RequestBodyDecoder::optionalStringList(const char* name) {
    const auto isStringArray = [](const nlohmann::json& v) {
        // An array with any non-string element fails as a whole; an empty array passes and gives
        // an empty list.
        return v.is_array() && std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_string(); });
    };
    const nlohmann::json* value = lookup({name}, isStringArray);
    if (!value)
        return std::nullopt;
    QStringList list;
    for (const nlohmann::json& element : *value)
        list << element.get<QString>();
    return list;
}
