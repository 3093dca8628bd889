/*
 * Reads and writes a character's triggers.json. load reads the file under a size cap and decodes
 * it, falling back to the default configuration when the file is missing, unreadable or invalid.
 * Decoding uses small readers that throw DecodeError with a message naming the bad key; decode
 * turns those, and any exception from the JSON library, into nullopt plus an error text. encode
 * writes every field back, and save hands the bytes to DataFile::replace with a callback that
 * tells whether bytes decode. ScheduleEntry turns its "HH:MM" text into a local time of day and
 * counts the seconds to its next occurrence.
 */
#include "triggers/character_trigger_config.h"

#include "core/data_file.h"
#include "core/data_file_reader.h"
#include "core/json.h"
#include "triggers/trigger_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

using nlohmann::json;

namespace {

const QString kFileName = QStringLiteral("triggers.json");
// Far above any real file; a larger one is refused unread.
constexpr qint64 maxBytes = 16LL * 1024 * 1024;

// A decoding failure with the reason the log line carries.
struct DecodeError {
    std::string message;
};

// A missing key and an explicit null both count as absent. It also throws when the value is not an
// object, so a list item such as a bare number in "schedule" fails with "expected an object".
const json& required(const json& object, const char* key) {
    if (!object.is_object())
        throw DecodeError{"expected an object"};
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw DecodeError{std::string("missing key \"") + key + "\""};
    return *it;
}

// Absent and null both give nullptr, so the field keeps its default. It does not check that object
// is an object; decodeConfig does that before its first call.
const json* optional(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Each reader checks the JSON type before get, so a wrong type becomes a DecodeError naming the
// key instead of an exception from the library.
bool readBool(const json& value, const char* key) {
    if (!value.is_boolean())
        throw DecodeError{std::string("\"") + key + "\" is not a Boolean"};
    return value.get<bool>();
}

double readDouble(const json& value, const char* key) {
    if (!value.is_number())
        throw DecodeError{std::string("\"") + key + "\" is not a number"};
    return value.get<double>();
}

QString readString(const json& value, const char* key) {
    if (!value.is_string())
        throw DecodeError{std::string("\"") + key + "\" is not a string"};
    return value.get<QString>();
}

QUuid readUuid(const json& value, const char* key) {
    const QString text = readString(value, key);
    const QUuid id = QUuid::fromString(text);
    // An unreadable text gives a null id, which is refused. The length of 36 keeps only the bare
    // form of 32 hex digits and four dashes, so the same id in braces, 38 characters long, is
    // refused too.
    if (id.isNull() || text.size() != 36)
        throw DecodeError{std::string("\"") + key + "\" is not a UUID"};
    return id;
}

qint64 readInteger(const json& value, const char* key) {
    // Only integer JSON numbers pass: 3.0 is refused even though it is whole.
    if (!value.is_number_integer())
        throw DecodeError{std::string("\"") + key + "\" is not an integer"};
    return value.get<qint64>();
}

const json& readArray(const json& value, const char* key) {
    if (!value.is_array())
        throw DecodeError{std::string("\"") + key + "\" is not a list"};
    return value;
}

QString uuidText(const QUuid& id) {
    // Upper case without braces gives the 36-character form that readUuid accepts, so ids written
    // here read back.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// All three keys are required, and a braced list is evaluated left to right, so the message names
// the first missing key in the order id, time, context. The format of time is checked only by
// ScheduleEntry.
ScheduleEntry decodeEntry(const json& object) {
    return {readUuid(required(object, "id"), "id"), readString(required(object, "time"), "time"),
            readString(required(object, "context"), "context")};
}

TriggerConfig decodeTrigger(const json& object) {
    TriggerConfig trigger;
    trigger.id = readUuid(required(object, "id"), "id");
    const QString type = readString(required(object, "type"), "type");
    if (type == QLatin1String("random"))
        trigger.type = TriggerConfig::TriggerType::random;
    else if (type == QLatin1String("scheduled"))
        trigger.type = TriggerConfig::TriggerType::scheduled;
    else
        throw DecodeError{"unknown trigger type \"" + type.toStdString() + "\""};
    // Both interval keys and the schedule are required whatever the type. encodeTrigger always
    // writes all three, so its own output decodes. No check is made between min and max.
    trigger.minIntervalMinutes = readDouble(required(object, "minIntervalMinutes"), "minIntervalMinutes");
    trigger.maxIntervalMinutes = readDouble(required(object, "maxIntervalMinutes"), "maxIntervalMinutes");
    // One bad schedule entry fails the whole file; entries keep their file order.
    for (const json& entry : readArray(required(object, "schedule"), "schedule"))
        trigger.schedule.append(decodeEntry(entry));
    return trigger;
}

ConversationConfig decodeConversation(const json& object) {
    ConversationConfig conversation;
    conversation.id = readUuid(required(object, "id"), "id");
    for (const json& name : readArray(required(object, "participantNames"), "participantNames"))
        conversation.participantNames.append(readString(name, "participantNames"));
    conversation.contextTemplate = readString(required(object, "contextTemplate"), "contextTemplate");
    conversation.maxTurns = readInteger(required(object, "maxTurns"), "maxTurns");
    conversation.pauseBetweenTurns = readDouble(required(object, "pauseBetweenTurns"), "pauseBetweenTurns");
    conversation.minIntervalMinutes = readDouble(required(object, "minIntervalMinutes"), "minIntervalMinutes");
    conversation.maxIntervalMinutes = readDouble(required(object, "maxIntervalMinutes"), "maxIntervalMinutes");
    return conversation;
}

// Every top-level key is optional, so "{}" decodes to the same value as defaultConfig: enabled,
// with no triggers, no greeting and no conversations. A key present with the wrong type fails the
// whole file.
CharacterTriggerConfig decodeConfig(const json& object) {
    if (!object.is_object())
        throw DecodeError{"the file does not hold a JSON object"};
    CharacterTriggerConfig config;
    if (const json* value = optional(object, "enabled"))
        config.enabled = readBool(*value, "enabled");
    if (const json* value = optional(object, "triggers"))
        for (const json& trigger : readArray(*value, "triggers"))
            config.triggers.append(decodeTrigger(trigger));
    if (const json* value = optional(object, "startupGreeting"))
        config.startupGreeting = readBool(*value, "startupGreeting");
    if (const json* value = optional(object, "startupGreetingDelay"))
        config.startupGreetingDelay = readDouble(*value, "startupGreetingDelay");
    if (const json* value = optional(object, "conversations"))
        for (const json& conversation : readArray(*value, "conversations"))
            config.conversations.append(decodeConversation(conversation));
    return config;
}

json encodeEntry(const ScheduleEntry& entry) {
    return {{"id", uuidText(entry.id)}, {"time", entry.time}, {"context", entry.context}};
}

json encodeTrigger(const TriggerConfig& trigger) {
    json schedule = json::array();
    for (const ScheduleEntry& entry : trigger.schedule)
        schedule.push_back(encodeEntry(entry));
    // The enum has two cases, so anything not random is written as "scheduled", one of the two
    // texts decodeTrigger accepts.
    return {{"id", uuidText(trigger.id)},
            {"type", trigger.type == TriggerConfig::TriggerType::random ? "random" : "scheduled"},
            {"minIntervalMinutes", trigger.minIntervalMinutes},
            {"maxIntervalMinutes", trigger.maxIntervalMinutes},
            {"schedule", schedule}};
}

json encodeConversation(const ConversationConfig& conversation) {
    json names = json::array();
    for (const QString& name : conversation.participantNames)
        names.push_back(name);
    return {{"id", uuidText(conversation.id)},
            {"participantNames", names},
            {"contextTemplate", conversation.contextTemplate},
            {"maxTurns", conversation.maxTurns},
            {"pauseBetweenTurns", conversation.pauseBetweenTurns},
            {"minIntervalMinutes", conversation.minIntervalMinutes},
            {"maxIntervalMinutes", conversation.maxIntervalMinutes}};
}

// Used for log lines. cleanPath drops a trailing separator first, so "/characters/x/" gives "x"
// and not an empty name.
QString folderName(const QString& directory) {
    return QFileInfo(QDir::cleanPath(directory)).fileName();
}

// A whole decimal integer with an optional sign and nothing else.
std::optional<int> strictInteger(const QString& piece) {
    // The pattern refuses blanks, decimals and letters before toInt is asked. A run of digits too
    // large for an int still matches, and toInt's ok flag then turns it into nullopt.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(piece).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = piece.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// error may be null, as in save's callback. Text that is not JSON at all is reported before any
// field is read, and anything the library throws while reading is reported with its own text.
std::optional<CharacterTriggerConfig> CharacterTriggerConfig::decode(const QByteArray& bytes, QString* error) {
    const std::optional<json> parsed = parseJson(bytes);
    if (!parsed) {
        if (error)
            *error = QStringLiteral("the file is not valid JSON");
        return std::nullopt;
    }
    try {
        return decodeConfig(*parsed);
    } catch (const DecodeError& failure) {
        if (error)
            *error = QString::fromStdString(failure.message);
    } catch (const json::exception& failure) {
        if (error)
            *error = QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

// Every field is written, defaults and empty lists included, so the file always shows all five
// keys.
QByteArray CharacterTriggerConfig::encode() const {
    json triggerList = json::array();
    for (const TriggerConfig& trigger : triggers)
        triggerList.push_back(encodeTrigger(trigger));
    json conversationList = json::array();
    for (const ConversationConfig& conversation : conversations)
        conversationList.push_back(encodeConversation(conversation));
    return dumpDataFile({{"enabled", enabled},
                         {"triggers", triggerList},
                         {"startupGreeting", startupGreeting},
                         {"startupGreetingDelay", startupGreetingDelay},
                         {"conversations", conversationList}});
}

// A missing file gives the default with an info line. A file that was read is decoded. Any other
// outcome, or bytes that fail to decode, also gives the default, which is enabled with no
// triggers, and is logged as critical.
CharacterTriggerConfig CharacterTriggerConfig::load(const QString& characterDirectory) {
    const QString name = folderName(characterDirectory);
    const DataFileReader::Result read = DataFileReader::read(QDir(characterDirectory).filePath(kFileName), maxBytes);
    if (read.outcome == DataFileReader::Outcome::missing) {
        qCInfo(lcTriggerEngine, "No triggers.json found in %s, using defaults", qUtf8Printable(name));
        return defaultConfig();
    }
    // Starts as the reader's reason so that a failed read is logged with it; decode overwrites it
    // when the bytes were read.
    QString error = read.reason;
    std::optional<CharacterTriggerConfig> config;
    if (read.outcome == DataFileReader::Outcome::read)
        config = decode(read.bytes, &error);
    if (!config) {
        qCCritical(lcTriggerEngine, "Failed to parse triggers.json in %s: %s", qUtf8Printable(name),
                   qUtf8Printable(error));
        return defaultConfig();
    }
    qCInfo(lcTriggerEngine, "Loaded trigger config for %s", qUtf8Printable(name));
    return *config;
}

void CharacterTriggerConfig::save(const QString& characterDirectory) const {
    const QString name = folderName(characterDirectory);
    // The user's hand-edited file may be broken; it is kept aside before being
    // replaced. The folder is never created, so a removed character stays gone.
    QString error;
    // The callback lets DataFile::replace tell whether some bytes decode as a configuration; no
    // error text is asked for.
    if (!DataFile::replace(
            QDir(characterDirectory).filePath(kFileName), encode(), maxBytes,
            [](const QByteArray& bytes) { return decode(bytes).has_value(); }, &error)) {
        qCCritical(lcTriggerEngine, "Failed to write triggers.json to %s: %s", qUtf8Printable(name),
                   qUtf8Printable(error));
        return;
    }
    qCInfo(lcTriggerEngine, "Saved trigger config to %s/triggers.json", qUtf8Printable(name));
}

bool ScheduleEntry::isReadable() const {
    return timeOfDay().has_value();
}

// Empty pieces are skipped and pieces that are not strict integers are dropped, so "7::30" and
// "7:30:xx" both read as 7:30. "7:30:00" gives three numbers and "24:00" is out of range, so both
// are refused.
std::optional<QTime> ScheduleEntry::timeOfDay() const {
    QList<int> numbers;
    for (const QString& piece : time.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (std::optional<int> number = strictInteger(piece))
            numbers.append(*number);
    // Out of range it names no time of day: carried into days, "3000000:00"
    // would be centuries away.
    if (numbers.size() != 2 || !QTime::isValid(numbers[0], numbers[1], 0))
        return std::nullopt;
    return QTime(numbers[0], numbers[1]);
}

// The time is set on today's local date and moved a day on when it is not after now, so an equal
// moment gives 86400 and not 0. Example: at 14:00 local, "09:30" has passed, so the next one is
// tomorrow, 19.5 hours later, which is 70200 seconds. A date and time that make no valid local
// moment fall back to the hour.
double ScheduleEntry::secondsUntilNext(const QDateTime& now) const {
    const std::optional<QTime> at = timeOfDay();
    if (!at)
        return 3600;
    const QDateTime local = now.toLocalTime();
    QDateTime next(local.date(), *at);
    if (!next.isValid())
        return 3600;
    if (next <= local)
        next = next.addDays(1);
    return local.msecsTo(next) / 1000.0;
}
