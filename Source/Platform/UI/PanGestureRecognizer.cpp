/*
 * Tracks up to the maximum number of touches and follows their centroid. Each move averages the
 * tracked fingers' own steps into one delta, which is added to a translation kept in window
 * coordinates. The same delta, divided by the time since the last event, gives the velocity. The
 * public accessors convert these vectors to or from a view's coordinates.
 */
#include "Platform/UI/PanGestureRecognizer.h"

#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

// A vector between window coordinates and a view's: the view's turn and scale apply,
// its place does not.
Point vectorFromWindow(Point v, const View* view)
{
    if (!view)
        return v;
    // Subtracting the converted origin cancels the view's position, so only its rotation and scale
    // change the vector.
    const Point origin = view->convertPointFromView({0, 0}, nullptr);
    const Point end = view->convertPointFromView(v, nullptr);
    return {end.x - origin.x, end.y - origin.y};
}

Point vectorToWindow(Point v, const View* view)
{
    if (!view)
        return v;
    const Point origin = view->convertPointToView({0, 0}, nullptr);
    const Point end = view->convertPointToView(v, nullptr);
    return {end.x - origin.x, end.y - origin.y};
}

} // namespace

PanGestureRecognizer::PanGestureRecognizer(Action action)
    : GestureRecognizer(std::move(action))
{
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorFromWindow(translation_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    translation_ = vectorToWindow(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorFromWindow(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Fingers past the maximum are never tracked, so their moves are skipped below.
    for (const auto& touch : touches)
        if (int(numberOfTouches()) < maximumTouches_)
            track({touch});
    // Set even when no touch was tracked, so the first move's velocity is measured from the
    // landing.
    lastTime_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event)
{
    const int count = int(numberOfTouches());
    if (count == 0)
        return;
    // Each finger moves the centroid by its share.
    Point delta;
    // Each finger's step is taken from its own previous location. A finger added or lifted
    // therefore adds no step of its own. For example, with two fingers tracked, one moving 6
    // points right while the other stays still moves the centroid 3 points.
    for (const auto& touch : touches) {
        if (!isTracking(*touch))
            continue;
        const Point now = touch->windowLocation();
        const Point before = touch->previousLocationInView(nullptr);
        delta.x += (now.x - before.x) / count;
        delta.y += (now.y - before.y) / count;
    }
    if (delta == Point {})
        return;
    // Before the gesture begins, moves made with too few fingers are dropped rather than kept, so
    // they never count toward kBeginDistance.
    const bool enough = count >= minimumTouches_;
    if (state() == State::Possible && !enough)
        return; // too few fingers yet: nothing counts
    translation_.x += delta.x;
    translation_.y += delta.y;
    // A move with no later timestamp leaves the velocity as it was, which avoids dividing by zero.
    if (event.timestamp() > lastTime_)
        velocity_ = {delta.x / (event.timestamp() - lastTime_), delta.y / (event.timestamp() - lastTime_)};
    lastTime_ = event.timestamp();
    if (state() == State::Possible) {
        // The distance is measured on the total translation, so a move of (6, 8) reaches 10 and
        // begins the gesture.
        if (std::hypot(translation_.x, translation_.y) >= kBeginDistance)
            setState(State::Began);
    } else if (state() == State::Began || state() == State::Changed) {
        setState(State::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    // The minimum is handed to liftTouches, matching the rule that the pan ends when fewer than
    // the minimum remain.
    liftTouches(touches, size_t(minimumTouches_));
}

void PanGestureRecognizer::reset()
{
    translation_ = {};
    velocity_ = {};
    GestureRecognizer::reset();
}

} // namespace plexa
