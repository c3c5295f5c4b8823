/*
 * Appends floors and reference coordinates, skipping null pointers, and builds debug text that
 * lists only the floors, not the coordinates, store id or version.
 */
#include "MapData/CMapMetaData.h"

#include "MapData/Description.h"

namespace plexa {

void CMapMetaData::addFloor(std::shared_ptr<CMFloor> floor)
{
    if (floor)
        floors_.push_back(std::move(floor));
}

void CMapMetaData::addCoordinate(std::shared_ptr<CMCoordinate> coordinate)
{
    if (coordinate)
        coordinates_.push_back(std::move(coordinate));
}

std::string CMapMetaData::description() const
{
    return formatString("CMapMetaData: %p, floors: %s", static_cast<const void*>(this), describeList(floors_).c_str());
}

} // namespace plexa
