/*
 * Small factories and helpers for form widgets: divider lines, icons with a style fallback,
 * compact buttons, a fade-in and list settings. The factories return unparented widgets unless a
 * parent is passed, so the layout they are added to takes them over.
 */
#include "ui/kit/form_parts.h"

#include "ui/kit/text_kit.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>

namespace FormParts {

QFrame* divider(double opacity) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QColor color = line->palette().color(QPalette::WindowText);
    // Alpha is 0.15 times `opacity`: the default 1.0 gives 15 % of the text colour, the 0.5 the
    // triggers section passes gives 7.5 %.
    color.setAlphaF(0.15 * opacity);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

QFrame* hairline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

QIcon icon(const char* themeName, QStyle::StandardPixmap fallback) {
    // QIcon::fromTheme returns the style's icon when the theme has none by that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

QPushButton* smallButton(const QIcon& icon, const QString& text, std::function<void()> action) {
    auto* button = new QPushButton(icon, text);
    button->setFont(TextKit::font(11));
    button->setIconSize(QSize(12, 12));
    button->setCursor(Qt::PointingHandCursor);
    // The button is the context object, so the connection ends when the button goes.
    QObject::connect(button, &QPushButton::clicked, button, std::move(action));
    return button;
}

void fadeIn(QWidget* widget, int durationMs) {
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Opacity runs from fully transparent to opaque over durationMs.
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void configureList(QListView* list) {
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The scroll bar is always shown, so the width left for rows does not change when the content
    // grows past the view.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    // The viewport paints no background of its own, so the parent's shows through.
    list->viewport()->setAutoFillBackground(false);
}

}  // namespace FormParts
