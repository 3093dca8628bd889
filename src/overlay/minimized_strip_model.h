#pragma once

#include "overlay/animated_overlay_state.h"

// Whether the interactive card on show is folded into the minimized strip.
// Main thread only.
class MinimizedStripModel : public AnimatedOverlayState {
    Q_OBJECT
    Q_PROPERTY(bool isMinimized READ isMinimized NOTIFY isMinimizedChanged)

public:
    using AnimatedOverlayState::AnimatedOverlayState;

    bool isMinimized() const { return isMinimized_; }
    // The minimize buttons of the interactive cards and the strip's expand
    // button.
    void toggleMinimize();
    // A card that ends or is replaced leaves no strip behind.
    void restore();

signals:
    void isMinimizedChanged();

private:
    bool isMinimized_ = false;
};
