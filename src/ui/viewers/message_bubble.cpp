/*
 * Measures and paints the rows of a HistoryThreadModel. A row is either a day separator or an
 * entry, drawn as a right-aligned user bubble, a left-aligned character bubble with name, avatar
 * and time, or a centred system note. sizeHint caches each row's height for one viewport width
 * under a string key and calls measure on a miss. paint picks one helper by row kind and entry
 * type. measure and the helpers size text with the same fonts, padding and maximum-width
 * functions, so painted content fits the measured height.
 */
#include "ui/viewers/message_bubble.h"

#include "platform/pixel_font.h"
#include "state/color.h"
#include "ui/kit/palette.h"
#include "ui/kit/text_kit.h"
#include "ui/viewers/bubble_shape.h"
#include "ui/viewers/face_avatars.h"
#include "ui/viewers/history_thread_model.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kRowInsetX = 16;
constexpr int kRowInsetY = 3;
constexpr int kBubblePadX = 12;
constexpr int kBubblePadY = 10;
constexpr int kLineSpacing = 6;
constexpr int kMinimumGap = 60;
constexpr int kAvatarSpacing = 8;
constexpr int kColumnSpacing = 3;
constexpr int kDayInsetX = 24;
constexpr int kDayInsetY = 10;
constexpr int kSystemPadX = 12;
constexpr int kSystemPadY = 6;
// Once the cache holds more than this many heights, it is emptied and refilled as rows are
// measured again.
constexpr qsizetype kMaxMeasured = 8000;

QFont bubbleFont() {
    return PixelFont::font(8);
}

QFont nameFont() {
    return PixelFont::font(7);
}

QFont timeFont() {
    return PixelFont::font(6);
}

QFont systemFont() {
    QFont font = PixelFont::font(7);
    font.setItalic(true);
    return font;
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// The text's size inside a bubble that may be at most `maxWidth` wide.
QSizeF bubbleText(const QString& message, double maxWidth) {
    // Text wraps within maxWidth less the horizontal padding on both sides, never narrower than 20
    // px, with kLineSpacing between lines. For example, a maxWidth of 300 gives 276.
    return TextKit::wrappedSize(message, bubbleFont(), {qMax(20.0, maxWidth - 2 * kBubblePadX), 0, kLineSpacing});
}

// A user bubble may span the row less both insets and kMinimumGap, which leaves at least 60 px
// free on the left. For example, 500 gives 500 - 32 - 60 = 408.
double userMaxWidth(int rowWidth) {
    return rowWidth - 2 * kRowInsetX - kMinimumGap;
}

// A character bubble also gives up the avatar and its spacing. For example, 500 gives 500 - 32 -
// 32 - 8 - 60 = 368.
double characterMaxWidth(int rowWidth) {
    return rowWidth - 2 * kRowInsetX - MessageBubble::avatarSize - kAvatarSpacing - kMinimumGap;
}

int rowWidthOf(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

void paintBubble(QPainter& painter, const QRectF& frame, bool isUser, const QColor& fill, const QColor& outline) {
    painter.fillPath(BubbleShape::path(frame, isUser), fill);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(BubbleShape::path(frame, isUser, 0.5));
}

}  // namespace

MessageBubble::MessageBubble(const HistoryThreadModel* model, FaceAvatars* avatars, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), avatars_(avatars) {
}

QString MessageBubble::avatarLetter(const QString& senderName) {
    // If the name starts with a high surrogate, two UTF-16 units are taken, so a character outside
    // the Basic Multilingual Plane is not split. An empty name gives an empty string.
    return senderName.left(senderName.isEmpty() || !senderName.at(0).isHighSurrogate() ? 1 : 2).toUpper();
}

QSize MessageBubble::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = rowWidthOf(option);
    // As in the log delegate, a new width invalidates every cached height, and the size cap bounds
    // memory.
    if (width != measuredWidth_ || heights_.size() > kMaxMeasured) {
        heights_.clear();
        measuredWidth_ = width;
    }
    const HistoryRow& row = model_->rows().at(index.row());
    // Day rows have no entry id, so they are keyed by "day-" plus the day text. Sharing a key
    // between equal days is harmless, because measure gives every day row the same height.
    const QString key = row.kind == HistoryRow::Kind::day ? QStringLiteral("day-") + row.day : row.entry.id.toString();
    auto known = heights_.constFind(key);
    if (known == heights_.constEnd())
        known = heights_.insert(key, measure(index, width));
    return {width, *known};
}

