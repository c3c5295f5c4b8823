#pragma once

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/GestureRecognizer.h"

#include <map>

// A discrete gesture: one or more taps, each with the same number of fingers, that lift
// before the next begins. Recognised on the last lift when every finger stayed within a
// few points of where it landed and each next tap came within the double-tap interval;
// it fails on too much movement, too many fingers, or a tap that comes too late. Its
// location is the centroid of the last tap's fingers.

namespace plexa {

class TapGestureRecognizer : public GestureRecognizer {
public:
    // Seconds, on the main loop's clock, from one tap's lift to the next tap.
    static constexpr double kDoubleTapInterval = 0.3;
    // Points a finger may move before it is no longer a tap.
    static constexpr double kAllowableMovement = 10;

    explicit TapGestureRecognizer(Action action = {});
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    bool movedTooFar(const Touch& touch) const;
    void cancelTimer();

    int tapsRequired_ = 1;
    int touchesRequired_ = 1;
    int tapsDone_ = 0;
    int touchesInTap_ = 0;             // fingers that landed in the current tap
    std::map<const Touch*, Point> down_; // fingers of the current tap still down, where they landed
    MainLoop::CallId timer_ = 0;
};

} // namespace plexa
