/*
 * Fades icon items in or out for the zoom level the map shows, and moves item views to the back of
 * the tiled view. processZoom turns the content view's zoom scale into the current floor's map
 * zoom level through the bundle, then asks each MapIconOverlayItem whether it shows at that level.
 */
#include "Overlays/MapIconsOverlay.h"

#include "MapController/MapView.h"
#include "Overlays/MapIconOverlayItem.h"

#include <algorithm>

namespace plexa {

void MapIconsOverlay::processZoom()
{
    const auto map = mapView();
    if (!map || !map->mapBundle() || !map->tiledView())
        return;
    const float scale = float(map->contentMapView()->zoomScale());
    // A scale beyond the floor's largest would ask for more than full resolution.
    const double level = std::max(1.0f, map->mapBundle()->mapZoomForScale(scale, map->tiledView()->floor()));
    for (const auto& item : items()) {
        auto* icon = dynamic_cast<MapIconOverlayItem*>(item.get());
        if (!icon)
            continue;
        if (icon->visibleAtZoomLevel(level))
            icon->fadeIn();
        else
            icon->fadeOut();
    }
}

void MapIconsOverlay::showCalloutForItem(const std::shared_ptr<OverlayItem>&, const std::shared_ptr<MapView>&,
    const std::shared_ptr<TiledView>&, bool)
{
}

void MapIconsOverlay::sendIconsToBack()
{
    const auto map = mapView();
    if (!map || !map->tiledView())
        return;
    const auto& tiled = map->tiledView();
    // Only views whose superview is this tiled view move. Each call puts one view at the very
    // back, so the last item's view ends up rearmost.
    for (const auto& item : items())
        if (item && item->imageView() && item->imageView()->superview() == tiled)
            tiled->sendSubviewToBack(item->imageView().get());
}

} // namespace plexa
