/*
 * Builds the Logs tab: a toolbar with two filter menus, an auto-scroll switch, an entry count and
 * a clear button, above a stack that shows either an empty-state panel or the list of entries. The
 * list's rows come from a LogListModel fed by the store. The filter menus push their selections
 * into that model, and the model's insert, remove and reset signals keep the count and the visible
 * page in step. The store's entriesChanged signal drives both the model's refresh and
 * followNewestEntry, which scrolls to the last row only when the newest entry id has changed and
 * the switch is on.
 */
#include "ui/viewers/live_logs_view.h"

#include "characters/code_point_less.h"
#include "state/log_store.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/text_kit.h"
#include "ui/viewers/bottom_scroller.h"
#include "ui/viewers/filter_menu_button.h"
#include "ui/viewers/glyph_view.h"
#include "ui/viewers/log_entry_row.h"
#include "ui/viewers/log_list_model.h"
#include "ui/viewers/row_copy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEmptyGlyphSize = 28;

// Takes a copy of the store's entries and returns the id of the last one, or a null QUuid when the
// log is empty; followNewestEntry compares successive results of this call.
QUuid newestId(const LogStore& store) {
    const QList<LogEntry> entries = store.entries();
    return entries.isEmpty() ? QUuid() : entries.last().id;
}

}  // namespace

// A null store falls back to LogStore::shared(). store_ must be set before model_ is built,
// because the model's constructor connects to the store and reads it at once; members are built in
// declaration order, and the header declares store_ first.
LiveLogsView::LiveLogsView(LogStore* store, QWidget* parent)
    : QWidget(parent), store_(store ? store : LogStore::shared()), model_(new LogListModel(store_, this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // toolbar() creates categoryMenu_ and count_, so it must run before updateCategories and
    // updateCount at the end of this constructor.
    column->addWidget(toolbar());
    column->addWidget(FormParts::hairline(this));

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("logList"));
    list_->setModel(model_);
    // The delegate reads rows directly from model_ rather than through data(), so it must serve a
    // view of this same model.
    list_->setItemDelegate(new LogEntryRow(model_, list_));
    FormParts::configureList(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A copy takes the message of the filtered row at that index, not the store's entry at the
    // same position.
    new RowCopy(list_, [this](const QModelIndex& index) -> std::optional<QString> {
        return model_->rows().at(index.row()).message;
    });
    scroller_ = new BottomScroller(list_);

    auto* host = new QWidget(this);
    content_ = new QStackedLayout(host);
    // The empty state is added first, so it is page 0 and the list is page 1; updateCount switches
    // pages by these indexes.
    content_->addWidget(emptyState());
    content_->addWidget(list_);
    column->addWidget(host, 1);

    // Seeding this with the current newest id means the first entriesChanged after construction
    // scrolls only if a newer entry has really arrived.
    newestId_ = newestId(*store_);
    // The model connected to entriesChanged in its own constructor, which ran earlier. Qt calls
    // slots in the order they were connected, so the new row is already in the model when this
    // slot asks the scroller for the last row.
    connect(store_, &LogStore::entriesChanged, this, &LiveLogsView::followNewestEntry);
    connect(store_, &LogStore::categoriesChanged, this, &LiveLogsView::updateCategories);
    // Together these three signals cover every way setRows can change the rows: slides and diffs
    // emit inserts and removes, while a reorder or duplicate keys emit a reset.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &LiveLogsView::updateCount);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &LiveLogsView::updateCount);
    connect(model_, &QAbstractItemModel::modelReset, this, &LiveLogsView::updateCount);
    updateCategories();
    updateCount();
}

const QList<LogEntry>& LiveLogsView::filteredEntries() const {
    return model_->rows();
}

QWidget* LiveLogsView::toolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(10);
    row->setContentsMargins(16, 10, 16, 10);

    categoryMenu_ =
        new FilterMenuButton(Glyphs::Glyph::filter, QStringLiteral("All"), QStringLiteral("All Categories"), bar);
    categoryMenu_->setObjectName(QStringLiteral("categoryMenu"));
    levelMenu_ =
        new FilterMenuButton(Glyphs::Glyph::tag, QStringLiteral("All Levels"), QStringLiteral("All Levels"), bar);
    levelMenu_->setObjectName(QStringLiteral("levelMenu"));
    QStringList levels;
    for (const LogEntry::Level level : LogEntry::allLevels())
        levels.append(LogEntry::levelName(level));
    levelMenu_->setItems(levels);
    connect(categoryMenu_, &FilterMenuButton::selectionChanged, this, &LiveLogsView::applyFilters);
    connect(levelMenu_, &FilterMenuButton::selectionChanged, this, &LiveLogsView::applyFilters);
    row->addWidget(categoryMenu_);
    row->addWidget(levelMenu_);
    row->addStretch(1);

    autoScroll_ = new QCheckBox(QStringLiteral("Auto-scroll"), bar);
    autoScroll_->setObjectName(QStringLiteral("autoScroll"));
    autoScroll_->setFont(TextKit::font(11));
    autoScroll_->setChecked(true);
    row->addWidget(autoScroll_);

    count_ = TextKit::lineLabel(QString(), TextKit::monospaceFont(11), TextKit::Tone::tertiary, bar);
    count_->setObjectName(QStringLiteral("entryCount"));
    row->addWidget(count_);

    auto* clear = new QToolButton(bar);
    clear->setObjectName(QStringLiteral("clearLogs"));
    clear->setAutoRaise(true);
    clear->setIcon(Glyphs::icon(Glyphs::Glyph::trash, TextKit::toned(this, TextKit::Tone::secondary), 11));
    clear->setIconSize(QSize(11, 11));
    clear->setToolTip(QStringLiteral("Clear logs"));
    clear->setAccessibleName(QStringLiteral("Clear logs"));
    // Only the entries go: the categories, the filters and the switch stay.
    connect(clear, &QToolButton::clicked, this, [this] { store_->setEntries({}); });
    row->addWidget(clear);
    return bar;
}

