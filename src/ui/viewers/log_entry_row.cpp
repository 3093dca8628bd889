/*
 * Paints each log entry as a row of fixed columns and measures its height for the list view. Both
 * paint and sizeHint read the entry by row index from the LogListModel given at construction, so
 * the delegate must serve a view of that same model. From left to right, the columns are the time,
 * a level glyph, an elided category, and the message wrapped in the remaining width to at most
 * kMessageLines lines. sizeHint caches heights by entry id for a single width and drops the whole
 * cache when the width changes or the cache grows past its cap.
 */
#include "ui/viewers/log_entry_row.h"

#include "state/color.h"
#include "state/log_store.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"
#include "ui/viewers/log_list_model.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

constexpr int kHorizontalInset = 16;
constexpr int kVerticalInset = 5;
constexpr int kSpacing = 8;
constexpr int kTimeWidth = 58;
constexpr int kMarkWidth = 14;
constexpr int kCategoryWidth = 80;
constexpr int kMessageLines = 3;
// Entries long gone from the log are forgotten now and then.
constexpr qsizetype kMaxMeasuredRows = 4 * LogStore::capacity;
// 16 + 58 + 8 + 14 + 8 + 80 + 8 = 192 px from the row's left edge to the message column.
constexpr int kMessageLeft =
    kHorizontalInset + kTimeWidth + kSpacing + kMarkWidth + kSpacing + kCategoryWidth + kSpacing;

// The message gets whatever width is left after both insets, with a floor of 40 px. For example, a
// 400-px row gives 400 - 192 - 16 = 192, while a 200-px row would give -8 and is raised to 40.
double messageWidth(int rowWidth) {
    return qMax(40, rowWidth - kMessageLeft - kHorizontalInset);
}

TextKit::Wrapping messageWrapping(int rowWidth) {
    // The line cap of kMessageLines is part of the wrapping, so the measured height never exceeds
    // three message lines.
    return {messageWidth(rowWidth), kMessageLines, 0};
}

Glyphs::Glyph mark(LogEntry::Level level) {
    switch (level) {
        case LogEntry::Level::debug:
            return Glyphs::Glyph::bug;
        case LogEntry::Level::info:
            return Glyphs::Glyph::info;
        case LogEntry::Level::warning:
            return Glyphs::Glyph::warning;
        case LogEntry::Level::error:
            return Glyphs::Glyph::error;
    }
    // Reached only for a value outside the four listed levels.
    return Glyphs::Glyph::info;
}

QColor markColor(LogEntry::Level level, const QColor& text) {
    // Debug marks use the secondary tone, while debug message text uses 0.7 of that opacity; the
    // other levels share messageColor.
    if (level == LogEntry::Level::debug)
        return Color::withOpacity(text, TextKit::opacity(TextKit::Tone::secondary));
    return LogEntryRow::messageColor(level, text);
}

QColor background(LogEntry::Level level) {
    if (level == LogEntry::Level::error)
        return Color::withOpacity(SystemColor::redDark, 0.06);
    if (level == LogEntry::Level::warning)
        return Color::withOpacity(SystemColor::yellow, 0.04);
    return Qt::transparent;
}

// When option.widget is an item view, this returns the viewport width, so every row is measured
// against the visible width; otherwise it falls back to option.rect.
int rowWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

}  // namespace

LogEntryRow::LogEntryRow(const LogListModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {
}

QColor LogEntryRow::messageColor(LogEntry::Level level, const QColor& text) {
    switch (level) {
        case LogEntry::Level::debug:
            return Color::withOpacity(text, TextKit::opacity(TextKit::Tone::secondary) * 0.7);
        case LogEntry::Level::info:
            return text;
        case LogEntry::Level::warning:
            return SystemColor::yellow;
        case LogEntry::Level::error:
            return SystemColor::redDark;
    }
    return text;
}

QSize LogEntryRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const LogEntry& entry = model_->rows().at(index.row());
    const int width = rowWidth(option);
    // Heights depend on width, so a new width invalidates all of them. Past four times the store's
    // capacity, the cache is emptied and refilled lazily, which forgets ids that have long left
    // the log.
    if (width != measuredWidth_ || heights_.size() > kMaxMeasuredRows) {
        heights_.clear();
        measuredWidth_ = width;
    }
    if (const auto known = heights_.constFind(entry.id); known != heights_.constEnd())
        return {width, *known};
    const double message = TextKit::wrappedSize(entry.message, TextKit::font(11), messageWrapping(width)).height();
    const double line = QFontMetricsF(TextKit::monospaceFont(10)).height();
    // The row is as tall as the larger of the message block and one time-font line, rounded up,
    // plus both insets. For example, a 14.2-px message with a 13-px line gives 15 + 10 = 25.
    const int height = qCeil(qMax(message, line)) + 2 * kVerticalInset;
    heights_.insert(entry.id, height);
    return {width, height};
}

void LogEntryRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const LogEntry& entry = model_->rows().at(index.row());
    const QRect row = option.rect;
    const QColor text = option.palette.color(QPalette::WindowText);
    // save and restore keep this method's pen and font changes from reaching the view's other
    // painting.
    painter->save();
    painter->fillRect(row, background(entry.level));
    // The selection tint is painted over the level background, so selected error and warning rows
    // keep their cast.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, Color::withOpacity(option.palette.color(QPalette::Highlight), 0.25));
    const double top = row.top() + kVerticalInset;
    const QFont timeFont = TextKit::monospaceFont(10);
    const double lineHeight = QFontMetricsF(timeFont).height();

    painter->setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::tertiary)));
    painter->setFont(timeFont);
    double x = row.left() + kHorizontalInset;
    // The time and category are centred on one monospace line at the row's top, in line with the
    // message's first line.
    painter->drawText(QRectF(x, top, kTimeWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, entry.timeText());
    x += kTimeWidth + kSpacing;

    const double markSide = 10;
    // The 10-px glyph is centred in the 14-px mark column, offset (14 - 10) / 2 = 2 px on each
    // side.
    Glyphs::paint(*painter,
                  QRectF(x + (kMarkWidth - markSide) / 2, top + (lineHeight - markSide) / 2, markSide, markSide),
                  mark(entry.level), markColor(entry.level, text));
    x += kMarkWidth + kSpacing;

    const QFont categoryFont = TextKit::monospaceFont(10, QFont::DemiBold);
    painter->setFont(categoryFont);
    painter->setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::secondary)));
    const QString category = QFontMetricsF(categoryFont).elidedText(entry.category, Qt::ElideRight, kCategoryWidth);
    painter->drawText(QRectF(x, top, kCategoryWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, category);
    x += kCategoryWidth + kSpacing;

    painter->setPen(messageColor(entry.level, text));
    TextKit::drawWrapped(*painter, QPointF(x, top), entry.message, TextKit::font(11), messageWrapping(row.width()));
    painter->restore();
}
