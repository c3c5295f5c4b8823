#include "MapController/GraphProcessor/Router.h"

#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"

#include <algorithm>

namespace plexa {
namespace {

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

void Router::tryToSetStartAndEndPoints()
{
    if (startPoint_ && endPoint_)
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
    calculateWithGraphProcessor(*processor, ids, startId, endId, &routerHelper);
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
