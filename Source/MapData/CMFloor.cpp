/*
 * Implements a floor's point lists, its id lookup and its zoom-level ladder. Control points are
 * appended and indexed by id, and the first point with a given id wins; stairs go through that
 * same path, so they land in both lists. setMapSize clears the zoom list and rebuilds it through
 * addFloorZoomLevel, which keeps it strictly descending. nearestMapZoomForCurrentZoom relies on
 * that order when it scans from the top.
 */
#include "MapData/CMFloor.h"

#include "MapData/Description.h"

#include <cmath>

namespace plexa {

void CMFloor::addPolygon(std::shared_ptr<CMPolygon> polygon)
{
    if (polygon)
        polygons_.push_back(std::move(polygon));
}

void CMFloor::addControlPoint(std::shared_ptr<CMControlPoint> point)
{
    if (!point)
        return;
    // try_emplace leaves an existing entry alone, so a later point with a duplicate id is stored
    // but lookups still return the first one. The index is read before push_back, so it names the
    // new point's slot.
    controlPointIndex_.try_emplace(point->ident(), controlPoints_.size());
    controlPoints_.push_back(std::move(point));
}

void CMFloor::addSublocation(std::shared_ptr<CMControlPoint> point)
{
    if (point)
        sublocations_.push_back(std::move(point));
}

void CMFloor::addStairsPoint(std::shared_ptr<CMControlPoint> point)
{
    if (!point)
        return;
    stairs_.push_back(point);
    addControlPoint(std::move(point));
}

std::shared_ptr<CMControlPoint> CMFloor::controlPointWithId(int32_t ident) const
{
    const auto found = controlPointIndex_.find(ident);
    return found == controlPointIndex_.end() ? nullptr : controlPoints_[found->second];
}

void CMFloor::setMapSize(Size size)
{
    if (!std::isfinite(size.width))
        size.width = 0;
    if (!std::isfinite(size.height))
        size.height = 0;
    mapSize_ = size;
    availableZoomLevels_.clear();
    addFloorZoomLevel(1.0f);
    double height = size.height;
    float zoom = 1.0f;
    int32_t count = 1;
    // Example: height 2000 gives 2 (1000 left), then 4 (500 left), then stops, so zoomLevels_ is 3
    // and maxZoomLevel_ is 4.
    while (height > 512.0 && size_t(count) < kMaxZoomLevels) {
        zoom = 2 * zoom;
        addFloorZoomLevel(zoom);
        height = height * 0.5;
        ++count;
    }
    zoomLevels_ = count;
    maxZoomLevel_ = zoom;
}

void CMFloor::addFloorZoomLevel(float zoom)
{
    for (auto it = availableZoomLevels_.begin(); it != availableZoomLevels_.end(); ++it) {
        if (std::fabs(double(zoom - *it)) < 0.01)
            return;
        // The first smaller entry marks the slot; inserting before it keeps the list descending.
        if (zoom > *it) {
            if (availableZoomLevels_.size() < kMaxZoomLevels)
                availableZoomLevels_.insert(it, zoom);
            return;
        }
    }
    if (availableZoomLevels_.size() < kMaxZoomLevels)
        availableZoomLevels_.push_back(zoom);
}

float CMFloor::nearestMapZoomForCurrentZoom(float currentZoom) const
{
    // In a descending list, the first level below currentZoom is the largest such level.
    for (float level : availableZoomLevels_) {
        if (currentZoom > level)
            return level;
    }
    return availableZoomLevels_.empty() ? 0.0f : availableZoomLevels_.back();
}

std::string CMFloor::description() const
{
    return formatString("CMFloor, %p, name: %s, level: %d, background: %s, polygons: %s, control points: %s",
        static_cast<const void*>(this), name_.c_str(), level_, backgroundFileName_.c_str(),
        describeList(polygons_).c_str(), describeList(controlPoints_).c_str());
}

} // namespace plexa
