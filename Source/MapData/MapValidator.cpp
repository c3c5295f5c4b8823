/*
 * Implements MapValidator with a single pass over the floors. validate and firstUnlinkedPoint both
 * run this pass from scratch.
 */
#include "MapData/MapValidator.h"

#include <algorithm>

namespace plexa {
namespace {

// checked is set once any point passes the exit and entrance filters; unlinked holds the first
// such point that has neither siblings nor counterparts.
struct Walk {
    bool checked = false;
    std::shared_ptr<CMControlPoint> unlinked;
};

Walk walk(const CMapMetaData* metaData)
{
    Walk result;
    // With no metadata, nothing is checked, so validate returns false.
    if (!metaData)
        return result;
    for (const auto& floor : metaData->floors()) {
        for (const auto& point : floor->controlPoints()) {
            const auto& exits = floor->exits();
            // Exits are matched by value through operator== rather than by pointer.
            if (std::any_of(exits.begin(), exits.end(), [&](const auto& exit) { return *exit == *point; }))
                continue;
            if (point->pointType() == MPointTypeSubLocEntrance)
                continue;
            result.checked = true;
            if (point->siblings().empty() && point->counterParts().empty()) {
                result.unlinked = point;
                return result;
            }
        }
    }
    return result;
}

} // namespace

bool MapValidator::validate() const
{
    const Walk result = walk(metaData_.get());
    return result.checked && !result.unlinked;
}

std::shared_ptr<CMControlPoint> MapValidator::firstUnlinkedPoint() const
{
    return walk(metaData_.get()).unlinked;
}

} // namespace plexa
