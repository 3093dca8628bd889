/*
 * Sets the pointing-hand cursor on the control itself.
 */
#include "cards/pointing_hand_hover.h"

#include <QWidget>

void pointingHandHover(QWidget* control) {
    control->setCursor(Qt::PointingHandCursor);
}
