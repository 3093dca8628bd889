#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

// One row's share of the tokens: an input segment in blue and an output
// segment in green, scaled so the largest row fills the width. Each segment
// shows at least a stub, and the stubs count within the width, so no bar
// ever draws past it.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    static const QColor inputColor;
    static const QColor outputColor;

    struct Segments {
        double input = 0;
        double output = 0;
    };

    // The lengths of two segments along `extent`, `gap` apart, for `scale`
    // tokens filling it: `stub` plus their share of what the stubs and the
    // gap leave.
    static Segments segments(double extent, std::int64_t input, std::int64_t output, std::int64_t scale, double stub,
                             double gap);

    UsageBar(int height, QWidget* parent = nullptr);

    // `largest` is the total of the first, largest row.
    void setTokens(std::int64_t input, std::int64_t output, std::int64_t largest);
    Segments segments() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t input_ = 0;
    std::int64_t output_ = 0;
    std::int64_t scale_ = 1;
};
