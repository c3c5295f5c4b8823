/*
 * Builds a route from taps. processActionAtPoint picks the start and then the end among the
 * current floor's control points. drawCustomRouteOnTiledView asks the graph processor for the
 * route between them and hands the path, arrow and marks to the tiled view. draw rebuilds the
 * graph container from the map's bundle before each redraw, and removal clears what the tiled view
 * shows. Both route points are held weakly, so a point freed elsewhere reads as unset.
 */
#include "Overlays/CustomPathOverlay.h"

#include "MapController/CMapImageGenerator.h"
#include "MapController/ControlPoint.h"
#include "MapController/MapProjection.h"
#include "MapController/MapView.h"
#include "Overlays/CalloutOverlay.h"

#include <cfloat>
#include <cmath>

namespace plexa {

void CustomPathOverlay::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        startRoutePoint_.reset();
        endRoutePoint_.reset();
    }
}

void CustomPathOverlay::createGraphContainerForMapBundle(const std::shared_ptr<MapBundle>& bundle)
{
    // A null bundle leaves no container, and drawing a route then does nothing.
    graphContainer_ = bundle ? GraphContainer::initWithMapBundle(bundle) : nullptr;
}

std::shared_ptr<CMControlPoint> CustomPathOverlay::findNearestControllPointAtPoint(Point point) const
{
    const auto map = mapView();
    if (!map)
        return nullptr;
    // A tap on a pin means the pin's place.
    std::optional<Point> reference;
    // The first callout overlay with an item near the tap decides. An item without a point ends
    // the search but leaves the reference unset, so the tap itself is used.
    for (const auto& overlay : map->overlays()) {
        const auto* callouts = dynamic_cast<const CalloutOverlay*>(overlay.get());
        if (!callouts)
            continue;
        if (const auto item = callouts->findNearestItemForPoint(point)) {
            if (item->point())
                reference = Point {item->point()->x(), item->point()->y()};
            break;
        }
    }
    if (!reference) {
        // Otherwise the tap is turned into map coordinates by scaledPoint.
        const auto relative = map->scaledPoint(point);
        reference = Point {relative->x(), relative->y()};
    }
    const auto& floor = map->currentFloor();
    if (!floor)
        return nullptr;
    float best = FLT_MAX;
    std::shared_ptr<CMControlPoint> nearest;
    for (const auto& candidate : floor->controlPoints()) {
        if (candidate->pointType() == MPointTypeSubLocEntrance)
            continue;
        const float dx = float(reference->x) - candidate->x();
        const float dy = float(reference->y) - candidate->y();
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Only a strictly smaller distance replaces the best, so on a tie the earlier point in the
        // floor's list is kept.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

void CustomPathOverlay::drawCustomRouteOnTiledView(TiledView& tiledView, int32_t floor, Size)
{
    const auto start = startRoutePoint();
    const auto end = endRoutePoint();
    CGraphProcessor* processor = graphContainer_ ? graphContainer_->graphProcessor() : nullptr;
    if (!start || !end || !processor)
        return;
    std::vector<_CVertex> route;
    processor->GetRoute(start->ident(), end->ident(), route);
    // The end's own vertex is appended after the route GetRoute fills in.
    route.push_back(processor->GetVertexForID(end->ident()));
    Path arrow;
    const float factor = tiledView.currentFactor();
    Path path = CMapImageGenerator::getCGPathForRoute(route, floor, tiledView.sizeForScale(factor), factor, &arrow);
    TiledView::Markers marks;
    // Mark 1 is the start and mark 2 the end; each is added only when it lies on the floor being
    // drawn.
    if (start->floorLevel() == floor)
        marks.push_back(ControlPoint::controlPointWithOrigin({start->x(), start->y()}, 1));
    if (end->floorLevel() == floor)
        marks.push_back(ControlPoint::controlPointWithOrigin({end->x(), end->y()}, 2));
    tiledView.setUserRoutePath(std::make_shared<const Path>(std::move(path)));
    tiledView.setUserRouteArrow(std::make_shared<const Path>(std::move(arrow)));
    tiledView.setUserControlPoints(std::move(marks));
    tiledView.tiledLayer().setNeedsDisplay();
}

void CustomPathOverlay::draw()
{
    const auto map = mapView();
    // The container is dropped before the map check, so without a map none is left behind.
    graphContainer_.reset();
    if (!map)
        return;
    createGraphContainerForMapBundle(map->mapBundle());
    if (const auto& tiled = map->tiledView())
        drawCustomRouteOnTiledView(*tiled, map->getFloorLevel(), tiled->mapSize());
}

void CustomPathOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    if (!mapView || !mapView->tiledView())
        return;
    TiledView& tiled = *mapView->tiledView();
    // Path, arrow and marks are cleared together, then the whole layer is marked for redrawing.
    tiled.setUserRoutePath(nullptr);
    tiled.setUserRouteArrow(nullptr);
    tiled.setUserControlPoints({});
    tiled.tiledLayer().setNeedsDisplay();
}

bool CustomPathOverlay::processActionAtPoint(Point point)
{
    const auto map = mapView();
    if (!enabled_ || !map || !map->tiledView())
        return false;
    const auto& tiled = map->tiledView();
    const auto picked = findNearestControllPointAtPoint(point);
    // With no start, the tap sets it; with a start held, every later tap replaces the end. A tap
    // that finds no point leaves the start unset, so the next tap tries again.
    if (!startRoutePoint()) {
        startRoutePoint_ = picked;
        if (picked) {
            tiled->setUserControlPoints({ControlPoint::controlPointWithOrigin({picked->x(), picked->y()}, 2)});
            const Rect around = MapProjection::projectionWithTiledView(tiled)->unscaledRectForPoint(*picked, 0.01);
            // Only the small area around the new start is redrawn, converted from the content
            // view's coordinates to the tiled view's.
            tiled->tiledLayer().setNeedsDisplayInRect(tiled->convertRectFromView(around, map->contentMapView().get()));
        }
    } else {
        endRoutePoint_ = picked;
    }
    // Runs after every tap; with only a start it returns at once and the lone mark stays.
    drawCustomRouteOnTiledView(*tiled, map->getFloorLevel(), tiled->mapSize());
    // The tap is never consumed here, so the host still gets it as a map tap.
    return false;
}

} // namespace plexa