int MessageBubble::measure(const QModelIndex& index, int width) const {
    const HistoryRow& row = model_->rows().at(index.row());
    if (row.kind == HistoryRow::Kind::day)
        return qCeil(lineHeight(nameFont())) + 2 * kDayInsetY;
    const HistoryEntry& entry = row.entry;
    double height = 0;
    switch (entry.type) {
        case HistoryEntry::EntryType::system:
            // System notes wrap across the row less both row insets and both note paddings.
            height = TextKit::wrappedSize(entry.message, systemFont(), {width - 2.0 * kRowInsetX - 2 * kSystemPadX})
                         .height() +
                     2 * kSystemPadY;
            break;
        case HistoryEntry::EntryType::userMessage:
            height = bubbleText(entry.message, userMaxWidth(width)).height() + 2 * kBubblePadY + kColumnSpacing +
                     lineHeight(timeFont());
            break;
        case HistoryEntry::EntryType::characterMessage:
            // The stack is the name line, a gap, the bubble text with its padding, another gap and
            // the time line. The total is raised to avatarSize, so a one-line message still leaves
            // room for the 32-px avatar.
            height = lineHeight(nameFont()) + kColumnSpacing +
                     bubbleText(entry.message, characterMaxWidth(width)).height() + 2 * kBubblePadY + kColumnSpacing +
                     lineHeight(timeFont());
            height = qMax(height, double(avatarSize));
            break;
    }
    // The height is rounded up, then 3 px of row inset is added above and below.
    return qCeil(height) + 2 * kRowInsetY;
}

void MessageBubble::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const HistoryRow& row = model_->rows().at(index.row());
    const QColor text = option.palette.color(QPalette::WindowText);
    painter->save();
    // Antialiasing smooths the curved bubble and avatar outlines; save and restore keep it and
    // every pen and font change inside this row.
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == HistoryRow::Kind::day) {
        paintDay(*painter, option.rect, row.day, text);
    } else if (row.entry.type == HistoryEntry::EntryType::userMessage) {
        paintUser(*painter, option.rect, row.entry, text);
    } else if (row.entry.type == HistoryEntry::EntryType::characterMessage) {
        paintCharacter(*painter, option.rect, row.entry, text);
    } else {
        // Any entry type other than a user or character message is drawn as a system note.
        paintSystem(*painter, option.rect, row.entry, text);
    }
    painter->restore();
}

void MessageBubble::paintDay(QPainter& painter, const QRect& row, const QString& day, const QColor& text) const {
    const QFont font = nameFont();
    // The label is 16 px wider than its text, and the text is centred in it, which leaves an 8-px
    // gap between the text and each rule.
    const double textWidth = QFontMetricsF(font).horizontalAdvance(day) + 16;
    // With the +0.5 here and the -0.5 below, each 1-px rule starts exactly at the integer centre
    // row of the QRect.
    const double centreY = row.center().y() + 0.5;
    const double left = row.left() + kDayInsetX;
    // The +1 is needed because QRect::right() is left + width - 1.
    const double right = row.right() + 1 - kDayInsetX;
    const double textLeft = (left + right - textWidth) / 2;
    painter.fillRect(QRectF(left, centreY - 0.5, textLeft - left, 1), Color::withOpacity(text, 0.08));
    painter.fillRect(QRectF(textLeft + textWidth, centreY - 0.5, right - textLeft - textWidth, 1),
                     Color::withOpacity(text, 0.08));
    painter.setFont(font);
    painter.setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::tertiary)));
    painter.drawText(QRectF(textLeft, row.top(), textWidth, row.height()), Qt::AlignCenter, day);
}

void MessageBubble::paintUser(QPainter& painter, const QRect& row, const HistoryEntry& entry,
                              const QColor& text) const {
    const QSizeF inner = bubbleText(entry.message, userMaxWidth(row.width()));
    // The bubble is anchored to the right: its right side sits kRowInsetX from the row's right
    // edge, and it grows leftward with the text width.
    const QRectF bubble(row.right() + 1 - kRowInsetX - inner.width() - 2 * kBubblePadX, row.top() + kRowInsetY,
                        inner.width() + 2 * kBubblePadX, inner.height() + 2 * kBubblePadY);
    paintBubble(painter, bubble, true, Color::withOpacity(SystemColor::blueDark, 0.75),
                Color::withOpacity(SystemColor::blueDark, 0.3));
    painter.setPen(Qt::white);
    // The text is drawn with 0.5 px more than the measured width, so text that just fit when
    // measured is not pushed onto another line by rounding.
    TextKit::drawWrapped(painter, bubble.topLeft() + QPointF(kBubblePadX, kBubblePadY), entry.message, bubbleFont(),
                         {inner.width() + 0.5, 0, kLineSpacing});
    painter.setFont(timeFont());
    painter.setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::quaternary)));
    // The time rectangle starts kMinimumGap left of the bubble and is right-aligned, so the time
    // lines up with the bubble's right edge and has room even under a bubble narrower than the
    // time text.
    painter.drawText(QRectF(bubble.left() - kMinimumGap, bubble.bottom() + kColumnSpacing, bubble.width() + kMinimumGap,
                            lineHeight(timeFont())),
                     Qt::AlignRight | Qt::AlignTop, entry.timeText());
}

