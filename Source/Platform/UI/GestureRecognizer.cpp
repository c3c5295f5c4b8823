/*
 * Holds the base recogniser's bookkeeping: the tracked touches, the state with its actions, and
 * the delegate's default answers. setState forwards to the TouchDispatcher running the gesture
 * when there is one, and that dispatcher decides what the request becomes. With none, setState
 * sets the state itself and fires the actions. Subclasses feed touches through track, untrack or
 * liftTouches and call setState. reset returns to Possible and forgets the touches between
 * gestures.
 */
#include "Platform/UI/GestureRecognizer.h"

#include "Platform/UI/TouchDispatcher.h"
#include "Platform/UI/View.h"

#include <algorithm>

namespace plexa {

bool GestureRecognizerDelegate::gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&)
{
    return true;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&,
    GestureRecognizer&)
{
    return false;
}

bool GestureRecognizerDelegate::gestureRecognizerShouldBegin(GestureRecognizer&)
{
    return true;
}

GestureRecognizer::GestureRecognizer(Action action)
{
    addAction(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(Action action)
{
    if (action)
        actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled)
{
    // A repeated value changes nothing, so disabling twice does not request a second state.
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    if (!enabled) {
        if (state_ == State::Began || state_ == State::Changed)
            setState(State::Cancelled);
        else if (state_ == State::Possible && (dispatcher_ || !touches_.empty()))
            setState(State::Failed);
    }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // Null and the recogniser itself are ignored; others are kept as weak pointers, so the
    // requirement does not keep them alive.
    if (other && other.get() != this)
        mustFail_.push_back(other);
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const
{
    // An index past the tracked touches gives the origin rather than failing.
    return index < touches_.size() ? touches_[index]->locationInView(view) : Point {};
}

Point GestureRecognizer::locationInView(const View* view) const
{
    if (touches_.empty())
        return view ? view->convertPointFromView(lastLocation_, nullptr) : lastLocation_;
    Point sum;
    for (const auto& touch : touches_) {
        const Point p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    // Touches at (0, 0) and (10, 20) give (5, 10); touches_ is not empty here, so the division is
    // by at least 1.
    return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    track(touches);
}

void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}

// Lifted fingers stay tracked until reset: where a gesture ended is where a tap lies.
// A gesture that was not recognised by the time every finger has lifted never will be:
// failing lets those waiting for it go ahead.
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    // all_of is true for no touches at all, so a Possible recogniser with nothing tracked also
    // fails here.
    const bool allLifted = std::all_of(touches_.begin(), touches_.end(), [](const auto& touch) {
        return touch->phase() == Touch::Phase::Ended || touch->phase() == Touch::Phase::Cancelled;
    });
    if (state_ == State::Possible && allLifted)
        setState(State::Failed);
}

void GestureRecognizer::touchesCancelled(const TouchSet& touches, const Event&)
{
    // Untracked first, so numberOfTouches and lastLocation_ already reflect the cancelled fingers
    // when the new state is handled.
    untrack(touches);
    if (state_ == State::Began || state_ == State::Changed)
        setState(State::Cancelled);
    else if (state_ == State::Possible)
        setState(State::Failed);
}

void GestureRecognizer::reset()
{
    state_ = State::Possible;
    touches_.clear();
}

void GestureRecognizer::setState(State state)
{
    // state_ is left for the dispatcher to set and no action fires here; the request may be held
    // back or turned into Failed.
    if (dispatcher_) {
        dispatcher_->requestState(*this, state);
        return;
    }
    state_ = state;
    // Possible and Failed change the state without calling any action.
    if (state == State::Began || state == State::Changed || state == State::Ended || state == State::Cancelled)
        fireActions();
}

void GestureRecognizer::track(const TouchSet& touches)
{
    for (const auto& touch : touches)
        if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end())
            touches_.push_back(touch);
}

void GestureRecognizer::untrack(const TouchSet& touches)
{
    for (const auto& touch : touches) {
        // Only the last remaining touch records lastLocation_, so locationInView still has a point
        // once none are left.
        if (touches_.size() == 1 && touches_.front() == touch)
            lastLocation_ = touch->windowLocation();
        touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
    }
}

bool GestureRecognizer::isTracking(const Touch& touch) const
{
    return std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.get() == &touch; });
}

void GestureRecognizer::fireActions()
{
    // An action may remove the recogniser from its view: keep it alive until done.
    const auto self = weak_from_this().lock();
    // Actions run from a copy, so one that calls addAction does not disturb the loop.
    for (const auto& action : std::vector(actions_))
        action(*this);
}

bool GestureRecognizer::liftTouches(const TouchSet& touches, size_t fingersToGoOn)
{
    bool lifted = false;
    for (const auto& touch : touches) {
        if (isTracking(*touch)) {
            untrack({touch});
            lifted = true;
        }
    }
    if (!lifted)
        return false;
    if (state() == State::Began || state() == State::Changed) {
        // With fingersToGoOn 2, lifting one of two fingers leaves 1 < 2 and the gesture ends; with
        // a dispatcher, state() is whatever it last set.
        if (numberOfTouches() < fingersToGoOn)
            setState(State::Ended);
    } else if (state() == State::Possible && numberOfTouches() == 0) {
        setState(State::Failed);
    }
    return true;
}

} // namespace plexa
