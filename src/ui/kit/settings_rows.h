#pragma once

#include <QString>

class QWidget;

// Row forms the General and Overlay tabs share.
namespace SettingsRows {

// A line of a label taking the free space and `trailing`, so the control sits
// at the right edge.
QWidget* labelledLine(QWidget* label, QWidget* trailing);
// A control's title after a small symbol of the desktop theme, when it has one.
QWidget* symbolTitle(const char* iconName, const QString& text);

}  // namespace SettingsRows
