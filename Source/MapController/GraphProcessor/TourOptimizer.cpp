#include "MapController/GraphProcessor/TourOptimizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace plexa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Steps (states times moves) the exact solution may take: a few tens of milliseconds.
constexpr double kExactWork = double(1 << 24);
// The longest budget honoured, so that the deadline stays within the clock's range.
constexpr double kLongestBudget = 3600;

// splitmix64: the same numbers on every platform, which the standard distributions do
// not promise.
class Random {
public:
    explicit Random(uint64_t seed)
        : state_(seed)
    {
    }
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    size_t below(size_t bound) { return bound == 0 ? 0 : size_t(next() % bound); }

private:
    uint64_t state_;
};

bool walkable(double distance)
{
    return std::isfinite(distance) && distance >= 0;
}

// The problem as the search sees it. The end is always a point: when the walk may end
// anywhere, a made-up one that every point reaches at no cost. A leg that cannot be walked
// costs more than any walk of legs that can, so that the search needs no separate handling and
// still avoids them where it can. Items served at the start or the end are collected there,
// items with the same points are one, and an item served wherever another one is (its
// points include all of the other's) comes along with that one.
struct Instance {
    size_t n = 0;
    std::vector<double> d;
    size_t start = 0;
    size_t end = 0;
    std::vector<std::vector<size_t>> groups;
    // Per point, the groups it serves.
    std::vector<std::vector<size_t>> groupsAt;
    // Below this a change of length is rounding.
    double eps = 0;

    double at(size_t from, size_t to) const { return d[from * n + to]; }
};

std::optional<Instance> instanceOf(const TourOptimizer::Problem& problem)
{
    const size_t n = problem.pointCount;
    if (n == 0 || problem.distances.size() / n != n || problem.distances.size() % n != 0 || problem.start >= n
        || (problem.end && *problem.end >= n))
        return std::nullopt;

    Instance in;
    in.n = problem.end ? n : n + 1;
    in.start = problem.start;
    in.end = problem.end ? *problem.end : n;

    std::set<std::vector<size_t>> distinct;
    for (const auto& item : problem.items) {
        std::vector<size_t> points;
        for (const size_t point : item) {
            if (point < n)
                points.push_back(point);
        }
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        const auto served = [&](size_t point) { return std::binary_search(points.begin(), points.end(), point); };
        if (points.empty() || served(in.start) || (problem.end && served(in.end)))
            continue;
        distinct.insert(std::move(points));
    }
    for (const auto& points : distinct) {
        const bool follows = std::any_of(distinct.begin(), distinct.end(), [&](const auto& other) {
            return other != points && std::includes(points.begin(), points.end(), other.begin(), other.end());
        });
        if (!follows)
            in.groups.push_back(points);
    }

    double longest = 0;
    for (const double distance : problem.distances) {
        if (walkable(distance))
            longest = std::max(longest, distance);
    }
    const double unwalkable = (longest + 1) * double(in.groups.size() + 2) * 2;
    in.d.assign(in.n * in.n, 0.0);
    for (size_t from = 0; from < in.n; ++from) {
        for (size_t to = 0; to < in.n; ++to) {
            double& cell = in.d[from * in.n + to];
            if (from == to || to == n)
                cell = 0;
            else if (from == n)
                cell = unwalkable;
            else
                cell = walkable(problem.distances[from * n + to]) ? problem.distances[from * n + to] : unwalkable;
        }
    }
    in.groupsAt.resize(in.n);
    for (size_t g = 0; g < in.groups.size(); ++g) {
        for (const size_t point : in.groups[g])
            in.groupsAt[point].push_back(g);
    }
    in.eps = 1e-9 * (longest + 1);
    return in;
}

// Items in collecting order, each with the point it is collected at.
struct Walk {
    std::vector<size_t> group;
    std::vector<size_t> point;
    double length = kInfinity;
};

