/*
 * Implements the point factories, cloning and the debug text. copy needs the protected copy
 * constructor, which make_shared cannot reach, so it calls new directly; CMControlPoint overrides
 * copy to carry its own fields.
 */
#include "MapData/CMPoint.h"

#include "MapData/Description.h"

namespace plexa {

CMPoint::CMPoint(float x, float y, int32_t floorLevel)
    : x_(x)
    , y_(y)
    , floorLevel_(floorLevel)
{
}

std::shared_ptr<CMPoint> CMPoint::pointWithX(float x, float y)
{
    return std::make_shared<CMPoint>(x, y);
}

std::shared_ptr<CMPoint> CMPoint::pointWithX(float x, float y, int32_t floorLevel)
{
    return std::make_shared<CMPoint>(x, y, floorLevel);
}

std::shared_ptr<CMPoint> CMPoint::copy() const
{
    return std::shared_ptr<CMPoint>(new CMPoint(*this));
}

std::string CMPoint::description() const
{
    return formatString("CMPoint: %p, x: %7.7f, y: %7.7f", static_cast<const void*>(this), x_, y_);
}

} // namespace plexa
