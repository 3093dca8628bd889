#pragma once

#include "overlay/overlay_animation.h"
#include "overlay/overlay_card.h"

#include <QObject>

#include <functional>
#include <optional>

// A part of the overlay state whose change signals tell the card views how
// to animate the change: a view reads currentAnimation() in its slot.
// Main thread only.
class AnimatedOverlayState : public QObject {
    Q_OBJECT
public:
    // Handlers that wait for the user get one string; the empty string means
    // dismissed, cancelled or replaced. Each runs exactly once.
    using ResponseHandler = std::function<void(const QString&)>;

    // A hidden card keeps its content this long, while it animates away.
    static constexpr int dropDelayMs = 400;

    // The animation in effect for the change being notified; none outside.
    OverlayAnimation currentAnimation() const { return currentAnimation_; }

protected:
    using QObject::QObject;

    template <typename T, typename Owner>
    void assign(T& field, const T& value, void (Owner::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(static_cast<Owner*>(this)->*changed)();
    }
    void withAnimation(OverlayAnimation animation, const std::function<void()>& changes);
    // A card is replaced only by a card with another id: a card whose text
    // was completed in place is still the same card.
    static bool sameCard(const std::optional<OverlayCard>& a, const std::optional<OverlayCard>& b);

private:
    OverlayAnimation currentAnimation_;
};