double lengthOf(const Instance& in, const std::vector<size_t>& points)
{
    size_t at = in.start;
    double total = 0;
    for (const size_t point : points) {
        total += in.at(at, point);
        at = point;
    }
    return total + in.at(at, in.end);
}

// States are (groups collected, point last visited); a move goes to a point that adds at
// least one group, as a point that adds none only makes the walk longer.
std::optional<Walk> exactWalk(const Instance& in, size_t exactLimit)
{
    const size_t m = in.groups.size();
    if (m > std::min<size_t>(exactLimit, 24)) // also keeps every group's bit inside the masks
        return std::nullopt;
    std::vector<size_t> points;
    std::vector<uint32_t> serves;
    for (size_t point = 0; point < in.n; ++point) {
        if (in.groupsAt[point].empty())
            continue;
        uint32_t mask = 0;
        for (const size_t g : in.groupsAt[point])
            mask |= uint32_t(1) << g;
        points.push_back(point);
        serves.push_back(mask);
    }
    const size_t p = points.size();
    if (double(size_t(1) << m) * double(p) * double(p) > kExactWork)
        return std::nullopt;

    Walk walk;
    if (m == 0) {
        walk.length = lengthOf(in, {});
        return walk;
    }
    const uint32_t full = (uint32_t(1) << m) - 1;
    std::vector<double> cost((size_t(full) + 1) * p, kInfinity);
    std::vector<int32_t> from(cost.size(), -1);
    for (size_t j = 0; j < p; ++j)
        cost[serves[j] * p + j] = std::min(cost[serves[j] * p + j], in.at(in.start, points[j]));
    for (uint32_t mask = 1; mask < full; ++mask) {
        for (size_t j = 0; j < p; ++j) {
            const size_t state = mask * p + j;
            if (cost[state] == kInfinity)
                continue;
            for (size_t k = 0; k < p; ++k) {
                const uint32_t added = serves[k] & ~mask;
                if (added == 0)
                    continue;
                const size_t next = (mask | added) * p + k;
                const double value = cost[state] + in.at(points[j], points[k]);
                if (value < cost[next]) {
                    cost[next] = value;
                    from[next] = int32_t(state);
                }
            }
        }
    }
    size_t best = 0;
    double bestLength = kInfinity;
    for (size_t j = 0; j < p; ++j) {
        const double value = cost[full * p + j] + in.at(points[j], in.end);
        if (value < bestLength) {
            bestLength = value;
            best = full * p + j;
        }
    }
    std::vector<size_t> states;
    for (int64_t state = int64_t(best); state >= 0; state = from[size_t(state)])
        states.push_back(size_t(state));
    uint32_t collected = 0;
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        const uint32_t mask = uint32_t(*it / p);
        for (size_t g = 0; g < m; ++g) {
            if ((mask & ~collected) & (uint32_t(1) << g)) {
                walk.group.push_back(g);
                walk.point.push_back(points[*it % p]);
            }
        }
        collected = mask;
    }
    walk.length = lengthOf(in, walk.point);
    return walk;
}

// Local search over the order of the groups and the point each is collected at.
class Search {
public:
    Search(const Instance& in, const TourOptimizer::Options& options, Clock::time_point deadline)
        : in_(in)
        , options_(options)
        , deadline_(deadline)
        , random_(options.seed)
    {
    }

    Walk run()
    {
        Walk best = nearestNeighbour();
        improve(best);
        const size_t m = best.group.size();
        if (m < 2)
            return best;
        // Restarting from scratch once perturbing the current walk stops paying.
        const size_t restartAfter = std::max<size_t>(30, 2 * m);
        Walk current = best;
        size_t sinceBetter = 0;
        for (size_t kicks = 0; !timeUp() && (options_.kickLimit == 0 || kicks < options_.kickLimit); ++kicks) {
            Walk candidate = current;
            kick(candidate);
            improve(candidate);
            if (candidate.length < current.length + in_.eps)
                current = std::move(candidate);
            if (current.length < best.length - in_.eps) {
                best = current;
                sinceBetter = 0;
            } else if (++sinceBetter >= restartAfter) {
                current = randomWalk();
                improve(current);
                sinceBetter = 0;
            }
        }
        return best;
    }

private:
    bool timeUp() const { return Clock::now() >= deadline_; }

