#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class FaceAvatars;
class HistoryThreadModel;
struct HistoryEntry;

// Draws the rows of the history thread in the pixel font: day separators,
// the user's bubbles on the right, characters' bubbles on the left under
// their name beside their face, and system notes centred.
class MessageBubble : public QStyledItemDelegate {
public:
    static constexpr int avatarSize = 32;

    MessageBubble(const HistoryThreadModel* model, FaceAvatars* avatars, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The first character of the sender's name, upper-cased.
    static QString avatarLetter(const QString& senderName);

private:
    int measure(const QModelIndex& index, int width) const;
    void paintDay(QPainter& painter, const QRect& row, const QString& day, const QColor& text) const;
    void paintUser(QPainter& painter, const QRect& row, const HistoryEntry& entry, const QColor& text) const;
    void paintCharacter(QPainter& painter, const QRect& row, const HistoryEntry& entry, const QColor& text) const;
    void paintSystem(QPainter& painter, const QRect& row, const HistoryEntry& entry, const QColor& text) const;
    void paintAvatar(QPainter& painter, const QRectF& square, const HistoryEntry& entry) const;

    const HistoryThreadModel* model_;
    FaceAvatars* avatars_;
    mutable QHash<QString, int> heights_;
    mutable int measuredWidth_ = -1;
};
