#pragma once

#include "ui/character_editor/editor_card_parts.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A column of cards (rules, times, conversations), each showing one entry
// of a list by its id, with a text that stands in while there are none.
class CardList : public QWidget {
    Q_OBJECT
public:
    CardList(QLabel* emptyText, int spacing, QWidget* parent = nullptr);

    void add(QWidget* card);
    // Drops every entry with `id` from `entries` and every `Card` showing
    // it; hand-edited files may repeat an id.
    template <typename Card, typename Entry>
    void remove(QList<Entry>& entries, const QUuid& id) {
        entries.removeIf([&id](const Entry& entry) { return entry.id == id; });
        for (Card* card : findChildren<Card*>(Qt::FindDirectChildrenOnly))
            if (card->id() == id)
                EditorCardParts::discard(card);
        showEmptyText();
    }

private:
    void showEmptyText();

    QLabel* emptyText_;
    QVBoxLayout* column_;
};
