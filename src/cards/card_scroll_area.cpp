/*
 * Hosts a card's scrollable content over a transparent viewport and converts layout-unit
 * rectangles to pixels by the scale. place sizes both the visible area and the content widget.
 * setBarColor restyles the vertical bar only when the colour differs from the last one.
 */
#include "cards/card_scroll_area.h"

#include <QScrollBar>
#include <cmath>

CardScrollArea::CardScrollArea(double scale, QWidget* content, QWidget* parent) : QScrollArea(parent), scale_(scale) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    // Set after setWidget(), which turns it on.
    content->setAutoFillBackground(false);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

void CardScrollArea::setBarColor(const QColor& color) {
    if (color == barColor_)
        return;
    barColor_ = color;
    // The bar is half its scaled room and at least 4 pixels wide: at scale 2, 12 × 2 / 2 = 12
    // pixels. The handle's corner radius is half of that.
    const int width = std::max(4, int(std::lround(barWidth * scale_ / 2)));
    setStyleSheet(QString("QScrollArea { background: transparent; border: none; }"
                          "QScrollBar:vertical { background: transparent; width: %1px; margin: 0px; }"
                          "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 20px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                      .arg(width)
                      .arg(color.name(QColor::HexArgb))
                      .arg(width / 2));
}

void CardScrollArea::place(const QRectF& rect, double contentHeight) {
    // The shown rectangle is widened by barWidth, so the bar sits beside the content rather than
    // over it.
    const QRect shown =
        QRectF(rect.topLeft() * scale_, QSizeF(rect.width() + barWidth, rect.height()) * scale_).toAlignedRect();
    // ceil keeps the content from being a pixel short of the layout size.
    const QSize content(int(std::ceil(rect.width() * scale_)), int(std::ceil(contentHeight * scale_)));
    // Geometry and size are set only when they differ, so a relayout that changes nothing leaves
    // the widgets alone.
    if (geometry() != shown)
        setGeometry(shown);
    if (widget()->size() != content)
        widget()->resize(content);
}

bool CardScrollArea::isAtBottom() const {
    // With nothing to scroll the maximum is 0, so this also reports true.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void CardScrollArea::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

#include "moc_card_scroll_area.cpp"
