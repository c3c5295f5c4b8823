/*
 * Counts taps for the tap recogniser. touchesBegan records where each finger landed and how many
 * fingers joined the current tap. touchesMoved and touchesEnded fail the gesture once a finger
 * strays more than kAllowableMovement from its landing point. The last lift of a tap either
 * recognises, fails on a wrong finger count, or starts a main-loop timer that fails the gesture if
 * the next tap comes late. timer_ holds that pending call; each new touch, cancel, reset and the
 * destructor cancels it first.
 */
#include "Platform/UI/TapGestureRecognizer.h"

#include <cmath>

namespace plexa {

TapGestureRecognizer::TapGestureRecognizer(Action action)
    : GestureRecognizer(std::move(action))
{
}

TapGestureRecognizer::~TapGestureRecognizer()
{
    cancelTimer();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    cancelTimer(); // the next tap came in time
    // An empty down_ means no finger of the current tap is still down, so this touch starts a new
    // tap.
    if (down_.empty()) {
        // A new tap: the last one's fingers no longer say where the gesture is.
        untrack(TouchSet(trackedTouches()));
        touchesInTap_ = 0;
    }
    track(touches);
    for (const auto& touch : touches)
        down_[touch.get()] = touch->windowLocation();
    touchesInTap_ += int(touches.size());
    // Example: with two touches required, a third finger landing before the others lift makes
    // touchesInTap_ 3, and the gesture fails.
    if (touchesInTap_ > touchesRequired_)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    for (const auto& touch : touches)
        if (movedTooFar(*touch)) {
            setState(State::Failed);
            return;
        }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    for (const auto& touch : touches) {
        if (movedTooFar(*touch)) {
            setState(State::Failed);
            return;
        }
        down_.erase(touch.get());
    }
    if (!down_.empty())
        return;
    if (touchesInTap_ != touchesRequired_) {
        setState(State::Failed);
        return;
    }
    // Example: with two taps required, the first lift makes tapsDone_ 1, below 2, so the timer
    // starts; the second lift reaches 2 and recognises.
    if (++tapsDone_ >= tapsRequired_) {
        setState(State::Recognized);
        return;
    }
    // The next tap must come within the interval; the recogniser may be gone by then.
    timer_ = MainLoop::main().postDelayed(kDoubleTapInterval, [weak = weak_from_this()] {
        const auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!self)
            return;
        // Cleared before setState, so a later cancelTimer from reset or the destructor does not
        // cancel a call that has already run.
        self->timer_ = 0;
        if (self->state() == State::Possible)
            self->setState(State::Failed);
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event& event)
{
    cancelTimer();
    GestureRecognizer::touchesCancelled(touches, event);
}

void TapGestureRecognizer::reset()
{
    cancelTimer();
    tapsDone_ = 0;
    touchesInTap_ = 0;
    down_.clear();
    GestureRecognizer::reset();
}

bool TapGestureRecognizer::movedTooFar(const Touch& touch) const
{
    // Fingers not in down_ were never recorded as landing in this tap, so they never count as
    // moved.
    const auto found = down_.find(&touch);
    if (found == down_.end())
        return false;
    const Point p = touch.windowLocation();
    return std::hypot(p.x - found->second.x, p.y - found->second.y) > kAllowableMovement;
}

void TapGestureRecognizer::cancelTimer()
{
    if (timer_)
        MainLoop::main().cancel(timer_);
    timer_ = 0;
}

} // namespace plexa
