// Shortest distances, routes and sub graphs of CGraphProcessor against networkx on random
// store-like maps: grid walkways with two-way and one-way links, several floors joined by
// stairs, sub-location entrances whose links must be ignored. The map is built in code;
// tests/MapController/GraphProcessor/shortest_paths.py builds the same graph from its
// description and answers with networkx's Dijkstra.

#include "MapController/GraphProcessor/GraphProcessor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <set>

namespace plexa {
namespace {

using nlohmann::json;

// If this interpreter is missing, the networkx comparison is skipped.
const char* const kPython = "/usr/bin/python3";
// DistanceTo reports an unreached vertex as this value; a missing or null networkx answer is
// compared against it.
constexpr float kUnreachable = std::numeric_limits<float>::infinity();

// Pairs the built map with the JSON description the script rebuilds it from. `vertexIds` leaves
// out sub-location entrances, which the graph must ignore.
struct Store {
    CMapMetaData map;
    json description;
    std::vector<int> vertexIds; // every id that must be a vertex
    int exitId = 0;
};

// A store of `floorCount` floors, each a jittered grid of walkway points with random
// links, two stairs shafts and a few sub-location entrances; a mall entrance (the exit)
// on the first floor. Ids are unique and spread over the whole int range.
void makeStore(Store& store, unsigned seed, int floorCount)
{
    // A seeded generator, so each seed builds the same store on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> anyId(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Putting 0 in the set first keeps 0 from ever being issued. It also forces each call to draw
    // at least once, because the loop starts at 0.
    std::set<int> used {0};
    const auto newId = [&] {
        int id = 0;
        while (used.count(id) != 0)
            id = anyId(random);
        used.insert(id);
        return id;
    };

    std::vector<std::vector<std::shared_ptr<CMControlPoint>>> stairsByFloor(floorCount);
    json floors = json::array();
    for (int f = 0; f < floorCount; ++f) {
        auto floor = std::make_shared<CMFloor>();
        floor->setLevel(f + 1);
        // Each side measures between 800 and 4000.
        floor->setMapSize({800 + 3200 * unit(random), 800 + 3200 * unit(random)});
        // Rows range from 4 to 7 and columns from 5 to 9, so every floor has at least 20 grid
        // points. The lift links below index only those 20.
        const int rows = 4 + int(random() % 4);
        const int columns = 5 + int(random() % 5);
        std::vector<std::shared_ptr<CMControlPoint>> grid;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                auto point = std::make_shared<CMControlPoint>();
                point->setIdent(newId());
                // The jitter keeps each point in the middle 60% of its own cell, so neighbours
                // never swap places.
                point->setX(float((c + 0.2 + 0.6 * unit(random)) / columns));
                point->setY(float((r + 0.2 + 0.6 * unit(random)) / rows));
                grid.push_back(point);
            }
        }
        // With 55% chance the link is two-way, 15% one-way a→b, 15% one-way b→a, and 15% no link
        // at all.
        const auto link = [&](const std::shared_ptr<CMControlPoint>& a, const std::shared_ptr<CMControlPoint>& b) {
            const double roll = unit(random);
            if (roll < 0.55) {
                a->addSibling(b->ident());
                b->addSibling(a->ident());
            } else if (roll < 0.7) {
                a->addSibling(b->ident());
            } else if (roll < 0.85) {
                b->addSibling(a->ident());
            }
        };
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c + 1 < columns)
                    link(grid[r * columns + c], grid[r * columns + c + 1]);
                if (r + 1 < rows)
                    link(grid[r * columns + c], grid[(r + 1) * columns + c]);
                // About 10% of cells get a one-way diagonal down-right.
                if (c + 1 < columns && r + 1 < rows && unit(random) < 0.1)
                    grid[r * columns + c]->addSibling(grid[(r + 1) * columns + c + 1]->ident());
            }
        }
        // Puts the point 0.01 to the right of a random grid point and links the two both ways, so
        // every extra point is reachable.
        const auto attach = [&](const std::shared_ptr<CMControlPoint>& point) {
            const auto& near = grid[random() % grid.size()];
            point->setX(near->x() + 0.01f);
            point->setY(near->y());
            point->addSibling(near->ident());
            near->addSibling(point->ident());
        };
        std::vector<std::shared_ptr<CMControlPoint>> extra;
        // Stairs are kept per floor by index `s`, so stairs `s` on adjacent floors form one shaft.
        for (int s = 0; s < 2; ++s) {
            auto stair = std::make_shared<CMControlPoint>();
            stair->setIdent(newId());
            stair->setPointType(MPointTypeStairs);
            attach(stair);
            stairsByFloor[f].push_back(stair);
            extra.push_back(stair);
        }
        for (int s = 0; s < 3; ++s) {
            auto entrance = std::make_shared<CMControlPoint>();
            entrance->setIdent(newId());
            entrance->setPointType(MPointTypeSubLocEntrance);
            attach(entrance);
            extra.push_back(entrance);
        }
        // Only the first floor gets the mall entrance used as default exit.
        if (f == 0) {
            auto exit = std::make_shared<CMControlPoint>();
            exit->setIdent(newId());
            exit->setPointType(MPointTypeMallEntrance);
            attach(exit);
            extra.push_back(exit);
            store.exitId = exit->ident();
        }

        // Grid points are added before the extras, so the first 20 control points of a floor are
        // walkway points. The lift links rely on this.
        for (const auto& list : {grid, extra}) {
            for (const auto& point : list) {
                floor->addControlPoint(point);
                if (point->pointType() == MPointTypeStairs)
                    floor->addStairsPoint(point);
                // Entrances are not vertices. The vertex-count check below depends on leaving them
                // out.
                if (point->pointType() != MPointTypeSubLocEntrance)
                    store.vertexIds.push_back(point->ident());
            }
        }
        store.map.addFloor(floor);
        floors.push_back({{"level", floor->level()}, {"width", floor->mapSize().width},
            {"height", floor->mapSize().height}});
    }
    // Stairs name the shaft's stairs on the floors next to theirs; now and then one also
    // names the floor beyond, or forgets the floor below. A walkway point names one on
    // the floor below (a one-way lift: counterpart links outside the stairs shafts).
    for (int f = 0; f < floorCount; ++f) {
        // Each floor above the first gets one random one-way link from a walkway point to a
        // walkway point on the floor below.
        if (f > 0) {
            const auto& here = store.map.floors()[f]->controlPoints();
            const auto& below = store.map.floors()[f - 1]->controlPoints();
            here[random() % 20]->addCounterpart(below[random() % 20]->ident());
        }
        for (size_t s = 0; s < stairsByFloor[f].size(); ++s) {
            const auto& stair = stairsByFloor[f][s];
            // The link down is dropped 15% of the time, the link up is always made, and 30% of
            // stairs also skip a floor upward.
            if (f > 0 && unit(random) < 0.85)
                stair->addCounterpart(stairsByFloor[f - 1][s]->ident());
            if (f + 1 < floorCount)
                stair->addCounterpart(stairsByFloor[f + 1][s]->ident());
            if (f + 2 < floorCount && unit(random) < 0.3)
                stair->addCounterpart(stairsByFloor[f + 2][s]->ident());
        }
    }
    for (int f = 0; f < floorCount; ++f) {
        json points = json::array();
        std::set<int> listed;
        for (const auto& point : store.map.floors()[f]->controlPoints()) {
            // Stairs appear twice in controlPoints, so the set keeps each id from being described
            // twice.
            if (!listed.insert(point->ident()).second)
                continue; // a stairs point stands twice in the list; described once
            points.push_back({{"id", point->ident()}, {"x", double(point->x())}, {"y", double(point->y())},
                {"type", point->pointType()}, {"siblings", point->siblings()},
                {"counterparts", point->counterParts()}});
        }
        floors[f]["points"] = points;
    }
    // The script reads the exit id as well as the floors.
    store.description = {{"floors", floors}, {"exit", store.exitId}};
}

