#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QLabel;
class QListView;
class QPainter;
class QWidget;

// The look the three viewer tabs share: text in the window's text colour at
// the opacities of the secondary, tertiary and quaternary styles, fonts at
// sizes in logical pixels, and wrapped plain text.
namespace ViewerStyle {

inline constexpr double secondaryOpacity = 0.55;
inline constexpr double tertiaryOpacity = 0.38;
inline constexpr double quaternaryOpacity = 0.25;

// The window text colour of `widget` at an opacity.
QColor text(const QWidget* widget, double opacity = 1.0);

QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
QFont monospaceFont(double size, QFont::Weight weight = QFont::Normal);

// A plain-text label: outside text is never read as markup.
QLabel* label(const QString& text, const QFont& font, double opacity, QWidget* parent = nullptr);
void setTextColor(QWidget* widget, const QColor& color);

// A borderless list of rows of their own heights that scrolls by pixels,
// vertically only.
void configureList(QListView* list);

// A horizontal hairline, as between a toolbar and its content.
QWidget* divider(QWidget* parent = nullptr);

// Plain text wrapped at a width, at most `maxLines` lines (0: no limit); a
// text cut short ends its last line with an ellipsis.
struct Wrapping {
    double width = 0;
    int maxLines = 0;
    double lineSpacing = 0;
};

// The size the wrapped text takes: its widest line and its height.
QSizeF wrappedSize(const QString& text, const QFont& font, const Wrapping& wrapping);
void drawWrapped(QPainter& painter, QPointF topLeft, const QString& text, const QFont& font, const Wrapping& wrapping);

}  // namespace ViewerStyle