    // The point at position i of the walk: 0 is the start, m + 1 the end.
    size_t x(const Walk& walk, size_t i) const
    {
        if (i == 0)
            return in_.start;
        return i <= walk.point.size() ? walk.point[i - 1] : in_.end;
    }

    Walk nearestNeighbour() const
    {
        Walk walk;
        std::vector<char> collected(in_.groups.size(), 0);
        size_t at = in_.start;
        for (size_t left = in_.groups.size(); left > 0;) {
            size_t next = 0;
            double nearest = kInfinity;
            for (size_t point = 0; point < in_.n; ++point) {
                const auto& served = in_.groupsAt[point];
                const bool useful = std::any_of(served.begin(), served.end(), [&](size_t g) { return !collected[g]; });
                if (useful && in_.at(at, point) < nearest) {
                    nearest = in_.at(at, point);
                    next = point;
                }
            }
            for (const size_t g : in_.groupsAt[next]) {
                if (!collected[g]) {
                    collected[g] = 1;
                    walk.group.push_back(g);
                    walk.point.push_back(next);
                    --left;
                }
            }
            at = next;
        }
        walk.length = lengthOf(in_, walk.point);
        return walk;
    }

    Walk randomWalk()
    {
        Walk walk;
        for (size_t g = 0; g < in_.groups.size(); ++g)
            walk.group.push_back(g);
        for (size_t i = walk.group.size(); i > 1; --i)
            std::swap(walk.group[i - 1], walk.group[random_.below(i)]);
        for (const size_t g : walk.group)
            walk.point.push_back(in_.groups[g].front());
        walk.length = lengthOf(in_, walk.point);
        choosePoints(walk);
        return walk;
    }

    // Swaps two neighbouring runs of groups (a double bridge on a path).
    void kick(Walk& walk)
    {
        const size_t m = walk.group.size();
        size_t cut[3];
        for (size_t i = 0; i < 3; ++i) {
            do
                cut[i] = random_.below(m + 1);
            while (std::find(cut, cut + i, cut[i]) != cut + i);
        }
        std::sort(cut, cut + 3);
        for (auto* sequence : {&walk.group, &walk.point})
            std::rotate(sequence->begin() + long(cut[0]), sequence->begin() + long(cut[1]),
                sequence->begin() + long(cut[2]));
        walk.length = lengthOf(in_, walk.point);
    }

    void improve(Walk& walk)
    {
        for (bool improved = true; improved && !timeUp();) {
            improved = reinsert(walk);
            improved = moveRuns(walk) || improved;
            improved = reverseRuns(walk) || improved;
            improved = choosePoints(walk) || improved;
        }
    }

    // The best point for every group in the order given: a shortest path through the
    // layers of points, one layer per group.
    bool choosePoints(Walk& walk) const
    {
        const size_t m = walk.group.size();
        if (m == 0)
            return false;
        std::vector<std::vector<double>> cost(m);
        std::vector<std::vector<size_t>> from(m);
        for (size_t i = 0; i < m; ++i) {
            const auto& layer = in_.groups[walk.group[i]];
            cost[i].assign(layer.size(), kInfinity);
            from[i].assign(layer.size(), 0);
            for (size_t a = 0; a < layer.size(); ++a) {
                if (i == 0) {
                    cost[i][a] = in_.at(in_.start, layer[a]);
                    continue;
                }
                const auto& previous = in_.groups[walk.group[i - 1]];
                for (size_t b = 0; b < previous.size(); ++b) {
                    const double value = cost[i - 1][b] + in_.at(previous[b], layer[a]);
                    if (value < cost[i][a]) {
                        cost[i][a] = value;
                        from[i][a] = b;
                    }
                }
            }
        }
        const auto& last = in_.groups[walk.group.back()];
        size_t chosen = 0;
        double length = kInfinity;
        for (size_t a = 0; a < last.size(); ++a) {
            const double value = cost[m - 1][a] + in_.at(last[a], in_.end);
            if (value < length) {
                length = value;
                chosen = a;
            }
        }
        if (!(length < walk.length - in_.eps))
            return false;
        for (size_t i = m; i-- > 0;) {
            walk.point[i] = in_.groups[walk.group[i]][chosen];
            chosen = from[i][chosen];
        }
        walk.length = lengthOf(in_, walk.point);
        return true;
    }

