/*
 * Tests for map-data points and metadata: a copied control point is an independent control point,
 * control points compare equal by ident alone, a plain point copies to a plain point, descriptions
 * follow fixed formats, and a map is a dummy only for store ID −1. linkedPoint builds one control
 * point with every list filled, a repeated sibling included.
 */
#include "MapData/CMapMetaData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

std::shared_ptr<CMControlPoint> linkedPoint()
{
    auto point = std::make_shared<CMControlPoint>();
    point->setX(0.25f);
    point->setY(0.75f);
    point->setFloorLevel(2);
    point->setIdent(17);
    point->setPointType(MPointTypeSubLocEntrance);
    // The sibling is added twice to show that duplicates are kept, not merged.
    point->addSibling(1);
    point->addSibling(1);
    point->addCounterpart(2);
    point->addLocation(3);
    point->addSublocation(4);
    point->addMapLocation(5);
    return point;
}

TEST(CMControlPoint, CopyIsAControlPointWithItsOwnLists)
{
    const auto source = linkedPoint();
    // copy() hands back a base pointer, so the cast is what proves the concrete type survived.
    const auto copied = std::dynamic_pointer_cast<CMControlPoint>(source->copy());
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, source);
    EXPECT_EQ(copied->x(), 0.25f);
    EXPECT_EQ(copied->y(), 0.75f);
    EXPECT_EQ(copied->floorLevel(), 2);
    EXPECT_EQ(copied->pointType(), MPointTypeSubLocEntrance);
    EXPECT_THAT(copied->siblings(), ElementsAre(1, 1));
    EXPECT_THAT(copied->counterParts(), ElementsAre(2));
    EXPECT_THAT(copied->locIDs(), ElementsAre(3));
    EXPECT_THAT(copied->subLocIDs(), ElementsAre(4));
    EXPECT_THAT(copied->mapLocIDs(), ElementsAre(5));

    // Changing the copy's lists leaves the source's lists unchanged.
    copied->addSibling(9);
    copied->resetSublocations();
    EXPECT_THAT(source->siblings(), ElementsAre(1, 1));
    EXPECT_THAT(source->subLocIDs(), ElementsAre(4));
}

TEST(CMControlPoint, EqualityIsByIdentOnly)
{
    const auto a = linkedPoint();
    CMControlPoint b;
    b.setIdent(17);
    b.setX(0.9f);
    CMControlPoint c;
    c.setIdent(18);
    // The points differ in position and lists but share ident 17, and that alone makes them equal.
    EXPECT_TRUE(*a == b);
    EXPECT_FALSE(*a == c);
}

TEST(CMPoint, CopyOfAPlainPointIsAPlainPoint)
{
    const auto point = CMPoint::pointWithX(0.5f, 0.125f, 3);
    const auto copied = point->copy();
    EXPECT_EQ(std::dynamic_pointer_cast<CMControlPoint>(copied), nullptr);
    EXPECT_EQ(copied->x(), 0.5f);
    EXPECT_EQ(copied->y(), 0.125f);
    EXPECT_EQ(copied->floorLevel(), 3);
    // Omitting the floor gives floor 0.
    EXPECT_EQ(CMPoint::pointWithX(1, 2)->floorLevel(), 0);
}

TEST(ModelDescriptions, FollowTheLogFormats)
{
    EXPECT_THAT(CMPoint::pointWithX(0.5f, 0.25f)->description(),
        MatchesRegex("CMPoint: 0x[0-9a-f]+, x: 0\\.5000000, y: 0\\.2500000"));
    const std::string point = linkedPoint()->description();
    // The point type appears as its integer value, and x and y are printed with seven decimal
    // places.
    EXPECT_THAT(point, MatchesRegex("CMControlPoint: 0x[0-9a-f]+, floor: 2 type: 5, id: 17, x: 0\\.2500000, "
                                    "y: 0\\.7500000 siblings: .*"));
    // Each list is printed in parentheses, one four-space-indented entry per line, with commas
    // between entries.
    EXPECT_THAT(point, HasSubstr("siblings: (\n    1,\n    1\n), counterparts: (\n    2\n)"));
    EXPECT_THAT(point, HasSubstr("maplocations: (\n    5\n)"));

    CMapMetaData map;
    EXPECT_THAT(map.description(), MatchesRegex("CMapMetaData: 0x[0-9a-f]+, floors: \\(\n\\)"));
}

TEST(CMapMetaData, DummyExactlyForStoreIdMinusOne)
{
    CMapMetaData map;
    EXPECT_FALSE(map.dummy());
    // Only −1 marks a dummy; −2 and the default ID do not.
    map.setStoreID(-1);
    EXPECT_TRUE(map.dummy());
    map.setStoreID(-2);
    EXPECT_FALSE(map.dummy());
}

} // namespace
} // namespace plexa
