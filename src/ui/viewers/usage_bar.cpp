/*
 * Paints a two-segment horizontal bar: the input segment from the left edge, then a gap, then the
 * output segment, all clipped to a rounded rectangle. setTokens stores the counts and the scale
 * and schedules a repaint. paintEvent asks segments() for the lengths, and segments() maps the
 * counts onto the current width.
 */
#include "ui/viewers/usage_bar.h"
#include "state/color.h"
#include "ui/kit/palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kStub = 2;
constexpr double kGap = 1;
constexpr double kCornerRadius = 3;

}  // namespace

const QColor UsageBar::inputColor = Color::withOpacity(SystemColor::blue, 0.7);
const QColor UsageBar::outputColor = Color::withOpacity(SystemColor::green, 0.7);

UsageBar::Segments UsageBar::segments(double extent, std::int64_t input, std::int64_t output, std::int64_t scale,
                                      double stub, double gap) {
    // Example: extent 100, stub 2, gap 1 leaves free = 95; with input 300, output 700 and scale
    // 1000, the input is 2 + 28.5 = 30.5 and the output is 2 + 66.5 = 68.5, which together with
    // the gap fill exactly 100. A width below 5 clamps free to 0, so only the stubs remain.
    const double free = qMax(0.0, extent - 2 * stub - gap);
    // A scale of zero or less is treated as 1, so the division never divides by zero. Each share
    // is clamped to [0, 1], so a count above the scale fills no more than the free length.
    const double d = double(qMax<std::int64_t>(scale, 1));
    const auto share = [&](std::int64_t tokens) { return stub + free * qBound(0.0, double(tokens) / d, 1.0); };
    return {share(input), share(output)};
}

UsageBar::UsageBar(int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UsageBar::setTokens(std::int64_t input, std::int64_t output, std::int64_t largest) {
    input_ = input;
    output_ = output;
    scale_ = qMax<std::int64_t>(largest, 1);
    update();
}

UsageBar::Segments UsageBar::segments() const {
    return segments(width(), input_, output_, scale_, kStub, kGap);
}

void UsageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(clip);
    const Segments lengths = segments();
    // The output segment starts right after the input segment and the gap.
    painter.fillRect(QRectF(0, 0, lengths.input, height()), inputColor);
    painter.fillRect(QRectF(lengths.input + kGap, 0, lengths.output, height()), outputColor);
}

#include "moc_usage_bar.cpp"
