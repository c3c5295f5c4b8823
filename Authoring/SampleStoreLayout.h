#pragma once

#include "BundlePlan.h"
#include "Platform/Geometry.h"
#include "SampleStoreCatalog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plexa::authoring {

// The plan of a made-up supermarket, floor by floor, in the pixel units of each
// floor's background at zoom level 1: walls, sections with their shelves, checkouts,
// doors and stairs for drawing, and the walkway graph of control points for
// project.xml. Everything follows from the floor count, the floor size and the seed.
//
// Every floor has the same frame: a strip of sections along the back wall, one down
// each side, aisles inside them and a grid of shelf blocks in the middle, with a cross
// aisle between block rows. Floor 1 keeps its front for the entrance, the checkouts
// and the exit; the floors above have another strip of sections there. Stairs take
// the back left corner of every floor of a store with more than one floor. The layout
// is measured in a unit of 1/100 of the floor's shorter side, so a larger floor of the
// same shape is the same store drawn finer, up to the default store's 3072 pixels;
// beyond that the unit stays and the store grows: more aisles, blocks and sections.
class SampleStoreLayout {
public:
    enum class Side { Left, Right, Top, Bottom };

    struct Section {
        Rect rect;
        std::string name;
        size_t category = 0; // index into SampleStoreCatalog::categories()
        unsigned color = 0;  // 0xRRGGBB
        bool alongWall = false;
        Side entranceSide = Side::Bottom; // the side facing the aisle
        // The ids its sub-location entrance carries (locid, sublocid, mapid).
        int32_t locationId = 0;
        int32_t subLocationId = 0;
        int32_t mapLocationId = 0;
    };

    // A control point; its position is in pixels.
    using ControlPoint = BundlePlan::ControlPoint;

    struct Checkout {
        Rect counter;
        int number = 0;
    };

    struct Floor {
        int32_t level = 0;
        std::string name;
        Size size;
        double unit = 0;   // 1/100 of the shorter side, or of 3072 pixels when that is shorter
        Rect outerWall;    // the outside of the walls
        Rect interior;     // the inside of the walls
        std::vector<Section> sections;
        std::vector<Checkout> checkouts;
        std::optional<Rect> stairs;
        std::optional<Rect> entranceDoor;  // gaps in the front wall
        std::optional<Rect> exitDoor;
        std::optional<Rect> cartBay;
        std::vector<ControlPoint> controlPoints; // walkway first, then stairs, then section entrances
    };

    using Corner = BundlePlan::Corner;

    // Floors are numbered 1…floorCount. The arguments are taken as they are; the caller
    // keeps them within the limits that SampleStore checks.
    SampleStoreLayout(int floorCount, uint64_t seed, Size floorSize);

    int32_t storeId() const { return storeId_; }
    float northOrientation() const { return northOrientation_; }
    const std::vector<Corner>& corners() const { return corners_; }
    const std::vector<Floor>& floors() const { return floors_; }

private:
    std::vector<Floor> floors_;
    std::vector<Corner> corners_;
    int32_t storeId_ = 0;
    float northOrientation_ = 0;
};

} // namespace plexa::authoring
