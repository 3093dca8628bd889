#include "llm/usage_tracker.h"

#include "support/blocked_folder.h"
#include "support/log_capture.h"
#include "support/plain_file.h"
#include "support/save_recovery.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <functional>
#include <tuple>

namespace {

using json = nlohmann::json;

class UsageTrackerTest : public ::testing::Test {
protected:
    QString usagePath() const { return home.filePath(QStringLiteral(".zuvapp/usage.json")); }
    QString pricingPath() const { return home.filePath(QStringLiteral(".zuvapp/model_pricing.json")); }
    TempHome home;
};

TEST_F(UsageTrackerTest, RecordsCallsThatUsedTokensAndSeedsPrices) {
    UsageTracker tracker;
    const json pricing = json::parse(readAll(pricingPath()).toStdString());
    EXPECT_EQ(pricing.size(), 5u);
    EXPECT_EQ(pricing["claude-sonnet-4-20250514"], json({{"inputPerMillion", 3.0}, {"outputPerMillion", 15.0}}));

    tracker.record(QStringLiteral("Zuv"), QStringLiteral("anthropic"), QStringLiteral("m"), 0, 0);
    EXPECT_TRUE(tracker.records().isEmpty());
    tracker.record(QStringLiteral("Zuv"), QStringLiteral("anthropic"), QStringLiteral("m"), 0, 12);
    ASSERT_EQ(tracker.records().size(), 1);

    const QByteArray file = readAll(usagePath());
    EXPECT_FALSE(file.contains('\n')) << "usage.json is compact";
    const json records = json::parse(file.toStdString());
    EXPECT_EQ(records[0]["outputTokens"], 12);
    EXPECT_TRUE(QString::fromStdString(records[0]["timestamp"].get<std::string>()).endsWith(QLatin1Char('Z')));

    UsageTracker reloaded;
    EXPECT_EQ(reloaded.records().size(), 1);
    reloaded.clearAll();
    EXPECT_EQ(readAll(usagePath()), "[]");
    EXPECT_EQ(UsageTracker().modelPricing(), UsageTracker::defaultPricing());
}

TEST_F(UsageTrackerTest, StatsSumPerCharacterDayAndModelWithCosts) {
    qputenv("TZ", "America/New_York");
    tzset();
    writeFile(usagePath(), R"([
      {"characterName":"Zuv","provider":"anthropic","model":"claude-sonnet-4-20250514","inputTokens":600000,"outputTokens":400000,"timestamp":"2026-03-10T03:30:00Z"},
      {"characterName":"Zuv","provider":"azureAnthropic","model":"claude-sonnet-4-20250514","inputTokens":400000,"outputTokens":600000,"timestamp":"2026-03-10T04:30:00Z"},
      {"characterName":"Kit","provider":"openAICompatible","model":"local-llama","inputTokens":5,"outputTokens":7,"timestamp":"2026-03-10T04:45:00Z"}])");
    UsageTracker tracker;
    const UsageStats stats = tracker.computeStats();
    qunsetenv("TZ");
    tzset();

    EXPECT_EQ(stats.recordCount, 3);
    EXPECT_EQ(stats.totalTokens, 2000012);
    EXPECT_EQ(stats.perCharacter.at(QStringLiteral("Zuv")).callCount, 2);
    EXPECT_EQ(stats.perCharacter.at(QStringLiteral("Kit")).totalTokens, 12);
    // 03:30Z and 04:30Z are 23:30 and 00:30 in New York: two days.
    EXPECT_EQ(stats.perDay.at(QStringLiteral("2026-03-09")).totalTokens, 1000000);
    EXPECT_EQ(stats.perDay.at(QStringLiteral("2026-03-10")).totalTokens, 1000012);
    const ModelUsageStats& sonnet = stats.perModel.at(QStringLiteral("claude-sonnet-4-20250514"));
    EXPECT_EQ(sonnet.provider, QStringLiteral("anthropic"));
    EXPECT_EQ(sonnet.callCount, 2);
    EXPECT_DOUBLE_EQ(sonnet.estimatedCost, 18.0);
    EXPECT_DOUBLE_EQ(stats.perModel.at(QStringLiteral("local-llama")).estimatedCost, 0.0);
    EXPECT_DOUBLE_EQ(stats.totalEstimatedCost, 18.0);

