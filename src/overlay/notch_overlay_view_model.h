#pragma once

#include "games/game_view_model.h"
#include "overlay/chat_card_request.h"
#include "overlay/one_way_card_request.h"
#include "overlay/overlay_animation.h"
#include "overlay/overlay_card.h"
#include "overlay/talk_limits.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class OverlaySettings;

// What the notch shows: the one-way card and its timing, the chat card and
// its waiting answer handler, the compose card and its waiting listeners,
// the game card and the minimized strip. Its operations are the only way to
// change them. Handlers that wait for the user get one string, and the empty
// string means dismissed, cancelled or replaced; each runs exactly once.
// Main thread only.
class NotchOverlayViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<OverlayCard> currentCard READ currentCard NOTIFY currentCardChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(std::optional<QString> streamingOverlayMessage READ streamingOverlayMessage WRITE
                   setStreamingOverlayMessage NOTIFY streamingOverlayMessageChanged)
    Q_PROPERTY(std::optional<OverlayCard> chatCard READ chatCard NOTIFY chatCardChanged)
    Q_PROPERTY(QStringList chatProposedAnswers READ chatProposedAnswers NOTIFY chatProposedAnswersChanged)
    Q_PROPERTY(bool isChatActive READ isChatActive NOTIFY isChatActiveChanged)
    Q_PROPERTY(bool isComposeActive READ isComposeActive NOTIFY isComposeActiveChanged)
    Q_PROPERTY(QString composeCharacterName READ composeCharacterName NOTIFY composeCharacterNameChanged)
    Q_PROPERTY(bool isMinimized READ isMinimized NOTIFY isMinimizedChanged)
    Q_PROPERTY(bool isGameActive READ isGameActive NOTIFY isGameActiveChanged)
    Q_PROPERTY(GameViewModel* gameViewModel READ gameViewModel NOTIFY gameViewModelChanged)
    Q_PROPERTY(double interactiveCardHeight READ interactiveCardHeight WRITE setInteractiveCardHeight NOTIFY
                   interactiveCardHeightChanged)
    Q_PROPERTY(QString composeDraftText READ composeDraftText WRITE setComposeDraftText NOTIFY composeDraftTextChanged)
    Q_PROPERTY(QList<QByteArray> composeDraftImages READ composeDraftImages WRITE setComposeDraftImages NOTIFY
                   composeDraftImagesChanged)
    Q_PROPERTY(QString chatDraftText READ chatDraftText WRITE setChatDraftText NOTIFY chatDraftTextChanged)
    Q_PROPERTY(
        QList<QByteArray> chatDraftImages READ chatDraftImages WRITE setChatDraftImages NOTIFY chatDraftImagesChanged)

public:
    using ResponseHandler = std::function<void(const QString&)>;
    using MessageRouter = std::function<void(const QString&, const QList<QByteArray>&)>;

    // The hidden card keeps its content this long, while it animates away.
    static constexpr int dropDelayMs = 400;

    explicit NotchOverlayViewModel(QObject* parent = nullptr);

    std::optional<OverlayCard> currentCard() const { return currentCard_; }
    bool isExpanded() const { return isExpanded_; }
    // The text a model is streaming into the current card, if any.
    std::optional<QString> streamingOverlayMessage() const;
    // The same, only when the stream was started for card `cardId`.
    std::optional<QString> streamingOverlayMessage(const QUuid& cardId) const;
    std::optional<OverlayCard> chatCard() const { return chatCard_; }
    QStringList chatProposedAnswers() const { return chatProposedAnswers_; }
    bool isChatActive() const { return isChatActive_; }
    bool isComposeActive() const { return isComposeActive_; }
    QString composeCharacterName() const { return composeCharacterName_; }
    bool isMinimized() const { return isMinimized_; }
    bool isGameActive() const { return isGameActive_; }
    GameViewModel* gameViewModel() const { return gameViewModel_; }
    double interactiveCardHeight() const { return interactiveCardHeight_; }
    double pendingDuration() const { return pendingDuration_; }
    QList<QByteArray> lastChatImages() const { return lastChatImages_; }
    bool hasChatResponseHandler() const { return bool(chatResponseHandler_); }
    bool isCollapseScheduled() const { return collapseTimer_.isActive(); }

    // What the card views type while the agent streams a message in. The
    // stream belongs to the card on show when it starts and ends with it:
    // any other card, from whatever source, drops it. Without a card there
    // is nothing to stream into.
    void setStreamingOverlayMessage(const std::optional<QString>& message);
    // When the stream belongs to card `cardId`, its text becomes that card's
    // own message and the stream ends: the card keeps showing the text.
    void finishStreamingMessage(const QUuid& cardId);
    // Written by the root view, read to size the clickable panel.
    void setInteractiveCardHeight(double height);
    // The chat tool empties it once it has taken the images.
    void setLastChatImages(const QList<QByteArray>& images);

    // What the user has typed and pasted into the compose and chat cards.
    // The views write them on every edit, so minimizing the card or a
    // one-way card covering compose loses nothing; they are emptied when the
    // card is sent, answered or cancelled by the user, or replaced by a new
    // chat.
    QString composeDraftText() const { return composeDraftText_; }
    QList<QByteArray> composeDraftImages() const { return composeDraftImages_; }
    QString chatDraftText() const { return chatDraftText_; }
    QList<QByteArray> chatDraftImages() const { return chatDraftImages_; }
    void setComposeDraftText(const QString& text);
    void setComposeDraftImages(const QList<QByteArray>& images);
    void setChatDraftText(const QString& text);
    void setChatDraftImages(const QList<QByteArray>& images);

    // The animation in effect for the change being notified; none outside.
    OverlayAnimation currentAnimation() const { return currentAnimation_; }

    // Released once when the current card's text is complete, or when the
    // card is collapsed or cleared; a new registration replaces the old.
    void setOverlaySequenceContinuation(std::function<void()> continuation);
    // Set by the conversation engine while a conversation runs; only the
    // user's collapse() runs it.
    void setConversationDismissHandler(std::function<void()> handler);
    bool hasConversationDismissHandler() const { return bool(conversationDismissHandler_); }
    // Receives every composed message; set once by the app at launch.
    void setMessageRouter(MessageRouter router);

    // A receiver for the next composed message, or the empty string when an
    // open compose card is cancelled or replaced. The id lets a listener that
    // went away withdraw.
    quint64 addComposeHandler(ResponseHandler handler);
    void removeComposeHandler(quint64 handlerId);
    qsizetype composeHandlerCount() const { return composeHandlers_.size(); }

    // The app's image of the startup and test cards; none leaves them plain.
    void setTestImage(const std::optional<QImage>& image);

    // One-way cards.
    void apply(const OneWayCardRequest& request, double appearanceDuration, double imagePosition);
    void showStartupCard(const OverlaySettings& settings);
    void showTestCard(double appearanceDuration, const OverlaySettings& settings);
    void sequenceDidComplete();
    void collapse();
    void collapseCard();
    void clear();
    void toggleMinimize();

    // Chat. applyChat returns an id with which a caller that stopped waiting
    // withdraws its chat if it is still the one on screen.
    quint64 applyChat(const ChatCardRequest& request, ResponseHandler responseHandler);
    void withdrawChat(quint64 chatId);
    void submitChatAnswer(const QString& answer, const QList<QByteArray>& images);
    quint64 showTestChat(const OverlaySettings& settings, ResponseHandler responseHandler);

    // Compose.
    void openCompose(ResponseHandler responseHandler, const QString& characterName);
    void submitCompose(const QString& text, const QList<QByteArray>& images);
    // The user closing compose: waiting listeners get the empty string and
    // the draft is dropped.
    void cancelCompose();

    // Games.
    void startGame(GameViewModel* gameVM);
    void endGame();
    // Counts startGame() calls, so a starter can tell whether the game card
    // on show is still its own.
    quint64 gameGeneration() const { return gameStarts_; }

    // Delivers a composed message to the talk endpoint when no agent runs.
    // Only http and https endpoints; the reply is ignored, a transport
    // failure is logged.
    static void postToTalk(const QString& message, const QList<QByteArray>& images, const QString& endpoint,
                           TalkLimits limits = {});

