/*
 * Builds a TourOptimizer problem from the graph and the basket, and turns the optimizer's point
 * indices back into vertex ids. The constructor gathers the start, the end and the basket's route
 * points, runs one route calculation per point to fill the distance matrix, and drops points that
 * cannot be reached from the start or cannot reach the end. It then records, per kept point, the
 * unbought products it offers, and per product an item of the points offering it. shortestOrder
 * solves that problem; listOrder instead follows the list greedily.
 */
#include "MapController/GraphProcessor/TourPlanner.h"

#include <algorithm>
#include <limits>

namespace plexa {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Reachable as the rest of routing judges it: the distance narrowed to float is finite.
double walkingDistance(const CGraphProcessor& processor, int to)
{
    const double distance = processor.DistanceTo(to);
    // A distance too large for float counts as unreachable, e.g. 1e39 narrows to float infinity.
    return static_cast<float>(distance) < std::numeric_limits<float>::infinity() ? distance : kInfinity;
}

} // namespace

TourPlanner::TourPlanner(CGraphProcessor& processor, const CBasketManager& basket, int start, int end)
{
    const auto isVertex = [&](int id) { return processor.vertices().count(id) != 0; };
    std::vector<int> ids {start};
    // The end gets index 1 only when it is a distinct vertex; an end equal to the start shares
    // index 0.
    if (isVertex(end) && end != start)
        ids.push_back(end);
    for (const int id : basket.GetRoutePointIds()) {
        if (id != start && id != end && isVertex(id))
            ids.push_back(id);
    }

    const size_t count = ids.size();
    std::vector<double> distances(count * count, kInfinity);
    for (size_t from = 0; from < count; ++from) {
        // DistanceTo reads the latest calculation, so each row must be read right after its own
        // CalcRouteFromPoint.
        processor.CalcRouteFromPoint(ids[from]);
        for (size_t to = 0; to < count; ++to)
            distances[from * count + to] = walkingDistance(processor, ids[to]);
    }

    // With no end vertex, the optimizer ends the walk at the last collection.
    const std::optional<size_t> endAt
        = isVertex(end) ? std::optional<size_t>(end == start ? 0 : 1) : std::nullopt;
    std::vector<size_t> kept;
    for (size_t i = 0; i < count; ++i) {
        const bool fromStart = distances[i] < kInfinity;
        const bool toEnd = !endAt || distances[i * count + *endAt] < kInfinity;
        // Indices 0 and 1 are always kept and stay first, so endAt remains valid in the reduced
        // matrix; distances[i] is the leg from the start.
        if (i == 0 || (endAt && i == *endAt) || (fromStart && toEnd))
            kept.push_back(i);
    }
    problem_.pointCount = kept.size();
    problem_.start = 0;
    problem_.end = endAt;
    problem_.distances.reserve(kept.size() * kept.size());
    for (const size_t from : kept) {
        pointIds_.push_back(ids[from]);
        for (const size_t to : kept)
            problem_.distances.push_back(distances[from * count + to]);
    }

    productsAt_.resize(pointIds_.size());
    for (size_t point = 0; point < pointIds_.size(); ++point) {
        // Only unbought products with a state entry are kept, each once per point.
        for (const CBProduct& entry : basket.GetProductsForPoint(pointIds_[point])) {
            const auto state = basket.productStates().find(entry.productId);
            auto& offered = productsAt_[point];
            if (state != basket.productStates().end() && !state->second.bought
                && std::find(offered.begin(), offered.end(), entry.productId) == offered.end())
                offered.push_back(entry.productId);
        }
    }
    // A product offered at no kept point gets no item and no itemOf_ entry.
    for (const auto& [productId, state] : basket.productStates()) {
        if (state.bought)
            continue;
        std::vector<size_t> points;
        for (size_t point = 0; point < productsAt_.size(); ++point) {
            const auto& offered = productsAt_[point];
            if (std::find(offered.begin(), offered.end(), productId) != offered.end())
                points.push_back(point);
        }
        if (points.empty())
            continue;
        itemOf_[productId] = problem_.items.size();
        problem_.items.push_back(std::move(points));
    }
}

std::vector<int> TourPlanner::orderOf(const std::vector<size_t>& stops) const
{
    // For example, pointIds_ {5, 9, 3}, end index 1 and stops {2, 2, 1} give {5, 3, 9}: the
    // repeated 3 collapses and the end is already last.
    std::vector<int> order {pointIds_.front()};
    for (const size_t stop : stops) {
        if (stop < pointIds_.size() && pointIds_[stop] != order.back())
            order.push_back(pointIds_[stop]);
    }
    if (problem_.end && order.back() != pointIds_[*problem_.end])
        order.push_back(pointIds_[*problem_.end]);
    return order;
}

std::vector<int> TourPlanner::shortestOrder(const TourOptimizer::Options& options) const
{
    return orderOf(TourOptimizer::solve(problem_, options).stops);
}

std::vector<int> TourPlanner::listOrder(const FMShoppingList& list) const
{
    const size_t count = pointIds_.size();
    std::vector<char> collected(problem_.items.size(), 0);
    std::vector<size_t> stops;
    size_t at = 0;
    // Each product in productsAt_ has an item, so at() finds it.
    const auto collectAt = [&](size_t point) {
        for (const int32_t productId : productsAt_[point])
            collected[itemOf_.at(productId)] = 1;
        at = point;
    };
    // Products at the start count as collected before the list is read.
    collectAt(0);
    for (const auto& product : list.products()) {
        // The basket's own product key: the id's low 32 bits.
        const auto item = itemOf_.find(static_cast<int32_t>(product->idn()));
        if (item == itemOf_.end() || collected[item->second])
            continue;
        std::optional<size_t> nearest;
        for (const size_t point : problem_.items[item->second]) {
            const double distance = problem_.distances[at * count + point];
            // Strict comparison keeps the lowest-numbered point among equally near ones.
            if (distance < kInfinity && (!nearest || distance < problem_.distances[at * count + *nearest]))
                nearest = point;
        }
        // A product unreachable from the current point is skipped and the walk stays put.
        if (!nearest)
            continue;
        stops.push_back(*nearest);
        collectAt(*nearest);
    }
    return orderOf(stops);
}

} // namespace plexa
