/*
 * Checks how CharacterTriggerConfig reads and writes triggers.json in a character folder under a
 * temporary home, and how ScheduleEntry turns a time of day into seconds to wait. The load cases
 * show that any invalid part, even deep inside one trigger, discards the whole file and yields the
 * default, while unknown keys and null values are ignored. Saving writes sorted keys, keeps
 * identifiers in upper case and keeps a copy of a broken file it overwrites. The schedule tests
 * pin down which time texts count as readable and what an unreadable one waits.
 */
#include "triggers/character_trigger_config.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Upper-case identifiers, so the round-trip test can tell whether saving keeps their case.
const char* kTriggerId = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
const char* kEntryId = "11111111-2222-3333-4444-555555555555";
const char* kConversationId = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

class TriggerConfigFile : public ::testing::Test {
protected:
    // Each test starts with the character folder present, since save() never creates it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }

    QString folder() const { return home.filePath(QStringLiteral(".zuvapp/characters/Zuv")); }

    void writeFile(const QByteArray& bytes) const {
        QFile file(QDir(folder()).filePath(QStringLiteral("triggers.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QByteArray readFile() const {
        QFile file(QDir(folder()).filePath(QStringLiteral("triggers.json")));
        // A missing file reads as an empty array, which no check here mistakes for content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome home;
};

// Every field is set away from its default, and several values are fractional, so a round trip
// that dropped a field or rounded a number would compare unequal.
CharacterTriggerConfig sampleConfig() {
    CharacterTriggerConfig config;
    config.enabled = false;
    config.startupGreeting = true;
    config.startupGreetingDelay = 2.5;
    TriggerConfig trigger;
    trigger.id = QUuid::fromString(QLatin1String(kTriggerId));
    trigger.type = TriggerConfig::TriggerType::scheduled;
    trigger.minIntervalMinutes = 10;
    trigger.maxIntervalMinutes = 30.5;
    trigger.schedule = {
        {QUuid::fromString(QLatin1String(kEntryId)), QStringLiteral("09:00"), QStringLiteral("morning")}};
    config.triggers = {trigger};
    ConversationConfig conversation;
    conversation.id = QUuid::fromString(QLatin1String(kConversationId));
    conversation.participantNames = {QStringLiteral("Zuv"), QStringLiteral("Ada")};
    conversation.contextTemplate = QStringLiteral("talk about tea");
    conversation.maxTurns = 4;
    conversation.pauseBetweenTurns = 1.5;
    conversation.minIntervalMinutes = 60;
    conversation.maxIntervalMinutes = 120;
    config.conversations = {conversation};
    return config;
}

TEST_F(TriggerConfigFile, MissingFileGivesEnabledDefault) {
    // A missing file gives the default configuration, which is enabled but sends no greeting.
    EXPECT_EQ(CharacterTriggerConfig::load(folder()), CharacterTriggerConfig::defaultConfig());
    EXPECT_TRUE(CharacterTriggerConfig::load(folder()).enabled);
}

struct LoadCase {
    const char* name;
    const char* json;
    bool enabled;
    bool greeting;
    bool isDefault;
};

class TriggerConfigLoad : public TriggerConfigFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(TriggerConfigLoad, Decodes) {
    writeFile(GetParam().json);
    const CharacterTriggerConfig config = CharacterTriggerConfig::load(folder());
    EXPECT_EQ(config.enabled, GetParam().enabled);
    EXPECT_EQ(config.startupGreeting, GetParam().greeting);
    // Each case compares against the whole default as well, so a file that keeps only its enabled
    // flag is told apart from one that was discarded.
    EXPECT_EQ(config == CharacterTriggerConfig::defaultConfig(), GetParam().isDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TriggerConfigLoad,
    ::testing::Values(
        LoadCase{"empty_object", "{}", true, false, true},
        LoadCase{"only_disabled", R"({"enabled": false})", false, false, false},
        LoadCase{"null_top_level_keys", R"({"enabled": null, "triggers": null, "startupGreeting": true})", true, true,
                 false},
        LoadCase{"unknown_keys_ignored", R"({"enabled": false, "colour": "red"})", false, false, false},
        LoadCase{"not_json", "{enabled", true, false, true}, LoadCase{"not_an_object", "[]", true, false, true},
        LoadCase{"wrong_type", R"({"enabled": "yes"})", true, false, true},
        LoadCase{"trigger_without_schedule",
                 R"({"enabled": false, "triggers": [{"id": "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "type": "random",
                     "minIntervalMinutes": 1, "maxIntervalMinutes": 2}]})",
                 true, false, true},
        LoadCase{"unknown_trigger_type",
                 R"({"enabled": false, "triggers": [{"id": "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0", "type": "daily",
                     "minIntervalMinutes": 1, "maxIntervalMinutes": 2, "schedule": []}]})",
                 true, false, true},
        LoadCase{"malformed_uuid",
                 R"({"enabled": false, "triggers": [{"id": "not-a-uuid", "type": "random",
                     "minIntervalMinutes": 1, "maxIntervalMinutes": 2, "schedule": []}]})",
                 true, false, true},
        LoadCase{"fractional_max_turns",
                 R"({"enabled": false, "conversations": [{"id": "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
                     "participantNames": ["A", "B"], "contextTemplate": "", "maxTurns": 2.5,
                     "pauseBetweenTurns": 1, "minIntervalMinutes": 1, "maxIntervalMinutes": 2}]})",
                 true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerConfigFile, SavedDefaultHasEveryKeySorted) {
    CharacterTriggerConfig::defaultConfig().save(folder());
    const QByteArray text = readFile();
    const QList<QByteArray> keys = {"\"conversations\"", "\"enabled\"", "\"startupGreeting\"",
                                    "\"startupGreetingDelay\"", "\"triggers\""};
    // Starting at -1 also asserts that the first key is found, since a missing key's indexOf() of
    // -1 is never greater than the previous position.
    qsizetype last = -1;
    for (const QByteArray& key : keys) {
        const qsizetype at = text.indexOf(key);
        ASSERT_GT(at, last) << key.constData() << " in\n" << text.constData();
        last = at;
    }
    // An empty list is still written, with a space after the colon.
    EXPECT_TRUE(text.contains("\"conversations\": []")) << text.constData();
}

