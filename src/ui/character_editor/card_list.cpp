#include "ui/character_editor/card_list.h"

#include <QLabel>
#include <QVBoxLayout>

CardList::CardList(QLabel* emptyText, int spacing, QWidget* parent)
    : QWidget(parent), emptyText_(emptyText), column_(EditorCardParts::column(this, spacing)) {
    column_->addWidget(emptyText_);
}

void CardList::add(QWidget* card) {
    column_->addWidget(card);
    showEmptyText();
}

void CardList::showEmptyText() {
    // The text is the column's first item; discarded cards have left it.
    emptyText_->setVisible(column_->count() == 1);
}

#include "moc_card_list.cpp"
