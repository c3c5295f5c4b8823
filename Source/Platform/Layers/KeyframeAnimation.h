#pragma once

#include "Platform/Layers/MediaTiming.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Moves one key path through a list of values, each reached at its key time (a
// fraction of the pass), with a timing curve per segment between two values.

namespace plexa {

class KeyframeAnimation : public MediaTiming {
public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(std::string keyPath);

    explicit KeyframeAnimation(std::string keyPath);

    const std::string& keyPath() const { return keyPath_; }
    // With no values the record animates nothing; with one it holds that value.
    const std::vector<double>& values() const { return values_; }
    void setValues(std::vector<double> values) { values_ = std::move(values); }
    // One per value, from 0 to 1 and never decreasing; empty spreads the values evenly
    // over the pass. Key times that break these rules animate nothing, rather than a
    // guess at what was meant.
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> keyTimes) { keyTimes_ = std::move(keyTimes); }
    // The curve for the segment from value i to value i + 1; segments without one are
    // linear.
    const std::vector<TimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<TimingFunction> functions) { timingFunctions_ = std::move(functions); }

protected:
    std::optional<double> valueAtLocalTime(const std::string& keyPath, double localTime) const override;

private:
    bool hasUsableKeyTimes() const;

    std::string keyPath_;
    std::vector<double> values_;
    std::vector<double> keyTimes_;
    std::vector<TimingFunction> timingFunctions_;
};

} // namespace plexa
