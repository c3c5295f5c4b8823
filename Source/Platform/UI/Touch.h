#pragma once

#include "Platform/Geometry.h"

#include <memory>
#include <vector>

// One finger on the screen, and the set of fingers of one touch event.

namespace plexa {

class View;
class Window;

class Touch {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

    Phase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // Quick taps at about the same place count up: 2 on the second tap of a double tap.
    int tapCount() const { return tapCount_; }
    // The view the finger first landed on (the hit-tested view), while it lives.
    std::shared_ptr<View> view() const { return view_.lock(); }
    Window* window() const { return window_; }
    // In `view`'s bounds coordinates; in the window's when `view` is null.
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;

    // Set by the window that delivers the touch.
    void setPhase(Phase phase) { phase_ = phase; }
    void setTimestamp(double time) { timestamp_ = time; }
    void setTapCount(int count) { tapCount_ = count; }
    void setView(const std::shared_ptr<View>& view) { view_ = view; }
    void setWindow(Window* window) { window_ = window; }
    // Moves the finger; the old place becomes the previous location.
    void moveTo(Point windowLocation);
    Point windowLocation() const { return location_; }

private:
    Phase phase_ = Phase::Began;
    double timestamp_ = 0;
    int tapCount_ = 1;
    std::weak_ptr<View> view_;
    Window* window_ = nullptr;
    Point location_;
    Point previous_;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// The fingers down (or just lifted) at one moment.
class Event {
public:
    Event() = default;
    Event(TouchSet touches, double timestamp)
        : touches_(std::move(touches))
        , timestamp_(timestamp)
    {
    }
    const TouchSet& allTouches() const { return touches_; }
    double timestamp() const { return timestamp_; }

private:
    TouchSet touches_;
    double timestamp_ = 0;
};

} // namespace plexa
