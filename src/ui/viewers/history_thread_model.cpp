/*
 * Builds the history thread's rows from the store: refresh filters the store's entries, counts
 * them, groups them into day separators each followed by that day's messages, and hands the rows
 * to the keyed base model, which tells rows apart by keyOf. Filtering and grouping are static and
 * work on any list they are given.
 */
#include "ui/viewers/history_thread_model.h"

#include "characters/history_store.h"

#include <algorithm>

HistoryThreadModel::HistoryThreadModel(HistoryStore* store, QObject* parent) : KeyedListModel(parent), store_(store) {
    refresh();
}

QList<HistoryEntry> HistoryThreadModel::filteredEntries(const QList<HistoryEntry>& entries,
                                                        const std::optional<QString>& filterCharacter,
                                                        const QString& searchText) {
    // The search is lower-cased once; each message and sender is lower-cased to compare.
    const QString search = searchText.toLower();
    QList<HistoryEntry> shown;
    for (const HistoryEntry& entry : entries) {
        // Only character messages can fail the character filter; user messages and system notes
        // always pass it.
        if (filterCharacter && entry.type == HistoryEntry::EntryType::characterMessage &&
            entry.senderName != *filterCharacter)
            continue;
        if (!search.isEmpty() && !entry.message.toLower().contains(search) &&
            !entry.senderName.toLower().contains(search))
            continue;
        shown.append(entry);
    }
    return shown;
}

QList<HistoryRow> HistoryThreadModel::groupedByDay(const QList<HistoryEntry>& entries) {
    // Maps each day's text to its group's index, so groups are built in first-seen order.
    QHash<QString, qsizetype> groupOfDay;
    QList<QList<HistoryEntry>> groups;
    for (const HistoryEntry& entry : entries) {
        const QString day = entry.dayText();
        auto found = groupOfDay.find(day);
        if (found == groupOfDay.end()) {
            found = groupOfDay.insert(day, groups.size());
            groups.append(QList<HistoryEntry>());
        }
        groups[*found].append(entry);
    }
    // Sorting by each group's first date, stably, keeps entries within a group and equal-dated
    // groups in their order. Entries of day 2 followed by day 1 become day 1's group, then day
    // 2's.
    std::stable_sort(groups.begin(), groups.end(), [](const QList<HistoryEntry>& a, const QList<HistoryEntry>& b) {
        return a.first().date < b.first().date;
    });
    QList<HistoryRow> rows;
    for (const QList<HistoryEntry>& group : groups) {
        // A separator row carries only the day text.
        rows.append({HistoryRow::Kind::day, group.first().dayText(), {}});
        for (const HistoryEntry& entry : group)
            rows.append({HistoryRow::Kind::entry, {}, entry});
    }
    return rows;
}

void HistoryThreadModel::setFilter(const std::optional<QString>& filterCharacter, const QString& searchText) {
    filterCharacter_ = filterCharacter;
    searchText_ = searchText;
    refresh();
}

void HistoryThreadModel::refresh() {
    const QList<HistoryEntry> shown = filteredEntries(store_->entries(), filterCharacter_, searchText_);
    // The count is of messages only, not of separators.
    entryCount_ = shown.size();
    setRows(groupedByDay(shown));
}

QVariant HistoryThreadModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const HistoryRow& row = rows().at(index.row());
    return row.kind == HistoryRow::Kind::day ? row.day : row.entry.message;
}

QString HistoryThreadModel::keyOf(const HistoryRow& row) const {
    // Separator keys get a prefix so they never equal a message key, which QUuid writes inside
    // braces.
    return row.kind == HistoryRow::Kind::day ? QStringLiteral("day-") + row.day : row.entry.id.toString();
}