// The store's routing graph, with its exit as the default exit.
void buildGraph(CGraphProcessor& processor, const Store& store)
{
    processor.CreateGraph(store.map);
    processor.setDefaultExitId(store.exitId);
}

bool networkxAvailable()
{
    // The command returns 0 only when python3 can import networkx.
    return std::filesystem::exists(kPython)
        && std::system((std::string(kPython) + " -c 'import networkx' >/dev/null 2>&1").c_str()) == 0;
}

// Both sides are cast to float before comparing, so the check works at float precision. A null
// answer stands for unreachable.
void expectSameDistance(double ours, const json& theirs, const std::string& what)
{
    SCOPED_TRACE(what);
    if (theirs.is_null())
        EXPECT_EQ(static_cast<float>(ours), kUnreachable);
    else
        EXPECT_FLOAT_EQ(static_cast<float>(ours), static_cast<float>(theirs.get<double>()));
}

TEST(GraphProcessorNetworkx, DistancesRoutesAndSubGraphsAgree)
{
    if (!networkxAvailable())
        GTEST_SKIP() << kPython << " with networkx is needed (Debian: python3-networkx)";
    const auto script = std::filesystem::path(__FILE__).parent_path() / "shortest_paths.py";
    ASSERT_TRUE(std::filesystem::exists(script)) << script;

    // The floor count is 2 + seed % 3: 3 floors for 20240611 and 7, and 2 for 987654321.
    for (const unsigned seed : {20240611u, 7u, 987654321u}) {
        // The seed is printed so a failing store can be rebuilt.
        std::cout << "[ seed     ] " << seed << std::endl;
        SCOPED_TRACE("seed " + std::to_string(seed));
        Store store;
        makeStore(store, seed, 2 + int(seed % 3));
        CGraphProcessor processor(10000);
        buildGraph(processor, store);
        // Stairs are counted once and entrances not at all, so the counts must match.
        ASSERT_EQ(processor.vertices().size(), store.vertexIds.size());

        // A separate generator on the same seed picks sources, routes and candidates without
        // disturbing how the store was built.
        std::mt19937 random(seed);
        const auto anyVertex = [&] { return store.vertexIds[random() % store.vertexIds.size()]; };
        std::vector<int> sources;
        for (int i = 0; i < 12; ++i)
            sources.push_back(anyVertex());
        json routes = json::array();
        std::vector<float> routeDistances;
        for (int i = 0; i < 40; ++i) {
            const int from = anyVertex();
            const int to = anyVertex();
            std::vector<_CPPoint> points;
            std::vector<_CVertex> records;
            // The point overload lists the route from `from` to `to`; the vertex overload lists it
            // in reverse, as the loop below checks.
            const float distance = processor.GetRoute(from, to, points);
            EXPECT_EQ(processor.GetRoute(from, to, records), distance);
            ASSERT_EQ(records.size(), points.size());
            for (size_t k = 0; k < points.size(); ++k)
                EXPECT_EQ(records[k].id, points[points.size() - 1 - k].id);
            json path = json::array();
            for (const auto& point : points)
                path.push_back(point.id);
            routes.push_back({{"from", from}, {"to", to}, {"path", path}});
            routeDistances.push_back(distance);
        }
        // The list also gets a repeat of the last candidate and one entrance id, neither of which
        // may add a vertex.
        std::vector<int> candidates {0, 123456789}; // no vertex with either id
        for (int i = 0; i < 15; ++i)
            candidates.push_back(anyVertex());
        candidates.push_back(candidates.back());
        for (const auto& point : store.map.floors()[0]->controlPoints()) {
            if (point->pointType() == MPointTypeSubLocEntrance) {
                candidates.push_back(point->ident());
                break;
            }
        }

        // map.json goes to the script, and answer.json comes back in the same temporary directory.
        test::TempDir dir;
        json description = store.description;
        description["sources"] = sources;
        description["routes"] = routes;
        description["candidates"] = candidates;
        std::ofstream(dir / "map.json") << description.dump();
        const std::string command = std::string(kPython) + " " + script.string() + " " + (dir / "map.json") + " "
            + (dir / "answer.json");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        json answer;
        std::ifstream(dir / "answer.json") >> answer;

        // The script keys distances by the decimal id. A key missing from a source's map means
        // that vertex is unreachable.
        for (const int source : sources) {
            processor.CalcRouteFromPoint(source);
            const json& reached = answer["distances"][std::to_string(source)];
            for (const int id : store.vertexIds) {
                const auto key = std::to_string(id);
                expectSameDistance(processor.DistanceTo(id), reached.contains(key) ? reached[key] : json(),
                    std::to_string(source) + " -> " + key);
            }
        }
        for (size_t i = 0; i < routes.size(); ++i) {
            const json& length = answer["routes"][i]["length"];
            const json& distance = answer["routes"][i]["distance"];
            const auto what = "route " + routes[i]["from"].dump() + " -> " + routes[i]["to"].dump();
            expectSameDistance(routeDistances[i], distance, what);
            // An unreachable route, or one whose endpoints are the same, must come back with no
            // points.
            if (routeDistances[i] == kUnreachable || routes[i]["from"] == routes[i]["to"]) {
                EXPECT_TRUE(routes[i]["path"].empty()) << what;
                continue;
            }
            // The leg is a walk of the graph as long as the shortest distance.
            ASSERT_FALSE(length.is_null()) << what;
            expectSameDistance(routeDistances[i], length, what + ", length of the walk");
        }

        // The sub graph keeps only the candidates that are vertices. Its distances between each
        // kept pair must match the script's.
        const auto sub = processor.GetSubGraph(candidates);
        std::vector<int> kept;
        for (const auto& [id, record] : sub->vertices())
            kept.push_back(id);
        EXPECT_EQ(kept, answer["kept"].get<std::vector<int>>());
        for (const int a : kept) {
            sub->CalcRouteFromPoint(a);
            const json& reached = answer["pairs"][std::to_string(a)];
            for (const int b : kept) {
                if (b == a)
                    continue;
                const auto key = std::to_string(b);
                expectSameDistance(sub->DistanceTo(b), reached.contains(key) ? reached[key] : json(),
                    "sub graph " + std::to_string(a) + " -> " + key);
            }
        }
    }
}

