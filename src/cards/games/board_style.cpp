/*
 * Gives every board one base text size and the painting helpers built on it. BoardStyle scales
 * pixel fonts by a factor. BoardPainting draws rounded boxes with inset strokes, centred text with
 * optional letter spacing, and glowing text. For the glow, the text is drawn into an offscreen
 * image at device resolution, its alpha is blurred, the result is tinted and drawn behind the
 * crisp text.
 */
#include "cards/games/board_style.h"

#include "platform/pixel_font.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QFont BoardStyle::font(double factor) const {
    // Example: fontSize 12 with factor 1.5 asks for an 18-size pixel font.
    return PixelFont::font(fontSize * factor);
}

double BoardStyle::lineHeight(double factor) const {
    return QFontMetricsF(font(factor)).height();
}

namespace BoardPainting {
namespace {

QFont spaced(QFont font, double letterSpacing) {
    // Zero spacing leaves the font's own spacing untouched.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

// Three box blurs of the alpha channel approximate a Gaussian halo.
void blurAlpha(QImage& image, int radius) {
    // Each pixel is read as 4 bytes with alpha as the fourth byte, and only alpha is changed.
    const int width = image.width();
    const int height = image.height();
    // One row or column is copied out before it is written, so every average reads the unblurred
    // values.
    QList<int> line(std::max(width, height));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? height : width;
        const int inner = horizontal ? width : height;
        for (int o = 0; o < outer; ++o) {
            auto alphaAt = [&](int i) -> uchar& {
                const int x = horizontal ? i : o;
                const int y = horizontal ? o : i;
                return reinterpret_cast<uchar*>(image.scanLine(y))[x * 4 + 3];
            };
            for (int i = 0; i < inner; ++i)
                line[i] = alphaAt(i);
            // The window spans -radius..radius and counts pixels outside the image as 0. Example:
            // with radius 2 each output is the sum of 5 pixels divided by 5, so the edges fade.
            int sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < inner) ? line[i] : 0;
            for (int i = 0; i < inner; ++i) {
                alphaAt(i) = uchar(sum / (2 * radius + 1));
                // Sliding the window subtracts the pixel that leaves and adds the one that enters,
                // so each line costs the same whatever the radius.
                const int leaving = i - radius;
                const int entering = i + radius + 1;
                sum -= (leaving >= 0 && leaving < inner) ? line[leaving] : 0;
                sum += (entering < inner) ? line[entering] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

}  // namespace

void fillAndStrokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& stroke,
                         double lineWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    // The stroke is inset by half its width so it lies wholly inside rect, and its radius shrinks
    // to match. Example: width 2 and radius 8 give a rect 1 smaller on each side with radius 7.
    if (lineWidth > 0) {
        const double half = lineWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, lineWidth));
        const double inner = std::max(0.0, radius - half);
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
    }
    painter.restore();
}

double textWidth(const QString& text, const QFont& font, double letterSpacing) {
    // The width includes the extra letter spacing.
    return QFontMetricsF(spaced(font, letterSpacing)).horizontalAdvance(text);
}

void drawCentredText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     double letterSpacing) {
    painter.save();
    painter.setFont(spaced(font, letterSpacing));
    painter.setPen(color);
    // TextDontClip lets text wider than rect spill over its edges.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, text);
    painter.restore();
}

void drawGlowingText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                     double glowOpacity, double glowRadius) {
    // The halo is drawn at device resolution, so it stays soft when scaled.
    const double deviceScale = std::max(0.1, std::sqrt(std::abs(painter.transform().determinant())));
    // The margin leaves room for the blur around the text. Example: glowRadius 3 gives a margin of
    // 6 on each side.
    const int margin = int(std::ceil(glowRadius * 2));
    const QRectF area = rect.adjusted(-margin, -margin, margin, margin);
    QImage halo((area.size() * deviceScale).toSize(), QImage::Format_ARGB32);
    // An empty image skips the halo, and only the text is drawn.
    if (!halo.isNull()) {
        halo.fill(Qt::transparent);
        {
            QPainter haloPainter(&halo);
            haloPainter.scale(deviceScale, deviceScale);
            drawCentredText(haloPainter, QRectF(QPointF(margin, margin), rect.size()), text, font,
                            withOpacity(color, glowOpacity));
        }
        // The blur radius is half the glow radius in device pixels, with at least 1. Example: glow
        // 6 at scale 2 gives 6.
        blurAlpha(halo, std::max(1, int(glowRadius * deviceScale / 2)));
        QImage tinted(halo.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        {
            QPainter tint(&tinted);
            tint.drawImage(0, 0, halo);
            // SourceIn keeps the blurred alpha as the mask and replaces the pixels with the glow
            // colour.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), withOpacity(color, glowOpacity));
        }
        // The image is drawn into the layout-unit area, so the painter's transform maps it back to
        // device size.
        painter.drawImage(area, tinted);
    }
    // The crisp text is drawn last, over its halo, at full colour.
    drawCentredText(painter, rect, text, font, color);
}

}  // namespace BoardPainting
