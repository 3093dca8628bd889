/*
 * Paints a tab label on QAbstractButton. setSelected stores the state and repaints. paintEvent
 * draws a faint rounded background and a bold label when the tab is selected, and a dimmed medium
 * label otherwise. sizeHint always reserves room for the bold text.
 */
#include "ui/settings/tab_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kHorizontalInset = 16;
constexpr int kVerticalInset = 8;
constexpr qreal kCornerRadius = 8;

}  // namespace

TabButton::TabButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TabButton::setSelected(bool selected) {
    // An unchanged state skips the checked-state round trip and the repaint.
    if (selected_ == selected)
        return;
    selected_ = selected;
    // Screen readers learn the selection from the checked state.
    setCheckable(true);
    setChecked(selected);
    // Made non-checkable again so a click does not toggle it; selection changes only through
    // setSelected.
    setCheckable(false);
    update();
}

QFont TabButton::labelFont(bool bold) const {
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(bold ? QFont::Bold : QFont::Medium);
    return font;
}

// Sized for the bold label whether selected or not, so selecting a tab
// never moves the others.
QSize TabButton::sizeHint() const {
    const QFontMetrics metrics(labelFont(true));
    // E.g. a bold label 60 px wide and 16 px high gives a hint of 92 × 32.
    return {metrics.horizontalAdvance(text()) + 2 * kHorizontalInset, metrics.height() + 2 * kVerticalInset};
}

void TabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    if (selected_) {
        QColor quaternary = text;
        // Alphas 0.1 here and 0.55 below match the quaternary and secondary tones used by the
        // settings labels.
        quaternary.setAlphaF(0.1);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.fillPath(background, quaternary);
    }
    QColor label = text;
    if (!selected_)
        label.setAlphaF(0.55);
    painter.setPen(label);
    painter.setFont(labelFont(selected_));
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

#include "moc_tab_button.cpp"
