/*
 * Implements cloning and the debug text of a control point. copy builds a fresh CMControlPoint and
 * assigns position, floor level, id, type and every id list field by field, so the clone holds
 * vectors of its own; description prints those same fields, rendering each list with describeList.
 */
#include "MapData/CMControlPoint.h"

#include "MapData/Description.h"

namespace plexa {

std::shared_ptr<CMPoint> CMControlPoint::copy() const
{
    auto point = std::make_shared<CMControlPoint>();
    point->setX(x());
    point->setY(y());
    point->setFloorLevel(floorLevel());
    // The private fields are reachable here because copy is a member; the clone compares equal to
    // this point, since equality looks at the id alone.
    point->ident_ = ident_;
    point->pointType_ = pointType_;
    point->siblings_ = siblings_;
    point->counterparts_ = counterparts_;
    point->locIDs_ = locIDs_;
    point->subLocIDs_ = subLocIDs_;
    point->mapLocIDs_ = mapLocIDs_;
    return point;
}

std::string CMControlPoint::description() const
{
    return formatString("CMControlPoint: %p, floor: %d type: %d, id: %d, x: %7.7f, y: %7.7f siblings: %s, "
                        "counterparts: %s, locations: %s, sublocations: %s, maplocations: %s",
        static_cast<const void*>(this), floorLevel(), pointType_, ident_, x(), y(),
        describeList(siblings_).c_str(), describeList(counterparts_).c_str(), describeList(locIDs_).c_str(),
        describeList(subLocIDs_).c_str(), describeList(mapLocIDs_).c_str());
}

} // namespace plexa
