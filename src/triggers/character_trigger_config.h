#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>

#include <optional>

// One time of day of a scheduled trigger.
struct ScheduleEntry {
    QUuid id;
    QString time;  // "HH:MM", local time
    QString context;

    // Seconds from `now` to the next occurrence of `time`; 3600 when the
    // time cannot be read.
    double secondsUntilNext(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Whether `time` holds a time of day: an hour of 0 to 23 and a minute of
    // 0 to 59.
    bool isReadable() const;

    bool operator==(const ScheduleEntry&) const = default;

private:
    // The time of day of `time`: exactly two integers among its pieces
    // between colons (other pieces are dropped), both in range.
    std::optional<QTime> timeOfDay() const;
};

struct TriggerConfig {
    enum class TriggerType { random, scheduled };

    QUuid id;
    TriggerType type = TriggerType::random;
    double minIntervalMinutes = 0;
    double maxIntervalMinutes = 0;
    QList<ScheduleEntry> schedule;

    bool operator==(const TriggerConfig&) const = default;
};

struct ConversationConfig {
    QUuid id;
    QStringList participantNames;
    QString contextTemplate;
    qint64 maxTurns = 0;
    double pauseBetweenTurns = 0;
    double minIntervalMinutes = 0;
    double maxIntervalMinutes = 0;

    bool operator==(const ConversationConfig&) const = default;
};

// A character's "triggers.json": whether it takes part, what wakes it, its
// startup greeting and the conversations that start from it.
struct CharacterTriggerConfig {
    bool enabled = true;
    QList<TriggerConfig> triggers;
    bool startupGreeting = false;
    double startupGreetingDelay = 0;
    QList<ConversationConfig> conversations;

    static CharacterTriggerConfig defaultConfig() { return {}; }

    // Never fails: a missing or unreadable file gives the default.
    static CharacterTriggerConfig load(const QString& characterDirectory);
    // Replaces "triggers.json" atomically; failures are logged only.
    void save(const QString& characterDirectory) const;

    // The file's bytes; nullopt when the text is not a valid configuration.
    static std::optional<CharacterTriggerConfig> decode(const QByteArray& json, QString* error = nullptr);
    QByteArray encode() const;

    bool operator==(const CharacterTriggerConfig&) const = default;
};
