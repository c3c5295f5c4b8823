#pragma once

#include "Platform/Geometry.h"
#include "Platform/UI/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Turns the touches that reach a view into one gesture (a tap, a rotation, a pan, a
// pinch), with the platform's state machine: discrete gestures go from Possible to
// Recognized (Ended) or Failed; continuous ones through Began, Changed, then Ended or
// Cancelled. The window offers each touch to the recognisers of the hit view and its
// ancestors before the views themselves; recognisers that must wait for others to fail
// do so, and two run together only when one of their delegates allows it.
//
// A subclass reads the touches it is given and calls setState. While the recogniser
// takes part in a window's gesture, the window decides what that request becomes: it
// may hold a Began/Recognized back until the recognisers this one waits for have failed
// (state() stays Possible meanwhile), or turn it into Failed.

namespace plexa {

class GestureRecognizer;
class TouchDispatcher;
class View;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Whether `recognizer` sees `touch` at all; true by default.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch);
    // Whether the two may recognise at the same time; false by default. Both recognisers'
    // delegates are asked; one yes is enough.
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer,
        GestureRecognizer& other);
    // Whether a gesture about to begin (or be recognised) may; true by default.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer);
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addAction(Action action);
    State state() const { return state_; }
    // The view it is attached to (View::addGestureRecognizer), while that lives.
    View* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    // Disabling a recogniser in the middle of a gesture cancels (or fails) it.
    void setEnabled(bool enabled);
    GestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(GestureRecognizerDelegate* delegate) { delegate_ = delegate; }
    // This recogniser may recognise only once `other` has failed; it fails when `other`
    // succeeds.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
    const std::vector<std::weak_ptr<GestureRecognizer>>& failureRequirements() const { return mustFail_; }
    // Whether the hit view's touches are cancelled once this recogniser takes the
    // gesture; true by default.
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

    // The touches it is tracking.
    size_t numberOfTouches() const { return touches_.size(); }
    Point locationOfTouch(size_t index, const View* view) const;
    // The centroid of its touches, in `view`'s coordinates (the window's when null);
    // where the last finger lifted once none is left.
    virtual Point locationInView(const View* view) const;

    // Called by the window.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible once a gesture is over, forgetting its touches. Subclasses that
    // override it call this one.
    virtual void reset();
    // Moves to `state` and, for Began, Changed, Ended and Cancelled, calls the actions.
    // The window defers Recognized/Began while recognisers this one waits for may still
    // succeed.
    void setState(State state);

    void attachToView(View* view) { view_ = view; }
    const TouchSet& trackedTouches() const { return touches_; }

protected:
    void track(const TouchSet& touches);
    void untrack(const TouchSet& touches);
    bool isTracking(const Touch& touch) const;
    // For continuous gestures: forgets the lifted fingers among `touches` and ends a
    // running gesture once fewer than `fingersToGoOn` are left; one that has not begun
    // fails once none are. False when none of `touches` was tracked.
    bool liftTouches(const TouchSet& touches, size_t fingersToGoOn);
    void fireActions();

private:
    friend class TouchDispatcher;

    std::vector<Action> actions_;
    State state_ = State::Possible;
    View* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    GestureRecognizerDelegate* delegate_ = nullptr;
    std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
    TouchSet touches_;
    Point lastLocation_; // window coordinates, of the last tracked touch let go

    // Kept by the window whose gesture this recogniser takes part in.
    TouchDispatcher* dispatcher_ = nullptr;
    std::optional<State> held_; // a Began/Recognized waiting for others to fail
    bool heldEnd_ = false;      // the gesture also ended while held
    TouchSet given_;            // every touch given since the last reset
};

} // namespace plexa
