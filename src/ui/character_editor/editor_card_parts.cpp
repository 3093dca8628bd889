/*
 * Widget factories for the trigger and conversation cards. Each returns a new unparented widget,
 * or a layout installed on the widget it is given, and the caller's layout takes ownership.
 * flatButton is the base of both red buttons. cardHeader pairs a badge with a trash-glyph delete
 * button that runs the caller's callback, and discard lets a card be removed from inside its own
 * button's click.
 */
#include "ui/character_editor/editor_card_parts.h"

#include "state/color.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/palette.h"
#include "ui/kit/rounded_panel.h"
#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Symbols of the theme come in grey; painting over their shape keeps the
// outline and takes the colour.
QIcon tinted(const QIcon& icon, int size, const QColor& color) {
    QPixmap pixmap = icon.pixmap(size, size);
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha from the icon but takes its colour from the fill, so the
    // symbol's shape survives in `color`.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    // Painting is ended before the pixmap is wrapped in an icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

namespace EditorCardParts {

QColor cardFill() {
    // An alpha of 26 out of 255 is roughly 10 %.
    return {0, 0, 0, 26};
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* emptyListText(const QString& text, TextKit::Tone tone) {
    QLabel* label = TextKit::label(text, TextKit::font(12), tone);
    label->setContentsMargins(0, 4, 0, 4);
    return label;
}

QVBoxLayout* cardColumn(QWidget* card, int spacing) {
    QVBoxLayout* layout = column(card, spacing);
    // The margins set by column are replaced here with 10 px on every side.
    layout->setContentsMargins(10, 10, 10, 10);
    return layout;
}

void discard(QWidget* widget) {
    // Dropping the parent takes the widget out of its layout at once. deleteLater waits for the
    // event loop, so a click handler still on the stack does not run inside a freed object.
    widget->setParent(nullptr);
    widget->deleteLater();
}

QWidget* badge(const char* iconName, QStyle::StandardPixmap fallback, const QString& text, const QColor& color) {
    auto* capsule = new RoundedPanel(Color::withOpacity(color, 0.2), 9);
    capsule->setObjectName(QStringLiteral("badge"));
    capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(capsule);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    auto* symbol = new QLabel;
    symbol->setPixmap(FormParts::icon(iconName, fallback).pixmap(11, 11));
    row->addWidget(symbol);
    QLabel* title = TextKit::label(text, TextKit::monospaceFont(11, QFont::DemiBold));
    // Without wrapping, the text stays on one line, which the fixed size policy then holds.
    title->setWordWrap(false);
    row->addWidget(title);
    return capsule;
}

QPushButton* removeButton(const char* iconName, QStyle::StandardPixmap fallback, int size, const QString& toolTip) {
    return flatButton(tinted(FormParts::icon(iconName, fallback), size, Color::withOpacity(SystemColor::redDark, 0.7)),
                      size, toolTip);
}

QPushButton* flatButton(const QIcon& icon, int size, const QString& toolTip) {
    // The button has no text, so the tool tip below is its only name.
    auto* button = new QPushButton(icon, {});
    button->setIconSize(QSize(size, size));
    button->setFlat(true);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* cardHeader(QWidget* badge, const char* deleteName, const QString& deleteToolTip,
                    std::function<void()> onDelete) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(badge);
    row->addStretch();
    QPushButton* remove = flatButton(
        Glyphs::icon(Glyphs::Glyph::trash, Color::withOpacity(SystemColor::redDark, 0.7), 11), 11, deleteToolTip);
    remove->setObjectName(QLatin1String(deleteName));
    // With the button as context object, the connection ends when the button is deleted. onDelete
    // is moved in, not copied.
    QObject::connect(remove, &QPushButton::clicked, remove, std::move(onDelete));
    row->addWidget(remove);
    return line;
}

QPushButton* prominentButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setFont(TextKit::font(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    // The style sheet refers to palette roles, so the button follows the current theme in its
    // normal, pressed and disabled states.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text);"
                       " border: none; border-radius: 5px; padding: 4px 12px; }"
                       "QPushButton:pressed { background: palette(dark); }"
                       "QPushButton:disabled { background: palette(mid); color: palette(button); }"));
    return button;
}

QLabel* refusalLabel() {
    QLabel* label = TextKit::label(QString(), TextKit::font(11));
    label->setObjectName(QStringLiteral("refusal"));
    TextKit::setTextColor(label, SystemColor::redDark);
    return label;
}

}  // namespace EditorCardParts
