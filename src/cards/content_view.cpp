/*
 * Shows one card chosen from the overlay's sub-models and slides cards in and out of the top edge.
 * Change signals record the animation each model reports and are merged into one queued sync. The
 * sync picks a card kind by precedence, builds the card and starts the slides. Leaving cards stay
 * in leaving_ until their slide ends, and meanwhile they are still placed, shadowed and counted in
 * the visible region. place positions every card and emits the union of outlines and shadows when
 * it changes. reportHeight tells the model the height of an interactive card, or 0 otherwise.
 */
#include "cards/content_view.h"

#include "cards/card_motion.h"
#include "cards/chat_notch_card.h"
#include "cards/compose_notch_card.h"
#include "cards/minimized_notch_strip.h"
#include "cards/notch_dropdown_shape.h"
#include "cards/notification_card.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

ContentView::ContentView(NotchOverlayViewModel* viewModel, AppSettings* settings, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), settings_(settings) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Game and chat are followed on two signals each, since their card depends both on being
    // active and on which object is shown.
    follow(viewModel_->minimizedStrip(), &MinimizedStripModel::isMinimizedChanged, CardKind::MinimizedStrip);
    follow(viewModel_->compose(), &ComposeCardModel::isComposeActiveChanged, CardKind::Compose);
    follow(viewModel_->game(), &GameCardModel::isGameActiveChanged, CardKind::Game);
    follow(viewModel_->game(), &GameCardModel::gameViewModelChanged, CardKind::Game);
    follow(viewModel_->chat(), &ChatCardModel::isChatActiveChanged, CardKind::Chat);
    follow(viewModel_->chat(), &ChatCardModel::chatCardChanged, CardKind::Chat);
    follow(viewModel_->notification(), &NotificationCardModel::isExpandedChanged, CardKind::Notification);
    follow(viewModel_->notification(), &NotificationCardModel::currentCardChanged, CardKind::Notification);
    // The compose card on show takes a new name in place.
    connect(viewModel_->compose(), &ComposeCardModel::composeCharacterNameChanged, this, &ContentView::scheduleSync);
    // A new scale rebuilds the card; the offset and the corners move and
    // reshape what is painted. Cards follow the other settings themselves.
    for (auto signal :
         {&AppSettings::smallModeChanged, &AppSettings::horizontalOffsetChanged, &AppSettings::cornerRadiusChanged})
        connect(settings_, signal, this, &ContentView::scheduleSync);
    // The first sync runs with no recorded animation, so the entering motion falls back to
    // OverlayAnimation::none().
    sync();
}

ContentView::~ContentView() = default;

// The overlay state tells the curve of a change only while notifying it.
template <typename Model>
void ContentView::follow(Model* model, void (Model::*changed)(), CardKind kind) {
    // insert overwrites, so only the latest change of a kind before the next sync counts.
    connect(model, changed, this, [this, model, kind] {
        pendingAnimations_.insert(int(kind), model->currentAnimation());
        scheduleSync();
    });
}

void ContentView::setGameCardFactory(GameCardFactory factory) {
    gameCardFactory_ = std::move(factory);
    scheduleSync();
}

void ContentView::setShadowsVisible(bool visible) {
    shadowsVisible_ = visible;
    place();
}

double ContentView::scale() const {
    return settings_->cardScale();
}

// Example: a minimized strip and an active chat at once give MinimizedStrip. An active game whose
// gameViewModel is null falls through to chat and then to notification.
ContentView::CardKind ContentView::select(const NotchOverlayViewModel& viewModel) {
    if (viewModel.minimizedStrip()->isMinimized())
        return CardKind::MinimizedStrip;
    if (viewModel.compose()->isComposeActive())
        return CardKind::Compose;
    if (viewModel.game()->isGameActive() && viewModel.game()->gameViewModel())
        return CardKind::Game;
    if (viewModel.chat()->isChatActive() && viewModel.chat()->chatCard())
        return CardKind::Chat;
    if (viewModel.notification()->isExpanded() && viewModel.notification()->currentCard())
        return CardKind::Notification;
    return CardKind::None;
}

