/*
 * Checks the router and its graph container against small hand-written maps. Each map is a floor
 * written as XML, parsed, wrapped in a bundle and handed to Router::initWithMapBundle. A test then
 * sets points or a shopping list, calls calculate, and compares the ids along getRoute and the
 * sections from getRoutedSublocations with what the layout gives. Other cases cover a map without
 * floors, null bundles, metadata removed after the graph was built, and a point whose id is -1,
 * which must act like any other point.
 */
#include "MapController/GraphProcessor/Router.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One aisle on one floor: entrance 1 — 2 — 3 — exit 4, linked both ways; section 7's
// entrance (10) hangs off point 2, section 3's (11) off point 3.
std::string aisle(bool withEntrance)
{
    // The attribute is spliced into point 1's XML. Without it, point 1 keeps its mall-entrance
    // type but marks no default entrance, which the "no entrance" case and
    // NothingToRouteGivesNoRoute depend on.
    const std::string entrance = withEntrance ? R"( entrance="true")" : "";
    return test::mapXml(R"(<floors><floor level="1"><background-image width="1000" height="1000"/><control-points>
        <point id="1" x="0.1" y="0.5" type="mall-entrance")" + entrance + R"(><siblings><sibling id="2"/></siblings></point>
        <point id="2" x="0.3" y="0.5" type="normal"><siblings><sibling id="1"/><sibling id="3"/><sibling id="10"/></siblings></point>
        <point id="3" x="0.6" y="0.5" type="normal"><siblings><sibling id="2"/><sibling id="4"/><sibling id="11"/></siblings></point>
        <point id="4" x="0.9" y="0.5" type="mall-entrance" exit="true"><siblings><sibling id="3"/></siblings></point>
        <point id="10" x="0.3" y="0.4" type="sub-loc-entrance" locid="7" sublocid="70"/>
        <point id="11" x="0.6" y="0.4" type="sub-loc-entrance" locid="3" sublocid="30"/>
        </control-points></floor></floors>)");
}

std::shared_ptr<MapBundle> bundleOf(const std::string& xml)
{
    // The router and the test share this bundle, so the test can look up the same control point
    // objects the router routes over.
    return std::make_shared<MapBundle>(test::parseMap(xml), "/nonexistent", false);
}

// Reduces a route to its point ids so that whole routes compare against plain vectors.
std::vector<int32_t> ids(const Router::ControlPoints& points)
{
    std::vector<int32_t> result;
    for (const auto& point : points)
        result.push_back(point->ident());
    return result;
}

std::shared_ptr<FMProduct> productAt(int64_t id, int64_t location)
{
    // A product stocked in one section at `location`. getRoutedSublocations reports that location
    // number, for example 3 for bread hanging off point 3.
    return std::make_shared<FMProduct>(id, "", FMProduct::Sections {std::make_shared<FMSection>(0, location)});
}

