#pragma once

#include "cards/card_shadow_cache.h"
#include "overlay/overlay_animation.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class GameViewModel;
class NotchOverlayViewModel;
class AppSettings;
class QVariantAnimation;

// The root of the notch panel: shows at most one card, hanging from the
// middle of the top edge, picked from the overlay state by a fixed
// precedence; slides cards in and out of the top edge; reports the height of
// the interactive card so the panel can make exactly that area clickable.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // The game card lives in a library above this one; the app shell hands
    // in the way to build it.
    using GameCardFactory = std::function<QWidget*(GameViewModel*, AppSettings*, double scale, QWidget* parent)>;

    enum class CardKind { None, MinimizedStrip, Compose, Game, Chat, Notification };

    ContentView(NotchOverlayViewModel* viewModel, AppSettings* settings, QWidget* parent = nullptr);
    ~ContentView() override;

    void setGameCardFactory(GameCardFactory factory);
    // With a compositor the cards cast shadows, and the shadows join the
    // visible region; without one they would only paint black.
    void setShadowsVisible(bool visible);

    // The first row of the precedence table that holds.
    static CardKind select(const NotchOverlayViewModel& viewModel);

    CardKind currentKind() const { return current_.kind; }
    QWidget* currentCard() const { return current_.widget; }
    // Everything painted right now, leaving cards included, in this widget's
    // coordinates.
    QRegion visibleRegion() const { return region_; }
    double scale() const;
    const CardShadowCache& shadowCache() const { return shadows_; }

signals:
    void visibleRegionChanged(const QRegion& region);
    // Another card came on screen (or none), after the overlay state changed.
    void currentCardChanged(ContentView::CardKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QPointer<QWidget> widget;
        CardKind kind = CardKind::None;
        QUuid identity;
        const void* game = nullptr;
        double scale = 1;
        double slide = 0;  // 0 in place, 1 fully above the top edge
        QPointer<QVariantAnimation> animation;
    };

    // Card `kind` may come or go when `model` emits `changed`.
    template <typename Model>
    void follow(Model* model, void (Model::*changed)(), CardKind kind);
    void scheduleSync();
    void sync();
    QWidget* makeCard(CardKind kind);
    void slide(Slot& slot, double from, double to, const OverlayAnimation& animation, bool leaving);
    std::optional<OverlayAnimation> recordedAnimation(CardKind kind) const;
    void place();
    void placeSlot(const Slot& slot);
    QPainterPath outlineOf(const QWidget* card) const;
    double heightOf(const QWidget* card) const;
    double widthOf(const QWidget* card) const;
    void reportHeight();
    bool isInteractive(CardKind kind) const;

    NotchOverlayViewModel* viewModel_;
    AppSettings* settings_;
    GameCardFactory gameCardFactory_;
    bool shadowsVisible_ = false;
    bool syncPending_ = false;
    // The animation the overlay state gave the latest change of each card
    // kind since the last sync.
    QHash<int, OverlayAnimation> pendingAnimations_;
    Slot current_;
    QList<Slot> leaving_;
    QRegion region_;
    CardShadowCache shadows_;
};