// The route along an order, as (id, isStop) pairs, then the weight of each leg.
std::pair<std::vector<std::pair<int, int>>, std::vector<float>> superPath(
    CGraphProcessor& processor, const std::vector<int>& order)
{
    // The route is cleared first, so earlier searches on this processor cannot change the walk.
    processor.ClearRoute();
    std::vector<std::pair<int, int>> steps;
    for (const _CVertex& vertex : processor.GetFullSuperPath(order))
        steps.emplace_back(vertex.id, vertex.isStop);
    std::vector<float> weights;
    std::vector<_CPPoint> points;
    // Each leg's weight is taken from a separate search between consecutive points of the order.
    for (size_t i = 1; i < order.size(); ++i)
        weights.push_back(processor.GetRoute(order[i - 1], order[i], points));
    return {steps, weights};
}

// The walk without a sub graph must order points exactly as the sub graph's walk does,
// refusals included, and the route along its order (whose legs the walk's searches
// already found) must be the one separate searches give; no networkx needed.
class RefuseEveryThird : public IRouterHelper {
public:
    std::vector<int> getRoutePointIDs() override { return {}; }
    // Calls 3, 6, 9 and so on are refused.
    bool includeToRoutePointWithID(int) override { return ++asked % 3 != 0; }
    int asked = 0;
};

