#pragma once

#include "Platform/Geometry.h"
#include "Platform/UI/Touch.h"

#include <map>
#include <memory>

// Delivers a window's fingers: each new finger is hit-tested to a view; every touch goes
// first to the gesture recognisers of that view and its ancestors (those whose delegate
// lets them receive it), then, unless a recogniser took the gesture, to the view's touch
// handlers. Recognisers that wait for others to fail, and recognition together, follow
// the platform's rules. Main thread only.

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
    struct State;
    void end(int finger, Touch::Phase phase);
    void deliver(int finger, Touch::Phase phase);
    Window& window_;
    std::unique_ptr<State> state_;
};

} // namespace plexa
