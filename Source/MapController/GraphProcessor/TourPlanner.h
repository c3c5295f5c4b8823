#pragma once

#include "MapController/GraphProcessor/BasketEssence.h"
#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapController/GraphProcessor/GraphProcessor.h"
#include "MapController/GraphProcessor/TourOptimizer.h"

#include <map>
#include <vector>

namespace plexa {

// The stops of a shopping route in the optimal or in the list's order. Made once per route:
// it measures the walking distances between the start, the end and every point that still
// offers a product to buy, with one search of the routing graph from each. A point that the
// start cannot reach, or from which the end cannot be reached, is left out, and so are the
// products only such points offer. Like every stop, the start and the end collect what they
// offer. Leaves the processor's last search as the last of these.
class TourPlanner {
public:
    // `start` is a vertex of the processor's graph (any other id plans no stop); an `end` that
    // is none lets the walk finish at its last stop. Reads the basket's products still to buy.
    TourPlanner(CGraphProcessor& processor, const CBasketManager& basket, int start, int end);

    // Point ids to walk through: the start, the stops, then the end when it is a vertex.
    // The shortest walk found that collects every product still to buy.
    std::vector<int> shortestOrder(const TourOptimizer::Options& options) const;
    // Each product in the list's order, unless an earlier stop collected it, at the point
    // offering it that is nearest to the previous stop (the earlier of equals).
    std::vector<int> listOrder(const FMShoppingList& list) const;
    // The start, these stops (points of problem()), then the end when it is a vertex.
    std::vector<int> orderOf(const std::vector<size_t>& stops) const;

    // The problem as the optimiser sees it: point i is pointIds()[i] (the start first), its
    // items are the products still to buy, by ascending product id.
    const TourOptimizer::Problem& problem() const { return problem_; }
    const std::vector<int>& pointIds() const { return pointIds_; }

private:
    TourOptimizer::Problem problem_;
    std::vector<int> pointIds_;
    // Per point, the products still to buy it offers; per product, its item.
    std::vector<std::vector<int32_t>> productsAt_;
    std::map<int32_t, size_t> itemOf_;
};

} // namespace plexa
