/*
 * Slider positions are integers that count steps, so a value is position × step. A drag updates
 * value_ and the label, then emits moved. setValue shows the given value's text exactly and moves
 * the knob under a signal blocker, so a value off the scale keeps its text until the user drags.
 */
#include "ui/character_editor/slider_block.h"

#include "ui/kit/settings_rows.h"
#include "ui/kit/text_kit.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Beyond this a double no longer converts to a 64-bit integer.
constexpr double kWholeLimit = 9.2e18;

// NaN and infinities fail the isfinite check; so does anything at or beyond about ±9.2e18.
bool fitsWhole(double value) {
    return std::isfinite(value) && std::fabs(value) < kWholeLimit;
}

}  // namespace

SliderBlock::SliderBlock(const QString& title, Scale scale, Format format, int valueWidth, QWidget* parent)
    : QWidget(parent), scale_(scale), format_(std::move(format)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    text_ = TextKit::label(QString(), TextKit::monospaceFont(12), TextKit::Tone::secondary);
    text_->setObjectName(QStringLiteral("value"));
    text_->setWordWrap(false);
    text_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text_->setMinimumWidth(valueWidth);
    column->addWidget(SettingsRows::labelledLine(TextKit::label(title, TextKit::font(12)), text_));
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setAccessibleName(title);
    // Positions count steps, so half steps stay whole numbers.
    slider_->setRange(int(std::lround(scale.minimum / scale.step)), int(std::lround(scale.maximum / scale.step)));
    column->addWidget(slider_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // After a drag the value is rebuilt from the position, for example 7 × 0.1, so it always
        // lies on the scale.
        value_ = position * scale_.step;
        text_->setText(format_(value_));
        emit moved(value_);
    });
}

void SliderBlock::setValue(double value) {
    value_ = value;
    text_->setText(format_(value));
    // Without the blocker, valueChanged would replace value_ with the rounded position and emit
    // moved.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position(value));
}

int SliderBlock::position(double value) const {
    // Written so that a value that is not a number lands on the lower end.
    if (!(value > scale_.minimum))
        return slider_->minimum();
    if (value >= scale_.maximum)
        return slider_->maximum();
    // For example, 0.74 with step 0.1 gives lround(7.4) = 7.
    return int(std::lround(value / scale_.step));
}

QString SliderBlock::whole(double value) {
    // For example, -2.7 truncates to "-2", while 1e19 falls back to QString::number's own form.
    return fitsWhole(value) ? QString::number(qint64(std::trunc(value))) : QString::number(value);
}

QString SliderBlock::tenths(double value) {
    // For example, 2.34 gives "2.3"; NaN and huge values take the same fallback as whole.
    return fitsWhole(value) ? QString::asprintf("%.1f", value) : QString::number(value);
}

#include "moc_slider_block.cpp"
