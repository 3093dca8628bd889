/*
 * Scopes an animation around a batch of changes and compares cards by id alone.
 */
#include "overlay/animated_overlay_state.h"

#include <utility>

void AnimatedOverlayState::withAnimation(OverlayAnimation animation, const std::function<void()>& changes) {
    // Saving and restoring the outer value lets withAnimation calls nest.
    const OverlayAnimation outer = std::exchange(currentAnimation_, animation);
    changes();
    currentAnimation_ = outer;
}

bool AnimatedOverlayState::sameCard(const std::optional<OverlayCard>& a, const std::optional<OverlayCard>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->id == b->id;
}

#include "moc_animated_overlay_state.cpp"
