#include "MapController/GraphProcessor/BasketEssence.h"
#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"

#include "TestSupport.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A walkway point (or any other type) linked to `siblings`.
std::string point(int id, const std::vector<int>& siblings, const std::string& type = "normal")
{
    std::string xml = "<point id=\"" + std::to_string(id) + "\" x=\"0.5\" y=\"0.5\" type=\"" + type + "\"><siblings>";
    for (const int sibling : siblings)
        xml += "<sibling id=\"" + std::to_string(sibling) + "\"/>";
    return xml + "</siblings></point>";
}

// A section entrance serving the ids in `locid` (maps of version other than 1.0)
// and `sublocid` (version 1.0), each a comma-separated list.
std::string entrance(int id, const std::string& locid, const std::string& sublocid = "")
{
    return "<point id=\"" + std::to_string(id) + "\" x=\"0.5\" y=\"0.5\" type=\"sub-loc-entrance\" locid=\"" + locid
        + "\" sublocid=\"" + sublocid + "\"/>";
}

std::string floorXml(int level, const std::string& points)
{
    return "<floor level=\"" + std::to_string(level) + "\"><control-points>" + points + "</control-points></floor>";
}

std::shared_ptr<CMapMetaData> map(const std::vector<std::string>& floors, const std::string& version = "2.0")
{
    std::string body = "<floors>";
    for (const auto& floor : floors)
        body += floor;
    return test::parseMap(test::mapXml(body + "</floors>", version));
}

// A product stocked in sections with these `location` ids (`sublocation` 0).
std::shared_ptr<FMProduct> productAt(int64_t idn, const std::vector<int64_t>& locations)
{
    FMProduct::Sections sections;
    for (const int64_t location : locations)
        sections.push_back(std::make_shared<FMSection>(0, location));
    return std::make_shared<FMProduct>(idn, "product " + std::to_string(idn), sections);
}

std::shared_ptr<FMShoppingList> listOf(const std::vector<std::shared_ptr<FMProduct>>& products,
                                       const std::vector<bool>& checked = {})
{
    auto list = std::make_shared<FMShoppingList>();
    for (size_t i = 0; i < products.size(); ++i)
        list->items().push_back(FMShoppingListItem::itemWithProduct(products[i], i < checked.size() && checked[i]));
    return list;
}

std::vector<int32_t> productIds(const std::vector<CBProduct>& entries)
{
    std::vector<int32_t> ids;
    for (const auto& entry : entries)
        ids.push_back(entry.productId);
    return ids;
}

TEST(CBasketManager, MapVersionChoosesWhichIdsTieSectionsToEntrances)
{
    // Entrance 10 serves 20 under both lists and entrance 11 serves 30 under both;
    // the product's `sublocation` is 30 and its `location` 20. So version 1.0 must
    // reach point 2 through section 30 and every other version point 1 through 20.
    const std::string floor = floorXml(1, entrance(10, "20", "20") + entrance(11, "30", "30")
                                              + point(1, {10}) + point(2, {11}));
    auto product = std::make_shared<FMProduct>(5, "milk", FMProduct::Sections{std::make_shared<FMSection>(30, 20)});

    struct Case {
        const char* version;
        int point;
        int32_t section;
    };
    const Case cases[] = {
        {"1.0", 2, 30},
        {"1", 2, 30},
        {"2.0", 1, 20},
        {"1.5", 1, 20},
        {"0.9", 1, 20},
        {"", 1, 20}, // unreadable: version 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CBasketManager basket(map({floor}, c.version), listOf({product}));
        EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(c.point));
        EXPECT_EQ(basket.BuyProductsForPoint(c.point), 1);
        EXPECT_EQ(basket.productStates().at(5), (CBProduct{5, c.section, true}));
    }

    const auto nan = map({floor}, "1.0");
    nan->setVersion(std::nanf(""));
    CBasketManager basket(nan, listOf({product}));
    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(1));
}

