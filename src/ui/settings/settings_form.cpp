/*
 * Provides free functions that build the settings tabs' fonts, coloured labels, dividers, tool
 * tips, icon buttons and a fade-in. Text colour is the palette's WindowText made fainter by a
 * per-Tone alpha, which setTextColor writes into the widget's own palette. The title, help and
 * selectable labels all build on label. The fade-in attaches an opacity effect and removes it when
 * the animation finishes.
 */
#include "ui/settings/settings_form.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

namespace SettingsForm {

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QFont monospaceFont(int pixelSize, QFont::Weight weight) {
    QFont result(QStringLiteral("monospace"));
    result.setStyleHint(QFont::Monospace);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QColor toned(const QWidget* widget, Tone tone) {
    // A null widget falls back to the application palette, so a tone can be computed without a
    // widget.
    QColor color = (widget ? widget->palette() : QApplication::palette()).color(QPalette::WindowText);
    switch (tone) {
        case Tone::primary:
            break;
        case Tone::secondary:
            // Only the alpha changes and the hue comes from the palette, so tones follow light and
            // dark themes.
            color.setAlphaF(0.55);
            break;
        case Tone::tertiary:
            color.setAlphaF(0.38);
            break;
        case Tone::quaternary:
            color.setAlphaF(0.1);
            break;
    }
    return color;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    // The button and editable-text roles are set too, so one call colours labels, buttons and text
    // fields alike.
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* label(const QString& text, const QFont& font, Tone tone) {
    auto* result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setWordWrap(true);
    result->setFont(font);
    setTextColor(result, toned(result, tone));
    return result;
}

QLabel* titleLabel(const QString& text) {
    return label(text, font(13, QFont::Medium));
}

QLabel* helpLabel(const QString& text) {
    return label(text, font(11), Tone::tertiary);
}

QLabel* selectableLabel(const QString& text, const QFont& font, Tone tone) {
    QLabel* result = label(text, font, tone);
    // Selectable text stays on one line, unlike label's word-wrapped default.
    result->setWordWrap(false);
    result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result->setCursor(Qt::IBeamCursor);
    return result;
}

QFrame* divider(double opacity) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QColor color = line->palette().color(QPalette::WindowText);
    // At the default opacity 1.0 the line is WindowText at alpha 0.15; divider(0.5) gives 0.075.
    color.setAlphaF(0.15 * opacity);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QIcon icon(const char* themeName, QStyle::StandardPixmap fallback) {
    // QIcon::fromTheme returns the given fallback when the theme has no icon by that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    // Escaped text alone may still pass for plain ("&amp;" would show as
    // typed), so it goes inside a paragraph that keeps its spaces.
    widget->setToolTip(
        text.isEmpty() ? QString() : QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped()));
}

QPushButton* smallButton(const QIcon& icon, const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(icon, text);
    button->setFont(font(11));
    button->setIconSize(QSize(12, 12));
    button->setCursor(Qt::PointingHandCursor);
    // The button is the context object, so the connection and the action it holds go away with the
    // button.
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

void fadeIn(QWidget* widget, int durationMs) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    // The animation is a child of the effect, and DeleteWhenStopped frees it once it has run.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // QWidget owns an installed effect, so setting nullptr deletes it and painting goes back to
    // normal; the widget as context ties this connection to the widget's life.
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace SettingsForm
