/*
 * Tests MapBundle's queries over parsed metadata, and its recycle rules. The kStore map lists
 * floors out of level order, repeats level 1 and reuses point id 12. This pins down the rules: a
 * single-floor query takes the first floor of a level, point and entrance searches go through
 * floors in document order, and distance ties go to the point found first. The recycle test uses
 * temporary folders to show that the third constructor argument alone decides whether the root is
 * deleted, and that the deletion stays inside that root.
 */
#include "MapData/MapBundle.h"

#include "TestSupport.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Floors 3, 1 and 1 again (a second floor with the same level), with sub-location
// entrances whose id lists overlap on purpose.
const char* kStore = R"(
  <floors>
    <floor level="3" name="Top">
      <control-points>
        <point id="30" x="0.5" y="0.5" type="normal" locid="1" sublocid="1" mapid="1"/>
        <point id="31" x="0.5" y="0.5" type="sub-loc-entrance" locid="1" sublocid="2,3" mapid="4"/>
      </control-points>
    </floor>
    <floor level="1" name="Ground">
      <control-points>
        <point id="10" x="0.1" y="0.1" type="mall-entrance" exit="true"/>
        <point id="11" x="0.2" y="0.2" type="mall-entrance" entrance="true"/>
        <point id="12" x="0.3" y="0.4" type="sub-loc-entrance" locid="1" sublocid="1" mapid="1"/>
        <point id="13" x="0.5" y="0.4" type="sub-loc-entrance" locid="5" sublocid="3" mapid="5"/>
      </control-points>
    </floor>
    <floor level="1" name="Ground again">
      <control-points>
        <point id="20" x="0.4" y="0.8" type="sub-loc-entrance" sublocid="9"/>
        <point id="12" x="0.9" y="0.9" type="normal"/>
      </control-points>
    </floor>
  </floors>)";

std::shared_ptr<MapBundle> store()
{
    // The root "/nonexistent" and false suit pure metadata queries: no file is read, and recycling
    // deletes nothing.
    return std::make_shared<MapBundle>(test::parseMap(test::mapXml("<storeid>77</storeid>" + std::string(kStore))),
        "/nonexistent", false);
}

int32_t idOf(const std::shared_ptr<CMControlPoint>& point)
{
    // -999 stands for a null point, so the lookup table below can compare plain integers.
    return point ? point->ident() : -999;
}

TEST(MapBundleQueries, FloorsAreFoundByLevelFirstMatchFirst)
{
    const auto bundle = store();
    EXPECT_EQ(bundle->getStoreID(), 77);
    EXPECT_EQ(bundle->getMapMetadataVersion(), 2.0f);
    EXPECT_EQ(bundle->getFloorCount(), 3u);
    EXPECT_THAT(bundle->getFloorNames(), ElementsAre("Top", "Ground", "Ground again"));
    // Level 1 has two floors; the first in document order, "Ground", is returned.
    EXPECT_EQ(bundle->getFloor(1)->name(), "Ground");
    EXPECT_EQ(bundle->getFloor(2), nullptr);
    EXPECT_TRUE(bundle->isValidFloorLevel(3));
    EXPECT_FALSE(bundle->isValidFloorLevel(0));
    // The lowest level, not the first floor listed, which is level 3.
    EXPECT_EQ(bundle->firstValidFloorLevel(), 1);
    EXPECT_EQ(bundle->controlPointsForFloor(1)->size(), 4u);
    // A missing level gives no value at all, not an empty list.
    EXPECT_FALSE(bundle->controlPointsForFloor(7).has_value());
}

TEST(MapBundleQueries, ControlPointLookups)
{
    const auto bundle = store();
    struct Case {
        const char* query;
        std::shared_ptr<CMControlPoint> found;
        int32_t expected;
    };
    // Every lookup runs while the table is built, before any comparison.
    const Case cases[] = {
        {"id 12 on the first floor that has it", bundle->controlPointWithId(12), 12},
        {"unknown id", bundle->controlPointWithId(99), -999},
        {"sublocation 1 skips the normal point 30", bundle->entranceControlPointForSubLocationId(1), 12},
        {"sublocation 3 first in floor order", bundle->entranceControlPointForSubLocationId(3), 31},
        {"location 5", bundle->entranceControlPointForLocationId(5), 13},
        {"location 1", bundle->entranceControlPointForLocationId(1), 31},
        {"map location 5", bundle->entranceControlPointForMapLocationId(5), 13},
        {"map location 6", bundle->entranceControlPointForMapLocationId(6), -999},
        {"first mall entrance", bundle->firstMallEntrance(), 11},
        {"nearest entrance searches both floors of level 1", bundle->entranceControlPointForPoint({0.42, 0.78}, 1), 20},
        {"equal distances: the first found wins", bundle->entranceControlPointForPoint({0.4f, 0.4f}, 1), 12},
        {"no entrance on the level", bundle->entranceControlPointForPoint({0.5, 0.5}, 2), -999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idOf(c.found), c.expected) << c.query;
    // Point id 12 also exists on "Ground again" at x 0.9; the value 0.3 shows the first floor's
    // point was taken.
    EXPECT_EQ(bundle->controlPointWithId(12)->x(), 0.3f);
}

TEST(MapBundleQueries, EmptyMapAnswersNothing)
{
    MapBundle bundle(std::make_shared<CMapMetaData>(), "/nonexistent", false);
    EXPECT_EQ(bundle.getFloorCount(), 0u);
    EXPECT_THAT(bundle.getFloorNames(), IsEmpty());
    // With no floors, the search for the lowest level keeps its starting value, the int32 maximum.
    EXPECT_EQ(bundle.firstValidFloorLevel(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(bundle.firstMallEntrance(), nullptr);
    EXPECT_FALSE(bundle.validated());
    EXPECT_FALSE(bundle.dummy());
}

TEST(MapBundleRecycle, DeletesOnlyAnExtractedRoot)
{
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string outside = dir.write("outside/keep.png", "x");
    dir.write("extracted/other.txt", "x");
    dir.write("extracted/default/project.xml", "<map-metadata/>");
    // The symlink inside the root leads to a folder outside it. Deleting the root must remove the
    // link without touching keep.png.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "extracted/default/link");
    dir.write("folder/project.xml", "<map-metadata/>");

    {
        MapBundle kept(std::make_shared<CMapMetaData>(), dir / "folder", false);
        // false: recycling leaves the folder in place.
        kept.recycle();
    }
    EXPECT_TRUE(fs::exists(dir.path() / "folder/project.xml"));

    auto bundle = std::make_unique<MapBundle>(std::make_shared<CMapMetaData>(), dir / "extracted/default", true);
    bundle->recycle();
    EXPECT_FALSE(fs::exists(dir.path() / "extracted/default"));
    // Only the root extracted/default goes; its sibling in the extracted folder stays.
    EXPECT_TRUE(fs::exists(dir.path() / "extracted/other.txt"));
    EXPECT_TRUE(fs::exists(outside));
    bundle->recycle(); // nothing left to do
    // The path is still reported after the folder is deleted.
    EXPECT_EQ(bundle->bundlePath(), dir / "extracted/default");

    dir.write("again/x.txt", "x");
    // The assignment destroys the previous, already recycled bundle, which must do nothing more.
    bundle = std::make_unique<MapBundle>(std::make_shared<CMapMetaData>(), dir / "again", true);
    bundle.reset(); // a bundle that ends recycles
    EXPECT_FALSE(fs::exists(dir.path() / "again"));
}

} // namespace
} // namespace plexa
