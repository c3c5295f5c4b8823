/*
 * Turns a window's raw finger events into Touch objects and runs the gesture arena. touchDown
 * hit-tests the finger, collects the eligible recognisers from the hit view upward and enrols
 * them. deliver feeds each phase to those recognisers and then to the view. Recognisers report
 * state changes through requestState, which handle, tryToBegin and settle resolve against failure
 * requirements and shared touches. A depth counter shared by end, deliver and requestState holds
 * resetFinished back until the outermost call returns, so no recogniser is reset in the middle of
 * a delivery loop.
 */
#include "Platform/UI/TouchDispatcher.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plexa {

namespace {

constexpr double kMultiTapInterval = 0.35; // seconds between taps that count up
constexpr double kMultiTapDistance = 45;   // points between them

using Recognizers = std::vector<std::shared_ptr<GestureRecognizer>>;
using State = GestureRecognizer::State;

// Taken means the recogniser has begun, is changing or has ended, so it owns the touches it shares
// with other recognisers.
bool isTaken(State state)
{
    return state == State::Began || state == State::Changed || state == State::Ended;
}

// Over means no more touches or state changes apply until reset; Ended counts both as taken and as
// over.
bool isOver(State state)
{
    return state == State::Ended || state == State::Cancelled || state == State::Failed;
}

// Either recogniser's delegate may allow the pair: a's delegate is asked first, then b's with the
// arguments swapped.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b)
{
    if (auto* delegate = a.delegate(); delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWith(a, b))
        return true;
    auto* delegate = b.delegate();
    return delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWith(b, a);
}

bool contains(const Recognizers& list, const GestureRecognizer* recognizer)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == recognizer; });
}

} // namespace

// Per-window touch state: the fingers down by id, the arena, the nesting depth, and the last lift,
// which is used to count multi-taps.
struct TouchDispatcher::Fingers {
    struct Finger {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> view;
        Recognizers recognizers; // those the touch was given to when it began
        // viewBegan: the view heard touchesBegan for this finger; viewCancelled: the view must
        // hear nothing more about it.
        bool viewBegan = false;
        bool viewCancelled = false;
    };
    std::map<int, Finger> down;
    // The recognisers taking part in the gesture, each from its first touch to its reset.
    Recognizers arena;
    // Depth of nested state changes: resets wait until the outermost one is done.
    int depth = 0;
    // Far in the past, so the first touch can never count as a repeat tap.
    double lastTapTime = -1e9;
    Point lastTapLocation;
    int lastTapCount = 0;
};

TouchDispatcher::TouchDispatcher(Window& window)
    : window_(window)
    , fingers_(std::make_unique<Fingers>())
{
}

// Detaches the recognisers still enrolled so none keeps a pointer to this dispatcher; they are not
// reset here.
TouchDispatcher::~TouchDispatcher()
{
    for (const auto& recognizer : fingers_->arena) {
        recognizer->dispatcher_ = nullptr;
        recognizer->held_.reset();
    }
}

// Lists every finger currently down, stamped with the main loop's time; it is rebuilt for each
// delivery, so it reflects fingers added or removed since the last one.
Event TouchDispatcher::event() const
{
    TouchSet touches;
    for (const auto& [id, finger] : fingers_->down)
        touches.push_back(finger.touch);
    return {touches, MainLoop::main().now()};
}

// ---- Fingers ----

