/*
 * Owns one model per card kind, all parented to this object, and routes each request so that the
 * kinds do not fight over the notch. The strip is created first because the chat and compose
 * models take it in their constructors. Each entry point first makes room on the notification card
 * and ends or sets aside the other interactive cards, and only then installs its own. As a result,
 * the handlers of the cards that go run before the new card shows.
 */
#include "overlay/notch_overlay_view_model.h"

#include "state/app_settings.h"

NotchOverlayViewModel::NotchOverlayViewModel(QObject* parent)
    : QObject(parent),
      strip_(new MinimizedStripModel(this)),
      notification_(new NotificationCardModel(this)),
      chat_(new ChatCardModel(strip_, this)),
      compose_(new ComposeCardModel(strip_, this)),
      game_(new GameCardModel(this)) {
}

void NotchOverlayViewModel::setInteractiveCardHeight(double height) {
    // Emits only on an actual change.
    if (interactiveCardHeight_ == height)
        return;
    interactiveCardHeight_ = height;
    emit interactiveCardHeightChanged();
}

void NotchOverlayViewModel::setTestImage(const std::optional<QImage>& image) {
    testImage_ = image;
}

OverlayCard NotchOverlayViewModel::testCard(const AppSettings& settings) const {
    return OverlayCard::fromSettings(settings.testName(), settings.testNameColorHex(), settings.testMessage(),
                                     testImage_);
}

// Chat first, then compose, then the game: their handlers run in that order.
void NotchOverlayViewModel::endInteractiveCards(void (ComposeCardModel::*endCompose)()) {
    // The member pointer lets apply() keep the draft through setAside and lets clear() answer
    // every compose listener through clear, while both share this one sequence.
    chat_->cancelPendingChat();
    (compose_->*endCompose)();
    game_->cancelGame();
    strip_->restore();
}

void NotchOverlayViewModel::apply(const OneWayCardRequest& request, double appearanceDuration, double imagePosition) {
    // Compose is set aside rather than cancelled, so the user's draft survives a one-way card.
    endInteractiveCards(&ComposeCardModel::setAside);
    notification_->show(OverlayCard::fromContent(request, imagePosition), appearanceDuration, request.expanded);
}

void NotchOverlayViewModel::showStartupCard(const AppSettings& settings) {
    notification_->show(OverlayCard::fromSettings(settings.startupName(), settings.startupNameColorHex(),
                                                  settings.startupMessage(), testImage_),
                        settings.appearanceDuration());
}

void NotchOverlayViewModel::showTestCard(double appearanceDuration, const AppSettings& settings) {
    notification_->show(testCard(settings), appearanceDuration);
}

void NotchOverlayViewModel::clear() {
    // The waiting tool is released before the interactive cards end. The card then goes with the
    // normal hide animation, not makeRoom's quick one.
    notification_->endSequence();
    // ComposeCardModel::clear also answers listeners that waited while compose was closed.
    endInteractiveCards(&ComposeCardModel::clear);
    notification_->remove();
}

quint64 NotchOverlayViewModel::applyChat(const ChatCardRequest& request, ResponseHandler responseHandler) {
    // Compose is not touched here, so an open compose card and its listeners stay.
    notification_->makeRoom();
    strip_->restore();
    chat_->cancelPendingChat();
    game_->cancelGame();
    return chat_->install(OverlayCard::fromContent(request, 0.5), request.proposedAnswers, std::move(responseHandler));
}

quint64 NotchOverlayViewModel::showTestChat(const AppSettings& settings, ResponseHandler responseHandler) {
    notification_->makeRoom();
    chat_->cancelPendingChat();
    strip_->restore();
    return chat_->install(testCard(settings), {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe")},
                          std::move(responseHandler));
}

void NotchOverlayViewModel::openCompose(ResponseHandler responseHandler, const QString& characterName) {
    // The name is set before the card opens. On an already open card, it replaces the header name.
    compose_->setComposeCharacterName(characterName);
    notification_->makeRoom();
    chat_->cancelPendingChat();
    strip_->restore();
    // game_ is left alone, so a game card that is showing stays active underneath.
    compose_->open(std::move(responseHandler));
}

void NotchOverlayViewModel::startGame(GameViewModel* gameVM) {
    notification_->makeRoom();
    chat_->cancelPendingChat();
    // setAside keeps the draft. Compose listeners get the empty string only if compose was open.
    compose_->setAside();
    strip_->restore();
    game_->start(gameVM);
}

#include "moc_notch_overlay_view_model.cpp"
