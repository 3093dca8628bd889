#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

#include <functional>

class QFrame;
class QListView;
class QPushButton;
class QWidget;

// The small pieces the windows' forms and lists share besides text.
namespace FormParts {

// A line between blocks, in the text colour.
QFrame* divider(double opacity = 1.0);
// A horizontal hairline in the theme's mid tone, as between a bar and the
// content below it.
QFrame* hairline(QWidget* parent = nullptr);

// The desktop theme's icon, else the style's own.
QIcon icon(const char* themeName, QStyle::StandardPixmap fallback);
// A bordered button of an icon and a short text in 11 px.
QPushButton* smallButton(const QIcon& icon, const QString& text, std::function<void()> action);

// Fades a widget in with an ease-in-out curve; the effect goes when done,
// so the widget paints directly again.
void fadeIn(QWidget* widget, int durationMs);

// A borderless list of rows of their own heights that scrolls by pixels,
// vertically only.
void configureList(QListView* list);

}  // namespace FormParts
