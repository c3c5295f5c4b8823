#include "Overlays/UserLocationOverlay.h"

#include "MapController/MapView.h"

#include <cmath>

namespace plexa {

namespace {

void removeFrom(View& view, const View* parent)
{
    if (view.superview().get() == parent)
        view.removeFromSuperview();
}

// The view's transform at scale `s`, keeping its turn.
void rescale(View& view, double s)
{
    const AffineTransform t = view.transform();
    view.setTransform(AffineTransform::rotation(std::atan2(t.b, t.a)).concat(AffineTransform::scale(s, s)));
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

void UserLocationOverlay::processZoom()
{
    const auto map = mapView();
    if (!map || !item_)
        return;
    const double z = map->contentMapView()->zoomScale();
    if (const auto& dot = item_->userDot())
        rescale(*dot, dotScale(z));
    // Until configureScale the content view keeps the image view upright and sized.
    if (const auto& view = item_->imageView(); view && !view->rotatable())
        rescale(*view, 1 / z);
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
    if (const auto& dot = item_->userDot())
        dot->setTransform(heading.concat(AffineTransform::scale(dotScale(z), dotScale(z))));
}

} // namespace plexa
