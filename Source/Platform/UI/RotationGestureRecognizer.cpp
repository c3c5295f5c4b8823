#include "Platform/UI/RotationGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plexa {

RotationGestureRecognizer::RotationGestureRecognizer(Action action)
    : GestureRecognizer(std::move(action))
{
}

double RotationGestureRecognizer::angle() const
{
    const Point a = trackedTouches()[0]->windowLocation();
    const Point b = trackedTouches()[1]->windowLocation();
    return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    for (const auto& touch : touches) {
        if (numberOfTouches() >= 2)
            break;
        track({touch});
        if (numberOfTouches() == 2) {
            // Turning is measured from here: a new pair starts from its own line.
            lastAngle_ = angle();
            lastTime_ = event.timestamp();
        }
    }
}

void RotationGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (numberOfTouches() < 2
        || std::none_of(touches.begin(), touches.end(), [&](const auto& t) { return isTracking(*t); }))
        return;
    const double now = angle();
    // The turn since the last move, the short way round, so that crossing ±π adds up.
    double delta = std::remainder(now - lastAngle_, 2 * std::numbers::pi);
    lastAngle_ = now;
    rotation_ += delta;
    if (event.timestamp() > lastTime_)
        velocity_ = delta / (event.timestamp() - lastTime_);
    lastTime_ = event.timestamp();
    if (state() == State::Possible) {
        if (std::abs(rotation_) >= kBeginAngle)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void RotationGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // Lifting either of the two fingers ends the gesture.
    liftTouches(touches, 2);
}

void RotationGestureRecognizer::reset()
{
    rotation_ = 0;
    velocity_ = 0;
    GestureRecognizer::reset();
}

} // namespace plexa
