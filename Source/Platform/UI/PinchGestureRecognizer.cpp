/*
 * Tracks the first two touches only. Once a pair forms, its starting distance is recorded. Each
 * later move multiplies the scale by the ratio of the new distance to the last one, and the change
 * in scale over the time since the last event gives the velocity. The gesture begins when the
 * distance differs from the start by kBeginDistance, and lifting either finger ends it.
 */
#include "Platform/UI/PinchGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace plexa {

PinchGestureRecognizer::PinchGestureRecognizer(Action action)
    : GestureRecognizer(std::move(action))
{
}

double PinchGestureRecognizer::distance() const
{
    // Callers call this only when two touches are tracked.
    const Point a = trackedTouches()[0]->windowLocation();
    const Point b = trackedTouches()[1]->windowLocation();
    return std::hypot(b.x - a.x, b.y - a.y);
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    for (const auto& touch : touches) {
        if (numberOfTouches() >= 2)
            break;
        track({touch});
        if (numberOfTouches() == 2) {
            // A new pair is measured from its own distance.
            startDistance_ = lastDistance_ = distance();
            lastTime_ = event.timestamp();
        }
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    // Moves of untracked fingers alone, such as a third finger, change nothing.
    if (numberOfTouches() < 2
        || std::none_of(touches.begin(), touches.end(), [&](const auto& t) { return isTracking(*t); }))
        return;
    const double now = distance();
    // Scales multiply, so that setScale rebases what follows; fingers that met have no
    // ratio to give.
    if (lastDistance_ > 0 && now > 0) {
        const double before = scale_;
        // For example, going from 100 to 150 points multiplies the scale by 1.5, so a scale set to
        // 2 becomes 3.
        scale_ *= now / lastDistance_;
        if (event.timestamp() > lastTime_)
            velocity_ = (scale_ - before) / (event.timestamp() - lastTime_);
        lastTime_ = event.timestamp();
    }
    // This is kept even when the distance is 0, so no ratio is taken until the fingers part again.
    lastDistance_ = now;
    if (now <= 0)
        return;
    if (state() == State::Possible) {
        // For example, with a start of 100, a distance of 108 or 92 begins the gesture.
        if (std::abs(now - startDistance_) >= kBeginDistance)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // Lifting either of the two fingers ends the gesture.
    liftTouches(touches, 2);
}

void PinchGestureRecognizer::reset()
{
    scale_ = 1;
    velocity_ = 0;
    startDistance_ = lastDistance_ = 0;
    GestureRecognizer::reset();
}

} // namespace plexa
