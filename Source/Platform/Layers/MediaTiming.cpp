#include "Platform/Layers/MediaTiming.h"

#include "Platform/Foundation/MainLoop.h"

#include <algorithm>
#include <cmath>

namespace plexa {
namespace {

// One coordinate of a cubic Bézier from (0, 0) to (1, 1) whose inner control points
// have the coordinates c1 and c2, and its slope.
double bezier(double c1, double c2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}

double bezierSlope(double c1, double c2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * c1 + 6 * u * t * (c2 - c1) + 3 * t * t * (1 - c2);
}

// The curve's y where its x is `x`. The named curves keep their x control points in
// 0...1, so x grows with t and has exactly one t for each x: Newton's method finds it
// in a few steps where the slope is fair, halving finds it where it is not.
double solveCurve(double x1, double y1, double x2, double y2, double x)
{
    constexpr double kEpsilon = 1e-9;
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(x1, x2, t) - x;
        if (std::abs(error) < kEpsilon)
            return bezier(y1, y2, t);
        const double slope = bezierSlope(x1, x2, t);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
        if (t < 0 || t > 1)
            break;
    }
    double low = 0;
    double high = 1;
    t = x;
    for (int i = 0; i < 64; ++i) {
        const double value = bezier(x1, x2, t);
        if (std::abs(value - x) < kEpsilon)
            break;
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return bezier(y1, y2, t);
}

} // namespace

MediaTiming::MediaTiming()
    : addedTime_(MainLoop::main().now())
{
}

double MediaTiming::effectiveDuration() const
{
    return duration_ > 0 && std::isfinite(duration_) ? duration_ : kDefaultDuration;
}

double MediaTiming::activeDuration() const
{
    const double passes = repeatCount_ > 0 ? repeatCount_ : 1; // also for NaN
    return passes * effectiveDuration() * (autoreverses_ ? 2 : 1);
}

std::optional<double> MediaTiming::localTime(double elapsed) const
{
    if (!std::isfinite(elapsed))
        return std::nullopt;
    const double duration = effectiveDuration();
    const double period = autoreverses_ ? 2 * duration : duration;
    double position;
    if (elapsed < 0) {
        if (fillMode_ != FillMode::Backwards && fillMode_ != FillMode::Both)
            return std::nullopt;
        position = 0;
    } else if (elapsed >= activeDuration()) {
        if (fillMode_ != FillMode::Forwards && fillMode_ != FillMode::Both)
            return std::nullopt;
        // Where the last pass stopped, from the pass count rather than the time, so
        // that whole counts end exactly on the pass's end.
        const double passes = repeatCount_ > 0 ? repeatCount_ : 1;
        const double partial = passes - std::floor(passes);
        position = partial > 0 ? partial * period : period;
    } else {
        position = std::fmod(elapsed, period);
    }
    if (position > duration)
        position = period - position; // running back
    return std::clamp(position, 0.0, duration);
}

std::optional<double> MediaTiming::valueAtElapsed(const std::string& keyPath, double elapsed) const
{
    const auto local = localTime(elapsed);
    if (!local)
        return std::nullopt;
    return valueAtLocalTime(keyPath, *local);
}

std::optional<double> MediaTiming::valueAtParentTime(const std::string& keyPath, double parentTime) const
{
    return valueAtElapsed(keyPath, parentTime - beginTime_);
}

std::optional<double> MediaTiming::valueForKeyPath(const std::string& keyPath, double time) const
{
    const double begin = beginTime_ != 0 ? beginTime_ : addedTime_;
    if (removedOnCompletion_ && time - begin >= activeDuration())
        return std::nullopt;
    return valueAtElapsed(keyPath, time - begin);
}

double MediaTiming::applyTimingFunction(TimingFunction function, double fraction)
{
    if (std::isnan(fraction))
        return 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    switch (function) {
    case TimingFunction::Linear:
        return fraction;
    case TimingFunction::EaseIn:
        return solveCurve(0.42, 0, 1, 1, fraction);
    case TimingFunction::EaseOut:
        return solveCurve(0, 0, 0.58, 1, fraction);
    case TimingFunction::EaseInEaseOut:
        return solveCurve(0.42, 0, 0.58, 1, fraction);
    }
    return fraction;
}

} // namespace plexa
