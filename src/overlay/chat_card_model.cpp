/*
 * Holds the chat card, its proposed answers, the draft and the one waiting handler. install sets
 * all of them and bumps chatId_, which withdrawChat and the delayed drop compare against so a
 * stale caller or timer leaves a newer chat alone. Every path that ends a chat takes the handler
 * out before calling it, so the handler may install the next chat.
 */
#include "overlay/chat_card_model.h"

#include "overlay/minimized_strip_model.h"

#include <QTimer>

ChatCardModel::ChatCardModel(MinimizedStripModel* strip, QObject* parent)
    : AnimatedOverlayState(parent), strip_(strip) {
}

void ChatCardModel::setChatCard(const std::optional<OverlayCard>& card) {
    // A card with the same id is not stored again, so the previous content stays.
    if (sameCard(chatCard_, card))
        return;
    chatCard_ = card;
    emit chatCardChanged();
}

void ChatCardModel::setChatProposedAnswers(const QStringList& answers) {
    assign(chatProposedAnswers_, answers, &ChatCardModel::chatProposedAnswersChanged);
}

void ChatCardModel::setIsChatActive(bool active) {
    assign(isChatActive_, active, &ChatCardModel::isChatActiveChanged);
}

void ChatCardModel::setLastChatImages(const QList<QByteArray>& images) {
    lastChatImages_ = images;
}

void ChatCardModel::setChatDraftText(const QString& text) {
    assign(chatDraftText_, text, &ChatCardModel::chatDraftTextChanged);
}

void ChatCardModel::setChatDraftImages(const QList<QByteArray>& images) {
    assign(chatDraftImages_, images, &ChatCardModel::chatDraftImagesChanged);
}

void ChatCardModel::clearChatDraft() {
    setChatDraftText({});
    setChatDraftImages({});
}

quint64 ChatCardModel::install(const OverlayCard& card, const QStringList& proposedAnswers, ResponseHandler handler) {
    clearChatDraft();
    setChatCard(card);
    setChatProposedAnswers(proposedAnswers);
    chatResponseHandler_ = std::move(handler);
    withAnimation(OverlayAnimation::show(), [&] { setIsChatActive(true); });
    // Earlier ids stop matching, so withdrawChat with an old id does nothing.
    return ++chatId_;
}

void ChatCardModel::cancelPendingChat() {
    if (!chatResponseHandler_)
        return;
    // Taken out first and called last, after the reset, so a handler that installs a new chat is
    // not wiped.
    const ResponseHandler handler = std::exchange(chatResponseHandler_, nullptr);
    lastChatImages_.clear();
    setIsChatActive(false);
    strip_->restore();
    setChatCard(std::nullopt);
    setChatProposedAnswers({});
    clearChatDraft();
    handler(QString());
}

void ChatCardModel::withdrawChat(quint64 chatId) {
    if (chatId == chatId_)
        cancelPendingChat();
}

void ChatCardModel::submitChatAnswer(const QString& answer, const QList<QByteArray>& images) {
    // Stored before the handler runs, so the handler can read the images.
    lastChatImages_ = images;
    clearChatDraft();
    if (const ResponseHandler handler = std::exchange(chatResponseHandler_, nullptr)) {
        handler(answer);
        // The receiver already asked the next question: leave it on screen.
        if (chatResponseHandler_)
            return;
    }
    strip_->restore();
    withAnimation(OverlayAnimation::hide(), [&] { setIsChatActive(false); });
    // A chat shown meanwhile keeps its content, even if it was answered too:
    // its own answer drops it in its own time.
    QTimer::singleShot(dropDelayMs, this, [this, chatId = chatId_] {
        if (chatResponseHandler_ || chatId != chatId_)
            return;
        setChatCard(std::nullopt);
        setChatProposedAnswers({});
    });
}

#include "moc_chat_card_model.cpp"
