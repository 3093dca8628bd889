#pragma once

#include "ui/kit/text_kit.h"

#include <QColor>
#include <QString>
#include <QStyle>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// Pieces the trigger and conversation sections share: columns, the cards'
// fill, the coloured capsule badge, the red remove buttons, the prominent
// save button and the line that says why a write was refused.
namespace EditorCardParts {

// Black at 10 %: the fill of a rule or conversation card.
QColor cardFill();
// A column without margins.
QVBoxLayout* column(QWidget* owner, int spacing);
// What a section shows in place of an empty list: 12 px, 4 px above and
// below.
QLabel* emptyListText(const QString& text, TextKit::Tone tone);
// The card's column with 10 px of inner space.
QVBoxLayout* cardColumn(QWidget* card, int spacing);
// Takes a widget out of the tree at once and deletes it later, as a button
// may still be inside its own click.
void discard(QWidget* widget);
// The first line of a card: its badge at the left, a delete button at the
// right.
QWidget* cardHeader(QWidget* badge, const char* deleteName, const QString& deleteToolTip,
                    std::function<void()> onDelete);
// A label with a symbol on a capsule of `color` at 20 %.
QWidget* badge(const char* iconName, QStyle::StandardPixmap fallback, const QString& text, const QColor& color);
// A flat button showing only a symbol, tinted red at 70 %.
QPushButton* removeButton(const char* iconName, QStyle::StandardPixmap fallback, int size, const QString& toolTip);
// A borderless icon button; the tool tip also names it for accessibility.
QPushButton* flatButton(const QIcon& icon, int size, const QString& toolTip);
QPushButton* prominentButton(const QString& text);
// Plain red text, empty until a write is refused.
QLabel* refusalLabel();

}  // namespace EditorCardParts
