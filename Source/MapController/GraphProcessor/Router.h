#pragma once

#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapController/GraphProcessor/GraphProcessor.h"
#include "MapController/GraphProcessor/RouteOrder.h"
#include "MapData/MapBundle.h"

#include <chrono>
#include <memory>
#include <vector>

namespace plexa {

class IRouterHelper;
class ShoppingListRouterHelper;

// Computes a walking route through a map: through a set of control points, or through
// every place a shopping list needs, from a start to an end (by default the first
// entrance and the first exit found floor by floor). The graph is built once, when the
// router is made. Routes accumulate: each calculate() appends to getRoute(), so use one
// router per route. Main thread only.
//
// A shopping-list route visits its places in the chosen order (greedy by default); point
// routes always take the greedy walk.
class Router {
public:
    using ControlPoints = std::vector<std::shared_ptr<CMControlPoint>>;

    // Null for a null bundle.
    static std::shared_ptr<Router> initWithMapBundle(const std::shared_ptr<MapBundle>& bundle);
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // When set, calculate() collects this list and ignores points().
    const std::shared_ptr<FMShoppingList>& shoppingList() const { return shoppingList_; }
    void setShoppingList(std::shared_ptr<FMShoppingList> list) { shoppingList_ = std::move(list); }
    void setStart(std::shared_ptr<CMControlPoint> point) { startPoint_ = std::move(point); }
    void setFinish(std::shared_ptr<CMControlPoint> point) { endPoint_ = std::move(point); }
    const std::shared_ptr<CMControlPoint>& start() const { return startPoint_; }
    const std::shared_ptr<CMControlPoint>& finish() const { return endPoint_; }

    // The points to visit: a set, told apart by id (a later point with an id already in
    // it is not added). It keeps the order points were added in, and where a start or
    // end must be picked from it the first point is taken.
    const ControlPoints& points() const { return points_; }
    void setPoints(const ControlPoints& points);

    // How a shopping-list route orders its places (see RouteOrder).
    RouteOrder order() const { return order_; }
    void setOrder(RouteOrder order) { order_ = order; }
    // Seconds a shopping-list route in the optimal order may take, the distance searches
    // included (default 0.05). Small lists are solved exactly whatever the budget; on longer
    // ones the search returns the best walk found when the budget is spent. Negative or not
    // a number counts as 0.
    double optimizationTimeBudget() const { return optimizationTimeBudget_; }
    void setOptimizationTimeBudget(double seconds);

    void calculate();
    // The calculated routes, in walking order.
    const ControlPoints& getRoute() const { return route_; }
    // The sections collected from by the last shopping-list route, in visiting order.
    const std::vector<int>& getRoutedSublocations() const { return routedSublocations_; }
    const std::shared_ptr<GraphContainer>& graphContainer() const { return graphContainer_; }

    // The steps of calculate().
    void calculateForShoppingList(const std::shared_ptr<FMShoppingList>& list);
    void calculateWithGraphProcessor(
        CGraphProcessor& processor, const std::vector<int>& ids, int start, int end, IRouterHelper* routerHelper);
    void tryToSetStartAndEndPoints();
    void createRouteFromVertexList(const std::vector<_CVertex>& vertices);
    void saveRoutedSublocations(const std::vector<int>& sublocations) { routedSublocations_ = sublocations; }

private:
    explicit Router(std::shared_ptr<MapBundle> bundle);
    // The optimal or list route of a shopping list, from `start` (a vertex) to `end`.
    void calculateTour(CGraphProcessor& processor, ShoppingListRouterHelper& routerHelper, const FMShoppingList& list,
        int start, int end, std::chrono::steady_clock::time_point deadline);

    std::shared_ptr<MapBundle> mapBundle_;
    std::shared_ptr<GraphContainer> graphContainer_;
    ControlPoints route_;
    std::shared_ptr<CMControlPoint> startPoint_;
    std::shared_ptr<CMControlPoint> endPoint_;
    ControlPoints points_;
    std::shared_ptr<FMShoppingList> shoppingList_;
    std::vector<int> routedSublocations_;
    RouteOrder order_ = RouteOrder::greedy;
    double optimizationTimeBudget_ = 0.05;
};

} // namespace plexa
