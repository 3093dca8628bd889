/*
 * Binds Qt strings, bytes and dates to nlohmann::json and wraps its dump and parse. Dumps replace
 * invalid UTF-8 instead of throwing. Parsing first counts bracket depth, so text nested past
 * maxJsonDepth is refused before the parser builds anything. Dates are written as UTC with whole
 * seconds and read back through Qt's ISO parser.
 */
#include "core/json.h"

#include <QTimeZone>

#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

QByteArray dump(const json& value, int indent) {
    const std::string text = value.dump(indent, ' ', false, json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool hasOffset(const QString& text) {
    // Only the part from the 'T' on is searched, since the hyphens between year, month and day
    // would otherwise look like a negative offset.
    const qsizetype timeStart = text.indexOf(QLatin1Char('T'));
    if (timeStart < 0)
        return false;
    const QStringView time = QStringView(text).mid(timeStart);
    return time.endsWith(QLatin1Char('Z')) || time.contains(QLatin1Char('+')) || time.contains(QLatin1Char('-'));
}

QDateTime parseIsoDate(const QString& text) {
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return parsed;
    // Qt reads a time with no offset as local time; setting UTC keeps the same clock reading but
    // takes it as UTC.
    if (!hasOffset(text))
        parsed.setTimeZone(QTimeZone::utc());
    return parsed.toUTC();
}

std::string_view view(const QByteArray& text) {
    return std::string_view(text.constData(), static_cast<size_t>(text.size()));
}

// Counts brackets outside strings, before the parser builds anything. In
// valid JSON that is exactly the nesting; invalid text the parser refuses at
// its first fault, so it never gets deeper than this count either.
bool nestsWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxJsonDepth at 512, the 513th opening bracket still unclosed returns false.
            if (++depth > maxJsonDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

NLOHMANN_JSON_NAMESPACE_BEGIN

void adl_serializer<QString>::to_json(json& j, const QString& value) {
    j = value.toStdString();
}

void adl_serializer<QString>::from_json(const json& j, QString& value) {
    value = QString::fromStdString(j.get_ref<const std::string&>());
}

void adl_serializer<QByteArray>::to_json(json& j, const QByteArray& value) {
    j = value.toStdString();
}

void adl_serializer<QByteArray>::from_json(const json& j, QByteArray& value) {
    const auto& text = j.get_ref<const std::string&>();
    value = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void adl_serializer<QDateTime>::to_json(json& j, const QDateTime& value) {
    if (!value.isValid()) {
        j = nullptr;
        return;
    }
    QDateTime utc = value.toUTC();
    // Rebuilding the time from hour, minute and second drops the milliseconds, so 12:30:45.678 is
    // written as 12:30:45.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    j = utc.toString(Qt::ISODate).toStdString();
}

void adl_serializer<QDateTime>::from_json(const json& j, QDateTime& value) {
    if (j.is_null()) {
        value = QDateTime();
        return;
    }
    const QString text = QString::fromStdString(j.get_ref<const std::string&>());
    value = parseIsoDate(text);
    if (!value.isValid())
        throw json::type_error::create(302, "not an ISO-8601 date: " + text.toStdString(), &j);
}

NLOHMANN_JSON_NAMESPACE_END

QByteArray dumpDataFile(const json& value) {
    // Indent 2 plus a final newline: {"a":1} is written as three lines, each ending in a newline.
    return dump(value, 2) + '\n';
}

QByteArray dumpCompact(const json& value) {
    return dump(value, -1);
}

std::optional<json> parseJson(std::string_view text) {
    if (!nestsWithinLimit(text))
        return std::nullopt;
    // The false turns off exceptions, so a parse error yields a discarded value instead.
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<json> parseJson(const QByteArray& text) {
    return parseJson(view(text));
}

json parseJsonOrThrow(std::string_view text) {
    if (!nestsWithinLimit(text))
        throw std::invalid_argument("JSON nested deeper than " + std::to_string(maxJsonDepth) + " levels");
    return json::parse(text.begin(), text.end());
}

json parseJsonOrThrow(const QByteArray& text) {
    return parseJsonOrThrow(view(text));
}