signals:
    void currentCardChanged();
    void isExpandedChanged();
    void streamingOverlayMessageChanged();
    void chatCardChanged();
    void chatProposedAnswersChanged();
    void isChatActiveChanged();
    void isComposeActiveChanged();
    void composeCharacterNameChanged();
    void isMinimizedChanged();
    void isGameActiveChanged();
    void gameViewModelChanged();
    void interactiveCardHeightChanged();
    void composeDraftTextChanged();
    void composeDraftImagesChanged();
    void chatDraftTextChanged();
    void chatDraftImagesChanged();

private:
    struct ComposeHandler {
        quint64 id;
        ResponseHandler handler;
    };

    void scheduleCollapse(double seconds);
    void cancelCollapse();
    void resumeSequenceContinuation();
    void cancelPendingChat();
    void cancelCompose(bool dropDraft);
    void cancelGame();
    void showOneWayCard(const OverlayCard& card, double appearanceDuration);
    quint64 installChat(const OverlayCard& card, const QStringList& proposedAnswers, ResponseHandler handler);
    void clearChatDraft();
    void clearComposeDraft();

    template <typename T>
    void assign(T& field, const T& value, void (NotchOverlayViewModel::*changed)());
    void withAnimation(OverlayAnimation animation, const std::function<void()>& changes);

    void setCurrentCard(const std::optional<OverlayCard>& card);
    void setIsExpanded(bool expanded);
    void setChatCard(const std::optional<OverlayCard>& card);
    void setChatProposedAnswers(const QStringList& answers);
    void setIsChatActive(bool active);
    void setIsComposeActive(bool active);
    void setComposeCharacterName(const QString& name);
    void setIsMinimized(bool minimized);
    void setIsGameActive(bool active);
    void setGameViewModel(GameViewModel* gameVM);

    std::optional<OverlayCard> currentCard_;
    bool isExpanded_ = false;
    QTimer collapseTimer_;
    double pendingDuration_ = 0;
    std::function<void()> overlaySequenceContinuation_;
    struct Stream {
        QUuid cardId;
        QString text;
        bool operator==(const Stream&) const = default;
    };
    std::optional<Stream> stream_;
    std::optional<OverlayCard> chatCard_;
    QStringList chatProposedAnswers_;
    bool isChatActive_ = false;
    ResponseHandler chatResponseHandler_;
    quint64 chatId_ = 0;
    bool isComposeActive_ = false;
    QString composeCharacterName_;
    QList<ComposeHandler> composeHandlers_;
    quint64 nextComposeHandlerId_ = 0;
    bool isMinimized_ = false;
    bool isGameActive_ = false;
    QPointer<GameViewModel> gameViewModel_;
    quint64 gameStarts_ = 0;
    double interactiveCardHeight_ = 0;
    QList<QByteArray> lastChatImages_;
    std::function<void()> conversationDismissHandler_;
    MessageRouter messageRouter_;

    QString composeDraftText_;
    QList<QByteArray> composeDraftImages_;
    QString chatDraftText_;
    QList<QByteArray> chatDraftImages_;

    std::optional<QImage> testImage_;
    OverlayAnimation currentAnimation_;
};
