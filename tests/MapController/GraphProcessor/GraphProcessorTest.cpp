/*
 * Tests CGraphProcessor: building a routing graph from map metadata, from a flat point list or by
 * hand, then shortest-route queries, multi-stop route assembly, sub graphs of shortest distances
 * and nearest-neighbour ordering. addFloor and makePoint fill map metadata the way the parser
 * does, makeGraph adds records and edges directly, distance runs a search and reads one result,
 * and ids flattens routes so stops show as negated ids. Many queries read the last
 * CalcRouteFromPoint search, so several tests check which source that search came from after other
 * calls. Route results accumulate inside the processor, so a fresh graph is built wherever a clean
 * route is needed.
 */
#include "MapController/GraphProcessor/GraphProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// What DistanceTo reports for an id the last search did not reach; GetRoute and the weight queries
// report kInfinity instead.
constexpr double kUnreached = std::numeric_limits<double>::max();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Used both as a coordinate and as an edge weight, to show that an edge without a real length is
// dropped.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Maps built in code ----

struct Pt {
    // Brace initializers below rely on this field order; siblings become same-floor links and
    // counterparts become stair-shaft links to other floors.
    int id;
    float x = 0;
    float y = 0;
    int type = MPointTypeNormal;
    std::vector<int> siblings = {};
    std::vector<int> counterparts = {};
};

// Leaves the floor level unset: addFloor sets it, and a flat point list keeps level 0.
std::shared_ptr<CMControlPoint> makePoint(const Pt& p)
{
    auto point = std::make_shared<CMControlPoint>();
    point->setIdent(p.id);
    point->setX(p.x);
    point->setY(p.y);
    point->setPointType(p.type);
    for (const int s : p.siblings)
        point->addSibling(s);
    for (const int c : p.counterparts)
        point->addCounterpart(c);
    return point;
}

// Appends a floor the way the parser fills it: a stairs point stands twice in the
// floor's points and once in its stairs.
void addFloor(CMapMetaData& map, int level, double width, double height, const std::vector<Pt>& points)
{
    auto floor = std::make_shared<CMFloor>();
    floor->setLevel(level);
    floor->setMapSize({width, height});
    for (const Pt& p : points) {
        auto point = makePoint(p);
        point->setFloorLevel(level);
        floor->addControlPoint(point);
        if (p.type == MPointTypeStairs)
            floor->addStairsPoint(point);
    }
    map.addFloor(floor);
}

// A directed edge handed to AddEdge as it stands, so a two-way link needs two entries.
struct Edge {
    int from;
    int to;
    float weight;
};

// A graph of plain records and edges, as sub graphs and hosts build them.
std::unique_ptr<CGraphProcessor> makeGraph(const std::vector<int>& ids, const std::vector<Edge>& edges)
{
    // The constructor argument is not the vertex count: IdsAreNotTrusted shows vertexCount is 0
    // until points are added.
    auto graph = std::make_unique<CGraphProcessor>(int(ids.size()));
    for (const int id : ids)
        graph->AddVertex(float(id) / 100, 0.5f, id, 1, MPointTypeNormal);
    for (const Edge& e : edges)
        graph->AddEdge(e.from, e.to, e.weight);
    return graph;
}

// Replaces the processor's current search, so tests that later read currentSource must account for
// each call.
double distance(CGraphProcessor& graph, int from, int to)
{
    graph.CalcRouteFromPoint(from);
    return graph.DistanceTo(to);
}

// Turns a route into plain ids so expectations read as lists; the _CPPoint overload below does the
// same for point routes.
std::vector<int> ids(const std::vector<_CVertex>& route)
{
    std::vector<int> result;
    for (const auto& v : route)
        result.push_back(v.isStop ? -v.id : v.id); // a stop shows as its negated id
    return result;
}

std::vector<int> ids(const std::vector<_CPPoint>& route)
{
    std::vector<int> result;
    for (const auto& p : route)
        result.push_back(p.isStop ? -p.id : p.id);
    return result;
}

// ---- Building ----

