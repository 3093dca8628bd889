/*
 * Builds two shared row widgets, each a new parentless widget on a margin-free horizontal layout.
 */
#include "ui/kit/settings_rows.h"

#include "ui/kit/text_kit.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace SettingsRows {

QWidget* labelledLine(QWidget* label, QWidget* trailing) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the label all the spare width, which pushes the trailing widget to
    // the right edge.
    row->addWidget(label, 1);
    row->addWidget(trailing);
    return line;
}

QWidget* symbolTitle(const char* iconName, const QString& text) {
    auto* title = new QWidget;
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // A null name, or a theme without that icon, gives a null icon. No icon label is added then,
    // and the title starts at the edge.
    const QIcon symbol = iconName ? QIcon::fromTheme(QLatin1String(iconName)) : QIcon();
    if (!symbol.isNull()) {
        auto* icon = new QLabel;
        icon->setPixmap(symbol.pixmap(11, 11));
        row->addWidget(icon);
    }
    row->addWidget(TextKit::titleLabel(text), 1);
    return title;
}

}  // namespace SettingsRows
