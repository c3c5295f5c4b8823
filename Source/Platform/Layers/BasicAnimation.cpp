/*
 * Interpolates one key path between the from and to values, with the pass fraction passed through
 * the timing function first.
 */
#include "Platform/Layers/BasicAnimation.h"

#include <utility>

namespace plexa {

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath)
{
    return std::make_shared<BasicAnimation>(std::move(keyPath));
}

BasicAnimation::BasicAnimation(std::string keyPath)
    : keyPath_(std::move(keyPath))
{
}

std::optional<double> BasicAnimation::valueAtLocalTime(const std::string& keyPath, double localTime) const
{
    if (keyPath != keyPath_)
        return std::nullopt;
    // The pass fraction is local time over the effective duration, so 1.5 s into a 3 s pass gives
    // 0.5.
    const double progress = applyTimingFunction(timingFunction_, localTime / effectiveDuration());
    return fromValue_ + (toValue_ - fromValue_) * progress;
}

} // namespace plexa
