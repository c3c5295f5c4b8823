#pragma once

#include "MapData/CMapMetaData.h"

#include <memory>
#include <string>
#include <vector>

namespace plexa {

// One thing a map author should fix.
struct MapProblem {
    std::string kind;        // a stable key, e.g. "unknown-sibling"
    int32_t floorLevel = 0;  // level of the floor it is on
    int32_t pointId = 0;     // the control point concerned, 0 when none
    std::string message;     // one line for a person
};

// Looks for the faults that break routing or drawing but that the map validator does
// not look for: links to ids that name no point, walkway points from which the
// default exit (the first exit found floor by floor) cannot be reached along the
// links, floors not numbered 1…n in file order, control point ids used twice,
// coordinates outside 0…1, and sub-location entrances that no walkway point links to.
class MapAudit {
public:
    explicit MapAudit(std::shared_ptr<const CMapMetaData> metaData)
        : metaData_(std::move(metaData))
    {
    }

    // In the order above, each kind in floor and list order.
    std::vector<MapProblem> problems() const;

private:
    std::shared_ptr<const CMapMetaData> metaData_;
};

} // namespace plexa