void TouchDispatcher::touchDown(int finger, Point location)
{
    // A second down for a finger id that is still down ends the old touch first, as a lift.
    if (fingers_->down.count(finger))
        touchUp(finger);
    const double now = MainLoop::main().now();
    auto touch = std::make_shared<Touch>();
    touch->setWindow(&window_);
    // Moving twice makes both the current and the previous location the landing point, so
    // previousLocationInView on the first touch reads a real point.
    touch->moveTo(location);
    touch->moveTo(location);
    touch->setTimestamp(now);
    touch->setPhase(Touch::Phase::Began);
    // Example: a touch 0.2 s after the last lift and 30 points from it gets the previous tap count
    // plus one; at 0.4 s or 50 points it starts again at 1.
    const bool counts = now - fingers_->lastTapTime <= kMultiTapInterval
        && std::hypot(location.x - fingers_->lastTapLocation.x, location.y - fingers_->lastTapLocation.y)
            <= kMultiTapDistance;
    touch->setTapCount(counts ? fingers_->lastTapCount + 1 : 1);

    Fingers::Finger entry;
    entry.touch = touch;
    const Event probe({touch}, now);
    // The probe event carries only this touch, so a pointInside override can see it during hit
    // testing.
    entry.view = window_.hitTest(window_.convertPointFromView(location, nullptr), &probe);
    touch->setView(entry.view);
    // The recognisers of the hit view and of every view above it that take this touch:
    // not those whose gesture is over (or recognised and waiting) until they are reset.
    for (View* view = entry.view.get(); view; view = view->superview().get())
        for (const auto& recognizer : view->gestureRecognizers()) {
            const State state = recognizer->state();
            if (!recognizer->isEnabled() || isOver(state) || recognizer->held_ == State::Recognized)
                continue;
            if (recognizer->dispatcher_ && recognizer->dispatcher_ != this)
                continue; // busy in another window's gesture
            if (auto* delegate = recognizer->delegate();
                delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                continue;
            entry.recognizers.push_back(recognizer);
        }
    // A recogniser joins the arena with its first touch; later fingers only add to given_, which
    // sharesTouches compares.
    for (const auto& recognizer : entry.recognizers) {
        if (!recognizer->dispatcher_) {
            recognizer->dispatcher_ = this;
            fingers_->arena.push_back(recognizer);
        }
        recognizer->given_.push_back(touch);
    }
    // Stored before deliver, which looks the finger up by id.
    fingers_->down[finger] = entry;
    deliver(finger, Touch::Phase::Began);
}

void TouchDispatcher::touchMove(int finger, Point location)
{
    const auto found = fingers_->down.find(finger);
    if (found == fingers_->down.end())
        return;
    found->second.touch->moveTo(location);
    found->second.touch->setTimestamp(MainLoop::main().now());
    found->second.touch->setPhase(Touch::Phase::Moved);
    deliver(finger, Touch::Phase::Moved);
}

void TouchDispatcher::touchUp(int finger)
{
    end(finger, Touch::Phase::Ended);
}

void TouchDispatcher::touchCancel(int finger)
{
    end(finger, Touch::Phase::Cancelled);
}

void TouchDispatcher::end(int finger, Touch::Phase phase)
{
    const auto found = fingers_->down.find(finger);
    if (found == fingers_->down.end())
        return;
    const auto touch = found->second.touch;
    touch->setTimestamp(MainLoop::main().now());
    touch->setPhase(phase);
    // Depth is raised around delivery so the resets that deliver would run wait until the finger
    // is gone from down; until then isDown would still see this finger and keep its recognisers
    // from resetting.
    ++fingers_->depth;
    deliver(finger, phase);
    // Only a real lift is remembered for tap counting; a cancelled finger does not start a
    // multi-tap.
    if (phase == Touch::Phase::Ended) {
        fingers_->lastTapTime = touch->timestamp();
        fingers_->lastTapLocation = touch->windowLocation();
        fingers_->lastTapCount = touch->tapCount();
    }
    fingers_->down.erase(finger);
    --fingers_->depth;
    resetFinished();
}

void TouchDispatcher::deliver(int finger, Touch::Phase phase)
{
    const auto found = fingers_->down.find(finger);
    if (found == fingers_->down.end())
        return;
    // Each delivery carries only the changing touch, while the event lists every finger down.
    const TouchSet touches {found->second.touch};
    const Event event = this->event();
    // A copy of the shared pointers, so the loop keeps each recogniser alive and runs over a fixed
    // list while callbacks change state.
    const Recognizers recognizers = found->second.recognizers;
    ++fingers_->depth;
    for (const auto& recognizer : recognizers) {
        // Earlier recognisers may have ended this one's gesture, or a recognised one
        // may be waiting for its turn: neither sees more touches.
        const State state = recognizer->state();
        if (!recognizer->isEnabled() || isOver(state) || recognizer->held_ == State::Recognized
            || recognizer->dispatcher_ != this)
            continue;
        switch (phase) {
        case Touch::Phase::Began:
            recognizer->touchesBegan(touches, event);
            break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary:
            recognizer->touchesMoved(touches, event);
            break;
        case Touch::Phase::Ended:
            recognizer->touchesEnded(touches, event);
            break;
        case Touch::Phase::Cancelled:
            recognizer->touchesCancelled(touches, event);
            break;
        }
    }
    // The view hears the touch after every recogniser, so a recogniser that takes the gesture on
    // this very touch cancels the view first.
    deliverToView(finger, phase);
    --fingers_->depth;
    resetFinished();
}

void TouchDispatcher::deliverToView(int finger, Touch::Phase phase)
{
    const auto found = fingers_->down.find(finger);
    if (found == fingers_->down.end())
        return;
    auto& entry = found->second;
    if (!entry.view || entry.viewCancelled)
        return;
    const auto view = entry.view;
    const TouchSet touches {entry.touch};
    const Event event = this->event();
    if (phase == Touch::Phase::Began) {
        // A finger that joins a gesture already taken is never the view's.
        const bool taken = std::any_of(entry.recognizers.begin(), entry.recognizers.end(), [&](const auto& r) {
            return r->cancelsTouchesInView() && isTaken(r->state()) && r->isTracking(*entry.touch);
        });
        if (taken) {
            entry.viewCancelled = true;
            return;
        }
        entry.viewBegan = true;
        view->touchesBegan(touches, event);
        return;
    }
    // A finger whose view never began, because a recogniser had already taken it, sends the view
    // nothing further.
    if (!entry.viewBegan)
        return;
    switch (phase) {
    case Touch::Phase::Began:
        break;
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary:
        view->touchesMoved(touches, event);
        break;
    case Touch::Phase::Ended:
        view->touchesEnded(touches, event);
        break;
    case Touch::Phase::Cancelled:
        // Marked before the call, so nothing more is delivered to the view for this finger.
        entry.viewCancelled = true;
        view->touchesCancelled(touches, event);
        break;
    }
}

void TouchDispatcher::cancelViewTouches(const GestureRecognizer& recognizer)
{
    if (!recognizer.cancelsTouchesInView())
        return;
    // One call per view, with all of its touches that the recogniser was given.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    for (auto& finger : fingers_->down) {
        auto& entry = finger.second;
        // Only fingers given to this recogniser that are still live in their view are cancelled,
        // and each is marked so its view hears cancel once. Example: two fingers on one button
        // give the button a single touchesCancelled listing both touches.
        if (!entry.viewBegan || entry.viewCancelled || !contains(entry.recognizers, &recognizer))
            continue;
        entry.viewCancelled = true;
        const auto it
            = std::find_if(byView.begin(), byView.end(), [&](const auto& p) { return p.first == entry.view; });
        if (it == byView.end())
            byView.push_back({entry.view, {entry.touch}});
        else
            it->second.push_back(entry.touch);
    }
    const Event event = this->event();
    for (const auto& [view, touches] : byView)
        view->touchesCancelled(touches, event);
}

