#include "Platform/UI/TouchDispatcher.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

constexpr double kMultiTapInterval = 0.35; // seconds between taps that count up
constexpr double kMultiTapDistance = 45;   // points between them

using Recognizers = std::vector<std::shared_ptr<GestureRecognizer>>;

bool isActive(const GestureRecognizer& recognizer)
{
    const auto state = recognizer.state();
    return state == GestureRecognizer::State::Possible || state == GestureRecognizer::State::Began
        || state == GestureRecognizer::State::Changed;
}

bool hasTakenGesture(const GestureRecognizer& recognizer)
{
    const auto state = recognizer.state();
    return state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed
        || state == GestureRecognizer::State::Ended;
}

} // namespace

struct TouchDispatcher::State {
    struct Finger {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<View> view;
        Recognizers recognizers;
        bool viewCancelled = false;
    };
    std::map<int, Finger> fingers;
    double lastTapTime = -1e9;
    Point lastTapLocation;
    int lastTapCount = 0;

    Event event() const
    {
        TouchSet touches;
        for (const auto& [id, finger] : fingers)
            touches.push_back(finger.touch);
        return {touches, MainLoop::main().now()};
    }
};

TouchDispatcher::TouchDispatcher(Window& window)
    : window_(window)
    , state_(std::make_unique<State>())
{
}

TouchDispatcher::~TouchDispatcher() = default;

void TouchDispatcher::touchDown(int finger, Point location)
{
    if (state_->fingers.count(finger))
        touchUp(finger);
    const double now = MainLoop::main().now();
    auto touch = std::make_shared<Touch>();
    touch->setWindow(&window_);
    touch->moveTo(location);
    touch->moveTo(location);
    touch->setTimestamp(now);
    touch->setPhase(Touch::Phase::Began);
    const bool counts = now - state_->lastTapTime <= kMultiTapInterval
        && std::hypot(location.x - state_->lastTapLocation.x, location.y - state_->lastTapLocation.y) <= kMultiTapDistance;
    touch->setTapCount(counts ? state_->lastTapCount + 1 : 1);

    State::Finger entry;
    entry.touch = touch;
    const Event probe({touch}, now);
    entry.view = window_.hitTest(window_.convertPointFromView(location, nullptr), &probe);
    touch->setView(entry.view);
    // The recognisers of the hit view and of every view above it that want this touch.
    for (View* view = entry.view.get(); view; view = view->superview().get())
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (!recognizer->isEnabled())
                continue;
            if (auto* delegate = recognizer->delegate(); delegate && !delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                continue;
            entry.recognizers.push_back(recognizer);
        }
    state_->fingers[finger] = entry;
    deliver(finger, Touch::Phase::Began);
}

void TouchDispatcher::touchMove(int finger, Point location)
{
    const auto found = state_->fingers.find(finger);
    if (found == state_->fingers.end())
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
    const auto found = state_->fingers.find(finger);
    if (found == state_->fingers.end())
        return;
    const auto touch = found->second.touch;
    touch->setTimestamp(MainLoop::main().now());
    touch->setPhase(phase);
    deliver(finger, phase);
    if (phase == Touch::Phase::Ended) {
        state_->lastTapTime = touch->timestamp();
        state_->lastTapLocation = touch->windowLocation();
        state_->lastTapCount = touch->tapCount();
    }
    const Recognizers recognizers = found->second.recognizers;
    state_->fingers.erase(found);
    // A recogniser whose gesture is over starts afresh once no finger it saw is down.
    for (const auto& recognizer : recognizers) {
        const bool stillTouched = std::any_of(state_->fingers.begin(), state_->fingers.end(), [&](const auto& entry) {
            const auto& list = entry.second.recognizers;
            return std::find(list.begin(), list.end(), recognizer) != list.end();
        });
        if (!stillTouched && !isActive(*recognizer))
            recognizer->reset();
    }
}

void TouchDispatcher::deliver(int finger, Touch::Phase phase)
{
    State::Finger& entry = state_->fingers.at(finger);
    const TouchSet touches {entry.touch};
    const Event event = state_->event();
    const Recognizers recognizers = entry.recognizers;
    for (const auto& recognizer : recognizers) {
        if (!recognizer->isEnabled() || !isActive(*recognizer))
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
    if (!entry.view)
        return;
    const bool taken = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) { return hasTakenGesture(*r); });
    if (taken) {
        // The view hears once that the gesture is not its own.
        if (!entry.viewCancelled && phase != Touch::Phase::Began) {
            entry.viewCancelled = true;
            entry.view->touchesCancelled(touches, event);
        }
        return;
    }
    if (entry.viewCancelled)
        return;
    switch (phase) {
    case Touch::Phase::Began:
        entry.view->touchesBegan(touches, event);
        break;
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary:
        entry.view->touchesMoved(touches, event);
        break;
    case Touch::Phase::Ended:
        entry.view->touchesEnded(touches, event);
        break;
    case Touch::Phase::Cancelled:
        entry.view->touchesCancelled(touches, event);
        break;
    }
}

} // namespace plexa
