#pragma once

#include "overlay/animated_overlay_state.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class MinimizedStripModel;

// The compose card, in which the user writes to a character: whether it is
// open, the name in its header, the draft, and the listeners waiting for the
// next composed message. Listeners get one string, the empty string when an
// open compose card is cancelled or replaced or when everything is cleared,
// and run exactly once.
// Main thread only.
class ComposeCardModel : public AnimatedOverlayState {
    Q_OBJECT
    Q_PROPERTY(bool isComposeActive READ isComposeActive NOTIFY isComposeActiveChanged)
    Q_PROPERTY(QString composeCharacterName READ composeCharacterName WRITE setComposeCharacterName NOTIFY
                   composeCharacterNameChanged)
    Q_PROPERTY(QString composeDraftText READ composeDraftText WRITE setComposeDraftText NOTIFY composeDraftTextChanged)
    Q_PROPERTY(QList<QByteArray> composeDraftImages READ composeDraftImages WRITE setComposeDraftImages NOTIFY
                   composeDraftImagesChanged)

public:
    using ComposedMessageHandler = std::function<void(const QString&, const QList<QByteArray>&)>;

    ComposeCardModel(MinimizedStripModel* strip, QObject* parent);

    bool isComposeActive() const { return isComposeActive_; }
    QString composeCharacterName() const { return composeCharacterName_; }
    void setComposeCharacterName(const QString& name);

    // What the user has typed and pasted. The view writes it on every edit,
    // so minimizing the card or a card covering it loses nothing; it is
    // emptied when the card is sent or cancelled by the user.
    QString composeDraftText() const { return composeDraftText_; }
    QList<QByteArray> composeDraftImages() const { return composeDraftImages_; }
    void setComposeDraftText(const QString& text);
    void setComposeDraftImages(const QList<QByteArray>& images);

    // Receives every composed message; set once by the app at launch.
    void setMessageRouter(ComposedMessageHandler router);

    // A receiver for the next composed message. The id lets a listener that
    // went away withdraw.
    quint64 addComposeHandler(ResponseHandler handler);
    void removeComposeHandler(quint64 handlerId);
    qsizetype composeHandlerCount() const { return composeHandlers_.size(); }

    // Shows the card, adding `responseHandler` to the listeners when given.
    void open(ResponseHandler responseHandler);
    void submitCompose(const QString& text, const QList<QByteArray>& images);
    // The user closing compose: waiting listeners get the empty string and
    // the draft is dropped.
    void cancelCompose();
    // Another card takes the place: the same, but the draft is kept.
    void setAside();
    // Everything off: set aside, and every waiting listener gets the empty
    // string even when no compose card is open.
    void clear();

signals:
    void isComposeActiveChanged();
    void composeCharacterNameChanged();
    void composeDraftTextChanged();
    void composeDraftImagesChanged();

private:
    struct ComposeHandler {
        quint64 id;
        ResponseHandler handler;
    };

    void cancelCompose(bool dropDraft);
    void setIsComposeActive(bool active);
    void clearComposeDraft();

    MinimizedStripModel* strip_;
    bool isComposeActive_ = false;
    QString composeCharacterName_;
    QList<ComposeHandler> composeHandlers_;
    quint64 nextComposeHandlerId_ = 0;
    ComposedMessageHandler messageRouter_;
    QString composeDraftText_;
    QList<QByteArray> composeDraftImages_;
};
