#pragma once

class QWidget;

// Gives a dismiss control the pointing-hand cursor while the pointer is over
// it. The cursor belongs to the widget, so nothing is left pushed when the
// control disappears under the pointer.
void pointingHandHover(QWidget* control);
