#pragma once

#include "ui/kit/glyphs.h"

#include <QStringList>
#include <QToolButton>

#include <optional>

// A borderless menu that narrows a list to one choice: its label shows a
// glyph and the chosen item, or `noneLabel`; its menu offers `noneItem`, a
// divider and the items.
class FilterMenuButton : public QToolButton {
    Q_OBJECT
public:
    FilterMenuButton(Glyphs::Glyph glyph, const QString& noneLabel, const QString& noneItem, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return items_; }

    const std::optional<QString>& selection() const { return selection_; }
    // A choice stays even when the items no longer hold it.
    void setSelection(const std::optional<QString>& selection);

    // The menu action of an item, or of `noneItem` for none.
    QAction* action(const std::optional<QString>& item) const;

signals:
    void selectionChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildMenu();
    void updateLabel();

    Glyphs::Glyph glyph_;
    QString noneLabel_;
    QString noneItem_;
    QStringList items_;
    std::optional<QString> selection_;
};
