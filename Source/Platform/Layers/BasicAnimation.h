#pragma once

#include "Platform/Layers/MediaTiming.h"

#include <memory>
#include <optional>
#include <string>

// Moves one key path from a value to another over each pass, paced by a timing curve.

namespace plexa {

class BasicAnimation : public MediaTiming {
public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);

    explicit BasicAnimation(std::string keyPath);

    const std::string& keyPath() const { return keyPath_; }
    double fromValue() const { return fromValue_; }
    void setFromValue(double value) { fromValue_ = value; }
    double toValue() const { return toValue_; }
    void setToValue(double value) { toValue_ = value; }
    // Linear unless set.
    TimingFunction timingFunction() const { return timingFunction_; }
    void setTimingFunction(TimingFunction function) { timingFunction_ = function; }

protected:
    std::optional<double> valueAtLocalTime(const std::string& keyPath, double localTime) const override;

private:
    std::string keyPath_;
    double fromValue_ = 0;
    double toValue_ = 0;
    TimingFunction timingFunction_ = TimingFunction::Linear;
};

} // namespace plexa