    // Takes one group out and puts it back where, and at the point where, it costs least.
    bool reinsert(Walk& walk)
    {
        bool improved = false;
        for (bool again = true; again && !timeUp();) {
            again = false;
            const size_t m = walk.group.size();
            for (size_t i = 1; i <= m; ++i) {
                const size_t before = x(walk, i - 1);
                const size_t after = x(walk, i + 1);
                const double removed = in_.at(before, after) - in_.at(before, x(walk, i)) - in_.at(x(walk, i), after);
                // The walk without position i, as y(0) ... y(m).
                const auto y = [&](size_t j) { return x(walk, j < i ? j : j + 1); };
                double best = -in_.eps;
                std::optional<std::pair<size_t, size_t>> move; // gap, point
                for (size_t j = 0; j < m; ++j) {
                    const size_t a = y(j);
                    const size_t b = y(j + 1);
                    for (const size_t point : in_.groups[walk.group[i - 1]]) {
                        const double delta = removed + in_.at(a, point) + in_.at(point, b) - in_.at(a, b);
                        if (delta < best) {
                            best = delta;
                            move = std::pair(j, point);
                        }
                    }
                }
                if (!move)
                    continue;
                const size_t group = walk.group[i - 1];
                walk.group.erase(walk.group.begin() + long(i - 1));
                walk.point.erase(walk.point.begin() + long(i - 1));
                walk.group.insert(walk.group.begin() + long(move->first), group);
                walk.point.insert(walk.point.begin() + long(move->first), move->second);
                walk.length = lengthOf(in_, walk.point);
                improved = again = true;
            }
        }
        return improved;
    }

    // Moves a run of two or three stops elsewhere, either way round.
    bool moveRuns(Walk& walk)
    {
        bool improved = false;
        for (bool again = true; again && !timeUp();) {
            again = false;
            const size_t m = walk.group.size();
            for (size_t length = 2; length <= 3 && !again; ++length) {
                for (size_t i = 1; i + length <= m + 1 && !again; ++i) {
                    const size_t first = x(walk, i);
                    const size_t last = x(walk, i + length - 1);
                    const size_t before = x(walk, i - 1);
                    const size_t after = x(walk, i + length);
                    const double removed = in_.at(before, after) - in_.at(before, first) - in_.at(last, after);
                    double forward = 0;
                    double backward = 0;
                    for (size_t k = i; k + 1 < i + length; ++k) {
                        forward += in_.at(x(walk, k), x(walk, k + 1));
                        backward += in_.at(x(walk, k + 1), x(walk, k));
                    }
                    for (size_t k = 0; k <= m && !again; ++k) {
                        if (k + 1 >= i && k <= i + length - 1)
                            continue; // a gap touching the run
                        const size_t a = x(walk, k);
                        const size_t b = x(walk, k + 1);
                        const double kept = removed + in_.at(a, first) + in_.at(last, b) - in_.at(a, b);
                        const double turned = removed + in_.at(a, last) + in_.at(first, b) - in_.at(a, b) + backward - forward;
                        if (std::min(kept, turned) >= -in_.eps)
                            continue;
                        moveRun(walk, i - 1, length, k, turned < kept);
                        improved = again = true;
                    }
                }
            }
        }
        return improved;
    }

