/*
 * Draws a chat card's answer button and measures how tall it must be at a given width. Painting
 * and measuring share the padding constants and text flags, so changing one side alone would make
 * the laid-out height disagree with the wrapped text.
 */
#include "cards/answer_button.h"

#include "cards/card_palette.h"
#include "platform/pixel_font.h"
#include "state/app_settings.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr double horizontalPadding = 14;
constexpr double verticalPadding = 12;
constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
}  // namespace

AnswerButton::AnswerButton(const QString& text, double fontSize, AppSettings* settings, const QColor& accentColor,
                           double scale, QWidget* parent)
    : CardButton(
          scale,
          [text, fontSize, settings, accentColor](QPainter& painter, const QRectF& rect, const CardButton& button) {
              const CardPalette palette = CardPalette::from(*settings);
              const bool hovered = button.isHovered();
              painter.setRenderHint(QPainter::Antialiasing);
              // Insetting by half a pixel keeps the 1-pixel border on pixel centres so it renders
              // crisp.
              const QRectF plate = rect.adjusted(0.5, 0.5, -0.5, -0.5);
              painter.setPen(QPen(hovered ? withOpacity(accentColor, 0.7) : withOpacity(palette.border, 0.5), 1));
              painter.setBrush(hovered ? withOpacity(accentColor, 0.08) : QColor(255, 255, 255, 10));
              painter.drawRoundedRect(plate, 8, 8);
              painter.setFont(PixelFont::font(fontSize));
              painter.setPen(hovered ? accentColor : withOpacity(palette.text, 0.88));
              painter.drawText(rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                               textFlags, text);
          },
          parent) {
    setText(text);
    setAccessibleName(text);
    setAccessibleDescription("Double-tap to select this answer");
}

double AnswerButton::layoutHeight(const QString& text, double fontSize, double width) {
    const QFontMetricsF metrics(PixelFont::font(fontSize));
    // The 1e6 height acts as unlimited, so only the width limits wrapping.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width - 2 * horizontalPadding, 1e6), textFlags, text);
    // Empty text still gets one line; e.g. a single 15-unit line gives 15 + 24 = 39.
    return std::max(bounds.height(), metrics.height()) + 2 * verticalPadding;
}

#include "moc_answer_button.cpp"
