#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace plexa {

// The shortest walk from a start point to an end point that collects every item of a list,
// where an item may be collected at any one of several points and one point may serve
// several items: it chooses both where each item is collected and in what order (a
// generalised travelling salesman path, over directed distances). The start and the end
// collect what they serve on the way.
//
// Items that can be collected at the same points count as one. Up to `exactLimit` of them
// the walk is the shortest there is (dynamic programming over subsets of items, with the
// place of each folded in); beyond that it comes from local search (moving items with the
// choice of their place, moving and reversing runs of stops) from several starts, which
// ends after `kickLimit` perturbations or when the time budget is spent, whichever comes
// first. The same problem and options give the same walk unless the time budget cut the
// search short. Stateless; safe to call from any thread.
class TourOptimizer {
public:
    struct Problem {
        // Points are numbered 0 ... pointCount - 1.
        size_t pointCount = 0;
        // pointCount x pointCount, row by row, from -> to: the walking distance, not finite
        // (or negative) where `to` cannot be reached from `from`. The diagonal counts as 0.
        std::vector<double> distances;
        size_t start = 0;
        // None: the walk ends where the last item is collected.
        std::optional<size_t> end;
        // Per item, the points that serve it. Points out of range are ignored, and an item no
        // point serves is left out.
        std::vector<std::vector<size_t>> items;
    };

    struct Options {
        // Seconds from the call that the search may use; the exact solution is not cut short.
        // Out of range (negative, not a number) counts as 0, which still gives a walk.
        double timeBudget = 0.05;
        // The most items (those served by the same points counted once) solved exactly.
        size_t exactLimit = 12;
        // Perturbations of the walk before the search ends; 0: only the time budget ends it.
        size_t kickLimit = 300;
        // Seeds the perturbations and the restarts.
        uint64_t seed = 1;
    };

    struct Tour {
        // The points to walk to, in order, without the start and the end; no point twice in a row.
        std::vector<size_t> stops;
        // From the start through the stops to the end; infinity when a leg cannot be walked
        // or the problem is malformed (distances not pointCount squared, start or end out of
        // range: then there are no stops either).
        double length = 0;
        // True when no shorter walk exists.
        bool exact = false;
    };

    static Tour solve(const Problem& problem, const Options& options);
    static Tour solve(const Problem& problem) { return solve(problem, Options {}); }
};

} // namespace plexa
