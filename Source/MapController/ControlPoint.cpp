/*
 * Constructs control points; the factory wraps the two-argument constructor in a shared pointer.
 */
#include "MapController/ControlPoint.h"

namespace plexa {

ControlPoint::ControlPoint(Point origin, int32_t style)
    : origin_(origin)
    , style_(style)
{
}

std::shared_ptr<ControlPoint> ControlPoint::controlPointWithOrigin(Point origin, int32_t style)
{
    return std::make_shared<ControlPoint>(origin, style);
}

} // namespace plexa