TEST(CBasketManager, ProductInTwoSectionsIsCollectedAtTheFirstPointReached)
{
    // Milk (1) is stocked in sections 20 and 21; point 1 serves 20, point 2 serves 21.
    const auto store = map({floorXml(1, entrance(10, "20") + entrance(11, "21") + point(1, {10}) + point(2, {11}))});
    const auto milk = productAt(1, {20, 21});

    {
        SCOPED_TRACE("point 1 offers nothing else");
        ShoppingListRouterHelper helper(store, listOf({milk}));
        EXPECT_THAT(helper.getRoutePointIDs(), ElementsAre(1, 2));
        EXPECT_TRUE(helper.includeToRoutePointWithID(2));
        EXPECT_FALSE(helper.includeToRoutePointWithID(1));
        EXPECT_TRUE(helper.basket()->BoughtProductsForPoint(1));
        EXPECT_THAT(helper.getRoutePointIDs(), IsEmpty());
        EXPECT_THAT(helper.getRoutedSublocations(), ElementsAre(21));
        EXPECT_EQ(helper.basket()->productStates().at(1), (CBProduct{1, 21, true}));
    }
    {
        SCOPED_TRACE("point 1 also offers bread");
        const auto bread = productAt(2, {20});
        ShoppingListRouterHelper helper(store, listOf({milk, bread}));
        EXPECT_TRUE(helper.includeToRoutePointWithID(2));
        EXPECT_THAT(helper.getRoutePointIDs(), ElementsAre(1));
        EXPECT_TRUE(helper.includeToRoutePointWithID(1));
        EXPECT_EQ(helper.basket()->boughtCount(), 2); // bread only, milk was not bought twice
        EXPECT_THAT(helper.getRoutedSublocations(), ElementsAre(21, 20));
        EXPECT_FALSE(helper.includeToRoutePointWithID(1));
    }
}

TEST(CBasketManager, CheckedProductLeavesItsPointsOnlyWhenTheyOfferNothingElse)
{
    // Milk (checked in the list) is in section 20, served at points 1 and 2; bread in
    // section 21, served at point 2 only.
    const auto store = map({floorXml(1, entrance(10, "20") + entrance(11, "21")
                                            + point(1, {10}) + point(2, {11, 10}))});
    const auto milk = productAt(1, {20});
    const auto bread = productAt(2, {21});
    const auto list = listOf({milk, bread}, {true, false});

    CBasketManager basket(store, list);
    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(2));
    EXPECT_TRUE(basket.BoughtProductsForPoint(1));
    EXPECT_FALSE(basket.BoughtProductsForPoint(2));
    EXPECT_FALSE(basket.BoughtAllProducts());

    EXPECT_EQ(basket.BuyProductsForPoint(2), 1);
    EXPECT_TRUE(basket.BoughtAllProducts());
    EXPECT_EQ(basket.productStates().at(1).sectionId, -1); // never bought at a point
    EXPECT_FALSE(list->isProductBought(bread)); // the basket keeps its states to itself

    EXPECT_TRUE(basket.UncheckAllProducts());
    EXPECT_FALSE(basket.BoughtAllProducts());
    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(1, 2));
}

TEST(CBasketManager, BuyingAtAPointCountsEachProductOnceAndOnlyTheFirstTime)
{
    // Point 1 reaches section 21 before 20; milk is in both, bread in 20.
    const auto store = map({floorXml(1, entrance(10, "20") + entrance(11, "21") + point(1, {11, 10}))});
    CBasketManager basket(store, listOf({productAt(1, {20, 21}), productAt(2, {20})}));

    const auto offered = basket.GetProductsForPoint(1);
    EXPECT_THAT(productIds(offered), ElementsAre(1, 1, 2));
    EXPECT_EQ(offered[0], (CBProduct{1, 21, false}));

    EXPECT_EQ(basket.BuyProductsForPoint(1), 2);
    EXPECT_EQ(basket.BuyProductsForPoint(1), 0);
    EXPECT_EQ(basket.BuyProductsForPoint(99), 0); // offers nothing
    EXPECT_TRUE(basket.BoughtProductsForPoint(99));
    EXPECT_EQ(basket.boughtCount(), 2);
    EXPECT_EQ(basket.productStates().at(1).sectionId, 21); // through the point's first entry
    EXPECT_EQ(basket.productStates().at(2).sectionId, 20);
    EXPECT_THAT(basket.GetRoutedSublocations(), ElementsAre(21, 20));
    // The entries themselves are not marked; only the states are.
    EXPECT_EQ(basket.GetProductsForPoint(1), offered);
}

