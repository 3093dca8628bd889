/*
 * Rebuilds the filtered entry list from the store whenever the store's entries or either filter
 * changes, and passes it to setRows. setRows turns the difference into row inserts and removes
 * keyed by entry id.
 */
#include "ui/viewers/log_list_model.h"

#include "state/log_store.h"

LogListModel::LogListModel(LogStore* store, QObject* parent) : KeyedListModel(parent), store_(store) {
    connect(store_, &LogStore::entriesChanged, this, [this] { refresh(); });
    refresh();
}

void LogListModel::setFilterCategory(const std::optional<QString>& category) {
    filterCategory_ = category;
    refresh();
}

void LogListModel::setFilterLevel(const std::optional<LogEntry::Level>& level) {
    filterLevel_ = level;
    refresh();
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    // An invalid index or a row past the end gives an empty QVariant; only the display role
    // carries data, which is the message text.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LogEntry& entry = rows().at(index.row());
    return role == Qt::DisplayRole ? QVariant(entry.message) : QVariant();
}

bool LogListModel::passes(const LogEntry& entry) const {
    return (!filterCategory_ || entry.category == *filterCategory_) && (!filterLevel_ || entry.level == *filterLevel_);
}

void LogListModel::refresh() {
    QList<LogEntry> shown;
    for (const LogEntry& entry : store_->entries()) {
        if (passes(entry))
            shown.append(entry);
    }
    setRows(shown);
}
