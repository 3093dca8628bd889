/*
 * Drives the one-way card through a show, a wait for its text, a timed stay and a hide. show()
 * sets the card and its expansion and only records the stay. sequenceDidComplete() releases the
 * waiting continuation and starts the single-shot collapse timer, whose timeout calls
 * collapseCard(). Streamed text is tied to the id of the card that was current when the stream
 * started, and replacing the card drops it. The continuation and the dismiss handler are each
 * taken out with std::exchange before they run, so each registration runs at most once.
 */
#include "overlay/notification_card_model.h"

#include <chrono>
#include <climits>

namespace {

std::chrono::milliseconds timerInterval(double seconds) {
    // Clamped to INT_MAX milliseconds before the conversion so the interval fits an int. For
    // example, 3.5 s gives 3500 ms, and 1.0005 s is truncated to 1000 ms.
    return std::chrono::milliseconds(qint64(qMin(seconds * 1000.0, double(INT_MAX))));
}

}  // namespace

NotificationCardModel::NotificationCardModel(QObject* parent) : AnimatedOverlayState(parent) {
    collapseTimer_.setSingleShot(true);
    collapseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&collapseTimer_, &QTimer::timeout, this, &NotificationCardModel::collapseCard);
}

void NotificationCardModel::setCurrentCard(const std::optional<OverlayCard>& card) {
    // When sameCard treats the two cards as the same, the stream is kept and nothing is emitted.
    if (sameCard(currentCard_, card))
        return;
    currentCard_ = card;
    // The stream belonged to the card that has gone.
    setStreamingOverlayMessage(std::nullopt);
    emit currentCardChanged();
}

void NotificationCardModel::setIsExpanded(bool expanded) {
    assign(isExpanded_, expanded, &NotificationCardModel::isExpandedChanged);
}

std::optional<QString> NotificationCardModel::streamingOverlayMessage() const {
    if (!stream_)
        return std::nullopt;
    return stream_->text;
}

std::optional<QString> NotificationCardModel::streamingOverlayMessage(const QUuid& cardId) const {
    if (!stream_ || stream_->cardId != cardId)
        return std::nullopt;
    return stream_->text;
}

void NotificationCardModel::setStreamingOverlayMessage(const std::optional<QString>& message) {
    std::optional<Stream> stream;
    // A message with no current card becomes no stream, so text written before any show() clears
    // the stream rather than storing it.
    if (message && currentCard_)
        stream = Stream{currentCard_->id, *message};
    assign(stream_, stream, &NotificationCardModel::streamingOverlayMessageChanged);
}

void NotificationCardModel::finishStreamingMessage(const QUuid& cardId) {
    // A cardId from a card that has since been replaced is ignored.
    if (!stream_ || stream_->cardId != cardId)
        return;
    // Only the current card can own a stream: changing the card ends it.
    if (currentCard_->message != stream_->text) {
        // The text is copied into the card before the stream ends, so the card keeps showing the
        // streamed text rather than its old message.
        currentCard_->message = stream_->text;
        emit currentCardChanged();
    }
    setStreamingOverlayMessage(std::nullopt);
}

void NotificationCardModel::setOverlaySequenceContinuation(std::function<void()> continuation) {
    overlaySequenceContinuation_ = std::move(continuation);
}

void NotificationCardModel::setConversationDismissHandler(std::function<void()> handler) {
    conversationDismissHandler_ = std::move(handler);
}

void NotificationCardModel::resumeSequenceContinuation() {
    // Exchanged out before the call, so a continuation that registers a new one keeps it. It also
    // means that endSequence() after sequenceDidComplete() does not run the same continuation
    // twice.
    if (auto continuation = std::exchange(overlaySequenceContinuation_, nullptr))
        continuation();
}

void NotificationCardModel::show(const OverlayCard& card, double appearanceDuration, bool expanded) {
    // A collapse still pending from the previous card must not hide this one.
    collapseTimer_.stop();
    setCurrentCard(card);
    withAnimation(OverlayAnimation::show(), [&] { setIsExpanded(expanded); });
    // Only stored here. It is used when sequenceDidComplete() runs, and a show() before then
    // replaces it.
    pendingDuration_ = appearanceDuration;
}

void NotificationCardModel::sequenceDidComplete() {
    resumeSequenceContinuation();
    scheduleCollapse(pendingDuration_);
}

// Running out of display time hides the card as collapseCard() does, so it
// never ends a conversation.
void NotificationCardModel::scheduleCollapse(double seconds) {
    collapseTimer_.stop();
    // A stay of zero or less leaves the card out until something else hides it.
    if (seconds <= 0)
        return;
    collapseTimer_.start(timerInterval(seconds));
}

void NotificationCardModel::collapse() {
    endSequence();
    if (auto dismiss = std::exchange(conversationDismissHandler_, nullptr)) {
        // The conversation's cancel collapses again, and that hides the card.
        dismiss();
        return;
    }
    withAnimation(OverlayAnimation::hide(), [&] { setIsExpanded(false); });
}

void NotificationCardModel::collapseCard() {
    endSequence();
    withAnimation(OverlayAnimation::hide(), [&] { setIsExpanded(false); });
}

void NotificationCardModel::makeRoom() {
    collapseTimer_.stop();
    // The card is dropped outside the animation block, so its change notification is not part of
    // the quickHide change.
    withAnimation(OverlayAnimation::quickHide(), [&] { setIsExpanded(false); });
    setCurrentCard(std::nullopt);
}

void NotificationCardModel::endSequence() {
    collapseTimer_.stop();
    resumeSequenceContinuation();
}

void NotificationCardModel::remove() {
    withAnimation(OverlayAnimation::hide(), [&] {
        setIsExpanded(false);
        // Unlike makeRoom, dropping the card shares the hide animation with the collapse.
        setCurrentCard(std::nullopt);
    });
}

#include "moc_notification_card_model.cpp"
