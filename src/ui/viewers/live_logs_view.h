#pragma once

#include "state/log_entry.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class BottomScroller;
class FilterMenuButton;
class LogListModel;
class LogStore;
class QCheckBox;
class QLabel;
class QListView;
class QStackedLayout;

// The Logs tab: the in-app log as it grows, filtered by category and level,
// following the newest entry while "Auto-scroll" is on.
class LiveLogsView : public QWidget {
    Q_OBJECT
public:
    explicit LiveLogsView(LogStore* store = nullptr, QWidget* parent = nullptr);

    const QList<LogEntry>& filteredEntries() const;
    QListView* list() const { return list_; }

private:
    QWidget* toolbar();
    QWidget* emptyState();
    void applyFilters();
    void updateCount();
    void updateCategories();
    void followNewestEntry();

    LogStore* store_;
    LogListModel* model_;
    FilterMenuButton* categoryMenu_ = nullptr;
    FilterMenuButton* levelMenu_ = nullptr;
    QCheckBox* autoScroll_ = nullptr;
    QLabel* count_ = nullptr;
    QListView* list_ = nullptr;
    QStackedLayout* content_ = nullptr;
    BottomScroller* scroller_ = nullptr;
    // The id of the newest entry the view has seen: a new one means the log
    // grew, even at the cap where the count stays the same.
    QUuid newestId_;
};