TEST(GraphProcessorBuild, SiblingWeightsFollowTheFloorShape)
{
    struct Case {
        const char* name;
        double width, height;
        float ax, ay, bx, by;
        float weight;
    };
    // Coordinates are fractions of the floor, with the longer side stretched by its ratio to the
    // shorter; e.g. 3000 by 1000 turns dx 0.1 into 0.3, and with dy 0.4 the length is sqrt(0.09 +
    // 0.16) = 0.5. A zero or negative side, or a ratio that overflows a double, leaves the plain
    // fractions: (0.3, 0.4) gives 0.5.
    const Case cases[] = {
        {"wide floor stretches x", 2000, 1000, 0, 0, 0.5f, 0, 1.0f},
        {"tall floor stretches y", 1000, 2000, 0, 0, 0, 0.5f, 1.0f},
        {"both axes", 3000, 1000, 0, 0, 0.1f, 0.4f, 0.5f},
        {"square floor", 800, 800, 0.1f, 0.1f, 0.4f, 0.5f, 0.5f},
        {"never sized: plain fractions", 0, 0, 0, 0, 0.3f, 0.4f, 0.5f},
        {"one side zero: plain fractions", 0, 1000, 0, 0, 0.3f, 0.4f, 0.5f},
        {"negative side: plain fractions", -100, 500, 0, 0, 0.3f, 0.4f, 0.5f},
        {"ratio overflows: plain fractions", 1e-320, 1e10, 0, 0, 0.3f, 0.4f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMapMetaData map;
        // 1 lists 2, 2 lists nobody: one way only.
        addFloor(map, 1, c.width, c.height, {{1, c.ax, c.ay, MPointTypeNormal, {2}}, {2, c.bx, c.by}});
        CGraphProcessor graph(10000);
        graph.CreateGraph(map);
        EXPECT_FLOAT_EQ(float(distance(graph, 1, 2)), c.weight);
        // Only point 1 lists 2, so there is no edge back.
        EXPECT_EQ(distance(graph, 2, 1), kUnreached);
    }
}

TEST(GraphProcessorBuild, WhatBecomesAVertex)
{
    CMapMetaData map;
    // Point 5 is a sub-location entrance and point 0 has id 0; neither becomes a vertex. A mall
    // entrance does, and keeps its type.
    addFloor(map, 1, 1000, 1000,
        {
            {1, 0.1f, 0.1f, MPointTypeNormal, {2, 5, 0}},
            {2, 0.2f, 0.1f, MPointTypeMallEntrance, {1}},
            {5, 0.3f, 0.1f, MPointTypeSubLocEntrance, {1, 2}},
            {0, 0.4f, 0.1f, MPointTypeNormal, {1}},
            {6, kNaN, 0.1f, MPointTypeNormal, {1}}, // its edge has no length
        });
    addFloor(map, 2, 1000, 1000,
        {
            {1, 0.9f, 0.9f, MPointTypeNormal, {3}}, // repeats id 1: dropped, its links kept
            {3, 0.1f, 0.5f},
        });
    CGraphProcessor graph(10000);
    graph.CreateGraph(map);

    std::vector<int> keys;
    for (const auto& [id, record] : graph.vertices())
        keys.push_back(id);
    // The vertex map lists its records in ascending id order.
    EXPECT_THAT(keys, ElementsAre(1, 2, 3, 6));
    const _CVertex first = graph.GetVertexForID(1);
    EXPECT_EQ(first.floorLevel, 1);
    EXPECT_FLOAT_EQ(first.x, 0.1f);
    EXPECT_EQ(graph.GetVertexForID(2).pointType, MPointTypeMallEntrance);
    // Set to 1 by a build from map metadata; FlatPointList shows 0 for the point-list build.
    EXPECT_EQ(graph.builtFromMetadata(), 1);

    graph.CalcRouteFromPoint(1);
    EXPECT_FLOAT_EQ(graph.GetWeightToPointFromCurrent(2), 0.1f);
    // The repeated point's link is measured between the records: (0.1, 0.1) to (0.1, 0.5).
    EXPECT_FLOAT_EQ(graph.GetWeightToPointFromCurrent(3), 0.4f);
    // 1 lists 5, but 5 has no record, so nothing reaches it.
    EXPECT_EQ(graph.DistanceTo(5), kUnreached);
    EXPECT_EQ(graph.DistanceTo(0), kUnreached);
    // Point 6 stays a vertex even though its NaN x left its one edge without a weight.
    EXPECT_EQ(distance(graph, 6, 1), kUnreached);
}

TEST(GraphProcessorBuild, StairShaftJoinsEveryFloorOfAChain)
{
    // A (level 0) names B; B (level 1) names A and C; C (level 2) names B. Each is linked
    // to a walkway point of its floor. Every change of floor costs 100, whatever the span.
    const int A = 10, B = 20, C = 30, a = 11, c = 31;
    CMapMetaData map;
    addFloor(map, 0, 1000, 1000, {{A, 0.5f, 0.5f, MPointTypeStairs, {a}, {B}}, {a, 0.5f, 0.6f, 0, {A}}});
    addFloor(map, 1, 1000, 1000, {{B, 0.5f, 0.5f, MPointTypeStairs, {}, {A, C}}});
    addFloor(map, 2, 1000, 1000, {{C, 0.5f, 0.5f, MPointTypeStairs, {c}, {B}}, {c, 0.5f, 0.4f, 0, {C}}});
    CGraphProcessor graph(10000);
    graph.CreateGraph(map);

    struct Case {
        int from, to;
        float distance;
    };
    // a -> c walks 0.1 to A, crosses the shaft for 100 and walks 0.1 from C, giving 100.2; A -> C
    // is 100, not 200, so every pair of floors in the shaft gets an edge of its own.
    const Case cases[] = {
        {A, B, 100}, {A, C, 100}, {B, C, 100}, {B, A, 100}, {C, B, 100}, {C, A, 100},
        {a, c, 100.2f}, {c, a, 100.2f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + " -> " + std::to_string(k.to));
        EXPECT_FLOAT_EQ(float(distance(graph, k.from, k.to)), k.distance);
    }
    int level = 0;
    // level goes in as a lower bound and, on success, comes back as the level of the counterpart
    // found.
    ASSERT_NE(CGraphProcessor::GetUpstairCounterpart(*map.floors()[1]->stairs()[0], map, level), nullptr);
    EXPECT_EQ(level, 2); // B's first counterpart above level 0 is C
    // A on level 0 has nothing below level 1, so the call returns null and leaves level untouched.
    level = 1;
    EXPECT_EQ(CGraphProcessor::GetDownstairCounterpart(*map.floors()[0]->stairs()[0], map, level), nullptr);
    EXPECT_EQ(level, 1);
}

TEST(GraphProcessorBuild, StairsPointThatIsNoVertexStillJoinsTheShaft)
{
    // X (level 1) names the stairs point with id 0 on level 3, which names Y on level 2.
    // Id 0 never becomes a vertex, but the shaft edges X -> 0 -> Y still carry routes.
    const int X = 7, Y = 8;
    CMapMetaData map;
    addFloor(map, 1, 1000, 1000, {{X, 0.5f, 0.5f, MPointTypeStairs, {}, {0}}});
    addFloor(map, 2, 1000, 1000, {{Y, 0.5f, 0.5f, MPointTypeStairs}});
    addFloor(map, 3, 1000, 1000, {{0, 0.5f, 0.5f, MPointTypeStairs, {}, {Y}}});
    CGraphProcessor graph(10000);
    graph.CreateGraph(map);

    EXPECT_EQ(graph.vertices().count(0), 0u);
    // X -> 0 and 0 -> Y each change floor once, at 100 apiece.
    EXPECT_EQ(distance(graph, X, Y), 200.0);
    std::vector<_CPPoint> points;
    std::vector<_CVertex> records;
    EXPECT_EQ(graph.GetRoute(X, Y, points), 200.0f);
    EXPECT_EQ(graph.GetRoute(X, Y, records), 200.0f);
    // A point route runs backwards from the point before the target to the source, and keeps id 0
    // though no record exists for it.
    EXPECT_THAT(ids(points), ElementsAre(0, X));
    // A record route starts with the source marked as a stop and skips ids that have no record.
    EXPECT_THAT(ids(records), ElementsAre(-X)); // no record for id 0
}

TEST(GraphProcessorBuild, FlatPointList)
{
    // The null entry is skipped, and point 3, a sub-location entrance, is left out.
    const std::vector<std::shared_ptr<CMControlPoint>> points {
        makePoint({1, 0.1f, 0.1f, MPointTypeStairs, {2, 3}}),
        nullptr,
        makePoint({2, 0.4f, 0.5f, MPointTypeNormal, {1}}),
        makePoint({3, 0.9f, 0.9f, MPointTypeSubLocEntrance, {1}}),
    };
    CGraphProcessor graph(10);
    graph.CreateGraph(points);

    ASSERT_EQ(graph.vertices().size(), 2u);
    EXPECT_EQ(graph.GetVertexForID(1).pointType, MPointTypeNormal); // types are not kept
    EXPECT_EQ(graph.GetVertexForID(1).floorLevel, 0);
    EXPECT_EQ(graph.builtFromMetadata(), 0);
    const float dx = 0.1f - 0.4f, dy = 0.1f - 0.5f;
    // Compared exactly: the flat-list build measures plain fractions, with no floor size to
    // stretch them.
    EXPECT_EQ(float(distance(graph, 1, 2)), std::sqrt(dx * dx + dy * dy));
    EXPECT_EQ(distance(graph, 2, 3), kUnreached);
}

TEST(GraphProcessorBuild, WeightsDijkstraCannotUseAreLeftOut)
{
    struct Case {
        float weight;
        double distance;
    };
    // Zero weight is kept, while negative, NaN and infinite weights never form an edge.
    const Case cases[] = {
        {2.5f, 2.5}, {0.0f, 0.0}, {-1.0f, kUnreached}, {kNaN, kUnreached}, {kInfinity, kUnreached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        auto graph = makeGraph({1, 2}, {{1, 2, c.weight}});
        EXPECT_EQ(distance(*graph, 1, 2), c.distance);
    }
}

TEST(GraphProcessorIds, IdsAreNotTrusted)
{
    // Ids at the ends of the int range and below zero must work as plain keys, with no array sized
    // by them.
    const int big = 2'000'000'000, top = INT_MAX, low = INT_MIN + 1, minus = -5;
    CMapMetaData map;
    addFloor(map, 1, 1000, 1000,
        {
            {top, 0.1f, 0.1f, MPointTypeNormal, {minus}},
            {minus, 0.2f, 0.1f, MPointTypeNormal, {top, big}},
            {big, 0.3f, 0.1f, MPointTypeNormal, {minus, low, 123}},
            {low, 0.4f, 0.1f, MPointTypeNormal, {big}},
        });
    CGraphProcessor graph(10000);
    // Before any build or search, a distance reads as unreached and a predecessor as the id
    // itself.
    EXPECT_EQ(graph.vertexCount(), 0);
    EXPECT_EQ(graph.DistanceTo(top), kUnreached); // no search yet
    EXPECT_EQ(graph.PredecessorOf(top), top);
    graph.CreateGraph(map);

    // Memory follows the points, not the ids.
    EXPECT_EQ(graph.vertexCount(), 4);
    // top -> minus -> big -> low, three steps of 0.1 each; big's link to 123 goes nowhere because
    // 123 has no record.
    EXPECT_FLOAT_EQ(float(distance(graph, top, low)), 0.3f);
    // Lists the path backwards from the target's predecessor to the source, leaving out the
    // target.
    EXPECT_THAT(graph.GetRouteToPointFromCurrent(low), ElementsAre(big, minus, top));
    EXPECT_EQ(graph.PredecessorOf(minus), top);

    std::vector<_CVertex> records;
    EXPECT_FLOAT_EQ(graph.GetRoute(low, top, records), 0.3f);
    // Starts with the source as a stop, then big and minus; the target top is not listed.
    EXPECT_THAT(ids(records), ElementsAre(-low, big, minus));

    // An id with no vertex is unreachable, even from itself.
    for (const int stranger : {123, 0, -1, INT_MAX - 1}) {
        SCOPED_TRACE(stranger);
        std::vector<_CPPoint> points;
        EXPECT_EQ(graph.GetRoute(top, stranger, points), kInfinity);
        EXPECT_EQ(graph.GetRoute(stranger, top, points), kInfinity);
        EXPECT_EQ(graph.GetRoute(stranger, stranger, points), kInfinity);
        EXPECT_THAT(points, IsEmpty());
        // A search from a stranger is still recorded as the current source, but it reaches
        // nothing.
        graph.CalcRouteFromPoint(stranger);
        EXPECT_EQ(graph.currentSource(), stranger);
        EXPECT_EQ(graph.DistanceTo(top), kUnreached);
        EXPECT_EQ(graph.DistanceTo(stranger), kUnreached);
        EXPECT_EQ(graph.PredecessorOf(top), top);
    }
    // Querying strangers never adds vertices.
    EXPECT_EQ(graph.vertexCount(), 4);
}

// ---- Shortest routes ----

// A (1) <-> B (2, stairs) <-> C (3) -> D (4, mall entrance), weights 1, 2, 4; E (5) alone.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5;

std::unique_ptr<CGraphProcessor> makeChain()
{
    // B and D are named by edges before their records exist; adding the records afterwards still
    // makes those edges usable.
    auto graph = makeGraph({A, C, E}, {{A, B, 1}, {B, A, 1}, {B, C, 2}, {C, B, 2}, {C, D, 4}});
    graph->AddVertex(0.02f, 0.5f, B, 2, MPointTypeStairs);
    graph->AddVertex(0.04f, 0.5f, D, 1, MPointTypeMallEntrance);
    return graph;
}

TEST(GraphProcessorRoutes, Legs)
{
    struct Case {
        int from, to;
        float distance;
        std::vector<int> records; // from first, the stop negated
        std::vector<int> points;  // back from the point before `to`
    };
    // A -> D costs 1 + 2 + 4 = 7; a route to itself costs 0 and lists nothing, and D -> A is
    // unreachable because C -> D has no edge back.
    const Case cases[] = {
        {A, C, 3, {-A, B}, {B, A}},
        {A, D, 7, {-A, B, C}, {C, B, A}},
        {C, A, 3, {-C, B}, {B, C}},
        {A, A, 0, {}, {}},
        {A, E, kInfinity, {}, {}},
        {D, A, kInfinity, {}, {}}, // one way
        {42, A, kInfinity, {}, {}},
        {A, 42, kInfinity, {}, {}},
    };
    auto graph = makeChain();
    // A search is run first so the end of the test can show that GetRoute leaves it in place.
    graph->CalcRouteFromPoint(B);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        std::vector<_CVertex> records {graph->GetVertexForID(E)}; // appended to, not replaced
        std::vector<_CPPoint> points;
        EXPECT_EQ(graph->GetRoute(c.from, c.to, records), c.distance);
        EXPECT_EQ(graph->GetRoute(c.from, c.to, points), c.distance);
        records.erase(records.begin());
        EXPECT_THAT(ids(records), ElementsAreArray(c.records));
        EXPECT_THAT(ids(points), ElementsAreArray(c.points));
    }
    // Legs search on their own: the last search is still the one from B.
    EXPECT_EQ(graph->currentSource(), B);
    // From B: 2 to C plus 4 to D.
    EXPECT_EQ(graph->DistanceTo(D), 6.0);
}

TEST(GraphProcessorRoutes, LastSearch)
{
    auto graph = makeChain();
    graph->CalcRouteFromPoint(A);
    EXPECT_EQ(graph->currentSource(), A);
    EXPECT_EQ(graph->GetWeightToPointFromCurrent(D), 7.0f);
    EXPECT_EQ(graph->GetWeightToPointFromCurrent(E), kInfinity);
    EXPECT_THAT(graph->GetRouteToPointFromCurrent(D), ElementsAre(C, B, A));
    // A route to the source itself and a route to an unreached point are both empty.
    EXPECT_THAT(graph->GetRouteToPointFromCurrent(A), IsEmpty());
    EXPECT_THAT(graph->GetRouteToPointFromCurrent(E), IsEmpty());
    EXPECT_EQ(graph->PredecessorOf(C), B);
    // The source and any unreached vertex are their own predecessors.
    EXPECT_EQ(graph->PredecessorOf(A), A);
    EXPECT_EQ(graph->PredecessorOf(E), E);
}

TEST(GraphProcessorRoutes, FullSuperPath)
{
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<int> route;
    };
    // Each leg adds its source as a stop plus the points between, and the last stop closes the
    // route unmarked; with {A, C, E} the C -> E leg adds nothing, so C never shows.
    const Case cases[] = {
        {"legs chained, the last stop closes", {A, C, D}, {-A, B, -C, D}},
        {"a stop before an unreachable one vanishes", {A, C, E}, {-A, B, E}},
        {"one stop", {C}, {C}},
        {"no stops", {}, {}},
        {"a last id that is no vertex adds nothing", {A, C, 42}, {-A, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = makeChain();
        EXPECT_THAT(ids(graph->GetFullSuperPath(c.order)), ElementsAreArray(c.route));
        // Asking about a non-vertex id never creates a record for it.
        EXPECT_EQ(graph->vertices().count(42), 0u);
    }

    auto graph = makeChain();
    graph->GetFullPath({A, B});
    graph->GetFullSuperPath({A, B});
    // Each call appends to the same super route: two calls on {A, B} give four entries, and
    // GetFullPath does not feed this list.
    EXPECT_THAT(ids(graph->GetFullSuperPath({A, B})), ElementsAre(-A, B, -A, B)); // grows
    // Empties only the super route; the route from GetFullPath stays.
    graph->ClearRoute();
    EXPECT_THAT(graph->shlSuperRoute(), IsEmpty());
    EXPECT_EQ(graph->shlRoute().size(), 2u); // the plain route is kept
}

TEST(GraphProcessorRoutes, FullPath)
{
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<int> route;
    };
    // Here the first stop is plain and each later stop reached is negated; the chain's only link
    // between C and D runs C -> D, yet the C -> D leg still counts as unwalkable and adds nothing
    // after C.
    const Case cases[] = {
        {"two-way links read forwards", {A, C}, {A, B, -C}},
        {"back again", {A, C, B}, {A, B, -C, -B}},
        {"a leg that cannot be walked marks the previous point again", {A, C, D}, {A, B, -C}},
        {"one stop", {D}, {D}},
        {"no stops", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = makeChain();
        EXPECT_THAT(ids(graph->GetFullPath(c.order)), ElementsAreArray(c.route));
    }
    auto graph = makeChain();
    graph->GetFullPath({A, B});
    // The route from the earlier call stays, and the single stop C is appended to it unmarked.
    EXPECT_THAT(ids(graph->GetFullPath({C})), ElementsAre(A, -B, C)); // never emptied
}

TEST(GraphProcessorRoutes, RoutablePoints)
{
    auto graph = makeChain();
    // Nothing is routable before any super path is built.
    EXPECT_FALSE(graph->isRoutablePoint(A));
    graph->GetFullSuperPath({A, D}); // A (stop), B (stairs), C, D (entrance)
    EXPECT_TRUE(graph->isRoutablePoint(A));
    EXPECT_TRUE(graph->isRoutablePoint(B));
    // On the route from A to D, the stop, the stairs point and the mall entrance count as
    // routable, while the plain point C in between does not, and neither does E, which is off the
    // route.
    EXPECT_FALSE(graph->isRoutablePoint(C));
    EXPECT_TRUE(graph->isRoutablePoint(D));
    EXPECT_FALSE(graph->isRoutablePoint(E));
}

TEST(GraphProcessorRoutes, VertexForId)
{
    auto graph = makeChain();
    const _CVertex b = graph->GetVertexForID(B);
    EXPECT_EQ(b.id, B);
    EXPECT_FLOAT_EQ(b.x, 0.02f);
    EXPECT_EQ(b.floorLevel, 2);
    EXPECT_EQ(b.pointType, MPointTypeStairs);
    EXPECT_EQ(b.isStop, 0);

    // An unknown id gives an all-zero record without being inserted, as the size check below
    // confirms.
    const _CVertex none = graph->GetVertexForID(42);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.floorLevel, 0);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.pointType, 0);
    EXPECT_EQ(none.isStop, 0);
    EXPECT_EQ(none.vertexIndex, 0u);
    EXPECT_THAT(none.links, IsEmpty());
    EXPECT_EQ(graph->vertices().size(), 5u);
}

