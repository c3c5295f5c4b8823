/*
 * Keeps the single item's image view on the tiled view at the item's place while the item's floor
 * is the one shown, and takes it off otherwise and on removal. configureScale offsets the content
 * view's zoom on that view with its own transform.
 */
#include "Overlays/CustomOverlay.h"

#include "MapController/MapView.h"

namespace plexa {

void CustomOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    if (item_ && item_->imageView())
        item_->imageView()->removeFromSuperview();
}

void CustomOverlay::draw()
{
    const auto map = mapView();
    // Without a map, an item, its view or its point nothing changes, so a view already on the map
    // stays where it was.
    if (!map || !item_ || !item_->imageView() || !item_->point())
        return;
    const auto& tiled = map->tiledView();
    const auto& view = item_->imageView();
    if (!tiled || item_->point()->floorLevel() != map->shownFloorLevel()) {
        // Off the shown floor, the view is taken off only when it is on this map's tiled view.
        if (tiled && view->superview().get() == tiled.get())
            view->removeFromSuperview();
        return;
    }
    // A view just placed keeps its size on screen at once, not from the next scroll.
    if (view->superview().get() != tiled.get()) {
        tiled->addSubview(view);
        map->contentMapView()->updateRotatable(*view);
    }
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
    // Combines a 1/zoom scale with the current transform: at zoom 2 the added scale is 0.5.
    view->setTransform(AffineTransform::scale(1 / zoom, 1 / zoom).concat(view->transform()));
}

} // namespace plexa
