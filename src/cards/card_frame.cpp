/*
 * Implements the shared card frame. The widget's pixel size is the layout size times the scale,
 * rounded up. Any change to an AppSettings property triggers relayout() and a repaint. Painting
 * fills the notch outline in layout units, then clips subclass content to it.
 */
#include "cards/card_frame.h"

#include "cards/card_palette.h"
#include "cards/notch_dropdown_shape.h"
#include "state/app_settings.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPainter>
#include <cmath>

CardFrame::CardFrame(AppSettings* settings, double scale, QWidget* parent)
    : QWidget(parent), settings_(settings), scale_(scale) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Every setting can change how a card looks; redraw on any of them.
    const QMetaMethod refresh = metaObject()->method(metaObject()->indexOfSlot("refreshFromSettings()"));
    const QMetaObject* meta = settings_->metaObject();
    // Starting at propertyOffset skips QObject's own properties, so only AppSettings' properties
    // are watched.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            connect(settings_, property.notifySignal(), this, refresh);
    }
}

QPainterPath CardFrame::screenOutline() const {
    // Built in screen pixels, so the radius and size are both multiplied by the scale here;
    // paintEvent instead scales the painter.
    return NotchDropdownShape{settings_->cornerRadius() * scale_, 0}.path(QRectF(QPointF(0, 0), layoutSize_ * scale_));
}

double CardFrame::spacerHeight() const {
    // Dividing by the scale keeps the spacer the full notch offset on screen: an offset of 30 at
    // scale 0.5 is 60 layout units.
    return settings_->notchOffset() / scale_;
}

void CardFrame::refreshFromSettings() {
    relayout();
    update();
}

void CardFrame::setLayoutSize(const QSizeF& size) {
    // An unchanged size emits nothing, so listeners don't re-place the card needlessly.
    if (size == layoutSize_)
        return;
    layoutSize_ = size;
    // Rounds up so a fractional size is never clipped, e.g. 400.2 becomes 401 pixels.
    resize(int(std::ceil(size.width() * scale_)), int(std::ceil(size.height() * scale_)));
    emit outlineChanged();
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale_, scale_);
    const QPainterPath outline =
        NotchDropdownShape{settings_->cornerRadius(), 0}.path(QRectF(QPointF(0, 0), layoutSize_));
    painter.fillPath(outline, CardPalette::from(*settings_).background);
    // Content is clipped to the outline so it never spills past the rounded corners.
    painter.setClipPath(outline);
    paintContent(painter);
}

#include "moc_card_frame.cpp"
