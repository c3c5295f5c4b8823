/*
 * Computes the degree box of the venue by growing one optional box over the outer ring of each
 * level, unit and fixture outline. Openings and anchors do not count.
 */
#include "ImdfVenue.h"

#include <algorithm>

namespace plexa::authoring {

std::optional<ImdfVenue::Bounds> ImdfVenue::bounds() const
{
    std::optional<Bounds> box;
    const auto extend = [&](const MultiPolygon& outline) {
        for (const Polygon& polygon : outline)
            for (const LonLat& point : polygon.outer()) {
                // The first point seeds the box, so a venue with no outline gets no box.
                if (!box)
                    box = Bounds {point.x(), point.y(), point.x(), point.y()};
                box->west = std::min(box->west, point.x());
                box->east = std::max(box->east, point.x());
                box->south = std::min(box->south, point.y());
                box->north = std::max(box->north, point.y());
            }
    };
    for (const Level& level : levels)
        extend(level.outline);
    for (const Unit& unit : units)
        extend(unit.outline);
    for (const Fixture& fixture : fixtures)
        extend(fixture.outline);
    return box;
}

} // namespace plexa::authoring
