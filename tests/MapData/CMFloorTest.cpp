/*
 * Tests for a floor's zoom levels and its point lists. The levels are derived from the map height
 * alone, are kept in strictly descending order as levels are added, and
 * nearestMapZoomForCurrentZoom picks from them. The list tests show that a stairs point also
 * enters the control-point list, that null is ignored and that lookups by ident return the
 * earliest match.
 */
#include "MapData/CMFloor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(CMFloorZoomLevels, FreshFloorHasNoLevels)
{
    CMFloor floor;
    // A fresh floor already reports a maximum of 4 but has no levels, and the nearest zoom then
    // comes back as 0.
    EXPECT_EQ(floor.maxZoomLevel(), 4.0f);
    EXPECT_EQ(floor.zoomLevelsCount(), 0);
    EXPECT_THAT(floor.availableZoomLevels(), IsEmpty());
    EXPECT_EQ(floor.nearestMapZoomForCurrentZoom(3.0f), 0.0f);
}

TEST(CMFloorZoomLevels, LevelsFollowTheHeightOnly)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double width, height;
        std::vector<float> levels;
    };
    const Case cases[] = {
        {4096, 2048, {4, 2, 1}},
        {100, 1025, {4, 2, 1}},
        {9000, 1024, {2, 1}},
        {9000, 512, {1}},
        {10, 0, {1}},
        {10, -5000, {1}},
        {10, inf, {1}}, // not a number we can use: counts as 0
        {10, std::numeric_limits<double>::quiet_NaN(), {1}},
    };
    // Height 1024 stops at level 2 while 1025 reaches 4, and 512 gives only 1; widths from 10 to
    // 9000 make no difference, and zero, negative, infinite and NaN heights all give the single
    // level 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CMFloor floor;
        floor.setMapSize({c.width, c.height});
        EXPECT_THAT(floor.availableZoomLevels(), ElementsAreArray(c.levels));
        EXPECT_EQ(floor.zoomLevelsCount(), int32_t(c.levels.size()));
        EXPECT_EQ(floor.maxZoomLevel(), c.levels.front());
    }
}

TEST(CMFloorZoomLevels, HugeHeightStopsAtTheLevelLimit)
{
    CMFloor floor;
    floor.setMapSize({1, 3e38});
    EXPECT_EQ(floor.availableZoomLevels().size(), CMFloor::kMaxZoomLevels);
    EXPECT_EQ(floor.zoomLevelsCount(), int32_t(CMFloor::kMaxZoomLevels));
    // The top level, 2147483648, is 2 to the power 31, reached once the level limit stops the
    // doubling.
    EXPECT_EQ(floor.maxZoomLevel(), 2147483648.0f);
}

TEST(CMFloorZoomLevels, InsertKeepsStrictlyDescendingWithoutNearDuplicates)
{
    struct Case {
        float added;
        std::vector<float> levels;
    };
    const Case cases[] = {
        {2.005f, {4, 2, 1}},
        {2.01f, {4, 2, 1}}, // 2.01f lies 0.0099999905 above 2
        {2.02f, {4, 2.02f, 2, 1}},
        {3.0f, {4, 3, 2, 1}},
        {8.0f, {8, 4, 2, 1}},
        {0.5f, {4, 2, 1, 0.5f}},
        {1.0f, {4, 2, 1}},
    };
    // Within 0.01 of an existing level counts as a duplicate and is dropped, as 2.005, 2.01 and an
    // exact 1.0 show, while 2.02 is inserted in order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        CMFloor floor;
        floor.setMapSize({100, 2048});
        floor.addFloorZoomLevel(c.added);
        EXPECT_THAT(floor.availableZoomLevels(), ElementsAreArray(c.levels));
        // The count and the maximum keep their height-derived values even when an added level
        // lengthens the list or goes above 4, as 8 does.
        EXPECT_EQ(floor.zoomLevelsCount(), 3);
        EXPECT_EQ(floor.maxZoomLevel(), 4.0f);
    }
}

TEST(CMFloorZoomLevels, NearestMapZoomIsTheFirstLevelStrictlyBelow)
{
    CMFloor floor;
    floor.setMapSize({100, 2048});
    const std::pair<float, float> cases[] = {{5, 4}, {4, 2}, {3, 2}, {2, 1}, {1.5f, 1}, {1, 1}, {0.5f, 1}};
    // The first level strictly below the current zoom is chosen, so exactly 4 gives 2; with none
    // below, as at 1 or 0.5, the lowest level, 1, comes back.
    for (const auto& [current, expected] : cases)
        EXPECT_EQ(floor.nearestMapZoomForCurrentZoom(current), expected) << current;
}

TEST(CMFloorZoomLevels, AvailableLevelsIsACopy)
{
    CMFloor floor;
    floor.setMapSize({100, 2048});
    auto levels = floor.availableZoomLevels();
    // Clearing the returned vector leaves the floor's own three levels untouched.
    levels.clear();
    EXPECT_EQ(floor.availableZoomLevels().size(), 3u);
}

TEST(CMFloorLists, StairsStandTwiceAndLookupsFindTheFirst)
{
    CMFloor floor;
    auto stairs = std::make_shared<CMControlPoint>();
    stairs->setIdent(4);
    auto first = std::make_shared<CMControlPoint>();
    first->setIdent(9);
    auto second = std::make_shared<CMControlPoint>();
    second->setIdent(9);
    floor.addControlPoint(stairs);
    // Adding as stairs also appends to the control points, so this point appears there twice.
    floor.addStairsPoint(stairs);
    floor.addControlPoint(first);
    floor.addControlPoint(second);
    // The null point is ignored and does not appear in the list.
    floor.addControlPoint(nullptr);

    EXPECT_THAT(floor.controlPoints(), ElementsAre(stairs, stairs, first, second));
    EXPECT_THAT(floor.stairs(), ElementsAre(stairs));
    // Two points share ident 9, and the lookup returns the one added first.
    EXPECT_EQ(floor.controlPointWithId(9), first);
    EXPECT_EQ(floor.controlPointWithId(5), nullptr);
}

} // namespace
} // namespace plexa
