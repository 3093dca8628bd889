#pragma once

#include "overlay/animated_overlay_state.h"
#include "overlay/overlay_card.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class MinimizedStripModel;

// The chat card: a question, its proposed answers, and the handler waiting
// for the answer. The handler gets one string, the empty string when the
// chat is dismissed, withdrawn or replaced, and runs exactly once.
// Main thread only.
class ChatCardModel : public AnimatedOverlayState {
    Q_OBJECT
    Q_PROPERTY(std::optional<OverlayCard> chatCard READ chatCard NOTIFY chatCardChanged)
    Q_PROPERTY(QStringList chatProposedAnswers READ chatProposedAnswers NOTIFY chatProposedAnswersChanged)
    Q_PROPERTY(bool isChatActive READ isChatActive NOTIFY isChatActiveChanged)
    Q_PROPERTY(QString chatDraftText READ chatDraftText WRITE setChatDraftText NOTIFY chatDraftTextChanged)
    Q_PROPERTY(
        QList<QByteArray> chatDraftImages READ chatDraftImages WRITE setChatDraftImages NOTIFY chatDraftImagesChanged)

public:
    ChatCardModel(MinimizedStripModel* strip, QObject* parent);

    std::optional<OverlayCard> chatCard() const { return chatCard_; }
    QStringList chatProposedAnswers() const { return chatProposedAnswers_; }
    bool isChatActive() const { return isChatActive_; }
    bool hasChatResponseHandler() const { return bool(chatResponseHandler_); }
    QList<QByteArray> lastChatImages() const { return lastChatImages_; }
    // The chat tool empties it once it has taken the images.
    void setLastChatImages(const QList<QByteArray>& images);

    // What the user has typed and pasted into the chat card. The view writes
    // it on every edit, so minimizing loses nothing; it is emptied when the
    // chat is answered, cancelled or replaced.
    QString chatDraftText() const { return chatDraftText_; }
    QList<QByteArray> chatDraftImages() const { return chatDraftImages_; }
    void setChatDraftText(const QString& text);
    void setChatDraftImages(const QList<QByteArray>& images);

    // Shows `card` and waits for its answer; returns the id with which a
    // caller that stopped waiting withdraws it.
    quint64 install(const OverlayCard& card, const QStringList& proposedAnswers, ResponseHandler handler);
    // A waiting handler gets the empty string and the chat goes at once.
    void cancelPendingChat();
    // Ends chat `chatId` the same way, if it is still the one on screen.
    void withdrawChat(quint64 chatId);
    void submitChatAnswer(const QString& answer, const QList<QByteArray>& images);

signals:
    void chatCardChanged();
    void chatProposedAnswersChanged();
    void isChatActiveChanged();
    void chatDraftTextChanged();
    void chatDraftImagesChanged();

private:
    void setChatCard(const std::optional<OverlayCard>& card);
    void setChatProposedAnswers(const QStringList& answers);
    void setIsChatActive(bool active);
    void clearChatDraft();

    MinimizedStripModel* strip_;
    std::optional<OverlayCard> chatCard_;
    QStringList chatProposedAnswers_;
    bool isChatActive_ = false;
    ResponseHandler chatResponseHandler_;
    quint64 chatId_ = 0;
    QList<QByteArray> lastChatImages_;
    QString chatDraftText_;
    QList<QByteArray> chatDraftImages_;
};
