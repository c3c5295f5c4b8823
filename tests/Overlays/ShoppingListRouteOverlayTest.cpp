#include "../MapController/MapStack.h"
#include "MapController/GraphProcessor/Router.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "ProductFile.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

std::vector<int32_t> idsOf(const std::vector<std::shared_ptr<CMControlPoint>>& points)
{
    std::vector<int32_t> ids;
    for (const auto& point : points)
        ids.push_back(point->ident());
    return ids;
}

// The generated store with every twentieth of its products on the list: about ten
// places on both floors, few enough for the optimal order to be exact, so that any
// router finds the same route for it.
class ShoppingListRouteOverlayTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        list = listOfEvery(20);
    }

    // What a router of its own finds for the list in this order.
    std::pair<std::vector<int32_t>, std::vector<int>> expected(RouteOrder order) const
    {
        const auto router = Router::initWithMapBundle(bundle);
        router->setShoppingList(list);
        router->setOrder(order);
        router->calculate();
        return {idsOf(router->getRoute()), router->getRoutedSublocations()};
    }

    std::pair<std::vector<int32_t>, std::vector<int>> shown(const ShoppingListRouteOverlay& overlay) const
    {
        if (!overlay.pathOverlay())
            return {};
        return {idsOf(overlay.pathOverlay()->route()), overlay.routedSublocations()};
    }

    std::shared_ptr<FMShoppingList> list;
};

TEST_F(ShoppingListRouteOverlayTest, ShowsTheRouteOfTheOrderChosenAndFollowsChangesToTheList)
{
    auto overlay = ShoppingListRouteOverlay::create();
    EXPECT_EQ(overlay->routeOrder(), RouteOrder::greedy);
    overlay->setShoppingList(list);
    overlay->setRouteOrder(RouteOrder::optimal);
    stack->controller->addOverlay(overlay);
    const auto optimal = expected(RouteOrder::optimal);
    EXPECT_EQ(shown(*overlay), optimal);
    ASSERT_NE(optimal, expected(RouteOrder::greedy)) << "the list must tell the orders apart";

    // Every floor shows the one route.
    stack->controller->setFloor(2);
    EXPECT_EQ(shown(*overlay), optimal);
    stack->controller->setFloor(1);
    EXPECT_EQ(shown(*overlay), optimal);

    // Buying the first product changes the route: the one shown follows.
    list->buyProduct(list->products().front());
    const auto afterBuying = expected(RouteOrder::optimal);
    ASSERT_NE(afterBuying, optimal);
    stack->controller->redrawOverlay(overlay);
    EXPECT_EQ(shown(*overlay), afterBuying);

    for (const RouteOrder order : {RouteOrder::list, RouteOrder::greedy}) {
        SCOPED_TRACE(int(order));
        overlay->setRouteOrder(order);
        stack->controller->redrawOverlay(overlay);
        EXPECT_EQ(shown(*overlay), expected(order));
    }
    stack->controller->removeOverlay(overlay);
}

} // namespace
} // namespace plexa
