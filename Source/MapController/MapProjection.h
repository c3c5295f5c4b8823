#pragma once

#include "MapController/TiledView.h"
#include "MapData/CMPoint.h"
#include "Platform/Geometry.h"

#include <memory>

// Map-relative positions (fractions of the floor's width and height) in the scroll
// view's content coordinates, at the tiled view's current zoom: where overlays hit-test
// their items.

namespace plexa {

class MapProjection {
public:
    explicit MapProjection(std::shared_ptr<TiledView> tiledView);
    static std::shared_ptr<MapProjection> projectionWithTiledView(std::shared_ptr<TiledView> tiledView);

    Point unscaledPoint(const CMPoint& point) const;
    Point unscaledCGPoint(Point point) const;
    // The square of half-side `radius` (relative) about the point.
    Rect unscaledRectForPoint(const CMPoint& point, double radius) const;

private:
    // The map's size at the current zoom; zero without a tiled view.
    Size size() const;

    std::shared_ptr<TiledView> tiledView_;
};

} // namespace plexa
