#pragma once

#include "cards/card_button.h"

class AppSettings;

// One proposed answer of a chat card: the text on a faint rounded plate that
// takes the card's accent colour while the pointer is over it.
class AnswerButton : public CardButton {
    Q_OBJECT
public:
    AnswerButton(const QString& text, double fontSize, AppSettings* settings, const QColor& accentColor, double scale,
                 QWidget* parent);

    // Height in layout units of the button at a width, its text wrapped.
    static double layoutHeight(const QString& text, double fontSize, double width);
};
