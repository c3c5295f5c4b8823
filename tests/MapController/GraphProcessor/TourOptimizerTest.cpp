/*
 * Tests TourOptimizer::solve, which picks an order of stops that collects every item of a Problem.
 * A Problem is a row-major distance table over pointCount points, a start, an optional end, and
 * for each item the points that stock it. Helpers independently recompute a walk's length and
 * coverage, and a brute force over every sequence of distinct points gives the reference shortest
 * length. Random directed graphs, a long two-row block, infinite legs and malformed tables
 * exercise both the exact solver and the perturbation search, which searchOnly forces. The second
 * half routes shopping lists on small XML stores and a generated sample store under the greedy,
 * optimal and list orders.
 */
#include "MapController/GraphProcessor/Router.h"
#include "MapController/GraphProcessor/TourOptimizer.h"
#include "MapData/MapBundleParser.h"
#include "ProductFile.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace plexa {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Marks a leg that cannot be walked, and is the length expected when no walk exists.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Spot {
    double x, y;
};

// Straight-line distances between `spots`, every leg walkable.
TourOptimizer::Problem planeProblem(const std::vector<Spot>& spots, size_t start, std::optional<size_t> end,
    std::vector<std::vector<size_t>> items)
{
    // The table is row-major, distances[from * pointCount + to], the same layout walkLength and
    // the tests' hand edits index into.
    TourOptimizer::Problem problem;
    problem.pointCount = spots.size();
    for (const Spot& from : spots)
        for (const Spot& to : spots)
            problem.distances.push_back(std::hypot(from.x - to.x, from.y - to.y));
    problem.start = start;
    problem.end = end;
    problem.items = std::move(items);
    return problem;
}

double walkLength(const TourOptimizer::Problem& problem, const std::vector<size_t>& stops)
{
    // The walk starts at the start and ends at the end when there is one. Without an end it stops
    // at the last stop, or at the start if there are no stops.
    std::vector<size_t> walk {problem.start};
    walk.insert(walk.end(), stops.begin(), stops.end());
    if (problem.end)
        walk.push_back(*problem.end);
    double length = 0;
    for (size_t i = 1; i < walk.size(); ++i)
        length += walk[i - 1] == walk[i] ? 0 : problem.distances[walk[i - 1] * problem.pointCount + walk[i]];
    return length;
}

bool collectsEverything(const TourOptimizer::Problem& problem, const std::vector<size_t>& stops)
{
    std::set<size_t> visited(stops.begin(), stops.end());
    visited.insert(problem.start);
    if (problem.end)
        visited.insert(*problem.end);
    // An item counts as collected when any of its points is visited, the start and end included.
    // An item with an empty point list is never collected.
    return std::all_of(problem.items.begin(), problem.items.end(), [&](const auto& points) {
        return std::any_of(points.begin(), points.end(), [&](size_t point) { return visited.count(point) != 0; });
    });
}

// Every sequence of distinct points between the start and the end, the shortest that
// collects every item.
double shortestByTryingAll(const TourOptimizer::Problem& problem)
{
    // The start and end are visited anyway, so only the other points can be chosen as stops.
    std::vector<size_t> inner;
    for (size_t point = 0; point < problem.pointCount; ++point)
        if (point != problem.start && (!problem.end || point != *problem.end))
            inner.push_back(point);
    double shortest = kInfinity;
    std::vector<size_t> stops;
    std::vector<char> used(inner.size(), 0);
    // Depth-first over all orderings of the unused points. The lambda takes itself as an argument
    // because it cannot name itself. Every prefix is scored, including the empty one, so shorter
    // walks count too. With 8 points and an end, 6 free points give 1 + 6 + 30 + 120 + 360 + 720 +
    // 720 = 1957 sequences; without an end, 7 free points give 13700.
    const auto extend = [&](const auto& self) -> void {
        if (collectsEverything(problem, stops))
            shortest = std::min(shortest, walkLength(problem, stops));
        for (size_t i = 0; i < inner.size(); ++i) {
            if (used[i])
                continue;
            used[i] = 1;
            stops.push_back(inner[i]);
            self(self);
            stops.pop_back();
            used[i] = 0;
        }
    };
    extend(extend);
    return shortest;
}

