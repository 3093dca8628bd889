#pragma once

#include <QLineEdit>

// The one-line text field of the chat and compose cards: no frame, no
// background, the pixel font at the card's scale, plain text only.
class CardLineEdit : public QLineEdit {
    Q_OBJECT
public:
    CardLineEdit(double fontSize, double scale, QWidget* parent);

    void setTextColor(const QColor& color);
    // Places the field at a rectangle in the card's layout units.
    void setLayoutGeometry(const QRectF& rect);
    double layoutHeight() const;

private:
    double scale_;
};