// None and Notification give false, so a notification card reports a height of 0.
bool ContentView::isInteractive(CardKind kind) const {
    return kind == CardKind::MinimizedStrip || kind == CardKind::Compose || kind == CardKind::Game ||
           kind == CardKind::Chat;
}

void ContentView::scheduleSync() {
    // Signals raised in the same event-loop turn collapse into one sync. The flag is cleared
    // before sync runs, so a signal raised during the sync schedules another one.
    if (syncPending_)
        return;
    syncPending_ = true;
    // The overlay state changes several fields in one step; the cards follow
    // the state once that step is over.
    QMetaObject::invokeMethod(
        this,
        [this] {
            syncPending_ = false;
            sync();
        },
        Qt::QueuedConnection);
}

void ContentView::sync() {
    const CardKind kind = select(*viewModel_);
    // Only notification and chat cards are told apart by id, and game cards by the view model's
    // address; every other kind keeps a null identity and a null game.
    QUuid identity;
    if (kind == CardKind::Notification)
        identity = viewModel_->notification()->currentCard()->id;
    if (kind == CardKind::Chat)
        identity = viewModel_->chat()->chatCard()->id;
    const void* game = kind == CardKind::Game ? static_cast<const void*>(viewModel_->game()->gameViewModel()) : nullptr;
    const double newScale = scale();
    // A card goes the way its own change was animated, else the way of the
    // change that covered or uncovered it; the card that comes the same.
    const OverlayAnimation leavingAnimation =
        recordedAnimation(current_.kind).value_or(recordedAnimation(kind).value_or(OverlayAnimation::none()));
    const OverlayAnimation enteringAnimation =
        recordedAnimation(kind).value_or(recordedAnimation(current_.kind).value_or(OverlayAnimation::none()));
    // The recordings are cleared on every path, including the early return, so they never carry
    // over into a later sync.
    pendingAnimations_.clear();

    // A slot without a widget counts as changed unless its kind is None, so a game card that could
    // not be built is tried again, for example after setGameCardFactory.
    const bool unchanged = kind == current_.kind && identity == current_.identity && game == current_.game &&
                           newScale == current_.scale && (current_.widget || kind == CardKind::None);
    if (unchanged) {
        if (auto* compose = qobject_cast<ComposeNotchCard*>(current_.widget.data()))
            compose->setCharacterName(viewModel_->compose()->composeCharacterName());
        place();
        reportHeight();
        return;
    }

    // A card replaced by one of its own kind swaps in place, as a new card.
    const bool swap = kind == current_.kind && kind != CardKind::None;
    Slot old = current_;
    current_ = Slot{};
    if (old.widget) {
        if (auto* card = qobject_cast<CardFrame*>(old.widget.data()))
            card->willLeave();
        if (swap) {
            old.widget->hide();
            old.widget->deleteLater();
        } else {
            // The leaving card takes no clicks while it slides out.
            old.widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            leaving_.append(old);
            // The slide starts from the card's current slide, so a card cut off while entering
            // leaves from where it is.
            slide(leaving_.last(), old.slide, 1, leavingAnimation, true);
        }
    }
    if (kind != CardKind::None) {
        QWidget* widget = makeCard(kind);
        current_ = Slot{widget, kind, identity, game, newScale, 0.0, nullptr};
        // makeCard returns null for a game without a factory, or when the factory yields nothing;
        // the slot then keeps its kind with no widget.
        if (widget) {
            widget->show();
            if (!swap)
                slide(current_, 1, 0, enteringAnimation, false);
        }
    }
    place();
    reportHeight();
    emit currentCardChanged(kind);
}

