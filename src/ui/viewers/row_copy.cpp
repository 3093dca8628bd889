#include "ui/viewers/row_copy.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPersistentModelIndex>

RowCopy::RowCopy(QListView* list, TextOf textOf) : QObject(list), list_(list), textOf_(std::move(textOf)) {
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, &RowCopy::showMenu);
    list_->installEventFilter(this);
}

void RowCopy::copy(const QModelIndex& index) const {
    if (!index.isValid())
        return;
    if (const std::optional<QString> text = textOf_(index))
        QApplication::clipboard()->setText(*text);
}

void RowCopy::showMenu(const QPoint& position) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid() || !textOf_(index))
        return;
    list_->setCurrentIndex(index);
    // The menu's event loop keeps taking new rows while it is open: the row
    // is followed through the model's row changes, and a row that left, or
    // a rebuilt model, copies nothing.
    const QPersistentModelIndex row(index);
    QMenu menu(list_);
    connect(menu.addAction(QStringLiteral("Copy")), &QAction::triggered, this, [this, row] { copy(row); });
    menu.exec(list_->viewport()->mapToGlobal(position));
}

bool RowCopy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copy(list_->currentIndex());
        return true;
    }
    return false;
}