// ---- State machine ----

void TouchDispatcher::requestState(GestureRecognizer& recognizer, State state)
{
    const auto keep = recognizer.shared_from_this(); // an action may drop the last owner
    ++fingers_->depth;
    handle(recognizer, state);
    // settle runs after every request, because one recogniser failing or beginning can release
    // others that wait on it.
    settle();
    --fingers_->depth;
    resetFinished();
}

// Maps a requested state to what happens, given the current one. A Began request on an active
// gesture is ignored, and an Ended request enters Ended. Began or Ended from Possible is held or
// passed to tryToBegin. Changed applies only while active. Cancelled or Failed cancels an active
// gesture and fails a Possible one. Requests on a gesture that is over do nothing.
void TouchDispatcher::handle(GestureRecognizer& recognizer, State state)
{
    const State current = recognizer.state_;
    const bool active = current == State::Began || current == State::Changed;
    switch (state) {
    case State::Possible:
        return; // only a reset goes back
    case State::Began:
    case State::Ended:
        if (active) {
            if (state == State::Ended)
                enter(recognizer, State::Ended);
            return;
        }
        if (current != State::Possible)
            return;
        // A recogniser already held keeps its first request. Example: a recogniser held as Began
        // that then asks for Ended gets heldEnd_, and settle later begins it and ends it in one
        // pass.
        if (recognizer.held_) {
            // A continuous gesture that ends while held back still begins, then ends.
            if (state == State::Ended && recognizer.held_ == State::Began)
                recognizer.heldEnd_ = true;
            return;
        }
        tryToBegin(recognizer, state);
        return;
    case State::Changed:
        if (active)
            enter(recognizer, State::Changed);
        return;
    case State::Cancelled:
    case State::Failed:
        if (active)
            enter(recognizer, State::Cancelled);
        else if (current == State::Possible)
            fail(recognizer);
        return;
    }
}

// Applies the rules in order: failure requirements, the delegate's gestureRecognizerShouldBegin,
// then conflict with any recogniser that already took a shared touch. Only then is the state set,
// conflicting Possible recognisers fail, the views' touches are cancelled, and the actions fire.
void TouchDispatcher::tryToBegin(GestureRecognizer& recognizer, State state)
{
    switch (requirements(recognizer)) {
    case Requirement::Waiting:
        // Held back: settle retries the request once the required recogniser fails, and fails this
        // one if it succeeds.
        recognizer.held_ = state;
        return;
    case Requirement::Succeeded:
        fail(recognizer);
        return;
    case Requirement::Clear:
        break;
    }
    if (auto* delegate = recognizer.delegate(); delegate && !delegate->gestureRecognizerShouldBegin(recognizer)) {
        fail(recognizer);
        return;
    }
    const Recognizers others = fingers_->arena;
    for (const auto& other : others)
        if (other.get() != &recognizer && isTaken(other->state_) && sharesTouches(*other, recognizer)
            && !simultaneous(*other, recognizer)) {
            fail(recognizer);
            return;
        }
    // The state is set before the losers fail and the views are cancelled; the actions fire last.
    recognizer.state_ = state;
    for (const auto& other : others)
        if (other.get() != &recognizer && other->state_ == State::Possible && other->dispatcher_ == this
            && sharesTouches(*other, recognizer) && !simultaneous(*other, recognizer))
            fail(*other);
    cancelViewTouches(recognizer);
    recognizer.fireActions();
}

