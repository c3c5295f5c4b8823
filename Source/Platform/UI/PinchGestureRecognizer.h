#pragma once

#include "Platform/UI/GestureRecognizer.h"

// A continuous gesture of two fingers moving apart or together. It begins once their
// distance has changed by a few points, changes as it does, and ends when one of them
// lifts. Fingers beyond the first two are ignored.

namespace plexa {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    // Points the fingers' distance changes by before the gesture begins.
    static constexpr double kBeginDistance = 8;

    explicit PinchGestureRecognizer(Action action = {});

    // The fingers' distance relative to where they started (or to where it was last
    // set): 2 when they are twice as far apart.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }
    // Scale per second, of the latest movement.
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;

    double scale_ = 1;
    double velocity_ = 0;
    double startDistance_ = 0;
    double lastDistance_ = 0;
    double lastTime_ = 0;
};

} // namespace plexa
