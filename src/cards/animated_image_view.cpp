/*
 * Displays an animated image by repainting whenever the player emits a new frame, drawing the
 * current frame aspect-fitted and centred in the widget.
 */
#include "cards/animated_image_view.h"

#include <QPainter>

QRectF aspectFit(const QSizeF& image, const QRectF& bounds) {
    // An empty image size yields a null rectangle instead of dividing into nothing.
    if (image.isEmpty())
        return {};
    // Example: a 200×100 image in 100×100 bounds scales to 100×50 and is placed at y 25.
    const QSizeF fitted = image.scaled(bounds.size(), Qt::KeepAspectRatio);
    return QRectF(bounds.center().x() - fitted.width() / 2, bounds.center().y() - fitted.height() / 2, fitted.width(),
                  fitted.height());
}

AnimatedImageView::AnimatedImageView(const QByteArray& data, QWidget* parent) : QWidget(parent) {
    connect(&player_, &AnimatedImagePlayer::frameChanged, this, qOverload<>(&QWidget::update));
    // Empty data is skipped, so the view simply stays blank.
    if (!data.isEmpty())
        player_.loadData(data);
}

void AnimatedImageView::paintEvent(QPaintEvent*) {
    const QImage image = player_.currentImage();
    // Nothing is drawn while the first frame is still decoding.
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(aspectFit(image.size(), rect()), image);
}

#include "moc_animated_image_view.cpp"
