/*
 * Drives TriggerEngine through a fake environment where every sleep is recorded, and where random
 * draws return the midpoint of their range. While a budget lasts, each sleep passes at once and
 * moves a fake clock forward. Each test starts the engine with per-character trigger, conversation
 * or greeting configs, then lets the coroutines run until a given number of sleeps were asked for.
 * It then checks the recorded sleep lengths in seconds, which think and conversation callbacks
 * fired, and the lines in the shared log store. Tests that loop over cases stop the engine after
 * each case, and starting again replaces the previous configs and callback.
 */
#include "triggers/trigger_engine.h"

#include "characters/character_store.h"
#include "core/one_shot.h"
#include "core/sleep.h"
#include "state/app_settings.h"
#include "state/log_store.h"
#include "support/log_capture.h"
#include "support/memory_call_detector.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

using std::chrono::milliseconds;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The engine's world: sleeps are recorded and pass at once (moving the clock
// on) until the budget is spent, after which they wait for cancellation;
// draws return the middle of their range.
class FakeWorld {
public:
    // The lambdas capture this, so the world must outlive any engine built from it; the fixture
    // declares world before engine, so the engine is destroyed first.
    TriggerEngine::Environment environment() {
        return {[this](milliseconds duration, CancelToken token) { return sleep(duration, std::move(token)); },
                [this](double low, double high) {
                    // Each draw is logged and answered with its midpoint, so a range of 10 to 30
                    // gives 20, the first wait every random trigger gets here.
                    draws.append({low, high});
                    return (low + high) / 2;
                },
                [this] { return now; },
                [this] { return lidClosed; },
                [this] { return quitting; },
                detector};
    }

    // A local date at noon. Each sleep that passes adds its length, so scheduled waits are
    // computed from the moved clock.
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    // Counts how many more sleeps may pass. At zero the next sleep hangs until its token is
    // cancelled, which lets each test halt the engine at a known point.
    int budget = 0;
    std::vector<double> sleeps;  // seconds asked for, in order
    // Low and high bounds of each draw, in order.
    QList<std::pair<double, double>> draws;
    bool lidClosed = false;
    bool quitting = false;
    // Shared with the engine through the environment, so tests can set microphone and camera use
    // and count camera queries.
    std::shared_ptr<MemoryCallDetector> detector = std::make_shared<MemoryCallDetector>();

private:
    QCoro::Task<bool> sleep(milliseconds duration, CancelToken token) {
        sleeps.push_back(double(duration.count()) / 1000);
        if (budget == 0)
            co_return (co_await OneShot<bool>().wait(token)).value_or(false);
        --budget;
        // Moving the clock by the asked duration is what lets a time due right after another get a
        // wait of zero.
        now = now.addMSecs(duration.count());
        // Even a zero-length sleep yields to the event loop before the engine goes on.
        co_return co_await sleepFor(milliseconds(0), token);
    }
};

struct Think {
    QString character;
    QString context;
};

struct Conversation {
    QStringList names;
    QString context;
    qint64 maxTurns;
    double pause;
};

// With no gate the returned task finishes at once. With one, the think stays in progress until the
// test fulfils it.
QCoro::Task<> finishWhen(std::shared_ptr<OneShot<bool>> gate) {
    if (gate)
        co_await *gate;
}

class TriggerEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log store is shared, so it is emptied before each test.
        LogStore::shared()->setEntries({});
        zuv = store.createCharacter(QStringLiteral("Zuv2"));
        ann = store.createCharacter(QStringLiteral("Ann"));
        bob = store.createCharacter(QStringLiteral("Bob"));
        ASSERT_TRUE(zuv && ann && bob);
    }

    TriggerEngine::Callback thinkCallback() {
        return [this](std::shared_ptr<Character> character, QString context) {
            thinks.append({character->name(), context});
            // Records the call, then returns a task tied to the fixture's gate so a test can hold
            // a think open.
            return finishWhen(gate);
        };
    }
    TriggerEngine::ConversationCallback conversationCallback() {
        return [this](QList<std::shared_ptr<Character>> participants, QString context, qint64 turns, double pause) {
            QStringList names;
            for (const auto& participant : participants)
                names.append(participant->name());
            conversations.append({names, context, turns, pause});
        };
    }
    void start(const TriggerEngine::CharacterConfigs& characters) {
        engine.start(characters, &settings, &store, thinkCallback(), conversationCallback());
    }
    // Lets the tasks run until `count` sleeps were asked for, and a little more.
    bool runUntilSleeps(size_t count) {
        // Waits up to 2 s for the count, then 20 ms more, so that a firing or log line following
        // the last requested sleep is seen.
        const bool reached = waitUntil([&] { return world.sleeps.size() >= count; }, 2000);
        QTest::qWait(20);
        return reached;
    }
    static QStringList appLog() {
        QStringList messages;
        for (const LogEntry& entry : LogStore::shared()->entries())
            messages.append(entry.message);
        return messages;
    }
    static bool logged(const QString& message) { return appLog().contains(message); }

    static TriggerConfig random(double minMinutes, double maxMinutes) {
        // The type is left at its default, which the engine logs as a random trigger.
        TriggerConfig trigger;
        trigger.id = QUuid::createUuid();
        trigger.minIntervalMinutes = minMinutes;
        trigger.maxIntervalMinutes = maxMinutes;
        return trigger;
    }
    static TriggerConfig scheduled(const QString& time, const QString& context = QStringLiteral("tea time")) {
        TriggerConfig trigger;
        trigger.id = QUuid::createUuid();
        trigger.type = TriggerConfig::TriggerType::scheduled;
        trigger.schedule = {{QUuid::createUuid(), time, context}};
        return trigger;
    }
    // The defaults give a 1 to 3 minute range, so with midpoint draws each interval is 2 minutes,
    // 120 s.
    static ConversationConfig conversation(QStringList names, double minMinutes = 1, double maxMinutes = 3) {
        ConversationConfig config;
        config.id = QUuid::createUuid();
        config.participantNames = std::move(names);
        config.contextTemplate = QStringLiteral("talk about tea");
        config.maxTurns = 4;
        config.pauseBetweenTurns = 1.5;
        config.minIntervalMinutes = minMinutes;
        config.maxIntervalMinutes = maxMinutes;
        return config;
    }
    TriggerEngine::CharacterConfigs withTriggers(QList<TriggerConfig> triggers) const {
        CharacterTriggerConfig config;
        config.triggers = std::move(triggers);
        return {{zuv, config}};
    }
    TriggerEngine::CharacterConfigs withConversations(QList<ConversationConfig> conversations) const {
        CharacterTriggerConfig config;
        config.conversations = std::move(conversations);
        return {{ann, config}};
    }
    TriggerEngine::CharacterConfigs withGreeting(double delaySeconds) const {
        CharacterTriggerConfig config;
        config.startupGreeting = true;
        config.startupGreetingDelay = delaySeconds;
        return {{zuv, config}};
    }

    // Members build in order: the temporary home before settings and store, and the world before
    // the engine whose environment refers to it.
    TempHome home;
    AppSettings settings;
    CharacterStore store;
    std::shared_ptr<Character> zuv, ann, bob;
    FakeWorld world;
    TriggerEngine engine{world.environment()};
    QList<Think> thinks;
    QList<Conversation> conversations;
    // Null by default, so every think task completes at once.
    std::shared_ptr<OneShot<bool>> gate;
};

TEST_F(TriggerEngineTest, FirstWaitsAndIntervals) {
    const double year = 365.0 * 24 * 3600;
    const struct {
        const char* name;
        TriggerConfig trigger;
        std::vector<double> sleeps;
    } cases[] = {
        {"random 2 to 5 minutes", random(2, 5), {20, 210, 210}},
        {"equal bounds", random(3, 3), {20, 180, 180}},
        {"zero minutes become one", random(0, 0), {20, 60, 60}},
        {"a second becomes a minute", random(0, 1.0 / 60), {20, 60, 60}},
        {"a huge interval becomes a year", random(1e12, 1e12), {20, year, year}},
    };
    // Budget 2 lets the 20 s first wait and one interval pass. The trigger then fires once and the
    // third sleep hangs, so {20, 210, 210} reads as first wait, interval, next interval. Intervals
    // are held between one minute and a year, so 0 and one second both give 60 s.
    for (const auto& c : cases) {
        thinks.clear();
        world.sleeps.clear();
        world.budget = 2;
        start(withTriggers({c.trigger}));
        ASSERT_TRUE(runUntilSleeps(3)) << c.name;
        EXPECT_EQ(world.sleeps, c.sleeps) << c.name;
        // The first wait comes from a 10 to 30 draw whatever the trigger's own interval is.
        EXPECT_EQ(world.draws.first(), std::make_pair(10.0, 30.0)) << c.name;
        ASSERT_EQ(thinks.size(), 1) << c.name;
        EXPECT_EQ(thinks[0].context, TriggerEngine::randomContext);
        engine.stop();
        world.draws.clear();
    }
    // Only the first case logs 3.5 min; these checks pass because the log is not cleared between
    // cases.
    EXPECT_TRUE(logged(QStringLiteral("⏱ Random trigger for Zuv2 in 3.5 min")));
    EXPECT_TRUE(logged(QStringLiteral("🎲 Random trigger fired for Zuv2")));
}

