#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <optional>

// Reads the fields of a request body the way every route of the local API
// does: keys are taken after converting snake_case to camelCase, so both
// "name_color" and "nameColor" reach the field nameColor; value types are
// strict; null counts as absent; unknown keys are ignored. A wrong type or a
// missing required field marks the whole body as failed.
class RequestBodyDecoder {
public:
    // Only a JSON object makes a decoder; anything else is no body at all.
    static std::optional<RequestBodyDecoder> fromBody(const QByteArray& body);
    static std::optional<RequestBodyDecoder> fromJson(const nlohmann::json& value);

    // Leading and trailing underscores are kept; a key without inner
    // underscores passes unchanged; otherwise the first piece is lower-cased
    // and every later piece capitalized.
    static QString convertFromSnakeCase(const QString& key);

    // Each takes the field name first, then other converted spellings that
    // also reach it ("imageUrl" for imageURL).
    std::optional<QString> optionalString(std::initializer_list<const char*> names);
    QString requiredString(const char* name);
    std::optional<bool> optionalBool(const char* name);
    std::optional<QStringList> optionalStringList(const char* name);

    bool failed() const { return failed_; }

private:
    explicit RequestBodyDecoder(nlohmann::json object);

    using TypeCheck = std::function<bool(const nlohmann::json&)>;
    // The value for a field, or null when absent. When two keys reach the
    // same field, the one spelled exactly as the field wins, else the last.
    const nlohmann::json* lookup(std::initializer_list<const char*> names, const TypeCheck& hasType);

    nlohmann::json object_;
    bool failed_ = false;
};

// The request `read` makes of the body, or none when there is no body or a
// field failed.
template <typename Read>
auto decodeRequest(std::optional<RequestBodyDecoder> decoder, Read read) -> std::optional<decltype(read(*decoder))> {
    if (!decoder)
        return std::nullopt;
    auto request = read(*decoder);
    if (decoder->failed())
        return std::nullopt;
    return request;
}
