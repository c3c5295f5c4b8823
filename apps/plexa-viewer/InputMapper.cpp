#include "InputMapper.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plexa::viewer {
namespace {

using Phase = TouchAction::Phase;

// A pinch begins on the move that changes the fingers' distance by the pinch's begin
// distance. The first step moves each finger by this much: one finger's step alone
// does not begin it, the second finger's does, with the fingers even about the
// pointer, so that the point under the pointer is the one that stays put.
constexpr double kFirstPinchStep = 0.6 * PinchGestureRecognizer::kBeginDistance;
// Later steps stay short enough that the fingers' middle, which moves by half a step
// while one finger has moved and the other not yet, never goes far enough to begin a pan.
constexpr double kPinchStep = 1.6 * PanGestureRecognizer::kBeginDistance;
// Wheel travel that moves each finger less than this waits for more.
constexpr double kLeastPinchTravel = PinchGestureRecognizer::kBeginDistance;

Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point times(Point a, double k) { return {a.x * k, a.y * k}; }

} // namespace

std::vector<TouchAction> InputMapper::map(const SDL_Event& event, unsigned modifiers)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        pointer_ = {double(event.motion.x), double(event.motion.y)};
        return gestureInProgress() ? motion(pointer_) : std::vector<TouchAction> {};
    case SDL_MOUSEBUTTONDOWN:
        pointer_ = {double(event.button.x), double(event.button.y)};
        if (event.button.button != SDL_BUTTON_LEFT || gestureInProgress())
            return {};
        return press(pointer_, event.button.clicks, modifiers);
    case SDL_MOUSEBUTTONUP:
        pointer_ = {double(event.button.x), double(event.button.y)};
        if (event.button.button != SDL_BUTTON_LEFT || !gestureInProgress())
            return {};
        return release(pointer_);
    case SDL_MOUSEWHEEL: {
        if (gestureInProgress())
            return {};
#if SDL_VERSION_ATLEAST(2, 26, 0)
        pointer_ = {double(event.wheel.mouseX), double(event.wheel.mouseY)};
#endif
#if SDL_VERSION_ATLEAST(2, 0, 18)
        double notches = event.wheel.preciseY;
#else
        double notches = event.wheel.y;
#endif
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        return pinch(pointer_, pendingNotches_ + notches);
    }
    case SDL_MULTIGESTURE:
        if (event.mgesture.numFingers < 2 || gestureInProgress())
            return {};
        return pinch(pointer_, pendingNotches_ + double(event.mgesture.dDist) * kNotchesPerPad);
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            return cancel();
        return {};
    default:
        return {};
    }
}

void InputMapper::deliver(const std::vector<TouchAction>& actions, Window& window)
{
    for (const TouchAction& action : actions) {
        switch (action.phase) {
        case Phase::Down:
            window.touchDown(action.finger, action.location);
            break;
        case Phase::Move:
            window.touchMove(action.finger, action.location);
            break;
        case Phase::Up:
            window.touchUp(action.finger);
            break;
        case Phase::Cancel:
            window.touchCancel(action.finger);
            break;
        }
    }
}

std::vector<TouchAction> InputMapper::press(Point at, int clicks, unsigned modifiers)
{
    pressed_ = at;
    if (modifiers & KMOD_CTRL) {
        gesture_ = Gesture::TwoFingerTap;
        const auto [half, axis] = room(at, kTapHalfSpan);
        axis_ = times(axis, half);
    } else if (modifiers & KMOD_SHIFT) {
        gesture_ = Gesture::Rotation;
        const auto [half, axis] = room(at, kRotationRadius);
        radius_ = half;
        axis_ = times(axis, half);
    } else {
        gesture_ = Gesture::Drag;
        fingers_[0] = at;
        return {{Phase::Down, 0, at, clicks}};
    }
    fingers_[0] = minus(at, axis_);
    fingers_[1] = plus(at, axis_);
    return {{Phase::Down, 0, fingers_[0], clicks}, {Phase::Down, 1, fingers_[1], clicks}};
}

