#pragma once

#include "characters/history_entry.h"
#include "ui/viewers/keyed_list_model.h"

#include <optional>

class HistoryStore;

// One row of the history thread: a day's separator or a message.
struct HistoryRow {
    enum class Kind { day, entry };
    Kind kind = Kind::entry;
    QString day;
    HistoryEntry entry;
};

// The history as the thread shows it: the entries that pass the character
// filter and the search, grouped under one separator per local calendar day.
// A new message adds its row (and its day's separator); the oldest one
// leaving at the cap removes its row.
class HistoryThreadModel : public KeyedListModel<HistoryRow, QString> {
public:
    explicit HistoryThreadModel(HistoryStore* store, QObject* parent = nullptr);

    // A character filter passes that sender's messages and every user
    // message and system note; the search matches message or sender, in
    // any letter case.
    static QList<HistoryEntry> filteredEntries(const QList<HistoryEntry>& entries,
                                               const std::optional<QString>& filterCharacter,
                                               const QString& searchText);
    // Groups ordered by their first entry's date; entries keep their order.
    static QList<HistoryRow> groupedByDay(const QList<HistoryEntry>& entries);

    void setFilter(const std::optional<QString>& filterCharacter, const QString& searchText);
    qsizetype entryCount() const { return entryCount_; }

    QVariant data(const QModelIndex& index, int role) const override;

    void refresh();

private:
    QString keyOf(const HistoryRow& row) const override;

    HistoryStore* store_;
    std::optional<QString> filterCharacter_;
    QString searchText_;
    qsizetype entryCount_ = 0;
};
