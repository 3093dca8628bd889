/*
 * Keeps a tool button's label and its popup menu in step with a list of items and an optional
 * selection. Setting new items rebuilds the whole menu with the none entry first; every menu
 * choice goes through setSelection, which updates the label and emits selectionChanged only when
 * the value changes.
 */
#include "ui/viewers/filter_menu_button.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/text_kit.h"

#include <QEvent>
#include <QMenu>

namespace {

constexpr int kGlyphSize = 11;

}  // namespace

FilterMenuButton::FilterMenuButton(Glyphs::Glyph glyph, const QString& noneLabel, const QString& noneItem,
                                   QWidget* parent)
    : QToolButton(parent), glyph_(glyph), noneLabel_(noneLabel), noneItem_(noneItem) {
    setAutoRaise(true);
    // A click opens the menu at once instead of acting as a button.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kGlyphSize, kGlyphSize));
    setFont(TextKit::font(11, QFont::Medium));
    // Hides the arrow Qt draws for a button with a menu.
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(new QMenu(this));
    rebuildMenu();
    updateLabel();
}

void FilterMenuButton::setItems(const QStringList& items) {
    if (items == items_)
        return;
    items_ = items;
    rebuildMenu();
}

void FilterMenuButton::setSelection(const std::optional<QString>& selection) {
    if (selection == selection_)
        return;
    selection_ = selection;
    updateLabel();
    emit selectionChanged();
}

QAction* FilterMenuButton::action(const std::optional<QString>& item) const {
    for (QAction* candidate : menu()->actions()) {
        if (candidate->isSeparator())
            continue;
        const QVariant data = candidate->data();
        // The none entry carries no data, so a null item matches it and a named item matches only
        // an action whose data equals it.
        if (item ? !data.isNull() && data.toString() == *item : data.isNull())
            return candidate;
    }
    return nullptr;
}

void FilterMenuButton::rebuildMenu() {
    QMenu* list = menu();
    list->clear();
    // Left without data, which is how action() tells this entry from the items.
    connect(list->addAction(noneItem_), &QAction::triggered, this, [this] { setSelection(std::nullopt); });
    list->addSeparator();
    for (const QString& item : items_) {
        // Added without its text being read for "&" shortcuts.
        auto* entry = new QAction(list);
        // Doubling each "&" shows it literally instead of as a shortcut marker, so "R&D" reads as
        // typed.
        entry->setText(QString(item).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The data keeps the unescaped name for matching and for the selection.
        entry->setData(item);
        connect(entry, &QAction::triggered, this, [this, item] { setSelection(item); });
        list->addAction(entry);
    }
}

void FilterMenuButton::updateLabel() {
    // The label gets the same escaping as the menu items.
    setText(QString(selection_.value_or(noneLabel_)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setIcon(Glyphs::icon(glyph_, TextKit::textColor(this), kGlyphSize));
}

void FilterMenuButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The glyph is tinted with the text colour, so a palette change redraws it.
    if (event->type() == QEvent::PaletteChange)
        updateLabel();
}

#include "moc_filter_menu_button.cpp"
