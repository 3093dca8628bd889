#pragma once

#include <QScrollArea>

// A part of a card that may be taller than the room the panel leaves it: it
// shows what fits over the card's own background and scrolls the rest with
// the wheel. Its content lies in the card's layout units like the rest of
// the card; its thin bar sits in the card's right padding, so the content
// keeps its full width whether the bar shows or not.
class CardScrollArea : public QScrollArea {
    Q_OBJECT
public:
    // Width of the bar in layout units, beside the content.
    static constexpr double barWidth = 12;

    CardScrollArea(double scale, QWidget* content, QWidget* parent);

    // The visible part at a rectangle in layout units (the bar goes to its
    // right), over content of the rectangle's width and contentHeight.
    void place(const QRectF& rect, double contentHeight);
    // Restyling is costly: only a new colour restyles the bar.
    void setBarColor(const QColor& color);

    bool isAtBottom() const;
    void scrollToBottom();

private:
    double scale_;
    QColor barColor_;
};
