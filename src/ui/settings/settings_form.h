#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStyle>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The vocabulary the settings tabs share: fonts, the text tones, labels,
// help texts, dividers and small buttons. Every label shows plain text.
namespace SettingsForm {

// How strongly text stands out, as label colour opacity.
enum class Tone { primary, secondary, tertiary, quaternary };

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaceFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The window's text colour at the tone's opacity.
QColor toned(const QWidget* widget, Tone tone);
void setTextColor(QWidget* widget, const QColor& color);

// Word-wrapped plain text.
QLabel* label(const QString& text, const QFont& font, Tone tone = Tone::primary);
// A control's title: 13 px medium.
QLabel* titleLabel(const QString& text);
// The explanation under a control: 11 px, tertiary.
QLabel* helpLabel(const QString& text);
// Text the user may select with the mouse (URLs, paths, code).
QLabel* selectableLabel(const QString& text, const QFont& font, Tone tone = Tone::primary);
QFrame* divider(double opacity = 1.0);

// A tool tip that shows `text` exactly as given: tool tips take anything
// that looks like markup for markup, so outside text is escaped and wrapped.
void setPlainToolTip(QWidget* widget, const QString& text);

// The desktop theme's icon, else the style's own.
QIcon icon(const char* themeName, QStyle::StandardPixmap fallback);
// A bordered button of an icon and a short text in 11 px.
QPushButton* smallButton(const QIcon& icon, const QString& text, std::function<void()> action);

// Fades a widget in with an ease-in-out curve; the effect goes when done,
// so the widget paints directly again.
void fadeIn(QWidget* widget, int durationMs);

}  // namespace SettingsForm
