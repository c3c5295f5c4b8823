#include "Overlays/MapIconOverlayItem.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/BasicAnimation.h"

#include <algorithm>

namespace plexa {

void MapIconOverlayItem::setImage(std::shared_ptr<Image> image)
{
    OverlayItem::setImage(std::move(image));
    fadeOut();
}

bool MapIconOverlayItem::visibleAtZoomLevel(double level) const
{
    return zoomLevels_.empty()
        || std::ranges::any_of(zoomLevels_, [level](const ZOOM& range) { return range.start <= level && level <= range.end; });
}

void MapIconOverlayItem::fadeIn()
{
    const auto& view = imageView();
    if (!view)
        return;
    const auto layer = view->layer();
    if (layer->animationForKey(kFadeAnimationKey))
        return;
    const double shown = layer->presentationValue("opacity", view->alpha(), MainLoop::main().now());
    if (view->alpha() >= 1 && shown >= 1)
        return;
    // The platform's view animation changes only the model value; the record on the
    // layer is what the screen shows in between.
    auto fade = BasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(shown);
    fade->setToValue(1);
    fade->setDuration(kFadeInDuration);
    View::animateWithDuration(
        kFadeInDuration,
        [&] {
            view->setAlpha(1);
            layer->addAnimation(fade, kFadeAnimationKey);
        },
        [weakLayer = std::weak_ptr<Layer>(layer), fade](bool) {
            // A fade-out, or a newer fade-in after one, has replaced this record.
            const auto layer = weakLayer.lock();
            if (layer && layer->animationForKey(kFadeAnimationKey) == fade)
                layer->removeAnimationForKey(kFadeAnimationKey);
        });
}

void MapIconOverlayItem::fadeOut()
{
    const auto& view = imageView();
    if (!view)
        return;
    view->layer()->removeAnimationForKey(kFadeAnimationKey);
    view->setAlpha(0);
}

} // namespace plexa
