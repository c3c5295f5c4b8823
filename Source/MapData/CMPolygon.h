/*
 * Declares a polygon that holds its outline points through shared pointers and keeps its location
 * and sub-location ids in the order they were added. Copying is disabled, so a polygon is passed
 * around by pointer; the parser builds one for each sub-location outline it keeps and hands it to
 * the floor.
 */
#pragma once

#include "MapData/CMPoint.h"
#include "MapData/MapTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace plexa {

// An outline on a floor (a sub-location, in every map the parser loads).
class CMPolygon {
public:
    CMPolygon() = default;
    CMPolygon(const CMPolygon&) = delete;
    CMPolygon& operator=(const CMPolygon&) = delete;

    int32_t polygonType() const { return polType_; }
    void setPolygonType(int32_t type) { polType_ = type; }

    const std::vector<std::shared_ptr<CMPoint>>& pointsArray() const { return pointsArray_; }
    const std::vector<int32_t>& locIDs() const { return locIDs_; }
    const std::vector<int32_t>& subLocIDs() const { return subLocIDs_; }

    // A null point is ignored.
    void addPoint(std::shared_ptr<CMPoint> point);
    void addLocation(int32_t id) { locIDs_.push_back(id); }
    void addSublocation(int32_t id) { subLocIDs_.push_back(id); }
    // Empties only the sub-location ids; the location ids and the points stay.
    void resetSublocations() { subLocIDs_.clear(); }

    std::string description() const;

private:
    int32_t polType_ = MPolygonTypeNone;
    std::vector<std::shared_ptr<CMPoint>> pointsArray_;
    std::vector<int32_t> locIDs_;
    std::vector<int32_t> subLocIDs_;
};

} // namespace plexa
