#pragma once

// How the card views should animate the state change they are being told
// about. The overlay state sets it for the length of each change
// notification, so a view reads AnimatedOverlayState::currentAnimation() in
// its slot.
struct OverlayAnimation {
    enum class Curve { none, easeOut, easeIn, spring };

    Curve curve = Curve::none;
    // Seconds; for a spring, its response.
    double duration = 0;
    double dampingFraction = 0;

    static constexpr OverlayAnimation none() { return {}; }
    static constexpr OverlayAnimation show() { return {Curve::easeOut, 0.45, 0}; }
    static constexpr OverlayAnimation hide() { return {Curve::easeIn, 0.35, 0}; }
    // A one-way card making room for an interactive one.
    static constexpr OverlayAnimation quickHide() { return {Curve::easeIn, 0.15, 0}; }
    static constexpr OverlayAnimation minimize() { return {Curve::spring, 0.35, 0.75}; }

    constexpr bool operator==(const OverlayAnimation&) const = default;
};
