#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

// A titled slider over decimal values: the title and the value's text on one
// line, the slider under them. The knob moves in whole steps, so every value
// it sets lies on the scale; a value the scale cannot hold (a hand-edited
// file) is shown as it is, with the knob at the nearer end, until the user
// moves the knob.
class SliderBlock : public QWidget {
    Q_OBJECT
public:
    struct Scale {
        double minimum;
        double maximum;
        double step;
    };
    using Format = std::function<QString(double)>;

    SliderBlock(const QString& title, Scale scale, Format format, int valueWidth, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows `value` without signalling a move.
    void setValue(double value);

    // The whole part, cut toward zero; a value no whole number can hold is
    // written out as it is.
    static QString whole(double value);
    // One decimal; huge values as for `whole`.
    static QString tenths(double value);

signals:
    void moved(double value);

private:
    int position(double value) const;

    Scale scale_;
    Format format_;
    double value_ = 0;
    QLabel* text_;
    QSlider* slider_;
};
