/*
 * Paints a face in a rounded 64-pixel square, and the constructor picks how: multi-frame data gets
 * a child AnimatedImageView masked to the rounded shape, other non-empty data is decoded as a
 * still by a coroutine, and empty data paints a placeholder face. decoding_ stays true from the
 * start of decodeStill until the decoded image is stored, and paintEvent draws nothing while
 * still_ is null.
 */
#include "ui/character_editor/face_thumbnail.h"

#include "cards/animated_image_view.h"
#include "platform/animated_image_decoder.h"
#include "ui/kit/text_kit.h"

#include <qcoro/qcorofuture.h>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

constexpr qreal cornerRadius = 6;

QPainterPath roundedSquare(const QRectF& bounds) {
    QPainterPath path;
    path.addRoundedRect(bounds, cornerRadius, cornerRadius);
    return path;
}

}  // namespace

FaceThumbnail::FaceThumbnail(const QByteArray& bytes, QWidget* parent) : QWidget(parent), hasData_(!bytes.isEmpty()) {
    setFixedSize(side, side);
    // A single-frame file of any format takes the still path.
    if (hasData_ && AnimatedImageDecoder::frameCount(bytes) > 1) {
        animation_ = new AnimatedImageView(bytes, this);
        animation_->setGeometry(rect());
        // The rounded path is turned into a polygon region, so the corners of the child view are
        // cut away.
        animation_->setMask(QRegion(roundedSquare(rect()).toFillPolygon().toPolygon()));
        return;
    }
    if (hasData_)
        decodeStill(bytes);
}

QCoro::Task<> FaceThumbnail::decodeStill(QByteArray bytes) {
    // The widget may be destroyed while the worker decodes; the guard is checked after the await
    // so freed members are never touched.
    QPointer<FaceThumbnail> self(this);
    decoding_ = true;
    const std::optional<QImage> image = co_await AnimatedImageDecoder::decodeStillOnWorker(bytes);
    if (!self)
        co_return;
    decoding_ = false;
    // A failed decode stores a null image, so the square stays empty.
    still_ = image.value_or(QImage());
    update();
}

void FaceThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!hasData_) {
        paintPlaceholder(painter);
        return;
    }
    if (still_.isNull())
        return;
    // Clipping to the rounded square trims the image's corners to match the outline.
    painter.setClipPath(roundedSquare(rect()));
    painter.drawImage(aspectFit(still_.size(), rect()), still_);
}

// A dashed outline of a face on a faint square: the mood is known but has
// no picture yet.
void FaceThumbnail::paintPlaceholder(QPainter& painter) const {
    using TextKit::Tone;
    painter.fillPath(roundedSquare(rect()), TextKit::toned(this, Tone::faint));
    const QColor ink = TextKit::toned(this, Tone::tertiary);
    QPen pen(ink, 1.5, Qt::DashLine);
    painter.setPen(pen);
    const QRectF face(side / 2.0 - 12, side / 2.0 - 12, 24, 24);
    painter.drawEllipse(face);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(face.center().x() - 4.5, face.center().y() - 3), 1.6, 1.6);
    painter.drawEllipse(QPointF(face.center().x() + 4.5, face.center().y() - 3), 1.6, 1.6);
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: the arc starts at −20° and sweeps 140° clockwise to
    // −160°, drawing a smile under the eyes.
    painter.drawArc(QRectF(face.center().x() - 5, face.center().y() - 2, 10, 8), -20 * 16, -140 * 16);
}

#include "moc_face_thumbnail.cpp"