    tracker.setPricing(QStringLiteral("local-llama"), 0, 1000000);
    EXPECT_DOUBLE_EQ(tracker.computeStats().totalEstimatedCost, 18.0 + 7.0);
}

TEST_F(UsageTrackerTest, UnreadableFilesAreKeptAsideAndNotOverwritten) {
    writeFile(usagePath(), R"([{"characterName":"Zuv"}])");
    writeFile(pricingPath(), "{broken");
    UsageTracker tracker;
    EXPECT_TRUE(tracker.records().isEmpty());
    EXPECT_EQ(tracker.modelPricing(), UsageTracker::defaultPricing());
    const QDir data(home.filePath(QStringLiteral(".zuvapp")));
    ASSERT_EQ(data.entryList({QStringLiteral("usage.json.corrupt-*")}).size(), 1);
    EXPECT_EQ(readAll(data.filePath(data.entryList({QStringLiteral("usage.json.corrupt-*")}).first())),
              R"([{"characterName":"Zuv"}])");
    EXPECT_EQ(data.entryList({QStringLiteral("model_pricing.json.corrupt-*")}).size(), 1);
    EXPECT_EQ(readAll(pricingPath()), "{broken") << "prices are written only when edited";
}

// One kind of change the tracker saves at once, made three times while its
// file cannot be written.
struct UsageChange {
    const char* name;
    void (*make)(UsageTracker& tracker, int n);
    const char* what;
    const char* file;
    // Whether the file holds all three changes.
    bool (*holdsAll)(const json& saved);
};

const UsageChange usageChanges[] = {
    {"Records",
     [](UsageTracker& tracker, int n) {
         tracker.record(QStringLiteral("Zuv"), QStringLiteral("anthropic"), QStringLiteral("m"), n, n);
     },
     "usage data", "usage.json", [](const json& saved) { return saved.is_array() && saved.size() == 3; }},
    {"Prices", [](UsageTracker& tracker, int n) { tracker.setPricing(QStringLiteral("model-%1").arg(n), n, n); },
     "model pricing", "model_pricing.json",
     [](const json& saved) { return saved.is_object() && saved.contains("model-1") && saved.contains("model-3"); }},
};

class UsageAfterAFailedSave : public UsageTrackerTest,
                              public ::testing::WithParamInterface<std::tuple<UsageChange, SaveRecovery>> {
protected:
    json saved() const {
        return json::parse(
            readAll(home.filePath(QStringLiteral(".zuvapp/") + QString::fromLatin1(change().file))).toStdString(),
            nullptr, false);
    }
    const UsageChange& change() const { return std::get<0>(GetParam()); }
};

TEST_P(UsageAfterAFailedSave, ChangesReachTheDiskOnceItTakesWrites) {
    UsageTracker tracker;
    LogCapture log;
    BlockedFolder blocked(home.filePath(QStringLiteral(".zuvapp")));
    for (int n = 1; n <= 3; ++n)
        change().make(tracker, n);
    const QStringList errors = log.errors("UsageTracker");
    EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.value(0).startsWith(QStringLiteral("Failed to save %1: ").arg(change().what)))
        << errors.value(0).toStdString();

    blocked.release();
    ASSERT_TRUE(recoverSave(std::get<1>(GetParam()), [&] { return change().holdsAll(saved()); })) << saved().dump();
    EXPECT_TRUE(
        log.infos("UsageTracker").contains(QStringLiteral("Saved %1 again after 3 failed tries").arg(change().what)))
        << log.infos("UsageTracker").join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, UsageAfterAFailedSave,
                         ::testing::Combine(::testing::ValuesIn(usageChanges),
                                            ::testing::Values(SaveRecovery::retry, SaveRecovery::quit)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    saveRecoveryName(std::get<1>(info.param));
                         });

}  // namespace