QWidget* ContentView::makeCard(CardKind kind) {
    const double s = scale();
    QWidget* card = nullptr;
    switch (kind) {
        case CardKind::MinimizedStrip:
            card = new MinimizedNotchStrip(settings_, viewModel_, s, this);
            break;
        case CardKind::Compose:
            card = new ComposeNotchCard(settings_, viewModel_, s, viewModel_->compose()->composeCharacterName(), this);
            break;
        case CardKind::Game:
            if (!gameCardFactory_)
                return nullptr;
            card = gameCardFactory_(viewModel_->game()->gameViewModel(), settings_, s, this);
            if (card) {
                card->adjustSize();
                card->installEventFilter(this);
            }
            break;
        case CardKind::Chat:
            card = new ChatNotchCard(*viewModel_->chat()->chatCard(), viewModel_->chat()->chatProposedAnswers(),
                                     settings_, viewModel_, s, this);
            break;
        case CardKind::Notification:
            card = new NotificationCard(*viewModel_->notification()->currentCard(), settings_, viewModel_, s, this);
            break;
        case CardKind::None:
            break;
    }
    // Only CardFrame cards signal outline changes; other game widgets are followed through the
    // event filter installed above.
    if (auto* frame = qobject_cast<CardFrame*>(card)) {
        connect(frame, &CardFrame::outlineChanged, this, [this] {
            place();
            reportHeight();
        });
    }
    return card;
}

std::optional<OverlayAnimation> ContentView::recordedAnimation(CardKind kind) const {
    const auto it = pendingAnimations_.constFind(int(kind));
    if (it == pendingAnimations_.constEnd())
        return std::nullopt;
    return *it;
}

