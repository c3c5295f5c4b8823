#pragma once

#include "Platform/UI/GestureRecognizer.h"

#include <limits>

// A continuous gesture of fingers dragged across the screen. It begins once the
// fingers' centroid has moved a few points with between the minimum and maximum number
// of fingers down, changes as they move, and ends when fewer than the minimum remain.
// The translation follows the centroid; fingers added or lifted on the way make it
// neither jump nor drift.

namespace plexa {

class PanGestureRecognizer : public GestureRecognizer {
public:
    // Points the centroid moves before the gesture begins.
    static constexpr double kBeginDistance = 10;

    explicit PanGestureRecognizer(Action action = {});

    int minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(int touches) { minimumTouches_ = touches < 1 ? 1 : touches; }
    // Fingers beyond it are ignored.
    int maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(int touches) { maximumTouches_ = touches < 1 ? 1 : touches; }

    // How far the fingers moved since they landed (or since it was set), as a vector in
    // `view`'s coordinates (the window's when null).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second in `view`'s coordinates, of the latest movement.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    int minimumTouches_ = 1;
    int maximumTouches_ = std::numeric_limits<int>::max();
    Point translation_; // window coordinates
    Point velocity_;    // window coordinates
    double lastTime_ = 0;
};

} // namespace plexa