// 1 <-> 2 (3), 2 -> 6 (1), 3 -> 1 (2), 6 -> 4 (1), 4 <-> 5 (1); 6 is the exit.
std::unique_ptr<CGraphProcessor> makeStore()
{
    // Points 4 and 5 only lead to each other, so neither can reach exit 6.
    auto graph = makeGraph({1, 2, 3, 4, 5, 6}, {{1, 2, 3}, {2, 1, 3}, {2, 6, 1}, {3, 1, 2}, {6, 4, 1}, {4, 5, 1}, {5, 4, 1}});
    graph->setDefaultExitId(6);
    return graph;
}

TEST(GraphProcessorSubGraph, KeepsCandidatesThatReachTheExit)
{
    struct Case {
        const char* name;
        int exit;
        std::vector<int> candidates;
        std::vector<int> kept;
        int lastSource;
    };
    // Candidates are kept once each in ascending order; with no usable exit every candidate that
    // is a vertex stays. The full graph's last search comes from the largest candidate that is a
    // vertex, so the -9 marker survives only when no candidate is a vertex.
    const Case cases[] = {
        {"drops points that cannot reach the exit and ids that are no vertex", 6, {3, 1, 4, 42, 1, 6}, {1, 3, 6}, 6},
        {"no exit: every vertex stays", -1, {3, 1, 4, 42}, {1, 3, 4}, 4},
        {"an exit that is no vertex counts as none", 77, {5, 2}, {2, 5}, 5},
        {"none kept: the last search is from the last vertex candidate", 6, {4, 5, 42}, {}, 5},
        {"no vertex at all: no search", 6, {42, 0}, {}, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto graph = makeStore();
        graph->setDefaultExitId(c.exit);
        // Marks the current source so the test can tell whether GetSubGraph ran any search.
        graph->CalcRouteFromPoint(-9);
        const auto sub = graph->GetSubGraph(c.candidates);
        std::vector<int> kept;
        for (const auto& [id, record] : sub->vertices()) {
            kept.push_back(id);
            // The sub graph keeps x, but gives level 0 and a normal type even though makeGraph put
            // every record on floor 1.
            EXPECT_EQ(record.floorLevel, 0);
            EXPECT_EQ(record.pointType, MPointTypeNormal);
            EXPECT_FLOAT_EQ(record.x, float(id) / 100);
        }
        EXPECT_THAT(kept, ElementsAreArray(c.kept));
        EXPECT_EQ(sub->builtFromMetadata(), 1);
        EXPECT_EQ(graph->currentSource(), c.lastSource);
    }
}

TEST(GraphProcessorSubGraph, EdgesCarryShortestDistances)
{
    auto graph = makeStore();
    const auto sub = graph->GetSubGraph({6, 3, 1, 2});
    struct Case {
        int from, to;
        double distance;
    };
    // Edges carry full-graph shortest distances: 1 -> 6 is 3 + 1 = 4, 3 -> 6 is 2 + 4 = 6 and 3 ->
    // 2 is 2 + 3 = 5; 6 -> 1 and 1 -> 3 have no path.
    const Case cases[] = {
        {1, 6, 4}, {3, 6, 6}, {3, 1, 2}, {3, 2, 5}, {2, 1, 3}, {1, 2, 3},
        {6, 1, kUnreached}, {1, 3, kUnreached},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_EQ(distance(*sub, c.from, c.to), c.distance);
    }
    // Each pair has an edge of its own: the leg is that one edge.
    std::vector<_CPPoint> leg;
    sub->GetRoute(1, 6, leg);
    // A point route lists only the source when the leg is one direct edge.
    EXPECT_THAT(ids(leg), ElementsAre(1));
    // The last search of the full graph ran in full from the largest kept point.
    EXPECT_EQ(graph->currentSource(), 6);
    // From 6: 1 to 4, then 1 more to 5.
    EXPECT_EQ(graph->DistanceTo(5), 2.0);
}

// ---- Multi-stop ordering ----

TEST(GraphProcessorOrdering, NearestNeighbourWalk)
{
    struct Case {
        const char* name;
        std::vector<int> vertices;
        std::vector<Edge> edges;
        int start;
        std::vector<int> order;
    };
    // Nearness is the weight of the first direct edge, not a shortest path: with parallel edges 1
    // -> 2 counts as 5, so 3 at 3 comes first. When no unvisited point can be reached, the walk
    // moves to an unvisited one without listing it, here the smaller id: from 2, it steps to 3
    // unlisted and then lists 4.
    const Case cases[] = {
        {"nearest first", {1, 2, 3}, {{1, 2, 5}, {1, 3, 3}, {3, 2, 1}}, 1, {1, 3, 2}},
        {"a tie goes to the smaller id", {1, 2, 3}, {{1, 3, 2}, {1, 2, 2}, {2, 3, 1}}, 1, {1, 2, 3}},
        {"start first even when not the smallest", {1, 2, 5}, {{5, 1, 2}, {5, 2, 1}, {2, 1, 1}}, 5, {5, 2, 1}},
        {"only the start", {1}, {}, 1, {1}},
        {"no vertices", {}, {}, 1, {}},
        {"a start that is no vertex opens the order", {2, 3}, {{2, 3, 1}}, 9, {9, 3}},
        {"an unreachable point is stepped to but not listed", {1, 2, 3, 4}, {{1, 2, 1}, {3, 4, 1}}, 1, {1, 2, 4}},
        {"of parallel edges the first counts", {1, 2, 3}, {{1, 2, 5}, {1, 2, 1}, {1, 3, 3}, {3, 2, 1}}, 1,
            {1, 3, 2}},
        {"visited points are not revisited", {1, 2, 3}, {{1, 2, 1}, {2, 1, 1}, {2, 3, 9}}, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sub = makeGraph(c.vertices, c.edges);
        // A null helper admits every point.
        EXPECT_THAT(sub->GetHamiltonianPath(c.start, 99, nullptr), ElementsAreArray(c.order));
    }
}

// Refuses the ids it is told to and records every id it is asked about.
class RefusingHelper : public IRouterHelper {
public:
    explicit RefusingHelper(std::vector<int> refused)
        : refused_(std::move(refused))
    {
    }
    std::vector<int> getRoutePointIDs() override { return {}; }
    // Records each question so a test can check which points were offered and in what order.
    bool includeToRoutePointWithID(int id) override
    {
        asked.push_back(id);
        return std::find(refused_.begin(), refused_.end(), id) == refused_.end();
    }
    std::vector<int> asked;

private:
    std::vector<int> refused_;
};

TEST(GraphProcessorOrdering, HelperRefusesPointsButTheWalkGoesOnFromThem)
{
    // From S (1) the nearest is B (3), refused; from B the nearest is A (2), then C (4).
    // Had the walk gone on from S, C would come before A.
    const auto sub = makeGraph({1, 2, 3, 4}, {{1, 3, 1}, {1, 4, 2}, {1, 2, 5}, {3, 2, 1}, {3, 4, 9}, {2, 4, 1}});
    RefusingHelper helper({3});
    // The refused point 3 is left off the list, but the walk still goes on from 3, so 2 (1 away)
    // comes before 4.
    EXPECT_THAT(sub->GetHamiltonianPath(1, 99, &helper), ElementsAre(1, 2, 4));
    EXPECT_THAT(helper.asked, ElementsAre(3, 2, 4)); // never asked about the start
}

TEST(GraphProcessorOrdering, GoToExit)
{
    // From 1: exits 2, 3, 4 at distances 7, 4, 4; 5 cannot be reached.
    const auto graph = makeGraph({1, 2, 3, 4, 5}, {{1, 2, 7}, {1, 3, 4}, {1, 4, 4}, {5, 1, 1}});
    const auto exit = [](int id) { return makePoint({id}); };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<CMControlPoint>> exits;
        std::vector<int> route;
    };
    // The nearest reachable exit is measured from the route's last id, 1, and on a tie the one
    // earlier in the list wins.
    const Case cases[] = {
        {"the nearest, the earlier on a tie", {exit(2), exit(3), exit(4)}, {9, 1, 3}},
        {"the earlier on a tie, whatever the id", {exit(4), exit(3)}, {9, 1, 4}},
        {"unreachable exits are never chosen", {exit(5)}, {9, 1}},
        {"an exit that is no vertex is never chosen", {exit(42)}, {9, 1}},
        {"null entries are skipped", {nullptr, exit(2)}, {9, 1, 2}},
        {"no exits", {}, {9, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> route {9, 1};
        // Appends at most one exit to the route it is given and searches from the route's last id.
        graph->GoToExit(route, c.exits);
        EXPECT_THAT(route, ElementsAreArray(c.route));
        EXPECT_EQ(graph->currentSource(), 1);
    }
    std::vector<int> empty;
    graph->CalcRouteFromPoint(5);
    // An empty route has no last id, so nothing is appended and the earlier search from 5 stays.
    graph->GoToExit(empty, {exit(2)});
    EXPECT_THAT(empty, IsEmpty());
    EXPECT_EQ(graph->currentSource(), 5);
}

} // namespace
} // namespace plexa
