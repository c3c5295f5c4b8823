#include "MapController/GraphProcessor/Router.h"

#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"
#include "MapController/GraphProcessor/TourPlanner.h"

#include <algorithm>
#include <chrono>

namespace plexa {
namespace {

// The longest budget honoured, so that the deadline stays within the clock's range.
constexpr double kLongestBudget = 3600;

// Adds `point` to the set unless a point with its id is there.
void addToSet(Router::ControlPoints& set, const std::shared_ptr<CMControlPoint>& point)
{
    if (!point)
        return;
    const auto same = [&](const auto& member) { return *member == *point; };
    if (std::none_of(set.begin(), set.end(), same))
        set.push_back(point);
}

} // namespace

std::shared_ptr<Router> Router::initWithMapBundle(const std::shared_ptr<MapBundle>& bundle)
{
    if (!bundle)
        return nullptr;
    return std::shared_ptr<Router>(new Router(bundle));
}

Router::Router(std::shared_ptr<MapBundle> bundle)
    : mapBundle_(std::move(bundle))
    , graphContainer_(GraphContainer::initWithMapBundle(mapBundle_))
{
}

void Router::setPoints(const ControlPoints& points)
{
    points_.clear();
    for (const auto& point : points)
        addToSet(points_, point);
}

void Router::setOptimizationTimeBudget(double seconds)
{
    optimizationTimeBudget_ = seconds >= 0 ? seconds : 0.0;
}

void Router::tryToSetStartAndEndPoints()
{
    // The host may have cleared the bundle's metadata since the router was made.
    if ((startPoint_ && endPoint_) || !mapBundle_->mapMetadata())
        return;
    for (const auto& floor : mapBundle_->mapMetadata()->floors()) {
        if (!startPoint_ && !floor->entrances().empty())
            startPoint_ = floor->entrances().front();
        if (!endPoint_ && !floor->exits().empty())
            endPoint_ = floor->exits().front();
    }
}

void Router::calculate()
{
    if (shoppingList_) {
        calculateForShoppingList(shoppingList_);
        return;
    }
    CGraphProcessor* processor = graphContainer_ ? graphContainer_->graphProcessor() : nullptr;
    if (!processor)
        return;
    ControlPoints set = points_;
    tryToSetStartAndEndPoints();
    // A missing start or end is the first point added to the set.
    if (!startPoint_ && !set.empty())
        startPoint_ = set.front();
    else
        addToSet(set, startPoint_);
    if (endPoint_)
        addToSet(set, endPoint_);
    else if (!set.empty())
        endPoint_ = set.front();
    if (!startPoint_ || !endPoint_)
        return;
    std::vector<int> ids;
    for (const auto& point : set)
        ids.push_back(point->ident());
    calculateWithGraphProcessor(*processor, ids, startPoint_->ident(), endPoint_->ident(), nullptr);
}

void Router::calculateForShoppingList(const std::shared_ptr<FMShoppingList>& list)
{
    const auto began = std::chrono::steady_clock::now();
    CGraphProcessor* processor = graphContainer_ ? graphContainer_->graphProcessor() : nullptr;
    if (!processor || !list)
        return;
    ShoppingListRouterHelper routerHelper(mapBundle_->mapMetadata(), list);
    tryToSetStartAndEndPoints();
    int startId = startPoint_ ? startPoint_->ident() : 0;
    int endId = endPoint_ ? endPoint_->ident() : 0;
    std::vector<int> ids = routerHelper.getRoutePointIDs();
    const bool endListed = std::find(ids.begin(), ids.end(), endId) != ids.end();
    if (std::find(ids.begin(), ids.end(), startId) == ids.end())
        ids.push_back(startId);
    if (!endListed)
        ids.push_back(endId);
    if (startId == 0)
        startId = ids.front();
    if (endId == 0)
        endId = ids.back();
    // Without a basket there is nothing to collect, and from a start that is no walkable
    // point there is nothing to measure: the greedy walk handles both as it always has.
    if (order_ != RouteOrder::greedy && routerHelper.basket() && processor->vertices().count(startId) != 0) {
        const auto deadline = began
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::min(optimizationTimeBudget_, kLongestBudget)));
        calculateTour(*processor, routerHelper, *list, startId, endId, deadline);
        return;
    }
    calculateWithGraphProcessor(*processor, ids, startId, endId, &routerHelper);
    saveRoutedSublocations(routerHelper.getRoutedSublocations());
}

void Router::calculateTour(CGraphProcessor& processor, ShoppingListRouterHelper& routerHelper,
    const FMShoppingList& list, int start, int end, std::chrono::steady_clock::time_point deadline)
{
    const TourPlanner planner(processor, *routerHelper.basket(), start, end);
    std::vector<int> order;
    if (order_ == RouteOrder::list) {
        order = planner.listOrder(list);
    } else {
        TourOptimizer::Options options;
        options.timeBudget = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        order = planner.shortestOrder(options);
    }
    // The basket records what each stop collects, as the greedy walk has it do.
    for (const int id : order)
        routerHelper.includeToRoutePointWithID(id);
    processor.ClearRoute();
    processor.setBuiltFromMetadata(1);
    createRouteFromVertexList(processor.GetFullSuperPath(order));
    saveRoutedSublocations(routerHelper.getRoutedSublocations());
}

void Router::calculateWithGraphProcessor(
    CGraphProcessor& processor, const std::vector<int>& ids, int start, int end, IRouterHelper* routerHelper)
{
    processor.ClearRoute();
    // The sub graph's walk, without building the sub graph (a sub graph is always built
    // from metadata).
    std::vector<int> order = processor.GetNearestNeighbourOrder(ids, start, end, routerHelper);
    order.push_back(end);
    processor.setBuiltFromMetadata(1);
    const std::vector<_CVertex> route = processor.GetFullSuperPath(order);
    createRouteFromVertexList(route);
}

void Router::createRouteFromVertexList(const std::vector<_CVertex>& vertices)
{
    for (const _CVertex& vertex : vertices) {
        const auto floor = mapBundle_->getFloor(vertex.floorLevel);
        if (!floor)
            continue;
        if (auto point = floor->controlPointWithId(vertex.id))
            route_.push_back(std::move(point));
    }
}

} // namespace plexa