void MessageBubble::paintCharacter(QPainter& painter, const QRect& row, const HistoryEntry& entry,
                                   const QColor& text) const {
    // The name colour, the bubble fill and outline, and the avatar all come from this one accent
    // colour.
    const QColor accent = Color::fromHex(entry.accentColorHex);
    const double left = row.left() + kRowInsetX;
    const double top = row.top() + kRowInsetY;
    paintAvatar(painter, QRectF(left, top, avatarSize, avatarSize), entry);
    const double columnLeft = left + avatarSize + kAvatarSpacing;
    const double maxWidth = characterMaxWidth(row.width());
    painter.setFont(nameFont());
    painter.setPen(accent);
    // The name is elided to the same maximum width the bubble may take.
    const QString name = QFontMetricsF(nameFont()).elidedText(entry.senderName, Qt::ElideRight, maxWidth);
    painter.drawText(QRectF(columnLeft, top, maxWidth, lineHeight(nameFont())), Qt::AlignLeft | Qt::AlignTop, name);
    const QSizeF inner = bubbleText(entry.message, maxWidth);
    const QRectF bubble(columnLeft, top + lineHeight(nameFont()) + kColumnSpacing, inner.width() + 2 * kBubblePadX,
                        inner.height() + 2 * kBubblePadY);
    paintBubble(painter, bubble, false, Color::withOpacity(accent, 0.12), Color::withOpacity(accent, 0.25));
    painter.setPen(Color::withOpacity(text, 0.9));
    TextKit::drawWrapped(painter, bubble.topLeft() + QPointF(kBubblePadX, kBubblePadY), entry.message, bubbleFont(),
                         {inner.width() + 0.5, 0, kLineSpacing});
    painter.setFont(timeFont());
    painter.setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::quaternary)));
    painter.drawText(QRectF(columnLeft, bubble.bottom() + kColumnSpacing, maxWidth, lineHeight(timeFont())),
                     Qt::AlignLeft | Qt::AlignTop, entry.timeText());
}

void MessageBubble::paintSystem(QPainter& painter, const QRect& row, const HistoryEntry& entry,
                                const QColor& text) const {
    const TextKit::Wrapping wrapping{row.width() - 2.0 * kRowInsetX - 2 * kSystemPadX};
    const QSizeF inner = TextKit::wrappedSize(entry.message, systemFont(), wrapping);
    // The note is centred: the text's left edge sits at (row width - text width) / 2, and the note
    // extends one padding beyond it on each side.
    const QRectF note(row.left() + (row.width() - inner.width()) / 2 - kSystemPadX, row.top() + kRowInsetY,
                      inner.width() + 2 * kSystemPadX, inner.height() + 2 * kSystemPadY);
    QPainterPath background;
    background.addRoundedRect(note, 4, 4);
    painter.fillPath(background, Color::withOpacity(text, 0.04));
    painter.setPen(Color::withOpacity(text, TextKit::opacity(TextKit::Tone::secondary) * 0.6));
    TextKit::drawWrapped(painter, note.topLeft() + QPointF(kSystemPadX, kSystemPadY), entry.message, systemFont(),
                         {inner.width() + 0.5});
}

// With a non-null image from avatars_, the face is drawn clipped to a square with 4-px corners and
// outlined. When there is no avatars_ or no image, it draws a tinted square with the sender's
// letter.
void MessageBubble::paintAvatar(QPainter& painter, const QRectF& square, const HistoryEntry& entry) const {
    const QColor accent = Color::fromHex(entry.accentColorHex);
    QPainterPath rounded;
    rounded.addRoundedRect(square, 4, 4);
    const QImage face = avatars_ ? avatars_->avatar(entry) : QImage();
    if (!face.isNull()) {
        painter.save();
        painter.setClipPath(rounded);
        // Turning smoothing off scales the face by nearest-neighbour sampling, so its pixel edges
        // stay hard.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(square, face);
        painter.restore();
        painter.setPen(QPen(Color::withOpacity(accent, 0.4), 1));
        painter.drawPath([&] {
            QPainterPath inside;
            // The half-pixel inset keeps the 1-px stroke centred on pixels inside the square, so
            // the clip edge does not cut it.
            inside.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            return inside;
        }());
        return;
    }
    // This branch is the letter fallback, used when no face image is available.
    painter.fillPath(rounded, Color::withOpacity(accent, 0.2));
    painter.setPen(QPen(Color::withOpacity(accent, 0.3), 1));
    painter.drawPath(rounded);
    painter.setFont(PixelFont::font(12));
    painter.setPen(accent);
    painter.drawText(square, Qt::AlignCenter, avatarLetter(entry.senderName));
}