TEST_F(TriggerConfigFile, RoundTripKeepsEverythingWithUpperCaseIds) {
    const CharacterTriggerConfig config = sampleConfig();
    config.save(folder());
    EXPECT_EQ(CharacterTriggerConfig::load(folder()), config);
    EXPECT_TRUE(readFile().contains(kTriggerId));
    EXPECT_TRUE(readFile().contains("\"contextTemplate\""));
}

TEST_F(TriggerConfigFile, SavingOverBrokenFileKeepsACopy) {
    writeFile("{broken");
    sampleConfig().save(folder());
    // The broken file is copied to a name starting triggers.json.corrupt- before being
    // overwritten, and exactly one such copy is made.
    const QStringList copies = QDir(folder()).entryList({QStringLiteral("triggers.json.corrupt-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(QDir(folder()).filePath(copies.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{broken"));
}

TEST_F(TriggerConfigFile, SaveNeverCreatesTheFolder) {
    const QString missing = home.filePath(QStringLiteral(".zuvapp/characters/Nobody"));
    // A folder that does not exist stays missing; the save does not create it.
    sampleConfig().save(missing);
    EXPECT_FALSE(QDir(missing).exists());
}

struct NextCase {
    const char* time;
    const char* now;
    double seconds;
};

class ScheduleEntryNext : public ::testing::TestWithParam<NextCase> {};

TEST_P(ScheduleEntryNext, Waits) {
    const QDateTime now = QDateTime::fromString(QLatin1String(GetParam().now), Qt::ISODate);
    const ScheduleEntry entry{QUuid::createUuid(), QLatin1String(GetParam().time), QString()};
    EXPECT_DOUBLE_EQ(entry.secondsUntilNext(now), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Times, ScheduleEntryNext,
    ::testing::Values(NextCase{"07:00", "2026-03-10T06:59:30", 30}, NextCase{"07:00", "2026-03-10T07:00:00", 86400},
                      NextCase{"7:5", "2026-03-10T07:00:00", 300}, NextCase{"09:30:00", "2026-03-10T07:00:00", 3600},
                      NextCase{"", "2026-03-10T07:00:00", 3600}, NextCase{"09:xx:30", "2026-03-10T09:00:00", 1800},
                      NextCase{"09:30 ", "2026-03-10T07:00:00", 3600}, NextCase{"25:00", "2026-03-10T07:00:00", 3600},
                      NextCase{"3000000:00", "2026-03-10T07:00:00", 3600}));

TEST(ScheduleEntryTimes, OnlyTimesOfTheDayAreReadable) {
    // Hours run 0 to 23 and minutes 0 to 59, and a leading plus is accepted where a minus is not;
    // a seconds part of digits is rejected, while a non-numeric middle part as in "09:xx:30" is
    // accepted.
    const std::pair<const char*, bool> cases[] = {
        {"00:00", true},           {"23:59", true},  {"7:5", true},         {"+7:05", true},  {"09:xx:30", true},
        {"24:00", false},          {"23:60", false}, {"3000000:00", false}, {"-1:00", false}, {"12:-1", false},
        {"99999999999:00", false}, {"9am", false},   {"09:30:00", false},   {"", false},
    };
    for (const auto& [time, readable] : cases)
        EXPECT_EQ((ScheduleEntry{QUuid::createUuid(), QString::fromUtf8(time), QString()}.isReadable()), readable)
            << time;
}

TEST(ScheduleEntryDaylightSaving, KeepsLocalTimeAcrossTheChange) {
    // TZ is changed and tzset() called so that local time follows Berlin rules; the earlier value
    // is put back at the end.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Clocks go forward at 02:00 on 29 March 2026 in Berlin: that day has 23 hours.
    const QDateTime now(QDate(2026, 3, 28), QTime(8, 0));
    const ScheduleEntry entry{QUuid::createUuid(), QStringLiteral("07:00"), QString()};
    // From 08:00 on the 28th to 07:00 on the 29th is 23 hours on the clock, but the skipped hour
    // leaves 22 hours of real time.
    EXPECT_DOUBLE_EQ(entry.secondsUntilNext(now), 22 * 3600.0);
    qputenv("TZ", oldTz);
    tzset();
}

}  // namespace
