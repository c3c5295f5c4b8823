/*
 * Converts positions given as fractions of the map into points in the content view's coordinates,
 * by scaling with the tiled view's size at its current zoom. With no tiled view, every result is
 * zero.
 */
#include "MapController/MapProjection.h"

namespace plexa {

MapProjection::MapProjection(std::shared_ptr<TiledView> tiledView)
    : tiledView_(std::move(tiledView))
{
}

std::shared_ptr<MapProjection> MapProjection::projectionWithTiledView(std::shared_ptr<TiledView> tiledView)
{
    return std::make_shared<MapProjection>(std::move(tiledView));
}

Size MapProjection::size() const
{
    // The size is read at each call, so results follow the current zoom and are not cached.
    return tiledView_ ? tiledView_->sizeForCurrentScale() : Size {};
}

Point MapProjection::unscaledPoint(const CMPoint& point) const
{
    return unscaledCGPoint({point.x(), point.y()});
}

Point MapProjection::unscaledCGPoint(Point point) const
{
    const Size s = size();
    // For a size of 1000×500, the point (0.2, 0.6) gives (200, 300).
    return {s.width * point.x, s.height * point.y};
}

Rect MapProjection::unscaledRectForPoint(const CMPoint& point, double radius) const
{
    const Size s = size();
    // Size 1000×500, point (0.5, 0.5) and radius 0.1 give origin (400, 200) and size 200×100. The
    // radius is scaled separately on each axis.
    return {{s.width * point.x() - radius * s.width, s.height * point.y() - radius * s.height},
        {2 * radius * s.width, 2 * radius * s.height}};
}

} // namespace plexa
