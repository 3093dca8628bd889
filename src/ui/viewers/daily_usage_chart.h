#pragma once

#include "llm/usage_tracker.h"

#include <QList>
#include <QWidget>

// The last 30 days as bars 140 high, output stacked on input, with the day
// of the month under every fifth bar and each day's figures as its tooltip.
class DailyUsageChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 140;
    static constexpr int barSpacing = 2;

    explicit DailyUsageChart(QWidget* parent = nullptr);

    void setDays(const QList<DayUsageStats>& days);
    const QList<DayUsageStats>& days() const { return days_; }

    // The bar under a point of the widget, or -1 between and beside bars.
    int barAt(QPointF point) const;
    QRectF barRect(int index) const;
    // The input and output parts of a bar, in widget coordinates.
    QRectF inputRect(int index) const;
    QRectF outputRect(int index) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::pair<QRectF, QRectF> parts(int index) const;
    double columnWidth() const;
    double labelTop() const;

    QList<DayUsageStats> days_;
    std::int64_t scale_ = 1;
};