    // Moves walk[from, from + length) into the gap after position `gap` of the walk
    // (positions counting the start as 0).
    void moveRun(Walk& walk, size_t from, size_t length, size_t gap, bool reversed)
    {
        for (auto* sequence : {&walk.group, &walk.point}) {
            std::vector<size_t> run(sequence->begin() + long(from), sequence->begin() + long(from + length));
            if (reversed)
                std::reverse(run.begin(), run.end());
            sequence->erase(sequence->begin() + long(from), sequence->begin() + long(from + length));
            const size_t at = gap < from ? gap : gap - length;
            sequence->insert(sequence->begin() + long(at), run.begin(), run.end());
        }
        walk.length = lengthOf(in_, walk.point);
    }

    // Reverses a run of stops (2-opt); distances may differ by direction, so the run's
    // own legs are priced both ways from running sums.
    bool reverseRuns(Walk& walk)
    {
        bool improved = false;
        const size_t m = walk.group.size();
        std::vector<double> forward(m + 1, 0.0);
        std::vector<double> backward(m + 1, 0.0);
        for (bool again = true; again && !timeUp();) {
            again = false;
            // forward[t] - forward[s]: the legs from position s to position t.
            for (size_t t = 1; t < m; ++t) {
                forward[t + 1] = forward[t] + in_.at(x(walk, t), x(walk, t + 1));
                backward[t + 1] = backward[t] + in_.at(x(walk, t + 1), x(walk, t));
            }
            for (size_t i = 1; i < m && !again; ++i) {
                for (size_t j = i + 1; j <= m && !again; ++j) {
                    const size_t a = x(walk, i - 1);
                    const size_t b = x(walk, i);
                    const size_t c = x(walk, j);
                    const size_t e = x(walk, j + 1);
                    const double delta = in_.at(a, c) + in_.at(b, e) - in_.at(a, b) - in_.at(c, e)
                        + (backward[j] - backward[i]) - (forward[j] - forward[i]);
                    if (delta >= -in_.eps)
                        continue;
                    std::reverse(walk.group.begin() + long(i - 1), walk.group.begin() + long(j));
                    std::reverse(walk.point.begin() + long(i - 1), walk.point.begin() + long(j));
                    walk.length = lengthOf(in_, walk.point);
                    improved = again = true;
                }
            }
        }
        return improved;
    }

    const Instance& in_;
    const TourOptimizer::Options& options_;
    Clock::time_point deadline_;
    Random random_;
};

} // namespace

TourOptimizer::Tour TourOptimizer::solve(const Problem& problem, const Options& options)
{
    const Clock::time_point began = Clock::now();
    Tour tour;
    const std::optional<Instance> in = instanceOf(problem);
    if (!in) {
        tour.length = kInfinity;
        return tour;
    }
    std::optional<Walk> walk = exactWalk(*in, options.exactLimit);
    tour.exact = walk.has_value();
    if (!walk) {
        const double budget = options.timeBudget >= 0 ? std::min(options.timeBudget, kLongestBudget) : 0.0;
        const auto deadline = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
        walk = Search(*in, options, deadline).run();
    }
    for (const size_t point : walk->point) {
        if (tour.stops.empty() || tour.stops.back() != point)
            tour.stops.push_back(point);
    }
    // Measured on the distances given, so that a leg that cannot be walked shows.
    size_t at = problem.start;
    tour.length = 0;
    const auto leg = [&](size_t to) {
        const double distance = at == to ? 0.0 : problem.distances[at * problem.pointCount + to];
        tour.length += walkable(distance) ? distance : kInfinity;
        at = to;
    };
    for (const size_t stop : tour.stops)
        leg(stop);
    if (problem.end)
        leg(*problem.end);
    return tour;
}

} // namespace plexa