TEST_F(TriggerEngineTest, ConversationTriggerWaitsThenStartsAndGoesOnAtOnce) {
    // Budget 3 lets the 30 s first wait and two 120 s intervals pass, so two conversations start
    // and the fourth sleep hangs. The callback returns nothing to wait on, so each next interval
    // begins at once.
    world.budget = 3;
    start(withConversations({conversation({QStringLiteral("Ann"), QStringLiteral("Bob")})}));
    ASSERT_TRUE(runUntilSleeps(4));
    EXPECT_EQ(world.sleeps, (std::vector<double>{30, 120, 120, 120}));
    // A conversation's first wait comes from a 15 to 45 draw, 30 s here.
    EXPECT_EQ(world.draws.first(), std::make_pair(15.0, 45.0));
    ASSERT_EQ(conversations.size(), 2);
    EXPECT_EQ(conversations[0].names, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(conversations[0].context, QStringLiteral("talk about tea"));
    EXPECT_EQ(conversations[0].maxTurns, 4);
    EXPECT_EQ(conversations[0].pause, 1.5);
    EXPECT_TRUE(logged(QStringLiteral("⏱ Conversation trigger (Ann & Bob) in 2.0 min")));
    EXPECT_TRUE(logged(QStringLiteral("💬 Conversation trigger fired: Ann & Bob")));
}

TEST_F(TriggerEngineTest, ScheduledEntriesWaitForTheirLocalTimeThenForTheNextDay) {
    // The fake clock gives local times, so TZ is set to Berlin and tzset makes the C library read
    // it. The old value is restored after the cases.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const struct {
        const char* name;
        QDateTime now;
        const char* time;
        std::vector<double> sleeps;
    } cases[] = {
        {"due in 30 s", QDateTime(QDate(2026, 6, 1), QTime(6, 59, 30)), "07:00", {30, 86400}},
        {"across midnight", QDateTime(QDate(2026, 6, 1), QTime(23, 50)), "00:10", {1200, 86400}},
        {"spring forward: a day of 23 hours", QDateTime(QDate(2026, 3, 28), QTime(6, 59, 30)), "07:00", {30, 82800}},
        {"fall back: a day of 25 hours", QDateTime(QDate(2026, 10, 24), QTime(6, 59, 30)), "07:00", {30, 90000}},
        {"single digits", QDateTime(QDate(2026, 6, 1), QTime(7, 0)), "7:5", {300, 86400}},
    };
    // Budget 1 lets the wait for the time pass and the entry fire; the next wait, for the same
    // time tomorrow, then hangs. That second wait follows the real length of the day: 86400 s
    // normally, 82800 s across a spring-forward night and 90000 s across a fall-back night. 23:50
    // to 00:10 is 1200 s, and "7:5" parses as 07:05, 300 s after 07:00.
    for (const auto& c : cases) {
        thinks.clear();
        world.sleeps.clear();
        world.now = c.now;
        world.budget = 1;
        start(withTriggers({scheduled(QString::fromUtf8(c.time))}));
        ASSERT_TRUE(runUntilSleeps(2)) << c.name;
        EXPECT_EQ(world.sleeps, c.sleeps) << c.name;
        ASSERT_EQ(thinks.size(), 1) << c.name;
        EXPECT_EQ(thinks[0].context, QStringLiteral("tea time"));
        engine.stop();
    }
    qputenv("TZ", oldTz);
    tzset();
    // The first case's 30 s wait is logged as 0.5 min.
    EXPECT_TRUE(logged(QStringLiteral("⏱ Scheduled trigger for Zuv2 (07:00) in 0.5 min")));
    EXPECT_TRUE(logged(QStringLiteral("📅 Scheduled trigger fired for Zuv2: tea time")));
}

