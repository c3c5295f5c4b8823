/*
 * Appends outline points, skipping null ones, and builds debug text listing the polygon's location
 * ids, sub-location ids, type and each point's own description.
 */
#include "MapData/CMPolygon.h"

#include "MapData/Description.h"

namespace plexa {

void CMPolygon::addPoint(std::shared_ptr<CMPoint> point)
{
    if (point)
        pointsArray_.push_back(std::move(point));
}

std::string CMPolygon::description() const
{
    return formatString("CMPolygon: %p, location: %s, sublocation: %s, type: %d, points: %s",
        static_cast<const void*>(this), describeList(locIDs_).c_str(), describeList(subLocIDs_).c_str(), polType_,
        describeList(pointsArray_).c_str());
}

} // namespace plexa