QWidget* LiveLogsView::emptyState() {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(
        new GlyphView(Glyphs::Glyph::emptyLog, kEmptyGlyphSize, TextKit::opacity(TextKit::Tone::quaternary), empty), 0,
        Qt::AlignHCenter);
    column->addWidget(
        TextKit::lineLabel(QStringLiteral("No log entries yet."), TextKit::font(12), TextKit::Tone::tertiary, empty), 0,
        Qt::AlignHCenter);
    column->addWidget(TextKit::lineLabel(QStringLiteral("Logs appear here as triggers fire and the agent thinks."),
                                         TextKit::font(11), TextKit::Tone::quaternary, empty),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Each setter refreshes the model, so one menu change runs two refreshes.
void LiveLogsView::applyFilters() {
    model_->setFilterCategory(categoryMenu_->selection());
    std::optional<LogEntry::Level> level;
    // The level menu returns a display name, which is mapped back by comparing it with each
    // level's name. A selection that matches no name leaves `level` empty, so every level passes.
    for (const LogEntry::Level candidate : LogEntry::allLevels()) {
        if (levelMenu_->selection() == LogEntry::levelName(candidate))
            level = candidate;
    }
    model_->setFilterLevel(level);
}

void LiveLogsView::updateCount() {
    const int shown = model_->rowCount();
    count_->setText(QStringLiteral("%1 entries").arg(shown));
    // Page 0 shows whenever no row passes the filters, not only when the store itself is empty.
    content_->setCurrentIndex(shown == 0 ? 0 : 1);
}

void LiveLogsView::updateCategories() {
    QStringList categories = store_->categories().values();
    // The names are sorted before they reach the menu, so the menu's order does not follow the
    // container's order.
    std::sort(categories.begin(), categories.end(), CodePointLess());
    categoryMenu_->setItems(categories);
}

// The check looks at the whole store, not at the filtered rows. A new entry hidden by the filters
// therefore still scrolls to the last visible row. Clearing the log changes the newest id to null,
// and that also counts as a change.
void LiveLogsView::followNewestEntry() {
    const QUuid newest = newestId(*store_);
    if (newest == newestId_)
        return;
    newestId_ = newest;
    if (autoScroll_->isChecked())
        scroller_->scrollToLastRow();
}

#include "moc_live_logs_view.cpp"