TEST_F(TriggerEngineTest, ACharactersTimesTakeTurnsNoneLostToAnother) {
    TriggerConfig first = scheduled(QStringLiteral("07:00"));
    first.schedule.append({QUuid::createUuid(), QStringLiteral("07:01"), QStringLiteral("a minute later")});
    first.schedule.append({QUuid::createUuid(), QStringLiteral("06:00"), QStringLiteral("early")});
    const TriggerConfig second = scheduled(QStringLiteral("07:00"), QStringLiteral("same time"));
    world.now = QDateTime(QDate(2026, 6, 1), QTime(6, 59, 30));
    // From 06:59:30, a 30 s wait reaches 07:00 and the first trigger's entry fires. The second
    // trigger's 07:00 then gets a 0 s wait, and 60 s more reaches 07:01. Then 82740 s runs from
    // 07:01 to 06:00, and the fifth sleep, 3600 s to 07:00, hangs.
    world.budget = 4;
    start(withTriggers({first, second}));
    ASSERT_TRUE(runUntilSleeps(5));
    // The second 07:00 is due at once after the first; 06:00 comes tomorrow.
    EXPECT_EQ(world.sleeps, (std::vector<double>{30, 0, 60, 82740, 3600}));
    QStringList contexts;
    for (const Think& think : thinks)
        contexts.append(think.context);
    EXPECT_EQ(contexts, (QStringList{QStringLiteral("tea time"), QStringLiteral("same time"),
                                     QStringLiteral("a minute later"), QStringLiteral("early")}));
    // Two triggers for one character still count as two.
    EXPECT_TRUE(logged(QStringLiteral("Started 2 trigger(s)")));
}

TEST_F(TriggerEngineTest, AScheduleOfAnyLengthHoldsOneTimer) {
    // Counts this process's open descriptors under /proc/self/fd, so this check relies on that
    // folder existing.
    const auto openDescriptors = [] {
        const QDir folder(QStringLiteral("/proc/self/fd"));
        return folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    };
    // Real boot-time waits; the nearest time is 0.2 s away.
    TriggerEngine::Environment environment = TriggerEngine::systemEnvironment();
    // A fixed clock 0.2 s before 07:00, so the real waits are measured from this instant.
    environment.now = [] { return QDateTime(QDate(2026, 6, 1), QTime(6, 59, 59, 800)); };
    environment.callDetector = nullptr;
    TriggerEngine realEngine(environment);
    TriggerConfig trigger = scheduled(QStringLiteral("07:30"), QStringLiteral("first"));
    // Adds 1099 more entries a minute apart from 07:31, wrapping past midnight. The 07:00 entry
    // then goes into the middle of the list, so finding the nearest time cannot rely on list
    // order.
    for (int index = 1; index < 1100; ++index) {
        const QString time = QTime(7, 0).addSecs(60 * (index + 30)).toString(QStringLiteral("HH:mm"));
        trigger.schedule.append({QUuid::createUuid(), time, QStringLiteral("later")});
    }
    trigger.schedule.insert(550, {QUuid::createUuid(), QStringLiteral("07:00"), QStringLiteral("nearest")});
    const qsizetype before = openDescriptors();
    realEngine.start(withTriggers({trigger}), &settings, &store, thinkCallback(), conversationCallback());
    // Starting may open at most one descriptor, however many entries there are.
    EXPECT_LE(openDescriptors(), before + 1);
    ASSERT_TRUE(waitUntil([&] { return !thinks.isEmpty(); }, 5000));
    EXPECT_EQ(thinks.size(), 1);
    // Only the nearest entry fires within the 5 s wait.
    EXPECT_EQ(thinks[0].context, QStringLiteral("nearest"));
    realEngine.stop();
}

