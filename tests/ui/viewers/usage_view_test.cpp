/*
 * Tests the usage tab. UsageView's static helpers for number formatting, tooltips and 30-day
 * bucketing are called directly, and UsageBar's segment sizes are checked on their own. A full
 * view is then built over a UsageTracker that reads a usage.json written into a temporary home.
 * UsageViewTest writes that file in SetUp before it creates the tracker and the view, so both see
 * the records from the start. The view is checked through named children such as "card-<title>",
 * the row widgets and the "dailyChart".
 */
#include "ui/viewers/usage_view.h"

#include "support/temp_home.h"
#include "support/wait_until.h"
#include "ui/viewers/daily_usage_chart.h"
#include "ui/viewers/price_field.h"
#include "ui/viewers/stat_card.h"
#include "ui/viewers/usage_bar.h"
#include "ui/viewers/viewer_fixtures.h"

#include <gtest/gtest.h>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

#include <cmath>
#include <ctime>

using nlohmann::json;

namespace {

// Every record uses the same provider. Callers vary the character, model, token counts and time.
json record(const QString& character, const QString& model, std::int64_t in, std::int64_t out, const QDateTime& when) {
    return {{"characterName", character}, {"provider", "Anthropic"}, {"model", model},
            {"inputTokens", in},          {"outputTokens", out},     {"timestamp", when}};
}

TEST(UsageViewFormat, NumbersShortenToKAndM) {
    const QList<std::pair<std::int64_t, QString>> cases = {
        {0, "0"},         {999, "999"},      {1000, "1.0K"},    {1500, "1.5K"}, {999949, "999.9K"},   {999950, "1.0M"},
        {999999, "1.0M"}, {1000000, "1.0M"}, {2345678, "2.3M"}, {-5, "-5"},     {-250000, "-250000"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(UsageView::formatNumber(n), text) << n;
}

TEST(UsageViewFormat, DayTooltips) {
    // The tooltip shows only the month and day of the date. A day with no tokens reads "no usage"
    // and gives no counts.
    EXPECT_EQ(UsageView::dayTooltip({"2026-03-15", 800, 400, 1200}), "03-15: 1.2K tokens (800 in / 400 out)");
    EXPECT_EQ(UsageView::dayTooltip({"2026-03-16", 0, 0, 0}), "03-16: no usage");
}

// Records at the first and last half hour of local days, around a clock
// change and a month end, land on their own day and no day is lost or doubled.
TEST(UsageViewDays, ThirtyLocalDaysAcrossClockChangesAndMonthEnds) {
    // The zone stays set for every case below and is restored when this object leaves scope.
    const LocalTimeZone berlin("Europe/Berlin");
    struct Case {
        QDate today;
        QDate changeDay;
        QString first;
    };
    const QList<Case> cases = {
        {QDate(2026, 4, 10), QDate(2026, 3, 29), "2026-03-12"},   // spring forward, March ends
        {QDate(2026, 11, 5), QDate(2026, 10, 25), "2026-10-07"},  // fall back, October ends
        {QDate(2025, 3, 5), QDate(2025, 2, 28), "2025-02-04"},    // short February
    };
    // Each case gets a new temporary home, so records from the earlier cases are not read again.
    for (const Case& c : cases) {
        TempHome home;
        json records = json::array();
        // Three days each get a record at half past midnight and one at half past eleven at night.
        // Each busy day should total 10+20=30 input and 1+2=3 output, and exactly three days
        // should be busy.
        for (const QDate day : {c.changeDay, c.changeDay.addDays(1), c.today}) {
            records.push_back(record("Zuv", "m", 10, 1, QDateTime(day, QTime(0, 30))));
            records.push_back(record("Zuv", "m", 20, 2, QDateTime(day, QTime(23, 30))));
        }
        writeDataFile(home.path(), "usage.json", records);
        UsageTracker tracker;
        // "Today" is passed in directly, so the window is the 29 days before it plus that day,
        // whatever the real clock says.
        const QList<DayUsageStats> days = UsageView::buildLast30Days(tracker.computeStats(), c.today);
        ASSERT_EQ(days.size(), 30);
        EXPECT_EQ(days.first().date, c.first);
        EXPECT_EQ(days.last().date, c.today.toString("yyyy-MM-dd"));
        // Consecutive dates one calendar day apart show that the clock change neither skipped nor
        // repeated a day.
        for (int i = 1; i < days.size(); ++i)
            EXPECT_EQ(QDate::fromString(days[i - 1].date, "yyyy-MM-dd").addDays(1),
                      QDate::fromString(days[i].date, "yyyy-MM-dd"));
        int busy = 0;
        for (const DayUsageStats& day : days) {
            if (day.totalTokens == 0)
                continue;
            ++busy;
            EXPECT_EQ(day.inputTokens, 30) << day.date.toStdString();
            EXPECT_EQ(day.outputTokens, 3) << day.date.toStdString();
        }
        EXPECT_EQ(busy, 3) << c.today.toString().toStdString();
    }
}

// The tab stays open past midnight: the chart moves on to the new day, and
// a tab shown again on a later day starts with that day.
TEST(UsageViewDays, TheChartsLastDayFollowsTheClockPastMidnight) {
    TempHome home;
    const QDate day(2026, 3, 14);
    writeDataFile(home.path(), "usage.json", json::array({record("Zuv", "m", 10, 1, QDateTime(day, QTime(12, 0)))}));
    UsageTracker tracker;
    QDateTime now(day, QTime(23, 59, 59, 800));
    // The clock lambda captures `now` by reference, so setting `now` later changes what the view
    // reads. The first time is 200 ms before midnight.
    UsageView view(&tracker, nullptr, [&now] { return now; });
    view.show();
    auto* chart = view.findChild<DailyUsageChart*>("dailyChart");
    EXPECT_EQ(chart->days().last().date, "2026-03-14");

    now = QDateTime(day.addDays(1), QTime(0, 0, 0, 100));
    // Nothing prompts the view here, so it has to notice the new day on its own within 3 seconds.
    // The chart then starts 29 days earlier, and the earlier noon record sits at index 28 with
    // 10+1=11 tokens.
    EXPECT_TRUE(waitUntil([chart] { return chart->days().last().date == "2026-03-15"; }, 3000));
    EXPECT_EQ(chart->days().first().date, "2026-02-14");
    EXPECT_EQ(chart->days().at(28).totalTokens, 11);

    view.hide();
    now = QDateTime(day.addDays(3), QTime(9, 0));
    // Showing the view again refreshes the chart at once, with no wait, to the day three days on.
    view.show();
    EXPECT_EQ(chart->days().last().date, "2026-03-17");
}

TEST(UsageViewBars, StubsCountWithinTheWidth) {
    // The largest row fills the bar exactly; an empty row shows two stubs.
    const auto largest = UsageBar::segments(200, 300, 700, 1000, 2, 1);
    EXPECT_DOUBLE_EQ(largest.input + 1 + largest.output, 200);
    const auto empty = UsageBar::segments(200, 0, 0, 1000, 2, 1);
    EXPECT_DOUBLE_EQ(empty.input, 2);
    EXPECT_DOUBLE_EQ(empty.output, 2);
    // A width of 3 is smaller than two stubs plus the gap. The check allows a tolerance of 1e-9.
    const auto narrow = UsageBar::segments(3, 5, 5, 10, 2, 1);
    EXPECT_LE(narrow.input + narrow.output, 4 + 1e-9);
}

class UsageViewTest : public ::testing::Test {
protected:
    static constexpr int kRecords = 3000;

    // Three characters over 60 days; "Mika" and "Ari" end with equal totals.
    json fixture() const {
        // The 3000 records each have 1000 input and 200 output tokens. They are spread over 60
        // days, one minute before the day's current time, and three models take turns.
        json records = json::array();
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kRecords; ++i) {
            const QDateTime when = now.addSecs(-qint64(i % 60) * 86400 - 60);
            const QString model = i % 3 == 0 ? "claude-sonnet-4-20250514" : i % 3 == 1 ? "gpt-4o" : "local-model";
            records.push_back(record("Zuv", model, 1000, 200, when));
        }
        // The two extra records both total 1000 tokens. The second is inserted at position 1500
        // with the oldest time, so the reset date has to come from a scan of all records and not
        // from the first record.
        records.push_back(record("Mika", "gpt-4o", 500, 500, now.addDays(-2)));
        records.insert(records.begin() + 1500, record("Ari", "gpt-4o", 900, 100, oldest));
        return records;
    }

    StatCard* card(const char* title) const { return view->findChild<StatCard*>(QStringLiteral("card-") + title); }

    QStringList rowNames(const char* rowName) const {
        QStringList names;
        // Only rows visible within the view count. A row's name is the text of its first label.
        for (const QWidget* row : view->findChildren<QWidget*>(rowName)) {
            if (row->isVisibleTo(view.get()))
                names.append(row->findChild<QLabel*>()->text());
        }
        return names;
    }

    void SetUp() override {
        // The file must exist before the tracker is created. Showing the view at a fixed size
        // gives the bars and the chart real widths.
        writeDataFile(home.path(), "usage.json", fixture());
        tracker = std::make_unique<UsageTracker>();
        view = std::make_unique<UsageView>(tracker.get());
        view->resize(840, 700);
        view->show();
    }

    // Members are destroyed in reverse order, so the temporary home outlives the view and the
    // tracker.
    TempHome home;
    // This time lies before every generated record, which are all within 60 days of now.
    const QDateTime oldest = QDateTime(QDate(2024, 2, 29), QTime(12, 0));
    std::unique_ptr<UsageTracker> tracker;
    std::unique_ptr<UsageView> view;
};

TEST_F(UsageViewTest, SummarisesTheRecordFileOnce) {
    // The totals trace as follows. Input is 3,000,000+500+900 = 3,001,400, shown as "3.0M". Output
    // is 600,000+500+100 = 600,600, shown as "600.6K". The total is 3,602,000, shown as "3.6M",
    // over 3002 calls.
    EXPECT_EQ(view->statsComputations(), 1);
    EXPECT_EQ(card("Total Tokens")->subtitle(), QStringLiteral("%1 API calls").arg(kRecords + 2));
    EXPECT_EQ(card("Total Tokens")->value(), "3.6M");
    EXPECT_EQ(card("Input")->value(), "3.0M");
    EXPECT_EQ(card("Output")->value(), "600.6K");
    EXPECT_EQ(card("Est. Cost")->value(), QString::asprintf("$%.2f", view->stats().totalEstimatedCost));
    // The oldest record sits in the middle of the file.
    EXPECT_EQ(view->findChild<QLabel*>("resetDate")->text(), QLocale().toString(oldest.date(), QLocale::LongFormat));
    EXPECT_FALSE(view->findChild<QWidget*>("emptyState")->isVisible());

    // Painting reads the statistics; it never computes them again.
    view->grab();
    view->grab();
    EXPECT_EQ(view->statsComputations(), 1);
}

TEST_F(UsageViewTest, RowsWithEqualTotalsShowInNameOrder) {
    // The two characters tied at 1000 tokens follow the largest one, in name order.
    EXPECT_EQ(rowNames("characterRow"), QStringList({"Zuv", "Ari", "Mika"}));
    const auto rows = UsageView::characterRows(view->stats());
    EXPECT_EQ(rows[1].totalTokens, rows[2].totalTokens);
    // The first model by tokens; the unpriced one has no cost line.
    EXPECT_EQ(rowNames("modelRow").size(), 3);
    // Only the "local-model" row lacks a child named "cost".
    for (QWidget* row : view->findChildren<QWidget*>("modelRow")) {
        const bool unpriced = row->findChild<QLabel*>()->text() == "local-model";
        EXPECT_EQ(row->findChild<QLabel*>("cost") == nullptr, unpriced);
    }
    // The largest character's bar is filled, the others within their width.
    const QList<UsageBar*> bars = view->findChild<QWidget*>("section-BY CHARACTER")->findChildren<UsageBar*>();
    ASSERT_EQ(bars.size(), 3);
    for (const UsageBar* bar : bars)
        EXPECT_LE(bar->segments().input + 1 + bar->segments().output, bar->width() + 1e-6);
    EXPECT_NEAR(bars.first()->segments().input + 1 + bars.first()->segments().output, bars.first()->width(), 1e-6);
}

// Each bar's output rect must not start above the chart, and its input rect must not end below
// barHeight.
TEST_F(UsageViewTest, ChartShowsThirtyDaysWithTooltips) {
    auto* chart = view->findChild<DailyUsageChart*>("dailyChart");
    ASSERT_EQ(chart->days().size(), 30);
    EXPECT_EQ(chart->days().last().date, QDate::currentDate().toString("yyyy-MM-dd"));
    for (int i = 0; i < 30; ++i) {
        EXPECT_LE(chart->outputRect(i).top(), chart->outputRect(i).bottom());
        EXPECT_GE(chart->outputRect(i).top(), -1e-9);
        EXPECT_LE(chart->inputRect(i).bottom(), DailyUsageChart::barHeight);
    }
    const QList<int> indexes = {0, 29};
    for (const int index : indexes) {
        const QPoint centre = chart->barRect(index).center().toPoint();
        // A synthetic tooltip event at a bar's centre checks both the first and the last bar's
        // tooltip text.
        QHelpEvent help(QEvent::ToolTip, centre, chart->mapToGlobal(centre));
        QApplication::sendEvent(chart, &help);
        EXPECT_EQ(QToolTip::text(), UsageView::dayTooltip(chart->days().at(index)));
    }
    // A point just right of the first bar hits no bar, so the gaps between bars are not hits.
    EXPECT_EQ(chart->barAt(QPointF(chart->barRect(0).right() + 1, 10)), -1);
}

// Parsing follows the given locale. It trims spaces, accepts group separators, and rejects text,
// negatives, values beyond double range, empty text, NaN and infinity. The German cases swap the
// decimal and group marks.
TEST_F(UsageViewTest, PriceFieldsTakeOnlyFiniteNonNegativeNumbers) {
    struct Case {
        QString text;
        std::optional<double> price;
    };
    const QList<Case> english = {
        {"2.5", 2.5},
        {" 3 ", 3.0},
        {"0", 0.0},
        {"1,234.50", 1234.5},
        {"abc", std::nullopt},
        {"-1", std::nullopt},
        {"1e400", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const Case& c : english)
        EXPECT_EQ(PriceField::parsePrice(c.text, QLocale(QLocale::English, QLocale::UnitedStates)), c.price)
            << c.text.toStdString();
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(PriceField::parsePrice("2,50", german), 2.5);
    EXPECT_EQ(PriceField::parsePrice("1.234,5", german), 1234.5);
}

TEST_F(UsageViewTest, EditingAPriceKeepsTheOtherAndMarksBadInput) {
    QWidget* row = view->findChild<QWidget*>("priceRow-local-model");
    ASSERT_NE(row, nullptr);
    auto* input = row->findChild<PriceField*>("inputPrice");
    auto* output = row->findChild<PriceField*>("outputPrice");
    EXPECT_EQ(input->text(), QLocale().toString(0.0, 'f', 2));

    // Setting the input price leaves the output price at 0. The same row widget stays in place
    // afterwards, so the row is not rebuilt.
    input->setText(QLocale().toString(1.5, 'f', 2));
    emit input->editingFinished();
    ASSERT_EQ(tracker->modelPricing().count("local-model"), 1u);
    EXPECT_EQ(tracker->modelPricing().at("local-model"), (ModelPricing{1.5, 0}));
    EXPECT_EQ(view->findChild<QWidget*>("priceRow-local-model"), row);

    // Each rejected value marks the field and leaves the stored pricing as it was.
    for (const char* bad : {"lots", "-2", "1e400"}) {
        output->setText(bad);
        emit output->editingFinished();
        EXPECT_TRUE(output->isMarked()) << bad;
        EXPECT_EQ(tracker->modelPricing().at("local-model"), (ModelPricing{1.5, 0})) << bad;
    }
    output->setText(QLocale().toString(4.0, 'f', 2));
    emit output->editingFinished();
    EXPECT_FALSE(output->isMarked());
    EXPECT_EQ(tracker->modelPricing().at("local-model"), (ModelPricing{1.5, 4}));
    // There are three computations: the first load plus one for each of the two accepted prices.
    // The three rejected values add none.
    EXPECT_EQ(view->statsComputations(), 3);
}

TEST_F(UsageViewTest, ClearKeepsThePrices) {
    // The pricing is copied before clearing, so it can be compared after the records are gone.
    const auto prices = tracker->modelPricing();
    view->findChild<QPushButton*>("clearUsage")->click();

    EXPECT_TRUE(tracker->records().isEmpty());
    EXPECT_EQ(tracker->modelPricing(), prices);
    EXPECT_EQ(card("Total Tokens")->value(), "0");
    EXPECT_EQ(card("Total Tokens")->subtitle(), "0 API calls");
    EXPECT_EQ(card("Est. Cost")->value(), "$0.00");
    EXPECT_TRUE(view->findChild<QWidget*>("emptyState")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("resetLine")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("section-BY CHARACTER")->isVisible());
    EXPECT_FALSE(view->findChild<QWidget*>("section-MODEL PRICING")->isVisible());
    auto* chart = view->findChild<DailyUsageChart*>("dailyChart");
    // After clearing, the chart still holds its days, and every one of them is zero.
    for (const DayUsageStats& day : chart->days())
        EXPECT_EQ(day.totalTokens, 0);
}

}  // namespace