TEST(GraphProcessorOrdering, NearestNeighbourOrderMatchesTheSubGraphWalk)
{
    for (const unsigned seed : {3u, 20240611u, 99u, 123456u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Store store;
        // The floor count is 1 + seed % 4: 4 floors for seeds 3, 20240611 and 99, and 1 floor for
        // 123456.
        makeStore(store, seed, 1 + int(seed % 4));
        CGraphProcessor processor(10000);
        buildGraph(processor, store);
        // This processor only answers superPath, so its routes come from searches untouched by the
        // ordering calls.
        CGraphProcessor fresh(10000);
        buildGraph(fresh, store);
        std::mt19937 random(seed);
        for (int round = 0; round < 6; ++round) {
            std::vector<int> candidates;
            // Rounds draw 5, 9, 13, 17, 21 and 25 candidates.
            for (int i = 0; i < 5 + round * 4; ++i)
                candidates.push_back(store.vertexIds[random() % store.vertexIds.size()]);
            candidates.push_back(round == 5 ? 12345 : candidates.front()); // a non-vertex, or a repeat
            // Odd rounds start at a candidate; even rounds start at 424242, an id makeStore may
            // well not use.
            const int start = round % 2 ? candidates[1] : 424242; // start outside the set too
            RefuseEveryThird refuseA, refuseB;
            // The refusing helpers are used only from round 3 on. Each walk gets its own helper,
            // so both must ask the same number of times.
            IRouterHelper* helperA = round >= 3 ? &refuseA : nullptr;
            IRouterHelper* helperB = round >= 3 ? &refuseB : nullptr;

            const auto sub = processor.GetSubGraph(candidates);
            const std::vector<int> expected = sub->GetHamiltonianPath(start, 0, helperA);
            // The distance recorded after GetSubGraph must survive the ordering call unchanged.
            const double afterSubGraph = processor.DistanceTo(candidates.front());
            const std::vector<int> order = processor.GetNearestNeighbourOrder(candidates, start, 0, helperB);
            EXPECT_EQ(order, expected);
            EXPECT_EQ(refuseB.asked, refuseA.asked);
            EXPECT_EQ(processor.DistanceTo(candidates.front()), afterSubGraph);
            EXPECT_EQ(superPath(processor, order), superPath(fresh, order));
        }
    }

    // A square lattice of two-way links, where equal distances are everywhere and the
    // smaller id must win each tie; ids run against the search's order.
    CMapMetaData lattice;
    auto floor = std::make_shared<CMFloor>();
    floor->setLevel(1);
    floor->setMapSize({1000, 1000});
    constexpr int side = 6;
    // 7 and 97 are coprime and the index stays below 36, so the ids are distinct and run from 904
    // to 1000. For example, (0, 0) gives 1000, (0, 1) gives 993 and (2, 0) gives 916.
    const auto idAt = [](int row, int column) { return 1000 - (row * side + column) * 7 % 97; };
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            auto point = std::make_shared<CMControlPoint>();
            point->setIdent(idAt(row, column));
            // Multiples of 0.125 are exact in binary, so equal path lengths stay exactly equal.
            point->setX(0.125f * float(column)); // exact in binary: ties stay ties
            point->setY(0.125f * float(row));
            if (column > 0)
                point->addSibling(idAt(row, column - 1));
            if (column + 1 < side)
                point->addSibling(idAt(row, column + 1));
            if (row > 0)
                point->addSibling(idAt(row - 1, column));
            if (row + 1 < side)
                point->addSibling(idAt(row + 1, column));
            floor->addControlPoint(point);
        }
    }
    lattice.addFloor(floor);
    CGraphProcessor processor(100);
    processor.CreateGraph(lattice);
    CGraphProcessor fresh(100);
    fresh.CreateGraph(lattice);
    std::vector<int> candidates;
    // Rows 0, 2 and 4 give columns 0, 2, 4 / 2, 4 / 0, 2, 4. With (3, 3) added there are 9
    // candidates.
    for (int row = 0; row < side; row += 2)
        for (int column = row % 4; column < side; column += 2)
            candidates.push_back(idAt(row, column));
    candidates.push_back(idAt(3, 3));
    const auto sub = processor.GetSubGraph(candidates);
    // The start, (3, 3), is itself one of the candidates.
    const std::vector<int> order = processor.GetNearestNeighbourOrder(candidates, idAt(3, 3), 0, nullptr);
    EXPECT_EQ(order, sub->GetHamiltonianPath(idAt(3, 3), 0, nullptr));
    EXPECT_EQ(superPath(processor, order), superPath(fresh, order));
}

} // namespace
} // namespace plexa