TEST_F(TriggerEngineTest, CallsComeBeforeTheLidAndNameTheirDevice) {
    const struct {
        bool micSwitch, micInUse, cameraSwitch, cameraInUse, lidClosed;
        const char* line;  // nullptr: the trigger fired
        int cameraQueries;
    } cases[] = {
        {true, true, true, true, true, "🔇 Suppressed random trigger for Zuv2 — microphone in use", 0},
        {false, true, true, true, false, "🔇 Suppressed random trigger for Zuv2 — camera in use", 1},
        {true, false, true, true, true, "🔇 Suppressed random trigger for Zuv2 — camera in use", 1},
        {false, true, false, true, true, "💤 Suppressed random trigger for Zuv2 — lid closed", 0},
        {true, false, false, true, false, nullptr, 0},
    };
    // Suppression is checked for the microphone, then the camera, then the lid, the first two only
    // when their switch is on. The first match is the single reason logged. Case one stops at the
    // microphone without querying the camera. Case three reaches the camera despite a closed lid.
    // Case four, with both switches off, falls through to the lid with no camera query.
    for (const auto& c : cases) {
        LogStore::shared()->setEntries({});
        thinks.clear();
        world.sleeps.clear();
        world.budget = 2;
        settings.setSuppressOnMicActive(c.micSwitch);
        settings.setSuppressOnCameraActive(c.cameraSwitch);
        world.detector->microphoneInUse = c.micInUse;
        world.detector->cameraInUse = c.cameraInUse;
        world.detector->cameraQueries = 0;
        world.lidClosed = c.lidClosed;
        start(withTriggers({random(1, 1)}));
        // random(1, 1) gives sleeps of 20 and 60 s; the firing is then checked while the third
        // sleep hangs.
        ASSERT_TRUE(runUntilSleeps(3));
        const QString line = c.line ? QString::fromUtf8(c.line) : QStringLiteral("🎲 Random trigger fired for Zuv2");
        EXPECT_TRUE(logged(line)) << line.toStdString() << "\n" << appLog().join('\n').toStdString();
        EXPECT_EQ(thinks.size(), c.line ? 0 : 1) << line.toStdString();
        EXPECT_EQ(world.detector->cameraQueries, c.cameraQueries) << line.toStdString();
        EXPECT_FALSE(c.line && appLog().filter(QStringLiteral("Suppressed")).size() != 1)
            << "one reason only: " << line.toStdString();
        engine.stop();
    }
}

TEST_F(TriggerEngineTest, ScheduledAndConversationFiringsAreSuppressedToo) {
    settings.setSuppressOnMicActive(true);
    world.detector->microphoneInUse = true;
    world.budget = 2;
    CharacterTriggerConfig config;
    config.triggers = {scheduled(QStringLiteral("12:01"))};
    config.conversations = {conversation({QStringLiteral("Ann"), QStringLiteral("Bob")})};
    // The conversation sits in Zuv2's config but names Ann and Bob. It is suppressed under the
    // same rules as the 12:01 entry, which is one minute after the fake noon.
    start({{zuv, config}});
    ASSERT_TRUE(runUntilSleeps(4));
    EXPECT_TRUE(logged(QStringLiteral("🔇 Suppressed scheduled trigger for Zuv2 (12:01) — microphone in use")));
    EXPECT_TRUE(thinks.isEmpty());
    world.budget = 6;
    world.detector->microphoneInUse = false;
    world.lidClosed = true;
    // Starting again without stop replaces the running tasks. With the microphone free and the lid
    // closed, the conversation is now suppressed for the lid.
    start({{zuv, config}});
    ASSERT_TRUE(waitUntil(
        [&] { return logged(QStringLiteral("💤 Suppressed conversation trigger (Ann & Bob) — lid closed")); }, 2000));
    EXPECT_TRUE(conversations.isEmpty());
}