// A store-like problem: the shortest paths of a random directed graph (so distances differ
// by direction), items stocked at one to three random points, the start or the end among
// them at times.
TourOptimizer::Problem randomProblem(std::mt19937& random, bool withEnd)
{
    constexpr size_t n = 8;
    std::uniform_real_distribution<double> weight(1, 10);
    // Infinity everywhere except the diagonal and the edges drawn below. Edges are chosen per
    // direction, so a to b and b to a usually differ.
    std::vector<double> d(n * n, kInfinity);
    for (size_t a = 0; a < n; ++a) {
        d[a * n + a] = 0;
        // The ring edge guarantees a path 0 to 1 to … to 7 to 0, so Floyd–Warshall below leaves no
        // pair unreachable.
        d[a * n + (a + 1) % n] = weight(random); // a ring, so that every point reaches every other
        for (size_t b = 0; b < n; ++b)
            if (a != b && random() % 2)
                d[a * n + b] = std::min(d[a * n + b], weight(random));
    }
    // Floyd–Warshall turns the edges into shortest-path distances, so the table obeys the triangle
    // inequality, as a table of store paths would.
    for (size_t k = 0; k < n; ++k)
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b)
                d[a * n + b] = std::min(d[a * n + b], d[a * n + k] + d[k * n + b]);
    TourOptimizer::Problem problem;
    problem.pointCount = n;
    problem.distances = d;
    problem.start = 0;
    if (withEnd)
        problem.end = 1;
    // Five items, each stocked at one to three random points. The points may repeat and may be the
    // start 0 or the end 1.
    for (size_t item = 0; item < 5; ++item) {
        problem.items.emplace_back();
        for (size_t k = 1 + random() % 3; k > 0; --k)
            problem.items.back().push_back(random() % n);
    }
    return problem;
}

TourOptimizer::Options searchOnly()
{
    TourOptimizer::Options options;
    // An exact limit of 0 keeps every problem off the exact solver, which the test confirms by
    // expecting exact to be false.
    options.exactLimit = 0;
    options.timeBudget = 600; // ended by the perturbation count, so the outcome is fixed
    options.kickLimit = 50;
    return options;
}

TEST(TourOptimizer, ExactAndSearchedWalksAreAsShortAsTryingEverySequence)
{
    // A fixed seed makes the 40 problems, and so any failure, reproducible.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const auto problem = randomProblem(random, round % 2 == 0);
        const double shortest = shortestByTryingAll(problem);

        // Default options solve these 8-point problems exactly, so exact must be set and the
        // length must match the brute force to rounding.
        const auto exact = TourOptimizer::solve(problem);
        EXPECT_TRUE(exact.exact);
        EXPECT_NEAR(exact.length, shortest, 1e-9);
        // The reported length must equal an independent recomputation over the returned stops, so
        // a solver cannot report a length its stops don't walk.
        EXPECT_NEAR(walkLength(problem, exact.stops), exact.length, 1e-9);
        EXPECT_TRUE(collectsEverything(problem, exact.stops));

        // The search is run on the same problem, and it too must reach the brute-force optimum
        // within its perturbation count.
        const auto searched = TourOptimizer::solve(problem, searchOnly());
        EXPECT_FALSE(searched.exact);
        EXPECT_NEAR(searched.length, shortest, 1e-9);
        EXPECT_NEAR(walkLength(problem, searched.stops), searched.length, 1e-9);
        EXPECT_TRUE(collectsEverything(problem, searched.stops));
    }
}

