#pragma once

#include "FloorPicture.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plexa::authoring {

// Everything a bundle is written from, whoever made it: the store's ids and place on
// the globe, per floor its size, outlines, control points and picture, and the files
// that go beside project.xml. Positions are in pixels of the floor's background at zoom
// level 1.
struct BundlePlan {
    struct Section {
        std::vector<Point> outline;
        // The ids its sub-location entrances carry (locid, sublocid, mapid).
        int32_t locationId = 0;
        int32_t subLocationId = 0;
        int32_t mapLocationId = 0;
    };

    struct ControlPoint {
        int32_t id = 0;
        Point position;
        int32_t type = 0; // MPointType
        bool entrance = false;
        bool exit = false;
        std::vector<int32_t> siblings;
        std::vector<int32_t> counterparts;
        int section = -1; // for a sub-location entrance, its index in Floor::sections
    };

    struct Floor {
        int32_t level = 0;
        std::string name;
        Size size;
        std::vector<Point> wall; // the building's outline; none when empty
        std::vector<Section> sections;
        std::vector<ControlPoint> controlPoints;
        std::shared_ptr<const FloorPicture> picture;
    };

    // Corners of the floors on the globe, in decimal degrees.
    struct Corner {
        const char* position; // "lt", "rt", "lb", "rb"
        double latitude = 0;
        double longitude = 0;
    };

    int32_t storeId = 0;
    float northOrientation = 0;
    std::vector<Corner> corners;
    std::vector<Floor> floors;
    // Written at the bundle's root beside project.xml: name and bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

} // namespace plexa::authoring
