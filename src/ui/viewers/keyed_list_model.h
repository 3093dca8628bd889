#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

// A list model of rows that each carry a unique key. A new list is applied by
// removing the rows whose keys left and inserting the rows that came, so a
// view keeps its layout, scroll position and selection while a log grows at
// one end and shrinks at the other. A new order of the kept rows resets.
template <typename Row, typename Key>
class KeyedListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    const QList<Row>& rows() const { return rows_; }

protected:
    virtual Key keyOf(const Row& row) const = 0;

    void setRows(const QList<Row>& rows) {
        if (slidForward(rows))
            return;
        QSet<Key> arriving;
        for (const Row& row : rows)
            arriving.insert(keyOf(row));
        if (arriving.size() != rows.size()) {
            reset(rows);
            return;
        }
        removeLeaving(arriving);
        if (!keptInOrder(rows)) {
            reset(rows);
            return;
        }
        insertArriving(rows);
    }

private:
    void reset(const QList<Row>& rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }

    // The common change, rows dropped at the front and added at the back,
    // found by comparing keys in order, without hashing every row.
    bool slidForward(const QList<Row>& rows) {
        if (rows.isEmpty() || rows_.isEmpty())
            return false;
        const Key first = keyOf(rows.first());
        qsizetype dropped = 0;
        while (dropped < rows_.size() && keyOf(rows_[dropped]) != first)
            ++dropped;
        const qsizetype kept = rows_.size() - dropped;
        if (kept == 0 || kept > rows.size())
            return false;
        for (qsizetype i = 0; i < kept; ++i) {
            if (keyOf(rows_[dropped + i]) != keyOf(rows[i]))
                return false;
        }
        if (dropped > 0) {
            beginRemoveRows({}, 0, int(dropped - 1));
            rows_.remove(0, dropped);
            endRemoveRows();
        }
        if (kept < rows.size()) {
            beginInsertRows({}, int(kept), int(rows.size() - 1));
            rows_.append(rows.sliced(kept));
            endInsertRows();
        }
        return true;
    }

    // From the back, so the positions of runs still to remove stay valid.
    void removeLeaving(const QSet<Key>& arriving) {
        for (qsizetype end = rows_.size(); end > 0;) {
            if (arriving.contains(keyOf(rows_[end - 1]))) {
                --end;
                continue;
            }
            qsizetype begin = end - 1;
            while (begin > 0 && !arriving.contains(keyOf(rows_[begin - 1])))
                --begin;
            beginRemoveRows({}, int(begin), int(end - 1));
            rows_.remove(begin, end - begin);
            endRemoveRows();
            end = begin;
        }
    }

    bool keptInOrder(const QList<Row>& rows) const {
        qsizetype next = 0;
        for (const Row& row : rows) {
            if (next < rows_.size() && keyOf(rows_[next]) == keyOf(row))
                ++next;
        }
        return next == rows_.size();
    }

    // Up to position i the rows already match; a run of new rows ends where
    // the next kept row appears.
    void insertArriving(const QList<Row>& rows) {
        for (qsizetype i = 0; i < rows.size();) {
            const auto keptAt = [&](qsizetype position) {
                return i < rows_.size() && keyOf(rows_[i]) == keyOf(rows[position]);
            };
            if (keptAt(i)) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < rows.size() && !keptAt(end))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            rows_ = rows_.first(i) + rows.mid(i, end - i) + rows_.sliced(i);
            endInsertRows();
            i = end;
        }
    }

    QList<Row> rows_;
};
