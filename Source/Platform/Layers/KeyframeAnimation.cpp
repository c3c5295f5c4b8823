/*
 * Finds the keyframe segment that holds the pass fraction and interpolates between its two values
 * through that segment's timing function. The first value shows up to the first key time, and the
 * last value shows after the last key time. Key times are checked on every sample, and if any rule
 * is broken the animation answers nothing.
 */
#include "Platform/Layers/KeyframeAnimation.h"

#include <cmath>
#include <utility>

namespace plexa {

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(std::string keyPath)
{
    return std::make_shared<KeyframeAnimation>(std::move(keyPath));
}

KeyframeAnimation::KeyframeAnimation(std::string keyPath)
    : keyPath_(std::move(keyPath))
{
}

bool KeyframeAnimation::hasUsableKeyTimes() const
{
    if (keyTimes_.empty())
        return true;
    if (keyTimes_.size() != values_.size())
        return false;
    // Starting from 0 also refuses a negative first key time.
    double previous = 0;
    for (const double time : keyTimes_) {
        if (!(time >= previous && time <= 1)) // also refuses NaN
            return false;
        previous = time;
    }
    return true;
}

std::optional<double> KeyframeAnimation::valueAtLocalTime(const std::string& keyPath, double localTime) const
{
    if (keyPath != keyPath_ || values_.empty() || !hasUsableKeyTimes())
        return std::nullopt;
    const size_t count = values_.size();
    if (count == 1)
        return values_[0];
    // Without key times, three values sit at 0, 0.5 and 1.
    const auto keyTime = [&](size_t i) { return keyTimes_.empty() ? double(i) / double(count - 1) : keyTimes_[i]; };
    const double fraction = localTime / effectiveDuration();
    if (fraction <= keyTime(0))
        return values_[0];
    // The segment whose end lies at or after `fraction`: the first that reaches it.
    for (size_t i = 0; i + 1 < count; ++i) {
        const double start = keyTime(i);
        const double end = keyTime(i + 1);
        if (fraction > end)
            continue;
        if (end <= start)
            return values_[i + 1];
        const TimingFunction function = i < timingFunctions_.size() ? timingFunctions_[i] : TimingFunction::Linear;
        // With key times 0, 0.25 and 1, a fraction of 0.625 falls in segment 1, so the progress
        // within that segment is (0.625 − 0.25) / 0.75 = 0.5.
        const double progress = applyTimingFunction(function, (fraction - start) / (end - start));
        return values_[i] + (values_[i + 1] - values_[i]) * progress;
    }
    // Reached when the fraction is past the last key time, for example a last key time of 0.8 and
    // a fraction of 0.9.
    return values_.back();
}

} // namespace plexa
