/*
 * Shows a stored route on the tiled view's route layer for the floor the map shows, with a start
 * and a target mark at its ends. draw hands the floor's path, the whole route and the marks to the
 * tiled view and asks its layer to repaint. Removal from the map view clears all three.
 */
#include "Overlays/PathOverlay.h"

#include "MapController/CMapImageGenerator.h"
#include "MapController/MapView.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Screen.h"

namespace plexa {

namespace {

std::shared_ptr<ImageItem> mark(const CMControlPoint& point, const char* image)
{
    auto item = std::make_shared<ImageItem>();
    item->setOrigin({point.x(), point.y()});
    item->setImage(ImageCache::shared().imageNamed(image, Screen::mainScale()));
    // The 2x variant is used only when the cache really returns a scale-2 image, so an image at
    // another scale is not passed off as sharp.
    if (auto sharp = ImageCache::shared().imageNamed(image, 2); sharp && sharp->scale() == 2)
        item->setImage2x(std::move(sharp));
    return item;
}

} // namespace

void PathOverlay::drawRouteOnTiledView(TiledView& tiledView, int32_t floor)
{
    // Both ends must exist, because the marks read their floor and position.
    if (route_.empty() || !route_.front() || !route_.back())
        return;
    const auto path = CMapImageGenerator::getCGPathForRoute(route_, floor);
    TiledView::Objects marks;
    // A mark shows only on its own floor: for a route from floor 0 to floor 1, floor 0 gets the
    // start mark and floor 1 the target mark.
    if (route_.front()->floorLevel() == floor)
        marks.push_back(mark(*route_.front(), kStartMarkImage));
    if (route_.back()->floorLevel() == floor)
        marks.push_back(mark(*route_.back(), kTargetMarkImage));
    tiledView.setSlAheadRoutePath(path ? std::make_shared<const Path>(*path) : nullptr);
    tiledView.setRoutePoints(route_);
    tiledView.setStaticObjects(std::move(marks));
    tiledView.tiledLayer().setNeedsDisplay();
}

void PathOverlay::clearRoutesOnView(TiledView& tiledView)
{
    tiledView.setSlAheadRoutePath(nullptr);
    tiledView.setRoutePoints({});
    // The marks belong to the route: left behind they would mark a route no longer shown.
    tiledView.setStaticObjects({});
    tiledView.tiledLayer().setNeedsDisplay();
}

void PathOverlay::draw()
{
    if (const auto map = mapView(); map && map->tiledView())
        drawRouteOnTiledView(*map->tiledView(), map->getFloorLevel());
}

void PathOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    // The argument is used because the base has already cleared the stored map view.
    if (mapView && mapView->tiledView())
        clearRoutesOnView(*mapView->tiledView());
}

} // namespace plexa