TEST(CBasketManager, RoutedSectionsLoseRepeatsAndSurviveARefill)
{
    // Section 7 is served at point 1, section 3 at point 2.
    const auto store = map({floorXml(1, entrance(10, "7") + entrance(11, "3") + point(1, {10}) + point(2, {11}))});
    CBasketManager basket(store, listOf({productAt(1, {7}), productAt(2, {7}), productAt(3, {3})}));
    EXPECT_EQ(basket.BuyProductsForPoint(1), 2);
    EXPECT_EQ(basket.BuyProductsForPoint(2), 1);
    EXPECT_EQ(basket.boughtCount(), 3);

    // A refill starts the products and the count afresh but keeps the sections visited.
    basket.fillData(store, listOf({productAt(4, {7})}));
    EXPECT_EQ(basket.boughtCount(), 0);
    EXPECT_EQ(basket.BuyProductsForPoint(1), 1);
    EXPECT_THAT(basket.routedSublocations(), ElementsAre(7, 7, 3, 7));

    EXPECT_THAT(basket.GetRoutedSublocations(), ElementsAre(7, 3, 7));
    EXPECT_THAT(basket.routedSublocations(), ElementsAre(7, 3, 7));

    basket.clearData();
    EXPECT_THAT(basket.routedSublocations(), IsEmpty());
    EXPECT_THAT(basket.pointProducts(), IsEmpty());
    EXPECT_THAT(basket.productStates(), IsEmpty());
    EXPECT_EQ(basket.boughtCount(), 1); // clearing does not reset the count
    EXPECT_TRUE(basket.BoughtAllProducts());

    basket.UpdateShoppingList(store, listOf({productAt(5, {3})}));
    EXPECT_EQ(basket.boughtCount(), 0);
    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(2));
}

TEST(CBasketManager, PointSeesEntrancesOfItsOwnAndEarlierFloorsOnly)
{
    // Floors in file order: the level-2 floor comes first. Each floor has an entrance
    // and a point that lists both entrances as siblings.
    const auto store = map({
        floorXml(2, entrance(10, "20") + point(1, {10, 30})),
        floorXml(1, entrance(30, "40") + point(2, {10, 30})),
    });
    CBasketManager basket(store, listOf({productAt(1, {20}), productAt(2, {40})}));

    EXPECT_THAT(productIds(basket.GetProductsForPoint(1)), ElementsAre(1));
    EXPECT_THAT(productIds(basket.GetProductsForPoint(2)), ElementsAre(1, 2));
}

TEST(CBasketManager, RoutePointsAscendOnceEachWhateverTheLinks)
{
    // Points in file order 9, 3, 7: 9 lists entrance 10 twice, 7 reaches section 20
    // through two entrances, 4 is a stairs point (it stands twice in the floor's list),
    // 5 links only to an entrance nothing is stocked at.
    const auto store = map({floorXml(1, entrance(10, "20") + entrance(11, "20,21") + entrance(12, "99")
                                            + point(9, {10, 10}) + point(3, {11}) + point(7, {10, 11})
                                            + point(4, {11}, "stairs") + point(5, {12}))});
    CBasketManager basket(store, listOf({productAt(1, {20}), productAt(2, {21})}));

    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(3, 4, 7, 9));
    EXPECT_THAT(productIds(basket.GetProductsForPoint(4)), ElementsAre(1, 2, 1, 2));

    // Milk bought at 9 leaves the points that also offer cheese (2).
    EXPECT_EQ(basket.BuyProductsForPoint(9), 1);
    EXPECT_THAT(basket.GetRoutePointIds(), ElementsAre(3, 4, 7));
}