std::vector<TouchAction> InputMapper::motion(Point to)
{
    std::vector<TouchAction> actions;
    const auto move = [&](int finger, Point location) {
        if (fingers_[finger] == location)
            return;
        fingers_[finger] = location;
        actions.push_back({Phase::Move, finger, location});
    };
    switch (gesture_) {
    case Gesture::None:
        break;
    case Gesture::Drag:
        move(0, to);
        break;
    case Gesture::TwoFingerTap: {
        // The pair moves along with the pointer, as two fingers that slide.
        const Point shift = minus(to, pressed_);
        move(0, plus(minus(pressed_, axis_), shift));
        move(1, plus(plus(pressed_, axis_), shift));
        break;
    }
    case Gesture::Rotation: {
        // The pointer pulls the second finger; both stay on the circle, opposite.
        const Point pulled = plus(axis_, minus(to, pressed_));
        const double angle = std::atan2(pulled.y, pulled.x);
        const Point arm {radius_ * std::cos(angle), radius_ * std::sin(angle)};
        move(0, minus(pressed_, arm));
        move(1, plus(pressed_, arm));
        break;
    }
    }
    return actions;
}

std::vector<TouchAction> InputMapper::release(Point at)
{
    std::vector<TouchAction> actions = motion(at);
    for (int finger = 0; finger < fingerCount(); ++finger)
        actions.push_back({Phase::Up, finger, fingers_[finger]});
    gesture_ = Gesture::None;
    return actions;
}

std::vector<TouchAction> InputMapper::cancel()
{
    std::vector<TouchAction> actions;
    for (int finger = 0; finger < fingerCount(); ++finger)
        actions.push_back({Phase::Cancel, finger, fingers_[finger]});
    gesture_ = Gesture::None;
    pendingNotches_ = 0;
    return actions;
}

int InputMapper::fingerCount() const
{
    switch (gesture_) {
    case Gesture::None:
        return 0;
    case Gesture::Drag:
        return 1;
    case Gesture::TwoFingerTap:
    case Gesture::Rotation:
        return 2;
    }
    return 0;
}

std::vector<TouchAction> InputMapper::pinch(Point centre, double notches)
{
    pendingNotches_ = 0;
    if (!std::isfinite(notches) || notches == 0)
        return {};
    const double factor = std::pow(kZoomPerNotch, notches);
    const auto [half, axis] = room(centre, kPinchHalfSpan);
    const double target = half * factor;
    if (std::abs(target - half) < kLeastPinchTravel) {
        pendingNotches_ = notches;
        return {};
    }
    std::vector<TouchAction> actions {
        {Phase::Down, 0, minus(centre, times(axis, half))},
        {Phase::Down, 1, plus(centre, times(axis, half))},
    };
    const double direction = target > half ? 1 : -1;
    double now = half;
    for (double step = kFirstPinchStep; now != target; step = kPinchStep) {
        now = std::abs(target - now) <= step ? target : now + direction * step;
        actions.push_back({Phase::Move, 0, minus(centre, times(axis, now))});
        actions.push_back({Phase::Move, 1, plus(centre, times(axis, now))});
    }
    actions.push_back({Phase::Up, 0, minus(centre, times(axis, now))});
    actions.push_back({Phase::Up, 1, plus(centre, times(axis, now))});
    return actions;
}

std::pair<double, Point> InputMapper::room(Point at, double wanted) const
{
    if (windowSize_.width <= 0 || windowSize_.height <= 0)
        return {wanted, {1, 0}};
    const double across = std::min(at.x, windowSize_.width - at.x);
    const double down = std::min(at.y, windowSize_.height - at.y);
    if (across >= wanted)
        return {wanted, {1, 0}};
    if (down >= wanted)
        return {wanted, {0, 1}};
    // Too near a corner for the whole span: as much as the freer axis gives.
    return across >= down ? std::pair {std::max(across, 1.0), Point {1, 0}} : std::pair {std::max(down, 1.0), Point {0, 1}};
}

} // namespace plexa::viewer
