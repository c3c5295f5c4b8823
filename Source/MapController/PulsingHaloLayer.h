#pragma once

#include "Platform/Layers/AnimationGroup.h"
#include "Platform/Layers/Layer.h"

#include <cmath>
#include <memory>

// A stand-alone pulsing circle: a blue disc that grows from `fromValueForRadius` of its
// size to its full size while it fades out, again and again. The library defines it for
// hosts; nothing in it uses one.
//
// The animation is built and attached on a later turn of the main loop, never while the
// constructor runs, so that the fields a caller sets right after making the layer (its
// radius, durations, interval) are the ones the pulse uses. A layer destroyed before
// that turn is left alone. Main thread only.

namespace plexa {

class PulsingHaloLayer : public Layer {
public:
    // Passes of the pulse; infinity pulses for ever.
    explicit PulsingHaloLayer(float repeatCount = INFINITY);
    ~PulsingHaloLayer() override;

    // Half the side of the disc; 60 unless set.
    double radius() const { return radius_; }
    // Keeps the position: the disc grows or shrinks about where it is.
    void setRadius(double radius);
    // The scale a pulse starts at (0: from nothing).
    float fromValueForRadius() const { return fromValueForRadius_; }
    void setFromValueForRadius(float value) { fromValueForRadius_ = value; }
    // The opacity a pulse starts at (0.45), held until keyTimeForHalfOpacity (0.2, a
    // fraction of the pulse) and then fading to nothing by the end, as the location
    // marker's halo does.
    float fromValueForAlpha() const { return fromValueForAlpha_; }
    void setFromValueForAlpha(float value) { fromValueForAlpha_ = value; }
    float keyTimeForHalfOpacity() const { return keyTimeForHalfOpacity_; }
    void setKeyTimeForHalfOpacity(float value) { keyTimeForHalfOpacity_ = value; }
    // One pulse, in seconds (3).
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    // The rest after each pulse, in seconds (0); infinity switches the pulse off.
    double pulseInterval() const { return pulseInterval_; }
    void setPulseInterval(double seconds) { pulseInterval_ = seconds; }
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    // Asks for the platform's default pacing of the whole pulse (true). Kept for hosts
    // that set it; the animation group here has no pacing curve of its own, so the pulse
    // runs at an even pace either way.
    bool useTimingFunction() const { return useTimingFunction_; }
    void setUseTimingFunction(bool use) { useTimingFunction_ = use; }

    // The pulse as last built by setupAnimationGroup; null before.
    std::shared_ptr<AnimationGroup> animationGroup() const { return animationGroup_; }
    // Builds the pulse from the fields as they are now: the scale from
    // fromValueForRadius to 1 and the opacity key frames fromValueForAlpha,
    // fromValueForAlpha, 0 at 0, keyTimeForHalfOpacity, 1, each over one
    // animationDuration, in a group that lasts animationDuration + pulseInterval and
    // repeats repeatCount times. Does not attach it.
    void setupAnimationGroup();
    // Where the pulse's end is reported to. The platform's animation records tell no
    // one when they end, so nothing calls it yet; subclasses that want the news
    // override it.
    virtual void animationDidStop(bool finished);

private:
    // Dropped with the layer: the posted set-up holds it weakly to know the layer is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    double radius_ = 0;
    float fromValueForRadius_ = 0.0f;
    float fromValueForAlpha_ = 0.45f;
    float keyTimeForHalfOpacity_ = 0.2f;
    double animationDuration_ = 3.0;
    double pulseInterval_ = 0.0;
    float repeatCount_;
    bool useTimingFunction_ = true;
    std::shared_ptr<AnimationGroup> animationGroup_;
};

} // namespace plexa