TEST_F(TriggerEngineTest, InvalidValuesAreSkippedOrClamped) {
    const QString invalid = QStringLiteral("Trigger for Zuv2 skipped: invalid interval");
    const struct {
        const char* name;
        TriggerConfig trigger;
        QString line;
    } cases[] = {
        {"NaN", random(kNaN, 1), invalid},
        {"negative", random(-1, 2), invalid},
        {"minimum above maximum", random(5, 2), invalid},
        {"infinite", random(1, kInfinity), invalid},
        {"a time that is no time", scheduled(QStringLiteral("9am")),
         QStringLiteral("Schedule entry '9am' for Zuv2 ignored: not HH:mm")},
        {"three numbers", scheduled(QStringLiteral("09:30:00")),
         QStringLiteral("Schedule entry '09:30:00' for Zuv2 ignored: not HH:mm")},
        {"an hour past the day", scheduled(QStringLiteral("3000000:00")),
         QStringLiteral("Schedule entry '3000000:00' for Zuv2 ignored: not HH:mm")},
        {"midnight as 24:00", scheduled(QStringLiteral("24:00")),
         QStringLiteral("Schedule entry '24:00' for Zuv2 ignored: not HH:mm")},
        {"a minute past the hour", scheduled(QStringLiteral("23:60")),
         QStringLiteral("Schedule entry '23:60' for Zuv2 ignored: not HH:mm")},
        {"a negative hour", scheduled(QStringLiteral("-1:00")),
         QStringLiteral("Schedule entry '-1:00' for Zuv2 ignored: not HH:mm")},
    };
    // Each bad case logs its reason and asks for no sleep at all. A schedule entry must be hours 0
    // to 23 and minutes 0 to 59, so 24:00, 23:60, a negative hour and a seconds part are all
    // refused.
    for (const auto& c : cases) {
        LogStore::shared()->setEntries({});
        world.sleeps.clear();
        start(withTriggers({c.trigger}));
        QTest::qWait(20);
        EXPECT_TRUE(logged(c.line)) << c.name << "\n" << appLog().join('\n').toStdString();
        EXPECT_TRUE(world.sleeps.empty()) << c.name;
        engine.stop();
    }
    // A conversation whose minimum of 3 is above its maximum of 1 is skipped the same way, and no
    // trigger starts.
    start(withConversations({conversation({QStringLiteral("Ann"), QStringLiteral("Bob")}, 3, 1)}));
    EXPECT_TRUE(logged(QStringLiteral("Trigger for Ann & Bob skipped: invalid interval")));
    EXPECT_TRUE(logged(QStringLiteral("Started 0 trigger(s)")));
}

TEST_F(TriggerEngineTest, ConversationTurnsAndPausesAreClamped) {
    const struct {
        qint64 turns;
        double pause;
        qint64 expectedTurns;
        double expectedPause;
    } cases[] = {{-5, -1, 0, 0}, {1000, 500, 100, 60}, {4, 1.5, 4, 1.5}, {3, kNaN, 3, 0}};
    // Turns are held between 0 and 100 and pauses between 0 and 60 s, with a NaN pause taken as 0.
    // Budget 2 lets the first wait and one interval pass, so one conversation starts.
    for (const auto& c : cases) {
        conversations.clear();
        world.budget = 2;
        ConversationConfig config = conversation({QStringLiteral("Ann"), QStringLiteral("Bob")});
        config.maxTurns = c.turns;
        config.pauseBetweenTurns = c.pause;
        start(withConversations({config}));
        ASSERT_TRUE(waitUntil([&] { return !conversations.isEmpty(); }, 2000)) << c.turns;
        EXPECT_EQ(conversations[0].maxTurns, c.expectedTurns);
        EXPECT_EQ(conversations[0].pause, c.expectedPause);
        engine.stop();
    }
}

TEST_F(TriggerEngineTest, ConversationIdsAndParticipants) {
    // The same config, with one id, is given to both Ann and Bob, and it lists Ann twice.
    ConversationConfig shared = conversation({QStringLiteral("Ann"), QStringLiteral("Ann")});
    CharacterTriggerConfig annConfig;
    annConfig.conversations = {shared};
    CharacterTriggerConfig bobConfig;
    bobConfig.conversations = {shared, conversation({QStringLiteral("Ann"), QStringLiteral("Nobody")})};
    // Captures messages logged under the TriggerEngine category, where the missing-participant
    // error goes.
    LogCapture log;
    world.budget = 4;
    // The shared conversation gets one task and 'Ann & Nobody' gets a second. Only the first
    // fires, since Nobody is not in the store and two found characters are needed.
    start({{ann, annConfig}, {bob, bobConfig}});
    EXPECT_TRUE(logged(QStringLiteral("Started 2 trigger(s)"))) << "one task per distinct conversation";
    ASSERT_TRUE(runUntilSleeps(5));
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations[0].names, (QStringList{QStringLiteral("Ann"), QStringLiteral("Ann")}));
    EXPECT_TRUE(log.errors(QStringLiteral("TriggerEngine"))
                    .contains(QStringLiteral(
                        "[ConversationTrigger] Not enough participants found for 'Ann & Nobody' — need 2+, got 1")));
}

