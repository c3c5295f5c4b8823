#include "SampleStoreLayout.h"

#include "MapData/MapTypes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace plexa {
namespace {

using authoring::SampleStoreLayout;

// What the floors of `layout` hold of one kind (sections, control points…), together.
template <class Member>
size_t totalOf(const SampleStoreLayout& layout, Member member)
{
    size_t count = 0;
    for (const auto& floor : layout.floors())
        count += (floor.*member).size();
    return count;
}

// The walkway's longest link between two aisle points, in floor units.
double longestWalkwayLink(const SampleStoreLayout::Floor& floor)
{
    std::map<int32_t, const SampleStoreLayout::ControlPoint*> byId;
    for (const auto& point : floor.controlPoints)
        byId[point.id] = &point;
    const auto onAisle = [](const SampleStoreLayout::ControlPoint& point) {
        return point.type != MPointTypeStairs && point.type != MPointTypeSubLocEntrance;
    };
    double longest = 0;
    for (const auto& point : floor.controlPoints) {
        for (const int32_t id : point.siblings) {
            const auto* other = byId.at(id);
            if (onAisle(point) && onAisle(*other)) {
                longest = std::max(longest,
                    std::hypot(point.position.x - other->position.x, point.position.y - other->position.y));
            }
        }
    }
    return longest / floor.unit;
}

// Beyond the default store's size the store grows rather than its scale: the same unit,
// many more sections, and still a walkway point every 5 metres along the aisles, so
// that a large store has the dense walkway of a real one.
TEST(SampleStoreLayout, LargeFloorsGrowTheStoreAndKeepTheWalkwayDense)
{
    const SampleStoreLayout standard(2, 1, {4096, 3072});
    const SampleStoreLayout large(2, 1, {16384, 12288});
    for (const auto* layout : {&standard, &large}) {
        for (const auto& floor : layout->floors()) {
            EXPECT_DOUBLE_EQ(floor.unit, 30.72);
            EXPECT_LE(longestWalkwayLink(floor), 6.5 + 1e-9) << "floor " << floor.level;
        }
    }
    using Floor = SampleStoreLayout::Floor;
    EXPECT_GE(totalOf(large, &Floor::sections), 10 * totalOf(standard, &Floor::sections));
    EXPECT_GE(totalOf(large, &Floor::controlPoints), 10 * totalOf(standard, &Floor::controlPoints));
}

} // namespace
} // namespace plexa
