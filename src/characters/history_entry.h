#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// One line of the message history: what a character said in the notch or
// what the user answered or composed.
struct HistoryEntry {
    enum class EntryType { characterMessage, userMessage, system };

    QUuid id;
    QDateTime date;
    QString senderName;
    QString accentColorHex;
    QString message;
    EntryType type = EntryType::characterMessage;
    // The mood shown with a character's message; absent for the user.
    std::optional<QString> faceName;

    static QList<EntryType> allEntryTypes();
    // "characterMessage", "userMessage" or "system".
    static QString typeName(EntryType type);
    static std::optional<EntryType> typeFromName(const QString& name);

    // The local time as "HH:mm", and the day the viewer groups by, "MMM d, yyyy".
    QString timeText() const;
    QString dayText() const;

    // The "history.json" object: "id" upper-case, "date" ISO-8601 UTC with
    // whole seconds, "faceName" left out when absent.
    nlohmann::json toJson() const;
    // Null for an object that lacks a required key or holds a bad value.
    static std::optional<HistoryEntry> fromJson(const nlohmann::json& object);
};
