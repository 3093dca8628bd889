/*
 * Two minute sliders held in order. Each slider's moved signal goes to its own handler, which
 * first pushes the other slider along when the two would cross and then emits changed with both
 * current values. setValues and the getters read and write the sliders directly and take no part
 * in that check.
 */
#include "ui/character_editor/interval_pair.h"

#include "ui/character_editor/slider_block.h"

#include <QVBoxLayout>

namespace {

// Both sliders share one scale, so a value carried from one slider to the other also lies on the
// other's scale.
constexpr SliderBlock::Scale kMinutes{5, 360, 5};

QString minutes(double value) {
    return SliderBlock::whole(value) + QStringLiteral(" min");
}

SliderBlock* minutesBlock(const QString& title, const char* name) {
    auto* block = new SliderBlock(title, kMinutes, minutes, 60);
    block->setObjectName(QLatin1String(name));
    return block;
}

}  // namespace

IntervalPair::IntervalPair(QWidget* parent)
    : QWidget(parent),
      minimum_(minutesBlock(QStringLiteral("Min interval"), "minInterval")),
      maximum_(minutesBlock(QStringLiteral("Max interval"), "maxInterval")) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(minimum_);
    column->addWidget(maximum_);
    connect(minimum_, &SliderBlock::moved, this, &IntervalPair::minimumMoved);
    connect(maximum_, &SliderBlock::moved, this, &IntervalPair::maximumMoved);
}

void IntervalPair::setValues(double minimum, double maximum) {
    minimum_->setValue(minimum);
    maximum_->setValue(maximum);
}

double IntervalPair::minimum() const {
    return minimum_->value();
}

double IntervalPair::maximum() const {
    return maximum_->value();
}

// The comparisons are written so that a stored value that is not a number
// is replaced as well.
void IntervalPair::minimumMoved(double minimum) {
    // Example: the maximum shows 60 and the minimum is dragged to 90; the maximum is set to 90 as
    // well.
    if (!(maximum_->value() >= minimum))
        maximum_->setValue(minimum);
    // The maximum is read after the carry, so the emitted pair is already in order: 90 and 90 in
    // the example.
    emit changed(minimum, maximum_->value());
}

void IntervalPair::maximumMoved(double maximum) {
    // Example: the minimum shows 120 and the maximum is dragged to 45; the minimum follows down to
    // 45 and changed reports 45 and 45.
    if (!(minimum_->value() <= maximum))
        minimum_->setValue(maximum);
    emit changed(minimum_->value(), maximum);
}

#include "moc_interval_pair.cpp"
