#pragma once

#include "state/log_entry.h"
#include "ui/viewers/keyed_list_model.h"

#include <QUuid>

#include <optional>

class LogStore;

// The entries of the in-app log that pass the category and level filters,
// oldest first. It follows the store row by row: an append inserts one row
// and the entry pushed out at the cap removes one.
class LogListModel : public KeyedListModel<LogEntry, QUuid> {
public:
    explicit LogListModel(LogStore* store, QObject* parent = nullptr);

    // None passes every category; a category matches only exactly.
    void setFilterCategory(const std::optional<QString>& category);
    // None passes every level; a level passes only itself.
    void setFilterLevel(const std::optional<LogEntry::Level>& level);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    QUuid keyOf(const LogEntry& entry) const override { return entry.id; }
    bool passes(const LogEntry& entry) const;
    void refresh();

    LogStore* store_;
    std::optional<QString> filterCategory_;
    std::optional<LogEntry::Level> filterLevel_;
};
