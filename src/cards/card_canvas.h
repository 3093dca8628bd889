#pragma once

#include <QWidget>
#include <functional>

// A plain surface a card draws on in its layout units: the card lays out at
// full size and scales the result, so the surface paints at that scale too.
class CardCanvas : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter& painter)>;

    CardCanvas(double scale, Paint paint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double scale_;
    Paint paint_;
};
