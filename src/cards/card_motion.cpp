/*
 * Turns three named spring settings into Qt easing curves by sampling a damped-oscillator formula.
 * Each spring's animation duration is its settle time, so curve progress 0 to 1 spans exactly that
 * time. Two cubic Bézier curves cover ease-in and ease-out.
 */
#include "cards/card_motion.h"

#include <QPointF>
#include <cmath>
#include <numbers>

namespace CardMotion {

namespace {

struct SpringParameters {
    double response;
    double damping;
};

// Response is the undamped period in seconds, and damping is the fraction of critical damping. The
// return after the switch serves only values outside the enum.
constexpr SpringParameters parameters(Spring kind) {
    switch (kind) {
        case Spring::Widen:
            return {0.5, 0.75};
        case Spring::ImageIn:
            return {0.4, 0.8};
        case Spring::Minimize:
            return {0.35, 0.75};
    }
    return {0.5, 0.75};
}

// Time for the oscillation's envelope to fall below 0.1 % of the distance.
double settleSeconds(SpringParameters p) {
    const double omega = 2 * std::numbers::pi / p.response;
    return std::log(1000.0) / (p.damping * omega);
}

// There is one instantiation per spring because setCustomType takes a plain function pointer with
// no room for parameters.
template <Spring kind>
qreal springCurve(qreal progress) {
    // At the settle time the formula is within 0.1 % of 1 but not on it, so the end is pinned to
    // 1.
    if (progress >= 1)
        return 1;
    const SpringParameters p = parameters(kind);
    return springValue(p.response, p.damping, progress * settleSeconds(p));
}

QEasingCurve bezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

}  // namespace

double springValue(double response, double damping, double t) {
    const double omega = 2 * std::numbers::pi / response;
    // This needs damping below 1; all three springs keep that, so the spring overshoots a little
    // before settling.
    const double dampedOmega = omega * std::sqrt(1 - damping * damping);
    const double envelope = std::exp(-damping * omega * t);
    return 1 - envelope * (std::cos(dampedOmega * t) + damping * omega / dampedOmega * std::sin(dampedOmega * t));
}

QEasingCurve easeOut() {
    return bezier(QPointF(0, 0), QPointF(0.58, 1));
}

QEasingCurve easeIn() {
    return bezier(QPointF(0.42, 0), QPointF(1, 1));
}

QEasingCurve spring(Spring kind) {
    QEasingCurve curve;
    switch (kind) {
        case Spring::Widen:
            curve.setCustomType(&springCurve<Spring::Widen>);
            break;
        case Spring::ImageIn:
            curve.setCustomType(&springCurve<Spring::ImageIn>);
            break;
        case Spring::Minimize:
            curve.setCustomType(&springCurve<Spring::Minimize>);
            break;
    }
    return curve;
}

// For Widen: omega = 2π/0.5 ≈ 12.57, so the settle time is ln 1000/(0.75 × 12.57) ≈ 6.908/9.42 ≈
// 0.733 s, which gives 733 ms.
int springDurationMs(Spring kind) {
    return int(std::lround(settleSeconds(parameters(kind)) * 1000));
}

}  // namespace CardMotion