// Two rows of 20 points, 0.1 apart, a step of 1 along the rows; the walk starts and ends
// at the two points of the first column. The nearest point next zigzags up the rows and
// walks all the way back; the shortest walk goes out along one row and back along the
// other (the points lie on a convex outline, where the shortest round is the outline).
// Five items may also be collected far off the rows, which never pays.
TEST(TourOptimizer, SearchFindsTheShortestWalkRoundALongNarrowBlockAndFindsItAgain)
{
    std::vector<Spot> spots;
    for (const double y : {0.0, 0.1})
        for (int x = 0; x < 20; ++x)
            spots.push_back({double(x), y});
    // Five off-row points at y = 5 above columns 3, 7, 11, 15 and 19, offered as alternative
    // stocking places.
    for (int x = 3; x < 20; x += 4)
        spots.push_back({double(x), 5});
    // The points numbered in a scrambled order, so that the answer is not the numbering.
    std::vector<size_t> number(spots.size());
    for (size_t i = 0; i < number.size(); ++i)
        number[i] = i;
    // Seed 3 fixes the shuffle, so the expected stops below can be written in terms of number[].
    std::shuffle(number.begin(), number.end(), std::mt19937(3));
    std::vector<Spot> scrambled(spots.size());
    // The point that was i in row order becomes number[i]. For example, number[20] is the first
    // column of the second row.
    for (size_t i = 0; i < spots.size(); ++i)
        scrambled[number[i]] = spots[i];
    std::vector<std::vector<size_t>> items;
    // One item per row point except the two first-column points (i = 0 and i = 20), which are the
    // start and the end.
    for (size_t i = 0; i < 40; ++i) {
        if (i % 20 == 0)
            continue; // the start and the end
        items.push_back({number[i]});
        // Row-0 points 3, 7, 11, 15 and 19 may also be collected at off-row points 40 to 44, since
        // 40 + i / 4 maps 3 to 40 and 19 to 44.
        if (i < 20 && i % 4 == 3)
            items.back().push_back(number[40 + i / 4]);
    }
    // Start at the first point of row 0 and end at the first point of row 1, 0.1 apart.
    const auto problem = planeProblem(scrambled, number[0], number[20], items);

    std::vector<size_t> expected;
    for (size_t x = 1; x < 20; ++x)
        expected.push_back(number[x]);
    // x is size_t, so the loop stops at 1 and never needs to compare against a negative value.
    for (size_t x = 19; x >= 1; --x)
        expected.push_back(number[20 + x]);
    TourOptimizer::Options options = searchOnly();
    options.kickLimit = 300;
    const auto tour = TourOptimizer::solve(problem, options);
    EXPECT_THAT(tour.stops, ElementsAreArray(expected));
    // 19 steps out along row 0, the 0.1 jump across at column 19, and 19 steps back: 38.1.
    EXPECT_NEAR(tour.length, 19 + 0.1 + 19, 1e-9);
    EXPECT_FALSE(tour.exact);
    // A second run with the same options must give identical stops, which shows that the search
    // does not depend on the clock or on unseeded randomness.
    EXPECT_EQ(TourOptimizer::solve(problem, options).stops, tour.stops) << "seeded: the same walk again";

    // A spent budget still gives a walk that collects everything.
    options.timeBudget = 0;
    // With no time budget the result may be worse but must still collect every item and can be no
    // shorter than the best walk.
    const auto hurried = TourOptimizer::solve(problem, options);
    EXPECT_TRUE(collectsEverything(problem, hurried.stops));
    EXPECT_GE(hurried.length, tour.length - 1e-9);
}

