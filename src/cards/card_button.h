#pragma once

#include <QAbstractButton>
#include <functional>

// A button drawn by its card in the card's layout units: the card lays out at
// full size and scales the result, so each button paints at that scale too.
// The whole rectangle takes clicks; it never takes keyboard focus, which
// stays in the card's text field.
class CardButton : public QAbstractButton {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter& painter, const QRectF& rect, const CardButton& button)>;

    CardButton(double scale, Paint paint, QWidget* parent);

    // Places the button at a rectangle in the card's layout units.
    void setLayoutGeometry(const QRectF& rect);
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double scale_;
    Paint paint_;
    bool hovered_ = false;
};
