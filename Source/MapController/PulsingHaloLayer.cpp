#include "MapController/PulsingHaloLayer.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/BasicAnimation.h"
#include "Platform/Layers/KeyframeAnimation.h"

namespace plexa {

PulsingHaloLayer::PulsingHaloLayer(float repeatCount)
    : repeatCount_(repeatCount)
{
    setOpacity(0);
    setRadius(60.0);
    setBackgroundColor(Color::rgba(0, 0.478, 1.0, 1));
    // No shared_ptr owns the layer yet, so the posted call cannot hold it weakly; it
    // holds the layer's token instead and only trusts `this` while the token lives.
    // Both the call and the destructor run on the main thread.
    MainLoop::main().post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired())
            return;
        setupAnimationGroup();
        if (std::isinf(pulseInterval_))
            return;
        addAnimation(animationGroup_, "pulse");
    });
}

PulsingHaloLayer::~PulsingHaloLayer() = default;

void PulsingHaloLayer::setRadius(double radius)
{
    radius_ = radius;
    // setBounds leaves the position alone, and the anchor is the centre.
    setBounds(makeRect(0, 0, radius * 2, radius * 2));
    setCornerRadius(radius);
}

void PulsingHaloLayer::setupAnimationGroup()
{
    auto group = AnimationGroup::animation();
    group->setDuration(animationDuration_ + pulseInterval_);
    group->setRepeatCount(repeatCount_);

    auto scale = BasicAnimation::animationWithKeyPath("transform.scale.xy");
    scale->setFromValue(fromValueForRadius_);
    scale->setToValue(1.0);
    scale->setDuration(animationDuration_);

    auto opacity = KeyframeAnimation::animationWithKeyPath("opacity");
    opacity->setDuration(animationDuration_);
    opacity->setValues({fromValueForAlpha_, fromValueForAlpha_, 0});
    opacity->setKeyTimes({0, keyTimeForHalfOpacity_, 1});
    opacity->setRemovedOnCompletion(false);

    group->setAnimations({scale, opacity});
    animationGroup_ = std::move(group);
}

void PulsingHaloLayer::animationDidStop(bool) {}

} // namespace plexa
