#pragma once

#include "Platform/Layers/Animation.h"

#include <optional>
#include <string>

// The timing every animation record shares: when it begins, how long one pass lasts,
// how often it repeats, whether each pass runs back again, and what it shows before it
// begins and after it ends. From these it turns a time on its parent's timeline into
// a time within one pass, which the concrete animations turn into a value.
//
// A record on a layer lives on the main loop's clock; a record inside a group lives on
// the group's local timeline, and its begin time counts from the group's start.

namespace plexa {

class MediaTiming : public Animation {
public:
    // How the animation's first and last values extend outside its active time.
    enum class FillMode { Removed, Forwards, Backwards, Both };
    // The pace within one pass, as the platform's named cubic curves.
    enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut };

    // A duration of zero (or one that is not positive and finite) stands for this.
    static constexpr double kDefaultDuration = 0.25;

    MediaTiming();

    // On the parent's timeline. On a layer, 0 means "when added": the added time.
    double beginTime() const { return beginTime_; }
    void setBeginTime(double time) { beginTime_ = time; }
    // Where a layer's record with a begin time of 0 starts: the main loop's time when
    // it was added to the layer (when it was made, until then).
    double addedTime() const { return addedTime_; }
    void setAddedTime(double time) { addedTime_ = time; }
    // One pass, in seconds.
    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    // Passes to run; fractions run part of a pass, infinity never ends, 0 means one.
    double repeatCount() const { return repeatCount_; }
    void setRepeatCount(double count) { repeatCount_ = count; }
    // Each pass runs forwards and then backwards, taking twice the duration.
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    // A finished record on a layer shows nothing any more, whatever its fill mode.
    // Records inside a group keep to their fill mode: only the group is removed.
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }

    // The time, from its begin time to the end of its last pass (infinity when it
    // repeats for ever).
    double activeDuration() const;

    // The value at `time` on the main loop's clock, for a record on a layer.
    std::optional<double> valueForKeyPath(const std::string& keyPath, double time) const override;
    // The value at `parentTime` on the timeline the begin time counts on: a group's
    // local time for the group's children.
    std::optional<double> valueAtParentTime(const std::string& keyPath, double parentTime) const;
    // The time within a pass, from 0 to the duration, at `elapsed` seconds after the
    // begin time; none when nothing is shown then (before the start or after the end
    // without a fill).
    std::optional<double> localTime(double elapsed) const;

    // The progress the curve gives for `fraction` (0...1) of a pass.
    static double applyTimingFunction(TimingFunction function, double fraction);

protected:
    // One pass lasts effectiveDuration(): the duration, or the default for a bad one.
    double effectiveDuration() const;
    // The value `localTime` (0...effectiveDuration()) into a pass; none for a key path
    // the record does not animate.
    virtual std::optional<double> valueAtLocalTime(const std::string& keyPath, double localTime) const = 0;

private:
    std::optional<double> valueAtElapsed(const std::string& keyPath, double elapsed) const;

    double beginTime_ = 0;
    double addedTime_;
    double duration_ = 0;
    double repeatCount_ = 0;
    bool autoreverses_ = false;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
};

} // namespace plexa
