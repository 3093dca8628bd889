#pragma once

#include "overlay/animated_overlay_state.h"
#include "overlay/overlay_card.h"

#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

// The one-way card: the card itself, whether it is out, the text a model
// streams into it, and the timing of its stay: once its text is complete it
// stays `pendingDuration` seconds, then hides. Main thread only.
class NotificationCardModel : public AnimatedOverlayState {
    Q_OBJECT
    Q_PROPERTY(std::optional<OverlayCard> currentCard READ currentCard NOTIFY currentCardChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(std::optional<QString> streamingOverlayMessage READ streamingOverlayMessage WRITE
                   setStreamingOverlayMessage NOTIFY streamingOverlayMessageChanged)

public:
    explicit NotificationCardModel(QObject* parent = nullptr);

    std::optional<OverlayCard> currentCard() const { return currentCard_; }
    bool isExpanded() const { return isExpanded_; }
    double pendingDuration() const { return pendingDuration_; }
    bool isCollapseScheduled() const { return collapseTimer_.isActive(); }

    // The text a model is streaming into the current card, if any.
    std::optional<QString> streamingOverlayMessage() const;
    // The same, only when the stream was started for card `cardId`.
    std::optional<QString> streamingOverlayMessage(const QUuid& cardId) const;
    // What the card views type while the agent streams a message in. The
    // stream belongs to the card on show when it starts and ends with it:
    // any other card, from whatever source, drops it. Without a card there
    // is nothing to stream into.
    void setStreamingOverlayMessage(const std::optional<QString>& message);
    // When the stream belongs to card `cardId`, its text becomes that card's
    // own message and the stream ends: the card keeps showing the text.
    void finishStreamingMessage(const QUuid& cardId);

    // Released once when the current card's text is complete, or when the
    // card is collapsed or cleared; a new registration replaces the old.
    void setOverlaySequenceContinuation(std::function<void()> continuation);
    // Set by the conversation engine while a conversation runs; only the
    // user's collapse() runs it.
    void setConversationDismissHandler(std::function<void()> handler);
    bool hasConversationDismissHandler() const { return bool(conversationDismissHandler_); }

    // Shows `card`, out of the notch unless `expanded` is false; it stays
    // `appearanceDuration` seconds once its text is complete.
    void show(const OverlayCard& card, double appearanceDuration, bool expanded = true);
    // The card's text is complete: a waiting tool goes on, the stay starts.
    void sequenceDidComplete();
    // The user's or a client's collapse: ends a running conversation first.
    void collapse();
    // Hides the card and leaves a conversation alone.
    void collapseCard();
    // Quickly hides and drops the card, making room for an interactive one.
    void makeRoom();
    // Stops the stay and releases a waiting tool: the card is about to go.
    void endSequence();
    // Hides and drops the card.
    void remove();

signals:
    void currentCardChanged();
    void isExpandedChanged();
    void streamingOverlayMessageChanged();

private:
    struct Stream {
        QUuid cardId;
        QString text;
        bool operator==(const Stream&) const = default;
    };

    void scheduleCollapse(double seconds);
    void resumeSequenceContinuation();
    void setCurrentCard(const std::optional<OverlayCard>& card);
    void setIsExpanded(bool expanded);

    std::optional<OverlayCard> currentCard_;
    bool isExpanded_ = false;
    QTimer collapseTimer_;
    double pendingDuration_ = 0;
    std::function<void()> overlaySequenceContinuation_;
    std::function<void()> conversationDismissHandler_;
    std::optional<Stream> stream_;
};
