#pragma once

#include "Platform/Geometry.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Touch.h"

#include <map>
#include <memory>

// Delivers a window's fingers: each new finger is hit-tested to a view; every touch goes
// first to the gesture recognisers of that view and its ancestors (those enabled whose
// delegate lets them receive it), then to the view's touch handlers until a recogniser
// takes the gesture, when the view hears touchesCancelled once and nothing more.
//
// It also decides what a recogniser's state request becomes while the recogniser takes
// part in the window's gesture (from its first touch until its reset):
// - a Began/Recognized waits while a recogniser it requires to fail is still Possible,
//   goes ahead when that one fails and fails when that one succeeds;
// - the delegate's gestureRecognizerShouldBegin may refuse it (it fails);
// - it fails when a recogniser sharing its touches has already taken the gesture, and
//   once it takes the gesture every other Possible recogniser sharing its touches fails;
//   unless either's delegate lets the two recognise simultaneously;
// - a recogniser whose gesture is over is reset once none of the fingers given to it is
//   down, whether the change came with a touch or later (a timer).
// Main thread only.

namespace plexa {

class Window;

class TouchDispatcher {
public:
    explicit TouchDispatcher(Window& window);
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void touchDown(int finger, Point location);
    void touchMove(int finger, Point location);
    void touchUp(int finger);
    void touchCancel(int finger);

private:
    friend class GestureRecognizer;
    using State = GestureRecognizer::State;
    enum class Requirement { Clear, Waiting, Succeeded };
    struct Fingers;

    void end(int finger, Touch::Phase phase);
    void deliver(int finger, Touch::Phase phase);
    void deliverToView(int finger, Touch::Phase phase);

    // The state machine; see above.
    void requestState(GestureRecognizer& recognizer, State state);
    void handle(GestureRecognizer& recognizer, State state);
    void tryToBegin(GestureRecognizer& recognizer, State state);
    void enter(GestureRecognizer& recognizer, State state);
    void fail(GestureRecognizer& recognizer);
    void settle();
    void resetFinished();
    Requirement requirements(const GestureRecognizer& recognizer) const;
    bool takesPart(const GestureRecognizer& recognizer) const;
    bool sharesTouches(const GestureRecognizer& a, const GestureRecognizer& b) const;
    bool isDown(const GestureRecognizer& recognizer) const;
    void cancelViewTouches(const GestureRecognizer& recognizer);
    Event event() const;

    Window& window_;
    std::unique_ptr<Fingers> fingers_;
};

} // namespace plexa
