#pragma once

#include "state/log_entry.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QUuid>

class LogListModel;

// Draws one log entry as a row: time, level mark, category and message (at
// most three lines), tinted by the level.
class LogEntryRow : public QStyledItemDelegate {
public:
    LogEntryRow(const LogListModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QColor messageColor(LogEntry::Level level, const QColor& text);

private:
    const LogListModel* model_;
    // Heights by entry at the width they were measured for: a list relays
    // out every row whenever one arrives, and wrapping text is the costly part.
    mutable QHash<QUuid, int> heights_;
    mutable int measuredWidth_ = -1;
};
