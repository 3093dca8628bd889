#include "cards/notification_card.h"

#include "cards/card_button.h"
#include "cards/card_palette.h"
#include "cards/pointing_hand_hover.h"
#include "overlay/notch_overlay_view_model.h"
#include "platform/pixel_font.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
// A stream with text that has not grown for this long is typed as complete,
// even before it ends.
constexpr int streamIdleMs = 480;
}  // namespace

NotificationCard::NotificationCard(const OverlayCard& card, AppSettings* settings, NotchOverlayViewModel* viewModel,
                                   double scale, QWidget* parent)
    : RevealingCard(card, settings, viewModel, scale, parent) {
    dismiss_ = new CardButton(
        scale,
        [this](QPainter& painter, const QRectF& rect, const CardButton&) {
            painter.setFont(PixelFont::font(dismissFontSize()));
            painter.setPen(withOpacity(CardPalette::from(*settings_).text, 0.35));
            painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, "DISMISS");
        },
        this);
    dismiss_->setAccessibleName("Dismiss");
    dismiss_->setAccessibleDescription("Double-tap to close this notification");
    pointingHandHover(dismiss_);
    connect(dismiss_, &CardButton::clicked, viewModel_, [this] { viewModel_->notification()->collapse(); });
    connect(viewModel_->notification(), &NotificationCardModel::streamingOverlayMessageChanged, this, [this] {
        relayout();
        update();
        resumeStreaming();
    });
    // A streamed card's text becomes its own message when the stream ends.
    connect(viewModel_->notification(), &NotificationCardModel::currentCardChanged, this, [this] {
        const std::optional<OverlayCard> current = viewModel_->notification()->currentCard();
        if (!current || current->id != card_.id || current->message == card_.message)
            return;
        card_.message = current->message;
        relayout();
        update();
    });
    setAccessibleName(card_.name + ": " + card_.message);
    relayout();
}

// Only a stream started for this very card; another card's never shows here.
std::optional<QString> NotificationCard::streamedMessage() const {
    return viewModel_->notification()->streamingOverlayMessage(card_.id);
}

QString NotificationCard::typedMessage() const {
    return streamedMessage().value_or(card_.message);
}

void NotificationCard::beginTyping() {
    if (streamedMessage())
        typeStreaming(0);
    else
        RevealingCard::beginTyping();
}

// S2 to S5: type what has streamed in so far, then wait for the stream to
// grow or end; end once it has ended and the card's own message is typed
// out, or once it has not grown for a while.
void NotificationCard::typeStreaming(int typed) {
    const int count = GraphemeText(cardFullText(card_.name, typedMessage())).count();
    if (typed < count) {
        setVisibleChars(typed + 1);
        after(characterDelayMs(), [this, typed] { typeStreaming(typed + 1); });
        return;
    }
    if (!streamedMessage()) {
        finishTyping();
        return;
    }
    caughtUpAt_ = typed;
    const int wait = ++streamWaits_;
    if (count == 0)
        return;
    after(streamIdleMs, [this, wait] {
        if (!caughtUpAt_ || wait != streamWaits_)
            return;
        caughtUpAt_.reset();
        finishTyping();
    });
}

// The stream changed: typing that waited for it goes on from where it was,
// on the card's own timers, so a card on its way out stays still.
void NotificationCard::resumeStreaming() {
    if (!caughtUpAt_)
        return;
    const int typed = *std::exchange(caughtUpAt_, std::nullopt);
    after(0, [this, typed] { typeStreaming(typed); });
}

void NotificationCard::sequenceFinished() {
    viewModel_->notification()->sequenceDidComplete();
}

QList<double> NotificationCard::bottomElements(double) {
    return {QFontMetricsF(PixelFont::font(dismissFontSize())).height() + 16};
}

void NotificationCard::placeBottom(double top, double contentWidth) {
    dismiss_->setLayoutGeometry(QRectF(24, top, contentWidth, bottomElements(contentWidth).first()));
}

#include "moc_notification_card.cpp"
