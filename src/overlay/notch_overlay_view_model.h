#pragma once

#include "overlay/chat_card_model.h"
#include "overlay/chat_card_request.h"
#include "overlay/compose_card_model.h"
#include "overlay/game_card_model.h"
#include "overlay/minimized_strip_model.h"
#include "overlay/notification_card_model.h"
#include "overlay/one_way_card_request.h"

#include <QImage>
#include <QObject>

#include <optional>

class AppSettings;

// What the notch shows: one model per card kind, and the rules between the
// kinds, which live only here: a one-way card ends every interactive card;
// a chat ends a game but waits behind compose; compose covers a game; a game
// ends chat and compose; any of them hides the one-way card and the
// minimized strip. Whoever waited on a card that goes gets the empty string;
// the compose draft outlives everything but the user. Main thread only.
class NotchOverlayViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double interactiveCardHeight READ interactiveCardHeight WRITE setInteractiveCardHeight NOTIFY
                   interactiveCardHeightChanged)

public:
    using ResponseHandler = AnimatedOverlayState::ResponseHandler;

    explicit NotchOverlayViewModel(QObject* parent = nullptr);

    NotificationCardModel* notification() const { return notification_; }
    ChatCardModel* chat() const { return chat_; }
    ComposeCardModel* compose() const { return compose_; }
    GameCardModel* game() const { return game_; }
    MinimizedStripModel* minimizedStrip() const { return strip_; }

    // Written by the root view, read to size the clickable panel.
    double interactiveCardHeight() const { return interactiveCardHeight_; }
    void setInteractiveCardHeight(double height);

    // The app's image of the startup and test cards; none leaves them plain.
    void setTestImage(const std::optional<QImage>& image);

    // One-way cards. The startup and test cards leave interactive cards be.
    void apply(const OneWayCardRequest& request, double appearanceDuration, double imagePosition);
    void showStartupCard(const AppSettings& settings);
    void showTestCard(double appearanceDuration, const AppSettings& settings);
    void clear();

    // Chat. applyChat returns an id with which a caller that stopped waiting
    // withdraws its chat if it is still the one on screen. The test chat is
    // the one chat that leaves a running game alone.
    quint64 applyChat(const ChatCardRequest& request, ResponseHandler responseHandler);
    quint64 showTestChat(const AppSettings& settings, ResponseHandler responseHandler);

    void openCompose(ResponseHandler responseHandler, const QString& characterName);
    void startGame(GameViewModel* gameVM);

signals:
    void interactiveCardHeightChanged();

private:
    void endInteractiveCards(void (ComposeCardModel::*endCompose)());
    OverlayCard testCard(const AppSettings& settings) const;

    MinimizedStripModel* strip_;
    NotificationCardModel* notification_;
    ChatCardModel* chat_;
    ComposeCardModel* compose_;
    GameCardModel* game_;
    double interactiveCardHeight_ = 0;
    std::optional<QImage> testImage_;
};