void TouchDispatcher::enter(GestureRecognizer& recognizer, State state)
{
    recognizer.state_ = state;
    recognizer.fireActions();
}

void TouchDispatcher::fail(GestureRecognizer& recognizer)
{
    // Failing also drops any held request, so settle will not start this recogniser later.
    recognizer.state_ = State::Failed;
    recognizer.held_.reset();
    recognizer.heldEnd_ = false;
}

// Lets waiting recognisers go ahead, or fail, until nothing changes.
void TouchDispatcher::settle()
{
    // Repeats full passes until one changes nothing, since a change late in the arena can release
    // a recogniser earlier in it. Example: A requires B to fail and B requires C; when C succeeds,
    // B fails, and the next pass lets a held A begin.
    for (bool progress = true; progress;) {
        progress = false;
        // Iterates a copy of the arena so changes made during a pass do not disturb it.
        for (const auto& recognizer : Recognizers(fingers_->arena)) {
            if (recognizer->dispatcher_ != this || recognizer->state_ != State::Possible)
                continue;
            const Requirement requirement = requirements(*recognizer);
            if (requirement == Requirement::Succeeded) {
                fail(*recognizer);
                progress = true;
            } else if (requirement == Requirement::Clear && recognizer->held_) {
                const State state = *recognizer->held_;
                const bool ended = recognizer->heldEnd_;
                recognizer->held_.reset();
                recognizer->heldEnd_ = false;
                tryToBegin(*recognizer, state);
                // A held request that also asked to end begins and ends in the same pass.
                if (ended && recognizer->state_ == State::Began)
                    enter(*recognizer, State::Ended);
                progress = true;
            }
        }
    }
}

// Resets only at depth zero, and only recognisers whose gesture is over and to which no finger
// still down was given. A tap recogniser failed by its timer after every finger lifted is reset
// right away through requestState.
void TouchDispatcher::resetFinished()
{
    if (fingers_->depth > 0)
        return;
    for (const auto& recognizer : Recognizers(fingers_->arena)) {
        if (!isOver(recognizer->state_) || isDown(*recognizer))
            continue;
        auto& arena = fingers_->arena;
        // The recogniser leaves the arena and loses its held request and touches before its own
        // reset, so it can enrol again on the next touchDown.
        arena.erase(std::remove(arena.begin(), arena.end(), recognizer), arena.end());
        recognizer->dispatcher_ = nullptr;
        recognizer->held_.reset();
        recognizer->heldEnd_ = false;
        recognizer->given_.clear();
        recognizer->reset();
    }
}

// Succeeded as soon as any required recogniser has taken the gesture; otherwise Waiting if any is
// still Possible. Clear when every one has failed or been cancelled, is disabled or gone, or is
// not in this window's arena.
TouchDispatcher::Requirement TouchDispatcher::requirements(const GestureRecognizer& recognizer) const
{
    Requirement result = Requirement::Clear;
    for (const auto& weak : recognizer.mustFail_) {
        const auto other = weak.lock();
        // One that takes no part in this gesture will not recognise in it: as if failed.
        if (!other || !other->isEnabled() || !takesPart(*other))
            continue;
        if (isTaken(other->state_))
            return Requirement::Succeeded;
        if (other->state_ == State::Possible)
            result = Requirement::Waiting;
    }
    return result;
}

bool TouchDispatcher::takesPart(const GestureRecognizer& recognizer) const
{
    return recognizer.dispatcher_ == this;
}

// Two recognisers share touches when any Touch object was given to both; the comparison is by
// pointer.
bool TouchDispatcher::sharesTouches(const GestureRecognizer& a, const GestureRecognizer& b) const
{
    return std::any_of(a.given_.begin(), a.given_.end(), [&](const auto& touch) {
        return std::find(b.given_.begin(), b.given_.end(), touch) != b.given_.end();
    });
}

// A recogniser stays unreset while any finger still down was given to it, even once its gesture is
// over.
bool TouchDispatcher::isDown(const GestureRecognizer& recognizer) const
{
    return std::any_of(fingers_->down.begin(), fingers_->down.end(),
        [&](const auto& entry) { return contains(entry.second.recognizers, &recognizer); });
}

} // namespace plexa
