/*
 * Converts a history entry to and from its "history.json" object and formats its date for display.
 * typeName and typeFromName map the entry type to its stored string, and typeFromName searches
 * allEntryTypes, so a type must appear in that list to be read back. fromJson checks that every
 * required key is present and is a string before building the entry, and rejects the whole object
 * on any bad value.
 */
#include "characters/history_entry.h"

#include "core/json.h"

#include <QLocale>

QList<HistoryEntry::EntryType> HistoryEntry::allEntryTypes() {
    return {EntryType::characterMessage, EntryType::userMessage, EntryType::system};
}

QString HistoryEntry::typeName(EntryType type) {
    switch (type) {
        case EntryType::characterMessage:
            return QStringLiteral("characterMessage");
        case EntryType::userMessage:
            return QStringLiteral("userMessage");
        case EntryType::system:
            return QStringLiteral("system");
    }
    // Reached only when `type` holds a value outside the three enumerators; the empty name it
    // returns matches no type in typeFromName.
    return {};
}

std::optional<HistoryEntry::EntryType> HistoryEntry::typeFromName(const QString& name) {
    for (const EntryType type : allEntryTypes()) {
        if (typeName(type) == name)
            return type;
    }
    return std::nullopt;
}

QString HistoryEntry::timeText() const {
    // The date is kept as stored and converted to local time only here, for display.
    return QLocale::system().toString(date.toLocalTime(), QStringLiteral("HH:mm"));
}

QString HistoryEntry::dayText() const {
    return QLocale::system().toString(date.toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

nlohmann::json HistoryEntry::toJson() const {
    nlohmann::json object = {
        {"id", id.toString(QUuid::WithoutBraces).toUpper()},
        {"date", date},
        {"senderName", senderName},
        {"accentColorHex", accentColorHex},
        {"message", message},
        {"type", typeName(type)},
    };
    if (faceName)
        object["faceName"] = *faceName;
    return object;
}

std::optional<HistoryEntry> HistoryEntry::fromJson(const nlohmann::json& object) {
    // Yields nullopt both for a missing key and for a value that is not a string, so a number
    // under "message" is rejected the same way as an absent "message".
    const auto text = [&object](const char* key) -> std::optional<QString> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_string())
            return std::nullopt;
        return found->get<QString>();
    };
    if (!object.is_object())
        return std::nullopt;
    const auto id = text("id");
    const auto date = text("date");
    const auto senderName = text("senderName");
    const auto accentColorHex = text("accentColorHex");
    const auto message = text("message");
    const auto typeText = text("type");
    if (!id || !date || !senderName || !accentColorHex || !message || !typeText)
        return std::nullopt;
    HistoryEntry entry;
    // A malformed id string gives a null QUuid, which is rejected below through isNull.
    entry.id = QUuid::fromString(*id);
    try {
        // The text was only checked to be a string; any JSON exception raised while converting it
        // to QDateTime becomes a rejected entry instead of escaping to the caller.
        entry.date = object.at("date").get<QDateTime>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    const auto type = typeFromName(*typeText);
    if (entry.id.isNull() || !entry.date.isValid() || !type)
        return std::nullopt;
    entry.senderName = *senderName;
    entry.accentColorHex = *accentColorHex;
    entry.message = *message;
    entry.type = *type;
    const auto face = object.find("faceName");
    // "faceName" is optional: a missing key or a JSON null leaves it absent, while any other
    // non-string value, such as "faceName": 3, rejects the whole entry.
    if (face != object.end() && !face->is_null()) {
        if (!face->is_string())
            return std::nullopt;
        entry.faceName = face->get<QString>();
    }
    return entry;
}
