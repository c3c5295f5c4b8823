#pragma once

#include "Platform/UI/GestureRecognizer.h"

// A continuous gesture of two fingers turning about each other. It begins once the line
// between them has turned past a small angle, changes as it turns, and ends when one of
// them lifts. Fingers beyond the first two are ignored.

namespace plexa {

class RotationGestureRecognizer : public GestureRecognizer {
public:
    // Radians the fingers turn before the gesture begins.
    static constexpr double kBeginAngle = 0.05;

    explicit RotationGestureRecognizer(Action action = {});

    // Radians, clockwise on screen, since the reset or since it was last set: an action
    // that sets it to 0 each time reads increments.
    double rotation() const { return rotation_; }
    void setRotation(double radians) { rotation_ = radians; }
    // Radians per second, of the latest movement.
    double velocity() const { return velocity_; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double angle() const;

    double rotation_ = 0;
    double velocity_ = 0;
    double lastAngle_ = 0;
    double lastTime_ = 0;
};

} // namespace plexa
