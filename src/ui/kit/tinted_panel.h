#pragma once

#include <QWidget>

// A rounded panel filled with the text colour at a low opacity, so it shows
// on light and dark themes alike.
class TintedPanel : public QWidget {
public:
    TintedPanel(double cornerRadius, double opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
    double opacity_;
};