void ContentView::slide(Slot& slot, double from, double to, const OverlayAnimation& motion, bool leaving) {
    // A running slide of the same slot is stopped before a new one replaces it.
    if (slot.animation)
        slot.animation->stop();
    QPointer<QWidget> widget = slot.widget;
    // With no curve the card jumps to the end value, and a leaving card is removed from leaving_
    // and deleted at once.
    if (motion.curve == OverlayAnimation::Curve::none) {
        slot.slide = to;
        if (leaving) {
            leaving_.removeIf([&](const Slot& s) { return s.widget == widget; });
            if (widget) {
                widget->hide();
                widget->deleteLater();
            }
        }
        return;
    }
    slot.slide = from;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (motion.curve == OverlayAnimation::Curve::spring) {
        animation->setDuration(CardMotion::springDurationMs(CardMotion::Spring::Minimize));
        animation->setEasingCurve(CardMotion::spring(CardMotion::Spring::Minimize));
    } else {
        // The duration is given in seconds, for example 0.25 becomes 250 ms.
        animation->setDuration(int(std::lround(motion.duration * 1000)));
        // Every curve other than spring and easeOut uses easeIn.
        animation->setEasingCurve(motion.curve == OverlayAnimation::Curve::easeOut ? CardMotion::easeOut()
                                                                                   : CardMotion::easeIn());
    }
    // The slot is found again by widget on each tick, because leaving_ entries can move as the
    // list changes. When the slot is gone, the tick is ignored.
    auto slotOf = [this, widget]() -> Slot* {
        if (current_.widget == widget)
            return &current_;
        for (Slot& s : leaving_) {
            if (s.widget == widget)
                return &s;
        }
        return nullptr;
    };
    connect(animation, &QVariantAnimation::valueChanged, this, [this, slotOf](const QVariant& value) {
        if (Slot* s = slotOf()) {
            s->slide = value.toDouble();
            place();
        }
    });
    if (leaving) {
        // When a leaving slide finishes, the card leaves the list and is deleted, and the region
        // is recomputed without it.
        connect(animation, &QVariantAnimation::finished, this, [this, widget] {
            for (qsizetype i = 0; i < leaving_.size(); ++i) {
                if (leaving_[i].widget == widget) {
                    leaving_.removeAt(i);
                    break;
                }
            }
            if (widget)
                widget->deleteLater();
            place();
        });
    }
    slot.animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double ContentView::widthOf(const QWidget* card) const {
    // CardFrame cards report their on-screen size; other widgets use their geometry.
    if (auto* frame = qobject_cast<const CardFrame*>(card))
        return frame->screenWidth();
    return card->width();
}

double ContentView::heightOf(const QWidget* card) const {
    if (auto* frame = qobject_cast<const CardFrame*>(card))
        return frame->screenHeight();
    return card->height();
}

QPainterPath ContentView::outlineOf(const QWidget* card) const {
    if (auto* frame = qobject_cast<const CardFrame*>(card))
        return frame->screenOutline();
    // For other widgets the outline is the dropdown shape, with the corner radius scaled by the
    // widget's "scale" property when it has one, else by the view's scale.
    const double s = card->property("scale").isValid() ? card->property("scale").toDouble() : scale();
    return NotchDropdownShape{settings_->cornerRadius() * s, 0}.path(QRectF(card->rect()));
}

void ContentView::placeSlot(const Slot& slot) {
    QWidget* card = slot.widget;
    // Example: a view 600 wide, a card 360 wide and an offset of 10 give x = 130; slide 0.5 on a
    // card 200 high gives y = -100, half above the top edge.
    const double x = (width() - widthOf(card)) / 2 + settings_->horizontalOffset();
    const double y = -slot.slide * heightOf(card);
    card->move(int(std::lround(x)), int(std::lround(y)));
}

void ContentView::place() {
    QRegion region;
    // Each card adds its filled outline polygon and, with shadows, the bounds of its shadow image.
    auto add = [&](const Slot& slot) {
        if (!slot.widget)
            return;
        placeSlot(slot);
        const QPainterPath outline = outlineOf(slot.widget).translated(slot.widget->pos());
        region += QRegion(outline.toFillPolygon().toPolygon());
        if (shadowsVisible_) {
            const CardShadow style = qobject_cast<CardFrame*>(slot.widget.data())
                                         ? qobject_cast<CardFrame*>(slot.widget.data())->shadow()
                                         : CardShadow{};
            const auto& shadow = shadows_.shadowFor(outlineOf(slot.widget), style);
            region += QRect((slot.widget->pos() + shadow.offset).toPoint(), shadow.image.size());
        }
    };
    for (const Slot& slot : leaving_)
        add(slot);
    add(current_);
    // Once nothing is shown, the cached shadows are dropped.
    if (!current_.widget && leaving_.isEmpty())
        shadows_.clear();
    // The region is clipped to this widget and emitted only when it differs from the last one.
    region &= rect();
    if (region != region_) {
        region_ = region;
        emit visibleRegionChanged(region_);
    }
    // Shadows are painted by this widget rather than by the cards, so they must be repainted after
    // every move.
    if (shadowsVisible_)
        update();
}

void ContentView::reportHeight() {
    // The model is told only when the height differs, and it gets 0 when there is no widget or the
    // card is not interactive.
    const double height = current_.widget && isInteractive(current_.kind) ? heightOf(current_.widget) : 0.0;
    if (height != viewModel_->interactiveCardHeight())
        viewModel_->setInteractiveCardHeight(height);
}

void ContentView::paintEvent(QPaintEvent*) {
    if (!shadowsVisible_)
        return;
    QPainter painter(this);
    // Leaving cards are painted first and the current card last, so its shadow lies on top; the
    // child cards then paint over all the shadows.
    auto paint = [&](const Slot& slot) {
        if (!slot.widget)
            return;
        const CardShadow style = qobject_cast<CardFrame*>(slot.widget.data())
                                     ? qobject_cast<CardFrame*>(slot.widget.data())->shadow()
                                     : CardShadow{};
        const auto& shadow = shadows_.shadowFor(outlineOf(slot.widget), style);
        painter.drawImage(slot.widget->pos() + shadow.offset, shadow.image);
    };
    for (const Slot& slot : leaving_)
        paint(slot);
    paint(current_);
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool ContentView::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QWidget*>(watched);
    // A game widget asking for layout is resized to its size hint before it is placed again; the
    // event is still passed on.
    if (card && event->type() == QEvent::LayoutRequest) {
        card->adjustSize();
        place();
        reportHeight();
    } else if (card && event->type() == QEvent::Resize) {
        place();
        reportHeight();
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_content_view.cpp"
