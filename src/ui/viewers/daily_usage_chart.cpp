/*
 * Draws one column per day as input with output stacked above it, both scaled to the busiest day,
 * labels every fifth column with the last two characters of its date text, and answers tooltip
 * events with the figures of the column under the pointer. setDays stores the days and the scale;
 * all the geometry is derived from the current width and that scale on each call, so painting, hit
 * testing and tooltips always agree.
 */
#include "ui/viewers/daily_usage_chart.h"

#include "ui/kit/text_kit.h"
#include "ui/viewers/usage_bar.h"
#include "ui/viewers/usage_view.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr double kDayStub = 1;
constexpr double kDayCornerRadius = 1.5;
constexpr int kLabelGap = 12;
constexpr double kLabelSize = 7;

}  // namespace

DailyUsageChart::DailyUsageChart(QWidget* parent) : QWidget(parent) {
    // The height is fixed to hold the bar area, the gap and one line of label text.
    setFixedHeight(barHeight + kLabelGap + QFontMetrics(TextKit::font(kLabelSize)).height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DailyUsageChart::setDays(const QList<DayUsageStats>& days) {
    days_ = days;
    // The scale starts at 1 and only grows, so it is never zero, even when no day has tokens.
    scale_ = 1;
    for (const DayUsageStats& day : days_)
        scale_ = qMax(scale_, day.totalTokens);
    update();
}

double DailyUsageChart::columnWidth() const {
    // At least one column is counted so an empty chart does not divide by zero. With a width of
    // 300 and 30 days, each column is (300 − 29 × 2) / 30 ≈ 8.07; no column is narrower than 1.
    const int count = qMax<qsizetype>(days_.size(), 1);
    return qMax(1.0, (width() - (count - 1) * barSpacing) / double(count));
}

double DailyUsageChart::labelTop() const {
    return barHeight + kLabelGap;
}

QRectF DailyUsageChart::barRect(int index) const {
    // Each column starts one width plus the 2-point spacing after the one before it.
    return {index * (columnWidth() + barSpacing), 0, columnWidth(), double(barHeight)};
}

int DailyUsageChart::barAt(QPointF point) const {
    for (int i = 0; i < days_.size(); ++i) {
        const QRectF column = barRect(i);
        // Points in the gaps fall outside every half-open column range, so they give -1.
        if (point.x() >= column.left() && point.x() < column.right())
            return i;
    }
    return -1;
}

// Input at the bottom, output on top; a day without tokens has neither.
std::pair<QRectF, QRectF> DailyUsageChart::parts(int index) const {
    const DayUsageStats& day = days_.at(index);
    // A day without tokens gets two null rects.
    if (day.totalTokens <= 0)
        return {};
    const QRectF column = barRect(index);
    const auto lengths = UsageBar::segments(barHeight, day.inputTokens, day.outputTokens, scale_, kDayStub, 0);
    // The input part rises from the baseline at barHeight; the output part sits directly on top of
    // it.
    return {QRectF(column.left(), barHeight - lengths.input, column.width(), lengths.input),
            QRectF(column.left(), barHeight - lengths.input - lengths.output, column.width(), lengths.output)};
}

QRectF DailyUsageChart::inputRect(int index) const {
    return parts(index).first;
}

QRectF DailyUsageChart::outputRect(int index) const {
    return parts(index).second;
}

bool DailyUsageChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = barAt(help->pos());
    // Off every bar, any tooltip already shown is hidden and the event is marked ignored but still
    // counted as handled.
    if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the column's rect makes Qt hide the tooltip once the pointer leaves that bar.
    QToolTip::showText(help->globalPos(), UsageView::dayTooltip(days_.at(index)), this, barRect(index).toRect());
    return true;
}

void DailyUsageChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = TextKit::font(kLabelSize);
    painter.setFont(labelFont);
    const double labelHeight = QFontMetricsF(labelFont).height();
    for (int i = 0; i < days_.size(); ++i) {
        const QRectF column = barRect(i);
        // The save and restore keep one column's clip from reaching the next column or the labels.
        painter.save();
        if (days_.at(i).totalTokens <= 0) {
            // An empty day shows only a faint 1-point stub on the baseline.
            painter.fillRect(QRectF(column.left(), barHeight - kDayStub, column.width(), kDayStub),
                             TextKit::textColor(this, 0.08));
        } else {
            // Clipping to one rounded rect around both parts rounds the stack's outer corners
            // while the seam between input and output stays straight.
            const QRectF bar = inputRect(i).united(outputRect(i));
            QPainterPath clip;
            clip.addRoundedRect(bar, kDayCornerRadius, kDayCornerRadius);
            painter.setClipPath(clip);
            painter.fillRect(inputRect(i), UsageBar::inputColor);
            painter.fillRect(outputRect(i), UsageBar::outputColor);
        }
        painter.restore();
        // Labels go under columns 0, 5, 10 and so on.
        if (i % 5 != 0)
            continue;
        painter.setPen(TextKit::toned(this, TextKit::Tone::tertiary));
        painter.drawText(QRectF(column.left(), labelTop(), column.width(), labelHeight), Qt::AlignCenter,
                         days_.at(i).date.right(2));
    }
}

#include "moc_daily_usage_chart.cpp"
