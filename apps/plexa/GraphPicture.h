#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/MapAudit.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace plexa::tool {

// The map author's view of a floor: its walkway graph drawn over a picture of it. Points
// by type (walkway grey, stairs violet, entrances green, section entrances orange), a
// ring round every point with counterparts on other floors, links as lines, one-way
// links with an arrow head, and the points the problems name in red, their links too.
class GraphPicture {
public:
    // `place` gives the picture's pixel for a map point (fractions of the map's width and
    // height).
    static std::shared_ptr<Image> draw(const Image& picture, const CMFloor& floor,
        const std::function<Point(Point)>& place, double scale, const std::vector<MapProblem>& problems);
};

} // namespace plexa::tool
