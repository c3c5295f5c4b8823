#include "Overlays/UserLocationOverlay.h"

#include "MapController/MapView.h"

namespace plexa {

namespace {

void removeFrom(View& view, const View* parent)
{
    if (view.superview().get() == parent)
        view.removeFromSuperview();
}

} // namespace

void UserLocationOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    if (!item_)
        return;
    if (item_->imageView())
        item_->imageView()->removeFromSuperview();
    if (item_->userDot())
        item_->userDot()->removeFromSuperview();
}

void UserLocationOverlay::draw()
{
    const auto map = mapView();
    if (!map || !item_ || !item_->point() || !map->tiledView())
        return;
    const auto& tiled = map->tiledView();
    const auto& view = item_->imageView();
    const auto& dot = item_->userDot();
    // A dot left behind at the last place on another floor would say the shopper is
    // here, so both views go.
    if (item_->point()->floorLevel() != map->shownFloorLevel()) {
        if (view)
            removeFrom(*view, tiled.get());
        if (dot)
            removeFrom(*dot, tiled.get());
        return;
    }
    if (view && view->superview().get() != tiled.get())
        tiled->addSubview(view);
    if (dot && dot->superview().get() != tiled.get())
        tiled->addSubview(dot);

    const auto centre = item_->tiledViewPosition(*map);
    if (!centre)
        return;
    // The completion may come after the host let the overlay go.
    const std::weak_ptr<Overlay> weak = weak_from_this();
    View::animateWithDuration(
        kMoveDuration,
        [&] {
            if (dot)
                dot->setCenter(*centre);
            // The image view stands for the same person: it goes where the dot goes.
            if (view)
                view->setCenter(*centre);
        },
        [weak](bool) {
            const auto self = std::static_pointer_cast<UserLocationOverlay>(weak.lock());
            if (self)
                View::animateWithDuration(kMoveDuration, [self] { self->configureScale(); });
        });
}

void UserLocationOverlay::configureScale()
{
    const auto map = mapView();
    if (!map || !item_)
        return;
    const auto& content = map->contentMapView();
    content->updateRotatable();
    const double z = content->zoomScale();
    const AffineTransform heading = AffineTransform::rotation(angle_);
    if (const auto& view = item_->imageView()) {
        // Its own transform from now on, not the content view's counter-rotation.
        view->setRotatable(false);
        view->setTransform(heading.concat(AffineTransform::scale(1 / z, 1 / z)));
    }
    if (const auto& dot = item_->userDot()) {
        const float s = z < 1 ? 1.0f : float(1 / z);
        dot->setTransform(heading.concat(AffineTransform::scale(s, s)));
    }
}

} // namespace plexa
