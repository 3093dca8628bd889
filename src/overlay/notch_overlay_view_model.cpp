#include "overlay/notch_overlay_view_model.h"

#include "core/json.h"
#include "state/log_store.h"
#include "state/overlay_settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <chrono>
#include <climits>
#include <cstdio>

namespace {

bool sameCard(const std::optional<OverlayCard>& a, const std::optional<OverlayCard>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->id == b->id;
}

std::chrono::milliseconds timerInterval(double seconds) {
    return std::chrono::milliseconds(qint64(qMin(seconds * 1000.0, double(INT_MAX))));
}

// Endpoints and their failures are logged without user info or query, so a
// token in the URL never reaches a log.
QString loggableURL(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QNetworkAccessManager* talkNetwork() {
    static QNetworkAccessManager* const manager = [] {
        auto* network = new QNetworkAccessManager;
        network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return network;
    }();
    return manager;
}

QByteArray talkBody(const QString& message, const QList<QByteArray>& images) {
    nlohmann::json body{{"message", message}};
    if (!images.isEmpty()) {
        nlohmann::json encoded = nlohmann::json::array();
        for (const QByteArray& image : images)
            encoded.push_back(QString::fromLatin1(image.toBase64()));
        body["images"] = std::move(encoded);
    }
    return dumpCompact(body);
}

}  // namespace

NotchOverlayViewModel::NotchOverlayViewModel(QObject* parent) : QObject(parent) {
    collapseTimer_.setSingleShot(true);
    collapseTimer_.setTimerType(Qt::PreciseTimer);
    connect(&collapseTimer_, &QTimer::timeout, this, &NotchOverlayViewModel::collapseCard);
}

template <typename T>
void NotchOverlayViewModel::assign(T& field, const T& value, void (NotchOverlayViewModel::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
}

void NotchOverlayViewModel::withAnimation(OverlayAnimation animation, const std::function<void()>& changes) {
    const OverlayAnimation outer = std::exchange(currentAnimation_, animation);
    changes();
    currentAnimation_ = outer;
}

void NotchOverlayViewModel::setCurrentCard(const std::optional<OverlayCard>& card) {
    if (sameCard(currentCard_, card))
        return;
    currentCard_ = card;
    // The stream belonged to the card that has gone.
    setStreamingOverlayMessage(std::nullopt);
    emit currentCardChanged();
}

void NotchOverlayViewModel::setChatCard(const std::optional<OverlayCard>& card) {
    if (sameCard(chatCard_, card))
        return;
    chatCard_ = card;
    emit chatCardChanged();
}

void NotchOverlayViewModel::setIsExpanded(bool expanded) {
    assign(isExpanded_, expanded, &NotchOverlayViewModel::isExpandedChanged);
}
void NotchOverlayViewModel::setChatProposedAnswers(const QStringList& answers) {
    assign(chatProposedAnswers_, answers, &NotchOverlayViewModel::chatProposedAnswersChanged);
}
void NotchOverlayViewModel::setIsChatActive(bool active) {
    assign(isChatActive_, active, &NotchOverlayViewModel::isChatActiveChanged);
}
void NotchOverlayViewModel::setIsComposeActive(bool active) {
    assign(isComposeActive_, active, &NotchOverlayViewModel::isComposeActiveChanged);
}
void NotchOverlayViewModel::setComposeCharacterName(const QString& name) {
    assign(composeCharacterName_, name, &NotchOverlayViewModel::composeCharacterNameChanged);
}
void NotchOverlayViewModel::setIsMinimized(bool minimized) {
    assign(isMinimized_, minimized, &NotchOverlayViewModel::isMinimizedChanged);
}
void NotchOverlayViewModel::setIsGameActive(bool active) {
    assign(isGameActive_, active, &NotchOverlayViewModel::isGameActiveChanged);
}
void NotchOverlayViewModel::setGameViewModel(GameViewModel* gameVM) {
    if (gameViewModel_ == gameVM)
        return;
    gameViewModel_ = gameVM;
    emit gameViewModelChanged();
}
std::optional<QString> NotchOverlayViewModel::streamingOverlayMessage() const {
    if (!stream_)
        return std::nullopt;
    return stream_->text;
}
std::optional<QString> NotchOverlayViewModel::streamingOverlayMessage(const QUuid& cardId) const {
    if (!stream_ || stream_->cardId != cardId)
        return std::nullopt;
    return stream_->text;
}
void NotchOverlayViewModel::setStreamingOverlayMessage(const std::optional<QString>& message) {
    std::optional<Stream> stream;
    if (message && currentCard_)
        stream = Stream{currentCard_->id, *message};
    assign(stream_, stream, &NotchOverlayViewModel::streamingOverlayMessageChanged);
}
void NotchOverlayViewModel::finishStreamingMessage(const QUuid& cardId) {
    if (!stream_ || stream_->cardId != cardId)
        return;
    // Only the current card can own a stream: changing the card ends it.
    if (currentCard_->message != stream_->text) {
        currentCard_->message = stream_->text;
        emit currentCardChanged();
    }
    setStreamingOverlayMessage(std::nullopt);
}
void NotchOverlayViewModel::setInteractiveCardHeight(double height) {
    assign(interactiveCardHeight_, height, &NotchOverlayViewModel::interactiveCardHeightChanged);
}
void NotchOverlayViewModel::setLastChatImages(const QList<QByteArray>& images) {
    lastChatImages_ = images;
}
void NotchOverlayViewModel::setComposeDraftText(const QString& text) {
    assign(composeDraftText_, text, &NotchOverlayViewModel::composeDraftTextChanged);
}
void NotchOverlayViewModel::setComposeDraftImages(const QList<QByteArray>& images) {
    assign(composeDraftImages_, images, &NotchOverlayViewModel::composeDraftImagesChanged);
}
void NotchOverlayViewModel::setChatDraftText(const QString& text) {
    assign(chatDraftText_, text, &NotchOverlayViewModel::chatDraftTextChanged);
}
void NotchOverlayViewModel::setChatDraftImages(const QList<QByteArray>& images) {
    assign(chatDraftImages_, images, &NotchOverlayViewModel::chatDraftImagesChanged);
}

void NotchOverlayViewModel::clearChatDraft() {
    setChatDraftText({});
    setChatDraftImages({});
}

void NotchOverlayViewModel::clearComposeDraft() {
    setComposeDraftText({});
    setComposeDraftImages({});
}

void NotchOverlayViewModel::setOverlaySequenceContinuation(std::function<void()> continuation) {
    overlaySequenceContinuation_ = std::move(continuation);
}

void NotchOverlayViewModel::setConversationDismissHandler(std::function<void()> handler) {
    conversationDismissHandler_ = std::move(handler);
}

void NotchOverlayViewModel::setMessageRouter(MessageRouter router) {
    messageRouter_ = std::move(router);
}

quint64 NotchOverlayViewModel::addComposeHandler(ResponseHandler handler) {
    const quint64 id = ++nextComposeHandlerId_;
    composeHandlers_.append({id, std::move(handler)});
    return id;
}

void NotchOverlayViewModel::removeComposeHandler(quint64 handlerId) {
    composeHandlers_.removeIf([handlerId](const ComposeHandler& entry) { return entry.id == handlerId; });
}

void NotchOverlayViewModel::setTestImage(const std::optional<QImage>& image) {
    testImage_ = image;
}

void NotchOverlayViewModel::cancelCollapse() {
    collapseTimer_.stop();
}

void NotchOverlayViewModel::resumeSequenceContinuation() {
    if (auto continuation = std::exchange(overlaySequenceContinuation_, nullptr))
        continuation();
}

void NotchOverlayViewModel::apply(const OneWayCardRequest& request, double appearanceDuration, double imagePosition) {
    cancelCollapse();
    cancelPendingChat();
    cancelCompose(false);
    cancelGame();
    setIsMinimized(false);
    setCurrentCard(OverlayCard::fromContent(request, imagePosition));
    withAnimation(OverlayAnimation::show(), [&] { setIsExpanded(request.expanded); });
    pendingDuration_ = appearanceDuration;
}

void NotchOverlayViewModel::showOneWayCard(const OverlayCard& card, double appearanceDuration) {
    cancelCollapse();
    setCurrentCard(card);
    withAnimation(OverlayAnimation::show(), [&] { setIsExpanded(true); });
    pendingDuration_ = appearanceDuration;
}

void NotchOverlayViewModel::showStartupCard(const OverlaySettings& settings) {
    showOneWayCard(OverlayCard::fromSettings(settings.startupName(), settings.startupNameColorHex(),
                                             settings.startupMessage(), testImage_),
                   settings.appearanceDuration());
}

void NotchOverlayViewModel::showTestCard(double appearanceDuration, const OverlaySettings& settings) {
    showOneWayCard(
        OverlayCard::fromSettings(settings.testName(), settings.testNameColorHex(), settings.testMessage(), testImage_),
        appearanceDuration);
}

void NotchOverlayViewModel::sequenceDidComplete() {
    resumeSequenceContinuation();
    scheduleCollapse(pendingDuration_);
}

// Running out of display time hides the card as collapseCard() does, so it
// never ends a conversation.
void NotchOverlayViewModel::scheduleCollapse(double seconds) {
    cancelCollapse();
    if (seconds <= 0)
        return;
    collapseTimer_.start(timerInterval(seconds));
}

void NotchOverlayViewModel::collapse() {
    cancelCollapse();
    resumeSequenceContinuation();
    if (auto dismiss = std::exchange(conversationDismissHandler_, nullptr)) {
        // The conversation's cancel collapses again, and that hides the card.
        dismiss();
        return;
    }
    withAnimation(OverlayAnimation::hide(), [&] { setIsExpanded(false); });
}

void NotchOverlayViewModel::collapseCard() {
    cancelCollapse();
    resumeSequenceContinuation();
    withAnimation(OverlayAnimation::hide(), [&] { setIsExpanded(false); });
}

void NotchOverlayViewModel::clear() {
    cancelCollapse();
    resumeSequenceContinuation();
    cancelPendingChat();
    cancelCompose(false);
    cancelGame();
    setIsMinimized(false);
    withAnimation(OverlayAnimation::hide(), [&] {
        setIsExpanded(false);
        setCurrentCard(std::nullopt);
    });
}

void NotchOverlayViewModel::toggleMinimize() {
    withAnimation(OverlayAnimation::minimize(), [&] { setIsMinimized(!isMinimized_); });
}

void NotchOverlayViewModel::cancelPendingChat() {
    if (!chatResponseHandler_)
        return;
    const ResponseHandler handler = std::exchange(chatResponseHandler_, nullptr);
    lastChatImages_.clear();
    setIsChatActive(false);
    setIsMinimized(false);
    setChatCard(std::nullopt);
    setChatProposedAnswers({});
    clearChatDraft();
    handler(QString());
}

void NotchOverlayViewModel::cancelCompose() {
    cancelCompose(true);
}

// Only the user's own cancel drops the draft: a card or a game that pushes
// compose aside must not throw away what the user was typing. Listeners that
// came while no compose card was open wait for the next composed message.
void NotchOverlayViewModel::cancelCompose(bool dropDraft) {
    QList<ComposeHandler> handlers;
    if (isComposeActive_) {
        handlers = std::exchange(composeHandlers_, {});
        setIsComposeActive(false);
        setIsMinimized(false);
        setComposeCharacterName(QString());
    }
    if (dropDraft)
        clearComposeDraft();
    for (const ComposeHandler& entry : handlers)
        entry.handler(QString());
}

void NotchOverlayViewModel::cancelGame() {
    if (!isGameActive_)
        return;
    if (gameViewModel_)
        gameViewModel_->dismiss();
    setIsGameActive(false);
    setGameViewModel(nullptr);
}

quint64 NotchOverlayViewModel::installChat(const OverlayCard& card, const QStringList& proposedAnswers,
                                           ResponseHandler handler) {
    clearChatDraft();
    setChatCard(card);
    setChatProposedAnswers(proposedAnswers);
    chatResponseHandler_ = std::move(handler);
    withAnimation(OverlayAnimation::show(), [&] { setIsChatActive(true); });
    return ++chatId_;
}

quint64 NotchOverlayViewModel::applyChat(const ChatCardRequest& request, ResponseHandler responseHandler) {
    cancelCollapse();
    withAnimation(OverlayAnimation::quickHide(), [&] { setIsExpanded(false); });
    setCurrentCard(std::nullopt);
    setIsMinimized(false);
    cancelPendingChat();
    cancelGame();
    return installChat(OverlayCard::fromContent(request, 0.5), request.proposedAnswers, std::move(responseHandler));
}

quint64 NotchOverlayViewModel::showTestChat(const OverlaySettings& settings, ResponseHandler responseHandler) {
    cancelCollapse();
    withAnimation(OverlayAnimation::quickHide(), [&] { setIsExpanded(false); });
    setCurrentCard(std::nullopt);
    cancelPendingChat();
    setIsMinimized(false);
    const OverlayCard card =
        OverlayCard::fromSettings(settings.testName(), settings.testNameColorHex(), settings.testMessage(), testImage_);
    return installChat(card, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe")},
                       std::move(responseHandler));
}

void NotchOverlayViewModel::withdrawChat(quint64 chatId) {
    if (chatId == chatId_)
        cancelPendingChat();
}

void NotchOverlayViewModel::submitChatAnswer(const QString& answer, const QList<QByteArray>& images) {
    lastChatImages_ = images;
    clearChatDraft();
    if (const ResponseHandler handler = std::exchange(chatResponseHandler_, nullptr)) {
        handler(answer);
        // The receiver already asked the next question: leave it on screen.
        if (chatResponseHandler_)
            return;
    }
    setIsMinimized(false);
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

void NotchOverlayViewModel::openCompose(ResponseHandler responseHandler, const QString& characterName) {
    setComposeCharacterName(characterName);
    cancelCollapse();
    withAnimation(OverlayAnimation::quickHide(), [&] { setIsExpanded(false); });
    setCurrentCard(std::nullopt);
    cancelPendingChat();
    setIsMinimized(false);
    if (responseHandler)
        addComposeHandler(std::move(responseHandler));
    if (!isComposeActive_)
        withAnimation(OverlayAnimation::show(), [&] { setIsComposeActive(true); });
}

void NotchOverlayViewModel::submitCompose(const QString& text, const QList<QByteArray>& images) {
    const QList<ComposeHandler> handlers = std::exchange(composeHandlers_, {});
    setIsMinimized(false);
    withAnimation(OverlayAnimation::hide(), [&] { setIsComposeActive(false); });
    setComposeCharacterName(QString());
    clearComposeDraft();
    if (messageRouter_)
        messageRouter_(text, images);
    for (const ComposeHandler& entry : handlers)
        entry.handler(text);
}

void NotchOverlayViewModel::startGame(GameViewModel* gameVM) {
    cancelCollapse();
    withAnimation(OverlayAnimation::quickHide(), [&] { setIsExpanded(false); });
    setCurrentCard(std::nullopt);
    cancelPendingChat();
    cancelCompose(false);
    setIsMinimized(false);
    setGameViewModel(gameVM);
    ++gameStarts_;
    withAnimation(OverlayAnimation::show(), [&] { setIsGameActive(true); });
}

void NotchOverlayViewModel::endGame() {
    withAnimation(OverlayAnimation::hide(), [&] { setIsGameActive(false); });
    QTimer::singleShot(dropDelayMs, this, [this, gameStart = gameStarts_] {
        if (!isGameActive_ && gameStart == gameStarts_)
            setGameViewModel(nullptr);
    });
}

void NotchOverlayViewModel::postToTalk(const QString& message, const QList<QByteArray>& images, const QString& endpoint,
                                       TalkLimits limits) {
    const QUrl url(endpoint, QUrl::StrictMode);
    if (endpoint.isEmpty() || !url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(limits.inactivity.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply* reply = talkNetwork()->post(request, talkBody(message, images));
    auto* wholeLimit = new QTimer(reply);
    wholeLimit->setSingleShot(true);
    QObject::connect(wholeLimit, &QTimer::timeout, reply, &QNetworkReply::abort);
    wholeLimit->start(limits.whole);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, target = loggableURL(url)] {
        reply->deleteLater();
        // Any HTTP status is an answer; a transfer that got none, or that a
        // time limit cut off (nothing else cancels it), failed.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        if (!timedOut && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        const QString reason = timedOut ? QStringLiteral("The request timed out.") : reply->errorString();
        const QString failure = QStringLiteral("POST %1 failed: %2").arg(target, reason);
        std::printf("[Compose] %s\n", qPrintable(failure));
        std::fflush(stdout);
        LogStore::shared()->append(LogEntry::Level::warning, QStringLiteral("Compose"), failure);
    });
}