TEST(CBasketManager, RepeatedProductIdKeepsTheLastState)
{
    // Two product objects share an id once cut to 32 bits; both are stocked, and the
    // product's state is the one read last.
    const int64_t wide = (int64_t(1) << 32) + 1;
    struct Case {
        int64_t secondIdn;
        bool firstChecked, secondChecked;
        bool bought;
    };
    const Case cases[] = {
        {1, true, false, false},
        {1, false, true, true},
        {wide, true, false, false},
        {wide, false, true, true},
    };
    const auto store = map({floorXml(1, entrance(10, "20,21") + point(1, {10}))});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.secondIdn << " " << c.firstChecked << c.secondChecked);
        // Section 2^32 + 21 ties to entrance id 21 once cut.
        CBasketManager basket(store, listOf({productAt(1, {20}), productAt(c.secondIdn, {wide + 20})},
                                            {c.firstChecked, c.secondChecked}));
        ASSERT_EQ(basket.productStates().size(), 1u);
        EXPECT_EQ(basket.productStates().at(1), (CBProduct{1, -1, c.bought}));
        EXPECT_THAT(productIds(basket.GetProductsForPoint(1)), ElementsAre(1, 1));
        EXPECT_EQ(basket.BoughtProductsForPoint(1), c.bought);
    }
}

TEST(CBasketManager, MissingPiecesTieNothing)
{
    const auto store = map({floorXml(1, entrance(10, "20") + point(1, {10}))});
    auto list = listOf({productAt(1, {20})});
    list->items().push_back(nullptr);
    list->items().push_back(FMShoppingListItem::itemWithProduct(nullptr, true));
    list->items().push_back(FMShoppingListItem::itemWithProduct(
        std::make_shared<FMProduct>(2, "no sections", FMProduct::Sections{nullptr}), false));

    CBasketManager withNulls(store, list);
    EXPECT_THAT(withNulls.GetRoutePointIds(), ElementsAre(1));
    EXPECT_EQ(withNulls.productStates().size(), 2u);
    EXPECT_EQ(withNulls.BuyProductsForPoint(1), 1);
    EXPECT_FALSE(withNulls.BoughtAllProducts()); // product 2 is nowhere to be had

    CBasketManager noMap(nullptr, list);
    EXPECT_THAT(noMap.GetRoutePointIds(), IsEmpty());
    EXPECT_EQ(noMap.productStates().size(), 2u);

    CBasketManager noList(store, nullptr);
    EXPECT_THAT(noList.productStates(), IsEmpty());
    EXPECT_TRUE(noList.BoughtAllProducts());
}

TEST(ShoppingListRouterHelper, WithoutABasketItOffersNothingAndVetoesNothing)
{
    const auto store = map({floorXml(1, entrance(10, "20") + point(1, {10}))});
    const auto noFloors = map({});
    struct Case {
        const char* name;
        std::shared_ptr<const CMapMetaData> map;
        std::shared_ptr<FMShoppingList> list;
    };
    const Case cases[] = {
        {"empty list", store, listOf({})},
        {"no list", store, nullptr},
        {"map without floors", noFloors, listOf({productAt(1, {20})})},
        {"no map", nullptr, listOf({productAt(1, {20})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShoppingListRouterHelper helper(c.map, c.list);
        EXPECT_EQ(helper.basket(), nullptr);
        EXPECT_THAT(helper.getRoutePointIDs(), IsEmpty());
        for (const int id : {1, 10, 99, -1})
            EXPECT_TRUE(helper.includeToRoutePointWithID(id)) << id;
        EXPECT_THAT(helper.getRoutedSublocations(), IsEmpty());
    }

    // With a basket, a point without products is passed over and the one that has
    // them is kept the first time only.
    ShoppingListRouterHelper helper(store, listOf({productAt(1, {20})}));
    ASSERT_NE(helper.basket(), nullptr);
    IRouterHelper& asInterface = helper;
    EXPECT_FALSE(asInterface.includeToRoutePointWithID(99));
    EXPECT_TRUE(asInterface.includeToRoutePointWithID(1));
    EXPECT_FALSE(asInterface.includeToRoutePointWithID(1));
}

} // namespace
} // namespace plexa