TEST(Router, ShoppingRouteCollectsEachSectionOnTheWayFromEntranceToExit)
{
    struct Case {
        const char* name;
        bool withEntrance;
        bool breadChecked;
        std::vector<int32_t> route;
        std::vector<int> sections;
    };
    // With bread (location 3) bought, only location 7 at point 10 is still wanted. The route still
    // runs 1-2-3-4 because it goes from the entrance to the exit.
    const Case cases[] = {
        {"both products", true, false, {1, 2, 3, 4}, {7, 3}},
        {"bread already bought", true, true, {1, 2, 3, 4}, {7}},
        // No entrance: the route starts at the first point with something to collect,
        // whose products the walk never asks for.
        {"no entrance", false, false, {2, 3, 4}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto router = Router::initWithMapBundle(bundleOf(aisle(c.withEntrance)));
        auto list = std::make_shared<FMShoppingList>();
        const auto bread = productAt(1, 3);
        list->addProduct(bread);
        list->addProduct(productAt(2, 7));
        if (c.breadChecked)
            list->buyProduct(bread);
        router->setShoppingList(list);
        router->calculate();
        EXPECT_EQ(ids(router->getRoute()), c.route);
        EXPECT_EQ(router->getRoutedSublocations(), c.sections);
    }
}

TEST(Router, PointRoutesUseTheDefaultEntranceAndExit)
{
    const auto bundle = bundleOf(aisle(true));
    const auto router = Router::initWithMapBundle(bundle);
    // Passing point 3 twice shows that setPoints keeps one entry per id.
    router->setPoints({bundle->controlPointWithId(3), bundle->controlPointWithId(3)});
    EXPECT_EQ(router->points().size(), 1u); // a set, by id
    router->calculate();
    EXPECT_THAT(ids(router->getRoute()), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(router->start()->ident(), 1);
    EXPECT_EQ(router->finish()->ident(), 4);

    // A second calculate without clearing appends a second full walk instead of replacing the
    // first.
    router->calculate(); // routes accumulate
    EXPECT_THAT(ids(router->getRoute()), ElementsAre(1, 2, 3, 4, 1, 2, 3, 4));
}

TEST(Router, NothingToRouteGivesNoRoute)
{
    // No points and no entrance: no start can be chosen.
    const auto router = Router::initWithMapBundle(bundleOf(aisle(false)));
    router->calculate();
    EXPECT_THAT(router->getRoute(), IsEmpty());

    // A map without floors has no graph at all.
    const auto empty = Router::initWithMapBundle(bundleOf(test::mapXml("")));
    // With no floors the container exists but has no processor, and calculate below must then
    // leave the route empty.
    EXPECT_EQ(empty->graphContainer()->graphProcessor(), nullptr);
    empty->setShoppingList(std::make_shared<FMShoppingList>());
    empty->calculate();
    EXPECT_THAT(empty->getRoute(), IsEmpty());

    // A null bundle gives a null router and a null container rather than objects without a map.
    EXPECT_EQ(Router::initWithMapBundle(nullptr), nullptr);
    EXPECT_EQ(GraphContainer::initWithMapBundle(nullptr), nullptr);
}

// Ids are any 32-bit numbers: one that happens to be -1 is a point like any other, and
// does not stand for "no exit".
TEST(Router, APointWithIdMinusOneIsAnOrdinaryPoint)
{
    // Id 9 is the control run: the same map must behave identically whether the dangling point's
    // id is -1 or 9.
    for (const int odd : {-1, 9}) {
        SCOPED_TRACE(odd);
        const std::string id = std::to_string(odd);
        // 1 - 2 - 3, an entrance and no exit; `odd` leads to 3 and nothing leads back.
        const auto bundle = bundleOf(test::mapXml(R"(<floors><floor level="1"><control-points>
            <point id="1" x="0.1" y="0.5" type="mall-entrance" entrance="true"><siblings><sibling id="2"/></siblings></point>
            <point id="2" x="0.3" y="0.5" type="normal"><siblings><sibling id="1"/><sibling id="3"/></siblings></point>
            <point id="3" x="0.6" y="0.5" type="normal"><siblings><sibling id="2"/></siblings></point>
            <point id=")" + id + R"(" x="0.9" y="0.5" type="normal"><siblings><sibling id="3"/></siblings></point>
            </control-points></floor></floors>)"));
        const auto router = Router::initWithMapBundle(bundle);
        // No point here carries an exit attribute, so neither -1 nor 9 may be reported as a
        // default exit.
        EXPECT_FALSE(router->graphContainer()->graphProcessor()->hasDefaultExit());
        router->setPoints({bundle->controlPointWithId(2), bundle->controlPointWithId(3)});
        router->setStart(bundle->controlPointWithId(1));
        // Start and finish are set by hand because the map has no default exit to fall back on.
        router->setFinish(bundle->controlPointWithId(3));
        router->calculate();
        EXPECT_THAT(ids(router->getRoute()), ElementsAre(1, 2, 3));
    }
}

TEST(Router, MetadataTakenFromTheBundleLeavesTheRouterWorking)
{
    const auto bundle = bundleOf(aisle(true));
    const auto router = Router::initWithMapBundle(bundle);
    const auto three = bundle->controlPointWithId(3);
    // Metadata is dropped after construction, so the router keeps a built graph whose points can
    // no longer be looked up.
    bundle->setMapMetadata(nullptr);
    router->tryToSetStartAndEndPoints();
    EXPECT_EQ(router->start(), nullptr);

    // The graph was built before, but the route's points come from the metadata: the
    // route is empty, not a crash.
    router->setPoints({three});
    router->calculate();
    // With no entrance to take, the router uses the only requested point as the start.
    EXPECT_EQ(router->start(), three);
    EXPECT_THAT(router->getRoute(), IsEmpty());
    router->setShoppingList(std::make_shared<FMShoppingList>());
    router->calculate();
    EXPECT_THAT(router->getRoute(), IsEmpty());
}

TEST(GraphContainer, RecordsTheFirstEntranceAndExitFloorByFloor)
{
    const auto bundle = bundleOf(test::mapXml(R"(<floors>
        <floor level="1"><control-points><point id="5" x="0" y="0" type="mall-entrance" exit="true"/></control-points></floor>
        <floor level="2"><control-points><point id="6" x="0" y="0" type="mall-entrance" entrance="true" exit="true"/>
            <point id="7" x="0" y="0" type="mall-entrance" entrance="true"/></control-points></floor>
        </floors>)"));
    const auto container = GraphContainer::initWithMapBundle(bundle);
    ASSERT_NE(container->graphProcessor(), nullptr);
    // The test expects floors to be scanned in order and the first match of each kind kept. Point
    // 6 on floor 2 is the first entrance and point 5 on floor 1 the first exit; the later matches
    // (6 as an exit, 7 as an entrance) are ignored.
    EXPECT_EQ(container->graphProcessor()->defaultEntranceId(), 6);
    EXPECT_EQ(container->graphProcessor()->defaultExitId(), 5);

    // An entrance whose id is -1 is found like any other.
    const auto minusOne = GraphContainer::initWithMapBundle(bundleOf(test::mapXml(R"(<floors>
        <floor level="1"><control-points><point id="-1" x="0" y="0" type="mall-entrance" entrance="true"/></control-points></floor>
        <floor level="2"><control-points><point id="8" x="0" y="0" type="mall-entrance" entrance="true"/></control-points></floor>
        </floors>)")));
    EXPECT_TRUE(minusOne->graphProcessor()->hasDefaultEntrance());
    EXPECT_EQ(minusOne->graphProcessor()->defaultEntranceId(), -1);
    EXPECT_FALSE(minusOne->graphProcessor()->hasDefaultExit());
}

} // namespace
} // namespace plexa
