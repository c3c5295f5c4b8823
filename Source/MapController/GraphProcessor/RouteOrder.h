#pragma once

namespace plexa {

// How a shopping route orders the places it collects from.
enum class RouteOrder {
    // The nearest-neighbour walk: from where the shopper stands, the nearest place that
    // still has something to collect.
    greedy,
    // The shortest walk found from the start to the end that collects everything, choosing
    // both the order and, for a product stocked in several places, where to collect it.
    optimal,
    // The shopping list's own order, each product at the place that stocks it nearest to
    // where the shopper is at that moment.
    list,
};

} // namespace plexa
