#include "WalkwayGraph.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <queue>
#include <string>
#include <vector>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
using XY = WalkwayGraph::XY;
using MultiPolygon = WalkwayGraph::MultiPolygon;

constexpr double kMetre = 10; // pixels
constexpr double kClearance = 0.5 * kMetre;

MultiPolygon space(const std::string& wkt)
{
    MultiPolygon shape;
    bg::read_wkt(wkt, shape);
    bg::correct(shape);
    return shape;
}

double length(XY a, XY b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Shortest distances from `from` over links between `points`.
double shortest(const std::vector<XY>& points, const std::vector<std::pair<size_t, size_t>>& links, size_t from,
    size_t to)
{
    std::vector<std::vector<size_t>> next(points.size());
    for (const auto& [a, b] : links) {
        next[a].push_back(b);
        next[b].push_back(a);
    }
    std::vector<double> distance(points.size(), INFINITY);
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    distance[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        const auto [d, at] = queue.top();
        queue.pop();
        if (d > distance[at])
            continue;
        for (size_t n : next[at]) {
            const double through = d + length(points[at], points[n]);
            if (through < distance[n]) {
                distance[n] = through;
                queue.push({through, n});
            }
        }
    }
    return distance[to];
}

// The true shortest path inside the space kept `clearance` from its walls (where it is
// wide enough for that), by brute force: over every vertex of the space shrunk by the
// clearance, any two that see each other within it.
double reference(const MultiPolygon& shape, XY from, XY to, double clearance = kClearance)
{
    MultiPolygon shrunk;
    bg::buffer(shape, shrunk, bg::strategy::buffer::distance_symmetric<double>(-clearance),
        bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(12), bg::strategy::buffer::end_flat(),
        bg::strategy::buffer::point_circle(12));
    std::vector<XY> points {from, to};
    for (const auto& polygon : shrunk) {
        points.insert(points.end(), polygon.outer().begin(), polygon.outer().end() - 1);
        for (const auto& hole : polygon.inners())
            points.insert(points.end(), hole.begin(), hole.end() - 1);
    }
    std::vector<std::pair<size_t, size_t>> links;
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            bg::model::linestring<XY> line {points[i], points[j]};
            if (bg::covered_by(line, shrunk))
                links.emplace_back(i, j);
        }
    }
    return shortest(points, links, 0, 1);
}

struct Case {
    const char* name;
    const char* space;
    XY from, to;
};

// Metres, scaled to pixels by the WKT's own numbers (kMetre pixels a metre).
const Case kCases[] = {
    {"an L-shaped corridor", "MULTIPOLYGON(((0 0,200 0,200 20,20 20,20 200,0 200,0 0)))", {10, 190}, {190, 10}},
    {"a hall with a pillar", "MULTIPOLYGON(((0 0,200 0,200 200,0 200,0 0),(80 80,80 120,120 120,120 80,80 80)))",
        {100, 10}, {100, 190}},
    {"a hall with a turned pillar",
        "MULTIPOLYGON(((0 0,200 0,200 200,0 200,0 0),(100 60,140 100,100 140,60 100,100 60)))", {100, 10},
        {100, 190}},
    {"a U-turn round a long wall", "MULTIPOLYGON(((0 0,200 0,200 95,40 95,40 105,200 105,200 200,0 200,0 0)))",
        {190, 50}, {190, 150}},
};

TEST(WalkwayGraph, LinksStayInsideAndRoutesAreNearlyTheShortestKeepingOffTheWalls)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const MultiPolygon shape = space(c.space);
        WalkwayGraph graph(shape, kClearance);
        const size_t from = graph.addPoint(c.from), to = graph.addPoint(c.to);
        graph.build();
        const auto& points = graph.points();
        // (a) every link in the space.
        for (const auto& [a, b] : graph.links()) {
            bg::model::linestring<XY> line {points[a], points[b]};
            EXPECT_TRUE(bg::covered_by(line, shape)) << bg::wkt(line);
        }
        // (b) at most 5 % longer than the shortest path in the space that keeps off the walls.
        const double route = shortest(points, graph.links(), from, to);
        const double best = reference(shape, c.from, c.to);
        EXPECT_LE(route, best * 1.05) << route << " against " << best;
        // (c) no point of the graph but the fixed ones nearer a wall than the clearance.
        bg::model::multi_linestring<bg::model::linestring<XY>> walls;
        for (const auto& polygon : shape) {
            walls.emplace_back(polygon.outer().begin(), polygon.outer().end());
            for (const auto& hole : polygon.inners())
                walls.emplace_back(hole.begin(), hole.end());
        }
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_GE(bg::distance(points[i], walls), kClearance * 0.95) << bg::wkt(points[i]);
    }
}

TEST(WalkwayGraph, PointsOutsideOrAgainstAWallMoveInside)
{
    const MultiPolygon shape = space(kCases[0].space);
    WalkwayGraph graph(shape, kClearance);
    const size_t beyond = graph.addPoint({100, -3});  // 0.3 m outside the wall, as real doors are drawn
    const size_t onWall = graph.addPoint({100, 20});
    graph.build();
    for (size_t i : {beyond, onWall}) {
        EXPECT_TRUE(bg::covered_by(graph.points()[i], shape)) << bg::wkt(graph.points()[i]);
        EXPECT_LT(std::abs(graph.points()[i].x() - 100), 1e-9);
    }
    EXPECT_GT(shortest(graph.points(), graph.links(), beyond, onWall), 0);
    EXPECT_LT(shortest(graph.points(), graph.links(), beyond, onWall), 25);
}

// Shelf blocks of 8 x 2 m in rows and columns with 2 m aisles between.
MultiPolygon shelves(int columns, int rows)
{
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    std::string wkt = "MULTIPOLYGON(((0 0," + at(20 + columns * 100, 0) + "," + at(20 + columns * 100, 20 + rows * 40) + ","
        + at(0, 20 + rows * 40) + ",0 0)";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x = 20 + column * 100, y = 20 + row * 40;
            wkt += ",(" + at(x, y) + "," + at(x, y + 20) + "," + at(x + 80, y + 20) + "," + at(x + 80, y) + "," + at(x, y) + ")";
        }
    }
    return space(wkt + "))");
}

TEST(WalkwayGraph, CrossesAGridOfShelvesNearlyAsShortAsCanBe)
{
    const MultiPolygon shape = shelves(4, 4);
    WalkwayGraph graph(shape, kClearance);
    const size_t from = graph.addPoint({10, 10}), to = graph.addPoint({410, 170});
    graph.build();
    EXPECT_LE(shortest(graph.points(), graph.links(), from, to), reference(shape, {10, 10}, {410, 170}) * 1.05);
}

TEST(WalkwayGraph, StaysLeanOnAGridOfShelves)
{
    // The links grow with the points, not with their square: a grid nine times as large
    // has about as many links a point.
    double linksAPoint[2] = {};
    for (const int i : {0, 1}) {
        const int side = i == 0 ? 5 : 15;
        WalkwayGraph graph(shelves(side, side), kClearance);
        graph.build();
        EXPECT_GE(graph.points().size(), size_t(side * side * 4));
        linksAPoint[i] = double(graph.links().size()) / double(graph.points().size());
    }
    EXPECT_LE(linksAPoint[1], 6);
    EXPECT_LE(linksAPoint[1], linksAPoint[0] * 1.25) << linksAPoint[0] << " links a point on the smaller grid";
}

} // namespace
} // namespace plexa::authoring
