#pragma once

#include <QWidget>

class SliderBlock;

// The shortest and longest wait between two runs, in minutes, on two
// sliders. Moving one past the other carries the other along, so no move
// leaves the minimum above the maximum.
class IntervalPair : public QWidget {
    Q_OBJECT
public:
    explicit IntervalPair(QWidget* parent = nullptr);

    // Shows both values as they are, without signalling.
    void setValues(double minimum, double maximum);
    double minimum() const;
    double maximum() const;

signals:
    void changed(double minimum, double maximum);

private:
    void minimumMoved(double minimum);
    void maximumMoved(double maximum);

    SliderBlock* minimum_;
    SliderBlock* maximum_;
};
