#pragma once

#include <QString>

class QScreen;

// Where the notch is: the laptop's own panel, recognised by its output name,
// else the primary screen.
namespace NotchScreens {

// eDP, LVDS and DSI are the connector kinds of built-in panels.
bool isBuiltInOutputName(const QString& name);

QScreen* builtInScreen();

// The built-in screen, else the primary screen, else the first; null when no
// screen is attached.
QScreen* notchScreen();

}  // namespace NotchScreens
