/*
 * Draws a checkable button as a rounded track with a white round knob. QAbstractButton's checked
 * state picks the track colour and the knob's side, and a click flips it.
 */
#include "ui/kit/toggle_switch.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The switch takes focus from Tab only, not from a click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    // The size is a fixed 34 × 20; with the fixed size policy the switch never stretches.
    return {34, 20};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the focus outline, which is stroked on the track's own path, inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.2);
    QColor trackColor = isChecked() ? palette().color(QPalette::Highlight) : off;
    if (!isEnabled())
        trackColor.setAlphaF(trackColor.alphaF() * 0.4);
    QPainterPath path;
    path.addRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.fillPath(path, trackColor);
    // At 34 × 20 the track is 32 × 18 from x 1 to 33, and the knob is 14. That gives x 3 when off
    // and 33 − 2 − 14 = 17 when on, 2 px from the track's edge either way.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

#include "moc_toggle_switch.cpp"
