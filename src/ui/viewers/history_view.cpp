/*
 * Assembles the History tab: a header with a character menu, a search field, a message count and a
 * clear button, above a stack that shows either an empty state or the thread list drawn by
 * MessageBubble. Every store change refreshes the menu, model and count, and scrolls to the bottom
 * only when the newest entry's id changed; a filter or search change refreshes and jumps to the
 * bottom without animation, as does the first showing after a short delay.
 */
#include "ui/viewers/history_view.h"

#include "characters/history_store.h"
#include "platform/pixel_font.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/text_kit.h"
#include "ui/kit/tinted_panel.h"
#include "ui/viewers/bottom_scroller.h"
#include "ui/viewers/face_avatars.h"
#include "ui/viewers/filter_menu_button.h"
#include "ui/viewers/glyph_view.h"
#include "ui/viewers/history_thread_model.h"
#include "ui/viewers/message_bubble.h"
#include "ui/viewers/row_copy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFirstScrollDelayMs = 100;
// Avatars are kept at twice their size for high-density screens.
constexpr int kAvatarPixels = 2 * MessageBubble::avatarSize;

QUuid newestId(const HistoryStore& store) {
    // A null QUuid stands for an empty history, so emptying it counts as a change of newest entry.
    return store.entries().isEmpty() ? QUuid() : store.entries().last().id;
}

bool copyable(const HistoryRow& row) {
    // Day separators and system notes give nothing to copy.
    return row.kind == HistoryRow::Kind::entry && row.entry.type != HistoryEntry::EntryType::system;
}

}  // namespace

// historyStore_ falls back to the shared store and is declared before model_, so the model is
// built from the store actually used.
HistoryView::HistoryView(CharacterStore* characterStore, HistoryStore* historyStore, QWidget* parent)
    : QWidget(parent),
      historyStore_(historyStore ? historyStore : HistoryStore::shared()),
      avatars_(new FaceAvatars(characterStore, kAvatarPixels, this)),
      model_(new HistoryThreadModel(historyStore_, this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // header() creates the menu, the search field and the count label that updateCount and
    // applyFilter use, so it must run before them.
    column->addWidget(header());
    column->addWidget(FormParts::hairline(this));

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("thread"));
    list_->setModel(model_);
    list_->setItemDelegate(new MessageBubble(model_, avatars_, list_));
    FormParts::configureList(list_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Returns a message's text for copying, or nothing for rows that are not copyable.
    new RowCopy(list_, [this](const QModelIndex& index) -> std::optional<QString> {
        const HistoryRow& row = model_->rows().at(index.row());
        return copyable(row) ? std::optional<QString>(row.entry.message) : std::nullopt;
    });
    scroller_ = new BottomScroller(list_);
    // Rows that asked for a face while it decoded are repainted once it arrives.
    connect(avatars_, &FaceAvatars::avatarReady, list_->viewport(), qOverload<>(&QWidget::update));

    auto* host = new QWidget(this);
    content_ = new QStackedLayout(host);
    // Index 0 is the empty state and index 1 the list, as updateCount picks them.
    content_->addWidget(emptyState());
    content_->addWidget(list_);
    column->addWidget(host, 1);

    // Seeded now so the first store change scrolls only if it brings a new newest entry.
    newestId_ = newestId(*historyStore_);
    connect(historyStore_, &HistoryStore::entriesChanged, this, &HistoryView::storeChanged);
    updateCount();
}

QWidget* HistoryView::header() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setSpacing(10);
    row->setContentsMargins(16, 10, 16, 10);
    characterMenu_ =
        new FilterMenuButton(Glyphs::Glyph::people, QStringLiteral("All"), QStringLiteral("All Characters"), bar);
    characterMenu_->setObjectName(QStringLiteral("characterMenu"));
    characterMenu_->setItems(historyStore_->characterNames());
    connect(characterMenu_, &FilterMenuButton::selectionChanged, this, &HistoryView::applyFilter);
    row->addWidget(characterMenu_);
    row->addWidget(searchField(bar));
    row->addStretch(1);
    count_ = TextKit::lineLabel(QString(), TextKit::monospaceFont(11), TextKit::Tone::tertiary, bar);
    count_->setObjectName(QStringLiteral("messageCount"));
    row->addWidget(count_);
    auto* clear = new QToolButton(bar);
    clear->setObjectName(QStringLiteral("clearHistory"));
    clear->setAutoRaise(true);
    clear->setIcon(Glyphs::icon(Glyphs::Glyph::trash, TextKit::toned(this, TextKit::Tone::secondary), 11));
    clear->setIconSize(QSize(11, 11));
    clear->setToolTip(QStringLiteral("Clear history"));
    clear->setAccessibleName(QStringLiteral("Clear history"));
    // At once and without asking; the filter and the search stay.
    connect(clear, &QToolButton::clicked, this, [this] { historyStore_->clear(); });
    row->addWidget(clear);
    return bar;
}

QWidget* HistoryView::searchField(QWidget* parent) {
    auto* field = new TintedPanel(6, 0.06, parent);
    field->setMaximumWidth(180);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(new GlyphView(Glyphs::Glyph::magnifier, 10, TextKit::opacity(TextKit::Tone::tertiary), field));
    search_ = new QLineEdit(field);
    search_->setObjectName(QStringLiteral("search"));
    search_->setFrame(false);
    search_->setPlaceholderText(QStringLiteral("Search…"));
    search_->setFont(TextKit::font(11));
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // Every keystroke refilters the thread.
    connect(search_, &QLineEdit::textChanged, this, &HistoryView::applyFilter);
    row->addWidget(search_);
    return field;
}

QWidget* HistoryView::emptyState() {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(12);
    column->addStretch(1);
    auto* balloon = TextKit::lineLabel(QStringLiteral("\U0001F4AC"), TextKit::font(36), TextKit::Tone::primary, empty);
    column->addWidget(balloon, 0, Qt::AlignHCenter);
    column->addWidget(
        TextKit::lineLabel(QStringLiteral("No messages yet"), PixelFont::font(10), TextKit::Tone::tertiary, empty), 0,
        Qt::AlignHCenter);
    auto* note = TextKit::lineLabel(QStringLiteral("Exchanges with characters\nwill appear here."), TextKit::font(11),
                                    TextKit::Tone::quaternary, empty);
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

void HistoryView::storeChanged() {
    // The items are refreshed, but a chosen character stays selected even if it is no longer among
    // them.
    characterMenu_->setItems(historyStore_->characterNames());
    model_->refresh();
    updateCount();
    // Removals that keep the newest entry, such as the oldest one leaving at the cap, do not
    // scroll.
    const QUuid newest = newestId(*historyStore_);
    if (newest == newestId_)
        return;
    newestId_ = newest;
    scroller_->scrollToLastRow();
}

// A new filter or search shows a new thread, which starts at its newest
// message as the first showing does.
void HistoryView::applyFilter() {
    model_->setFilter(characterMenu_->selection(), search_->text());
    updateCount();
    // false makes the scroll a jump rather than an animation.
    scroller_->scrollToLastRow(false);
}

void HistoryView::updateCount() {
    count_->setText(QStringLiteral("%1 messages").arg(model_->entryCount()));
    // With no messages shown the empty state replaces the list.
    content_->setCurrentIndex(model_->entryCount() == 0 ? 0 : 1);
}

void HistoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing scrolls; the timer waits 100 ms, after which the scroller still waits
    // one more event-loop turn.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    QTimer::singleShot(kFirstScrollDelayMs, this, [this] { scroller_->scrollToLastRow(false); });
}

#include "moc_history_view.cpp"
