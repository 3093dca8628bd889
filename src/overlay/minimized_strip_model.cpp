/*
 * Holds the minimized flag. Toggling animates it with the spring minimize curve, while restore()
 * clears it without an animation.
 */
#include "overlay/minimized_strip_model.h"

void MinimizedStripModel::toggleMinimize() {
    withAnimation(OverlayAnimation::minimize(),
                  [&] { assign(isMinimized_, !isMinimized_, &MinimizedStripModel::isMinimizedChanged); });
}

void MinimizedStripModel::restore() {
    assign(isMinimized_, false, &MinimizedStripModel::isMinimizedChanged);
}

#include "moc_minimized_strip_model.cpp"