TEST_F(TriggerEngineTest, StartingWithNothingStillRunsAndStopsAreAnnounced) {
    QSignalSpy running(&engine, &TriggerEngine::isRunningChanged);
    start({});
    EXPECT_TRUE(engine.isRunning());
    EXPECT_TRUE(logged(QStringLiteral("Started 0 trigger(s)")));
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    EXPECT_TRUE(logged(QStringLiteral("All triggers stopped")));
    // One change for start and one for stop, even with no triggers.
    EXPECT_EQ(running.size(), 2);
}

TEST_F(TriggerEngineTest, StopDuringAThinkLetsItEndWithoutAnotherFiring) {
    gate = std::make_shared<OneShot<bool>>();
    world.budget = 5;
    start(withTriggers({random(1, 1)}));
    // The unfulfilled gate holds the think open when stop is called.
    ASSERT_TRUE(waitUntil([&] { return thinks.size() == 1; }, 2000));
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
    const size_t sleepsBefore = world.sleeps.size();
    // Letting the held think end after stop must not start another wait or firing.
    gate->fulfil(true);
    QTest::qWait(50);
    EXPECT_EQ(world.sleeps.size(), sleepsBefore);
    EXPECT_EQ(thinks.size(), 1);
}

TEST_F(TriggerEngineTest, GreetingsWithoutDelayGoOutAfterTheCallReturns) {
    start(withGreeting(0));
    // A negative delay is treated as none, so no sleep is asked for. The greeting is still
    // delivered later from the event loop, not during this call.
    engine.fireStartupGreetings(withGreeting(-3));
    EXPECT_TRUE(thinks.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return thinks.size() == 1; }, 2000));
    EXPECT_EQ(thinks[0].context, TriggerEngine::startupContext);
    EXPECT_TRUE(world.sleeps.empty());
}

TEST_F(TriggerEngineTest, GreetingDelaysAreClamped) {
    const struct {
        double delay;
        std::vector<double> sleeps;
    } cases[] = {{2.5, {2.5}}, {1e12, {86400}}, {kInfinity, {86400}}, {kNaN, {}}, {0, {}}};
    // Delays are capped at a day, 86400 s, while NaN and 0 ask for no sleep. Budget 1 lets the
    // single greeting sleep pass.
    for (const auto& c : cases) {
        world.sleeps.clear();
        world.budget = 1;
        start(withGreeting(c.delay));
        engine.fireStartupGreetings(withGreeting(c.delay));
        QTest::qWait(20);
        EXPECT_EQ(world.sleeps, c.sleeps) << c.delay;
    }
}

TEST_F(TriggerEngineTest, AGreetingCutShortGoesThroughTheCurrentCallbackUnlessTheAppQuits) {
    // Budget 0 makes the 100 s greeting wait hang.
    start(withGreeting(100));
    engine.fireStartupGreetings(withGreeting(100));
    QList<Think> newer;
    // The restart with a new callback cuts the waiting greeting short. It is then delivered
    // through this newer callback, not the one it was queued with.
    engine.start(withGreeting(100), &settings, &store,
                 [&newer](std::shared_ptr<Character> character, QString context) {
                     newer.append({character->name(), context});
                     return finishWhen({});
                 },
                 {});
    ASSERT_TRUE(waitUntil([&] { return newer.size() == 1; }, 2000));
    EXPECT_TRUE(thinks.isEmpty()) << "the replaced callback is not used";

    engine.fireStartupGreetings(withGreeting(100));
    // With quitting set before stop, the greeting that stop cuts short is dropped.
    world.quitting = true;
    engine.stop();
    QTest::qWait(50);
    EXPECT_EQ(newer.size(), 1) << "no greeting once the app began to quit";
}

TEST_F(TriggerEngineTest, AGreetingWaitingWhenTheEngineGoesIsDropped) {
    auto owned = std::make_unique<TriggerEngine>(world.environment());
    owned->start(withGreeting(100), &settings, &store, thinkCallback(), {});
    owned->fireStartupGreetings(withGreeting(100));
    // Destroying the engine while the greeting waits drops it, and no think is recorded
    // afterwards.
    owned.reset();
    QTest::qWait(50);
    EXPECT_TRUE(thinks.isEmpty());
}

}  // namespace
