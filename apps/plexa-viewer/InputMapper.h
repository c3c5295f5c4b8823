#pragma once

#include "Platform/Geometry.h"

#include <SDL.h>

#include <utility>
#include <vector>

// Turns a desktop's mouse, wheel and trackpad into the fingers a handset would report,
// in window points:
//
//   drag                     one finger that follows the pointer
//   double click             two taps of one finger (each press carries SDL's click count)
//   control-click            two fingers side by side, down and up together
//   shift-drag               two fingers on a circle about the pressed point, turning as
//                            the pointer pulls the right one round
//   wheel, trackpad pinch    two fingers spreading or closing about the pointer
//
// It reads SDL's event records and the modifier keys held, and needs no display, so
// that it can be checked without one. Main thread only.

namespace plexa {
class Window;
}

namespace plexa::viewer {

struct TouchAction {
    enum class Phase { Down, Move, Up, Cancel };
    Phase phase;
    int finger;
    Point location; // where the finger is (also for Up and Cancel: where it left)
    int clicks = 1; // on a Down: 2 for the second press of a double click

    bool operator==(const TouchAction&) const = default;
};

class InputMapper {
public:
    // Half the distance between the two fingers of a control-click.
    static constexpr double kTapHalfSpan = 20;
    // The radius of the circle a shift-drag turns its fingers on.
    static constexpr double kRotationRadius = 60;
    // Half the distance between the two fingers of a wheel pinch before they move.
    static constexpr double kPinchHalfSpan = 100;
    // The zoom factor of one wheel notch (one notch towards the user zooms out by its inverse).
    static constexpr double kZoomPerNotch = 1.25;
    // Trackpad pinches report distance changes as fractions of the pad; this many
    // notches for a whole pad.
    static constexpr double kNotchesPerPad = 12;

    // The window's size: two-finger gestures keep their fingers inside it where they can.
    void setWindowSize(Size size) { windowSize_ = size; }

    // The finger changes one event makes; nothing for events that are not the pointer's.
    // `modifiers` are the SDL_Keymod flags held when the event came.
    std::vector<TouchAction> map(const SDL_Event& event, unsigned modifiers);
    // Ends the gesture in progress (the window lost the focus or the pointer).
    std::vector<TouchAction> cancel();
    bool gestureInProgress() const { return gesture_ != Gesture::None; }

    // Gives the window the fingers' changes, in order.
    static void deliver(const std::vector<TouchAction>& actions, Window& window);

private:
    enum class Gesture { None, Drag, TwoFingerTap, Rotation };

    std::vector<TouchAction> press(Point at, int clicks, unsigned modifiers);
    std::vector<TouchAction> motion(Point to);
    std::vector<TouchAction> release(Point at);
    // A pinch of `notches` (positive spreads) about `centre`, as one whole gesture.
    std::vector<TouchAction> pinch(Point centre, double notches);
    // The room about `at` up to `wanted` along the freer axis: (half span, unit vector).
    std::pair<double, Point> room(Point at, double wanted) const;
    int fingerCount() const;

    Size windowSize_;
    Point pointer_;
    Gesture gesture_ = Gesture::None;
    Point pressed_;
    Point fingers_[2];
    Point axis_ {1, 0};
    double radius_ = 0;
    // Wheel travel too small to begin a pinch yet.
    double pendingNotches_ = 0;
};

} // namespace plexa::viewer