TEST(TourOptimizer, StartEndUnservedItemsAndLegsThatCannotBeWalked)
{
    // Points on a line: 0 at 0, 1 at 3, 2 at 1, 3 at 2.
    const std::vector<Spot> line {{0, 0}, {3, 0}, {1, 0}, {2, 0}};
    // Item {2, 3} can be collected at 2 or 3. Points 0 and 3 cannot reach 2, so only stopping at 3
    // gives a finite walk: 2 + 1 = 3.
    auto oneWay = planeProblem(line, 0, 1, {{2, 3}});
    oneWay.distances[0 * 4 + 2] = kInfinity; // point 2 cannot be reached from the start
    oneWay.distances[3 * 4 + 2] = kInfinity;
    // Point 2 is the only place for the item and nothing reaches it. The walk still stops there,
    // and its length is infinite.
    auto stranded = planeProblem(line, 0, 1, {{2}});
    stranded.distances[0 * 4 + 2] = kInfinity;
    stranded.distances[3 * 4 + 2] = kInfinity;
    struct Case {
        const char* name;
        TourOptimizer::Problem problem;
        std::vector<size_t> stops;
        double length;
    };
    const Case cases[] = {
        {"what the start and the end serve needs no stop", planeProblem(line, 0, 1, {{0, 2}, {1, 3}, {2}}), {2}, 3},
        {"an item no point serves is left out", planeProblem(line, 0, 1, {{}, {7}, {3}}), {3}, 3},
        {"without an end the walk ends at its last stop", planeProblem(line, 0, std::nullopt, {{3}, {2}}), {2, 3}, 2},
        {"the same point twice in a row is one stop", planeProblem(line, 0, std::nullopt, {{2}, {2, 1}}), {2}, 1},
        {"a leg that cannot be walked is avoided", oneWay, {3}, 3},
        {"one that cannot be avoided makes the walk endless", stranded, {2}, kInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must hold for the exact solver and the search alike.
        for (const auto& options : {TourOptimizer::Options {}, searchOnly()}) {
            const auto tour = TourOptimizer::solve(c.problem, options);
            EXPECT_EQ(tour.stops, c.stops);
            EXPECT_DOUBLE_EQ(tour.length, c.length);
        }
    }
}

TEST(TourOptimizer, MalformedProblemsGiveNoWalk)
{
    const auto good = planeProblem({{0, 0}, {1, 0}, {2, 0}}, 0, 2, {{1}});
    // Each copy breaks exactly one thing in an otherwise solvable problem, so the empty result can
    // only come from that one defect.
    auto shortTable = good;
    shortTable.distances.pop_back();
    auto startOutside = good;
    startOutside.start = 3;
    auto endOutside = good;
    endOutside.end = 5;
    auto noPoints = good;
    noPoints.pointCount = 0;
    noPoints.distances.clear();
    for (const auto& problem : {shortTable, startOutside, endOutside, noPoints}) {
        const auto tour = TourOptimizer::solve(problem);
        EXPECT_THAT(tour.stops, IsEmpty());
        // Malformed input gives no stops and an infinite length, the same length as an unwalkable
        // one.
        EXPECT_EQ(tour.length, kInfinity);
    }
    // The unbroken original still solves, so the failures above come from the breakage alone.
    EXPECT_EQ(TourOptimizer::solve(good).stops, std::vector<size_t> {1});
}

// ---- Shopping routes on small stores ----

std::shared_ptr<MapBundle> bundleOf(const std::string& xml)
{
    return std::make_shared<MapBundle>(test::parseMap(xml), "/nonexistent", false);
}

enum class Role { walkway, entrance, exit };

std::string pointXml(int id, double x, double y, const std::vector<int>& siblings, Role role = Role::walkway)
{
    // A walkway is a plain normal point. Entrance and exit are both mall-entrance points, told
    // apart by their attribute.
    const char* attributes = role == Role::entrance ? R"(type="mall-entrance" entrance="true")"
        : role == Role::exit                        ? R"(type="mall-entrance" exit="true")"
                                                    : R"(type="normal")";
    // std::to_string writes six decimals, so for example 0.1 appears as "0.100000" in the XML.
    std::string xml = "<point id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\""
        + std::to_string(y) + "\" " + attributes + "><siblings>";
    for (const int sibling : siblings)
        xml += "<sibling id=\"" + std::to_string(sibling) + "\"/>";
    return xml + "</siblings></point>";
}

// A section entrance for location `location`.
std::string sectionXml(int id, int location)
{
    // Section points carry no siblings of their own. They are reached only through the walkway
    // points that list them.
    return "<point id=\"" + std::to_string(id) + "\" x=\"0.5\" y=\"0.5\" type=\"sub-loc-entrance\" locid=\""
        + std::to_string(location) + "\"/>";
}

std::string floorOf(const std::string& points)
{
    return test::mapXml(R"(<floors><floor level="1"><background-image width="1000" height="1000"/><control-points>)"
        + points + "</control-points></floor></floors>");
}

// An aisle from the entrance 1 to the exit 4, with a dead end off point 2 (5, 0.15 away)
// and one off the exit (6, 0.1 away):
//
//       5                    6
//       |                    |
//   1 — 2 ———————— 3 ——————— 4
//  0.1 0.3        0.6       0.9
//
// Sections: 7 at the entrance, 8 at 5, 9 at 3, 10 at 6.
std::string branchingAisle()
{
    // Ids 11 to 14 are the section points, listed as siblings by points 1, 5, 3 and 6
    // respectively.
    return floorOf(pointXml(1, 0.1, 0.5, {2, 11}, Role::entrance) + pointXml(2, 0.3, 0.5, {1, 3, 5})
        + pointXml(3, 0.6, 0.5, {2, 4, 13}) + pointXml(4, 0.9, 0.5, {3, 6}, Role::exit)
        + pointXml(5, 0.3, 0.35, {2, 12}) + pointXml(6, 0.9, 0.4, {4, 14}) + sectionXml(11, 7) + sectionXml(12, 8)
        + sectionXml(13, 9) + sectionXml(14, 10));
}

// Six points all linked to each other: the entrance 1 at (0.1, 0.9), the exit 6 at
// (0.9, 0.9), and places 2 (0.7, 0.1), 3 (0.9, 0.1), 4 (0.7, 0.7) and 5 (0.1, 0.7) with
// sections 22 to 25. From 4 the exit is nearest, so the nearest-neighbour walk goes on from
// there, to 3 and then 2, and its last leg crosses the leg from 4 to 3.
std::string crossingSquare()
{
    // Indexed by id - 1, so spots[0] is the entrance and spots[5] the exit.
    const Spot spots[] = {{0.1, 0.9}, {0.7, 0.1}, {0.9, 0.1}, {0.7, 0.7}, {0.1, 0.7}, {0.9, 0.9}};
    std::string points;
    for (int id = 1; id <= 6; ++id) {
        std::vector<int> siblings;
        for (int other = 1; other <= 6; ++other)
            if (other != id)
                siblings.push_back(other);
        // Points 2 to 5 each hang one section point, 12 to 15, which stocks locations 22 to 25.
        if (id >= 2 && id <= 5)
            siblings.push_back(10 + id);
        const Role role = id == 1 ? Role::entrance : id == 6 ? Role::exit : Role::walkway;
        points += pointXml(id, spots[id - 1].x, spots[id - 1].y, siblings, role);
        if (id >= 2 && id <= 5)
            points += sectionXml(10 + id, 20 + id);
    }
    return floorOf(points);
}

std::vector<int32_t> idsOf(const Router::ControlPoints& points)
{
    std::vector<int32_t> ids;
    for (const auto& point : points)
        ids.push_back(point->ident());
    return ids;
}

double lengthOf(const Router& router)
{
    // Sums the graph distance of each consecutive pair of route points as GetRoute reports it; the
    // vertices it writes into scratch are not used.
    CGraphProcessor& processor = *router.graphContainer()->graphProcessor();
    std::vector<_CVertex> scratch;
    double length = 0;
    for (size_t i = 1; i < router.getRoute().size(); ++i)
        length += processor.GetRoute(router.getRoute()[i - 1]->ident(), router.getRoute()[i]->ident(), scratch);
    return length;
}

struct Wanted {
    std::vector<int64_t> locations;
    bool bought = false;
};

std::shared_ptr<FMShoppingList> listOf(const std::vector<Wanted>& wanted)
{
    auto list = std::make_shared<FMShoppingList>();
    int64_t id = 100;
    for (const Wanted& product : wanted) {
        FMProduct::Sections sections;
        for (const int64_t location : product.locations)
            sections.push_back(std::make_shared<FMSection>(0, location));
        list->items().push_back(FMShoppingListItem::itemWithProduct(
            std::make_shared<FMProduct>(++id, "", sections), product.bought));
    }
    return list;
}

struct Walked {
    std::vector<int32_t> route;
    std::vector<int> sections;
};

TEST(Router, EachOrderWalksTheShoppingListAsItSays)
{
    struct Case {
        const char* name;
        std::string map;
        std::vector<Wanted> list;
        Walked greedy, optimal, inListOrder;
    };
    const Case cases[] = {
        {"a product in two sections, the farther on the way", branchingAisle(), {{{8, 9}}},
            {{1, 2, 5, 2, 3, 4}, {8}}, {{1, 2, 3, 4}, {9}}, {{1, 2, 5, 2, 3, 4}, {8}}},
        // After 9 the list's second product is nearer at 10 than at 8, which is nearer the
        // entrance.
        {"each in list order where it is nearest then", branchingAisle(), {{{9}}, {{8, 10}}},
            {{1, 2, 5, 2, 3, 4}, {8, 9}}, {{1, 2, 3, 4, 6, 4}, {9, 10}}, {{1, 2, 3, 4, 6, 4}, {9, 10}}},
        {"the list's order is kept even when it walks back", branchingAisle(), {{{9}}, {{8}}},
            {{1, 2, 5, 2, 3, 4}, {8, 9}}, {{1, 2, 5, 2, 3, 4}, {8, 9}}, {{1, 2, 3, 2, 5, 2, 3, 4}, {9, 8}}},
        // The greedy walk never asks the start for anything; the other orders collect there.
        {"bought products are left, the start's are collected", branchingAisle(), {{{8}, true}, {{7}}, {{9}}},
            {{1, 2, 3, 4}, {9}}, {{1, 2, 3, 4}, {7, 9}}, {{1, 2, 3, 4}, {7, 9}}},
        {"the greedy walk crosses itself", crossingSquare(), {{{24}}, {{22}}, {{25}}, {{23}}},
            {{1, 5, 4, 3, 2, 6}, {25, 24, 23, 22}}, {{1, 5, 2, 3, 4, 6}, {25, 22, 23, 24}},
            {{1, 4, 2, 5, 3, 6}, {24, 22, 25, 23}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bundle = bundleOf(c.map);
        double lengths[3];
        for (const RouteOrder order : {RouteOrder::greedy, RouteOrder::optimal, RouteOrder::list}) {
            SCOPED_TRACE(int(order));
            const Walked& expected = order == RouteOrder::greedy ? c.greedy
                : order == RouteOrder::optimal                 ? c.optimal
                                                               : c.inListOrder;
            // A fresh router per order keeps routes from accumulating across calculate calls.
            const auto router = Router::initWithMapBundle(bundle);
            router->setShoppingList(listOf(c.list));
            router->setOrder(order);
            router->calculate();
            EXPECT_EQ(idsOf(router->getRoute()), expected.route);
            EXPECT_EQ(router->getRoutedSublocations(), expected.sections);
            lengths[int(order)] = lengthOf(*router);
        }
        // The optimal walk may tie but never lose against greedy or list order; 1e-6 absorbs
        // rounding in the summed lengths.
        EXPECT_LE(lengths[int(RouteOrder::optimal)], lengths[int(RouteOrder::greedy)] + 1e-6);
        EXPECT_LE(lengths[int(RouteOrder::optimal)], lengths[int(RouteOrder::list)] + 1e-6);
    }

    // The square by hand: the greedy walk 0.2 + 0.6 + |(0.2, 0.6)| + 0.2 + |(0.2, 0.8)|, the
    // shortest 0.2 + |(0.6, 0.6)| + 0.2 + |(0.2, 0.6)| + |(0.2, 0.2)|.
    const auto bundle = bundleOf(crossingSquare());
    for (const auto& [order, length] : {std::pair(RouteOrder::greedy, 1.0 + std::hypot(0.2, 0.6) + std::hypot(0.2, 0.8)),
             std::pair(RouteOrder::optimal, 0.4 + std::hypot(0.6, 0.6) + std::hypot(0.2, 0.6) + std::hypot(0.2, 0.2))}) {
        const auto router = Router::initWithMapBundle(bundle);
        router->setShoppingList(listOf({{{24}}, {{22}}, {{25}}, {{23}}}));
        router->setOrder(order);
        router->calculate();
        EXPECT_NEAR(lengthOf(*router), length, 1e-5);
    }
}

// A map without an exit: the walk may end where the last product is collected.
TEST(Router, WithoutAnExitTheOptimalAndListWalksEndAtTheirLastStop)
{
    std::string map = branchingAisle();
    // Removes the 11-character exit attribute, leaving point 4 a plain mall-entrance, so the map
    // has no default exit.
    map.replace(map.find(R"(exit="true")"), 11, "");
    // Optimal collects 8 and 9 on the way and ends after 10 at point 6. List order fetches 10
    // first, then walks back for 9 and ends at 5 after 8.
    for (const auto& [order, route] : {std::pair(RouteOrder::optimal, std::vector<int32_t> {1, 2, 5, 2, 3, 4, 6}),
             std::pair(RouteOrder::list, std::vector<int32_t> {1, 2, 3, 4, 6, 4, 3, 2, 5})}) {
        const auto router = Router::initWithMapBundle(bundleOf(map));
        router->setShoppingList(listOf({{{10}}, {{9}}, {{8}}}));
        router->setOrder(order);
        router->calculate();
        EXPECT_EQ(idsOf(router->getRoute()), route);
    }
}

TEST(Router, OrdersCollectTheWholeListInAGeneratedStore)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeSampleStore(dir / "store", 1, 1024, 768));
    const auto bundle = MapBundleParser::initWithPath(dir / "store")->parse();
    ASSERT_TRUE(bundle);
    std::string error;
    const auto products = tool::readProductFile(dir / "store/products.json", error);
    ASSERT_EQ(error, "");
    // Every fifth product: some forty, more than are solved exactly.
    auto list = std::make_shared<FMShoppingList>();
    // Products are added in file order, so the list and its line order are the same on every run.
    for (size_t i = 0; i < products.size(); i += 5)
        list->addProduct(products[i]);

    const auto& floor = *bundle->getFloor(1);
    std::map<RouteOrder, double> lengths;
    // Optimal runs twice: with a large budget for the length comparison, and with none to check
    // that it still produces a complete walk.
    for (const auto& [order, budget] : {std::pair(RouteOrder::greedy, 0.05), std::pair(RouteOrder::optimal, 600.0),
             std::pair(RouteOrder::optimal, 0.0), std::pair(RouteOrder::list, 0.05)}) {
        SCOPED_TRACE(std::to_string(int(order)) + " in " + std::to_string(budget) + " s");
        const auto router = Router::initWithMapBundle(bundle);
        router->setShoppingList(list);
        router->setOrder(order);
        router->setOptimizationTimeBudget(budget);
        router->calculate();
        const auto route = idsOf(router->getRoute());
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(route.front(), floor.entrance());
        EXPECT_EQ(route.back(), floor.exit());
        // Each section collected from is beside the route, and every product is stocked
        // in one of them.
        std::set<int32_t> beside;
        // A section counts as beside the route when its entrance point is a sibling of some route
        // point; all of that point's location ids are gathered.
        for (const auto& point : router->getRoute())
            for (const int32_t sibling : point->siblings())
                if (const auto entrance = floor.controlPointWithId(sibling))
                    beside.insert(entrance->locIDs().begin(), entrance->locIDs().end());
        const auto& sections = router->getRoutedSublocations();
        for (const int section : sections)
            EXPECT_TRUE(beside.count(section)) << section;
        for (const auto& product : list->products())
            EXPECT_TRUE(std::any_of(product->sections().begin(), product->sections().end(), [&](const auto& section) {
                return std::find(sections.begin(), sections.end(), section->location()) != sections.end();
            })) << product->name();
        // The zero-budget run is kept out of the comparison, so its length cannot overwrite the
        // 600-second result for the optimal order.
        if (budget != 0)
            lengths[order] = lengthOf(*router);
    }
    // On this store the comparisons are strict: a well-budgeted optimal walk must beat both other
    // orders, not merely tie.
    EXPECT_LT(lengths[RouteOrder::optimal], lengths[RouteOrder::greedy]);
    EXPECT_LT(lengths[RouteOrder::optimal], lengths[RouteOrder::list]);
}

TEST(Router, OptimizationTimeBudgetIsNeverNegative)
{
    const auto router = Router::initWithMapBundle(bundleOf(branchingAisle()));
    // A new router defaults to the greedy order with a 0.05-second budget.
    EXPECT_EQ(router->order(), RouteOrder::greedy);
    EXPECT_DOUBLE_EQ(router->optimizationTimeBudget(), 0.05);
    // Negative and NaN budgets are both stored as zero; a NaN would otherwise fail every
    // comparison made against it.
    for (const double seconds : {-1.0, std::nan("")}) {
        router->setOptimizationTimeBudget(seconds);
        EXPECT_EQ(router->optimizationTimeBudget(), 0.0);
    }
    router->setOptimizationTimeBudget(2);
    EXPECT_EQ(router->optimizationTimeBudget(), 2.0);
}

} // namespace
} // namespace plexa
