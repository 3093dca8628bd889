/*
 * Keeps the compose card's open flag, header name, draft and a list of one-shot listeners, and
 * ends the card in three ways. open() adds a listener and shows the card. submitCompose() hands
 * the message to the router and then to every waiting listener; the cancel paths hand the
 * listeners the empty string instead. Each ending takes the listener list out with std::exchange
 * before calling anyone, so a listener that reopens compose or adds a listener lands in the fresh
 * list and is not called in this round. Ending the card also restores the shared minimized strip.
 */
#include "overlay/compose_card_model.h"

#include "overlay/minimized_strip_model.h"

ComposeCardModel::ComposeCardModel(MinimizedStripModel* strip, QObject* parent)
    : AnimatedOverlayState(parent), strip_(strip) {
}

void ComposeCardModel::setIsComposeActive(bool active) {
    assign(isComposeActive_, active, &ComposeCardModel::isComposeActiveChanged);
}

void ComposeCardModel::setComposeCharacterName(const QString& name) {
    assign(composeCharacterName_, name, &ComposeCardModel::composeCharacterNameChanged);
}

void ComposeCardModel::setComposeDraftText(const QString& text) {
    assign(composeDraftText_, text, &ComposeCardModel::composeDraftTextChanged);
}

void ComposeCardModel::setComposeDraftImages(const QList<QByteArray>& images) {
    assign(composeDraftImages_, images, &ComposeCardModel::composeDraftImagesChanged);
}

void ComposeCardModel::clearComposeDraft() {
    setComposeDraftText({});
    setComposeDraftImages({});
}

void ComposeCardModel::setMessageRouter(ComposedMessageHandler router) {
    messageRouter_ = std::move(router);
}

quint64 ComposeCardModel::addComposeHandler(ResponseHandler handler) {
    // Pre-increment, so the first id is 1 and ids are not handed out twice.
    const quint64 id = ++nextComposeHandlerId_;
    composeHandlers_.append({id, std::move(handler)});
    return id;
}

void ComposeCardModel::removeComposeHandler(quint64 handlerId) {
    // An id that is unknown or was already called matches nothing and is ignored, because a called
    // listener left the list when it was exchanged out.
    composeHandlers_.removeIf([handlerId](const ComposeHandler& entry) { return entry.id == handlerId; });
}

void ComposeCardModel::open(ResponseHandler responseHandler) {
    if (responseHandler)
        addComposeHandler(std::move(responseHandler));
    // Reopening an open card only adds the listener and plays no second show animation.
    if (!isComposeActive_)
        withAnimation(OverlayAnimation::show(), [&] { setIsComposeActive(true); });
}

void ComposeCardModel::submitCompose(const QString& text, const QList<QByteArray>& images) {
    // Unlike cancelling, submitting does not check isComposeActive_, so listeners added while the
    // card was closed also get the text.
    const QList<ComposeHandler> handlers = std::exchange(composeHandlers_, {});
    strip_->restore();
    withAnimation(OverlayAnimation::hide(), [&] { setIsComposeActive(false); });
    setComposeCharacterName(QString());
    clearComposeDraft();
    // The router sees the message before any listener does.
    if (messageRouter_)
        messageRouter_(text, images);
    for (const ComposeHandler& entry : handlers)
        entry.handler(text);
}

void ComposeCardModel::cancelCompose() {
    cancelCompose(true);
}

void ComposeCardModel::setAside() {
    cancelCompose(false);
}

// A script may clear the notch to release its own listeners.
void ComposeCardModel::clear() {
    setAside();
    // setAside() has already emptied the list if the card was open, so this loop reaches the
    // listeners that were added while the card was closed.
    for (const ComposeHandler& entry : std::exchange(composeHandlers_, {}))
        entry.handler(QString());
}

// Only the user's own cancel drops the draft: a card or a game that pushes
// compose aside must not throw away what the user was typing. Listeners that
// came while no compose card was open wait for the next composed message.
void ComposeCardModel::cancelCompose(bool dropDraft) {
    QList<ComposeHandler> handlers;
    // With the card closed, the listeners stay in the list and none is called, although the draft
    // is still dropped when dropDraft is true.
    if (isComposeActive_) {
        handlers = std::exchange(composeHandlers_, {});
        setIsComposeActive(false);
        strip_->restore();
        setComposeCharacterName(QString());
    }
    if (dropDraft)
        clearComposeDraft();
    for (const ComposeHandler& entry : handlers)
        entry.handler(QString());
}

#include "moc_compose_card_model.cpp"
