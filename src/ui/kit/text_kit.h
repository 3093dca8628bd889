#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

// The text of every window: fonts at sizes in logical pixels, the tones of
// the window's text colour, plain-text labels and wrapped text drawn by hand.
// Outside text is never read as markup.
namespace TextKit {

// How strongly text stands out; `faint` also fills backgrounds.
enum class Tone { primary, secondary, tertiary, quaternary, faint };

// The tone as an opacity of the text colour.
double opacity(Tone tone);

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaceFont(double pixelSize, QFont::Weight weight = QFont::Normal);

// The window text colour of `widget` (else of the application) at an opacity.
QColor textColor(const QWidget* widget, double opacity = 1.0);
QColor toned(const QWidget* widget, Tone tone);
void setTextColor(QWidget* widget, const QColor& color);

// Word-wrapped text.
QLabel* label(const QString& text, const QFont& font, Tone tone = Tone::primary);
// One line, toned after the parent's colours.
QLabel* lineLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent);
// A control's title: 13 px medium.
QLabel* titleLabel(const QString& text);
// The explanation under a control: 11 px, tertiary.
QLabel* helpLabel(const QString& text);
// Text the user may select with the mouse (URLs, paths, code).
QLabel* selectableLabel(const QString& text, const QFont& font, Tone tone = Tone::primary);

// A tool tip that shows `text` exactly as given: tool tips take anything
// that looks like markup for markup, so outside text is escaped and wrapped.
void setPlainToolTip(QWidget* widget, const QString& text);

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

}  // namespace TextKit
