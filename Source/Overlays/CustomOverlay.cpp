#include "Overlays/CustomOverlay.h"

#include "MapController/MapView.h"
#include "MapData/CMapMetaData.h"

namespace plexa {

namespace {

// The shown floor's level as the bundle lists it; 0 when the bundle has no such floor.
int32_t shownFloorLevel(const MapView& mapView)
{
    const auto& bundle = mapView.mapBundle();
    const auto metadata = bundle ? bundle->mapMetadata() : nullptr;
    int32_t level = 0;
    if (metadata)
        for (const auto& floor : metadata->floors())
            if (floor && floor->level() == mapView.getFloorLevel())
                level = floor->level();
    return level;
}

} // namespace

void CustomOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    if (item_ && item_->imageView())
        item_->imageView()->removeFromSuperview();
}

void CustomOverlay::draw()
{
    const auto map = mapView();
    if (!map || !item_ || !item_->imageView() || !item_->point())
        return;
    const auto& tiled = map->tiledView();
    const auto& view = item_->imageView();
    if (!tiled || item_->point()->floorLevel() != shownFloorLevel(*map)) {
        if (tiled && view->superview().get() == tiled.get())
            view->removeFromSuperview();
        return;
    }
    if (view->superview().get() != tiled.get())
        tiled->addSubview(view);
    if (const auto centre = item_->tiledViewPosition(*map))
        view->setCenter(*centre);
}

void CustomOverlay::configureScale()
{
    const auto map = mapView();
    if (!map || !item_ || !item_->imageView())
        return;
    const auto& content = map->contentMapView();
    content->updateRotatable();
    const auto& view = item_->imageView();
    view->setRotatable(false);
    const double zoom = content->zoomScale();
    view->setTransform(AffineTransform::scale(1 / zoom, 1 / zoom).concat(view->transform()));
}

} // namespace plexa
