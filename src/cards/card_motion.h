#pragma once

#include <QEasingCurve>

// Card motion curves. Qt has no spring, so the springs are damped-oscillator
// curves run over the time they take to settle; the cubic curves match the
// usual ease-in and ease-out.
namespace CardMotion {

QEasingCurve easeOut();
QEasingCurve easeIn();

// The three springs the cards use, by response and damping fraction.
enum class Spring { Widen, ImageIn, Minimize };
QEasingCurve spring(Spring kind);
int springDurationMs(Spring kind);

// The spring's position at time t seconds, 0 at the start and settling at 1.
double springValue(double response, double damping, double t);

}  // namespace CardMotion
