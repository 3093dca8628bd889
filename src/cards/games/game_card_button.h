#pragma once

#include <QAbstractButton>

#include <functional>

// A borderless text button of the game card, painted in the card's layout
// units and shown at the card's scale. The whole rectangle takes clicks.
class GameCardButton : public QAbstractButton {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter& painter, const QRectF& rect)>;

    GameCardButton(double scale, Paint paint, QWidget* parent);

    void setLayoutGeometry(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_;
    Paint paint_;
};
