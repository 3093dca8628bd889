#pragma once

#include "llm/usage_tracker.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class ClockTimer;
class DailyUsageChart;
class PriceField;
class QLabel;
class QVBoxLayout;
class StatCard;

// The Usage tab: token totals and estimated cost, usage by character, by
// model and by day, and the price table behind the estimate. The statistics
// are computed once per change of the records or the prices; painting only
// reads them.
class UsageView : public QWidget {
    Q_OBJECT
public:
    // The local date and time; the chart's last day is its date.
    using Clock = std::function<QDateTime()>;

    explicit UsageView(UsageTracker* usageTracker = nullptr, QWidget* parent = nullptr, Clock now = {});

    // Short counts: "999", "1.5K", "2.3M"; "M" once the "K" form would
    // round to 1000.0.
    static QString formatNumber(std::int64_t n);
    static QString dayTooltip(const DayUsageStats& day);
    // The 30 local calendar days ending with `today`, oldest first, each with
    // its figures or zeros.
    static QList<DayUsageStats> buildLast30Days(const UsageStats& stats, QDate today);
    // Largest total first; equal totals keep the maps' order, by name.
    static QList<CharacterUsageStats> characterRows(const UsageStats& stats);
    static QList<ModelUsageStats> modelRows(const UsageStats& stats);

    const UsageStats& stats() const { return stats_; }
    int statsComputations() const { return statsComputations_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* resetLine();
    QWidget* summaryCards();
    QWidget* section(const QString& title, QVBoxLayout** rows);
    QWidget* dailyUsageChart();
    QWidget* pricingSection();
    QWidget* legendAndClear();
    QWidget* emptyState();
    void refresh();
    void showCharacters();
    void showModels();
    void showDays();
    void showPricing();
    ModelPricing priceOf(const QString& model) const;

    UsageTracker* usageTracker_;
    Clock now_;
    ClockTimer* midnight_;
    QDate chartToday_;
    UsageStats stats_;
    int statsComputations_ = 0;
    QLabel* resetDate_ = nullptr;
    QWidget* resetLine_ = nullptr;
    QList<StatCard*> cards_;
    QWidget* characterSection_ = nullptr;
    QVBoxLayout* characterRows_ = nullptr;
    QWidget* modelSection_ = nullptr;
    QVBoxLayout* modelRows_ = nullptr;
    DailyUsageChart* chart_ = nullptr;
    QWidget* pricingSection_ = nullptr;
    QVBoxLayout* pricingRows_ = nullptr;
    QMap<QString, std::pair<PriceField*, PriceField*>> priceFields_;
    QWidget* emptyState_ = nullptr;
};
