// How fast routes are found, each figure beside the plain Boost work it is held to:
// building the graph against inserting the same edges into a bare adjacency list, and
// a shopping route against one plain Dijkstra search per candidate point.
//
// Usage: routing_benchmark STORE_FOLDER LARGE_PROJECT_XML [--benchmark_... flags]
// STORE_FOLDER: a generated store (plexa make-sample), with products.json.
// LARGE_PROJECT_XML: 4 floors × 5,000 points (bench/make_large_project.py).

#include "BenchmarkSupport.h"
#include "Catalogue.h"
#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapController/GraphProcessor/Router.h"
#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"
#include "MapData/CMapMetadataParser.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

namespace {

using namespace plexa;
// The routing graph's own type: vertices and out-edges in vectors, a global edge list.
using BareGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS,
    boost::property<boost::vertex_distance_t, double>, boost::property<boost::edge_weight_t, double>,
    boost::no_property, boost::listS>;

// A store under test; `name` becomes the suffix of each of its benchmark names
// ("BM_BuildGraph/default"), by which the report looks the medians up again.
struct Store {
    std::string name;
    std::shared_ptr<MapBundle> bundle;
    std::shared_ptr<FMShoppingList> list; // 60 products
    std::vector<int> candidates;          // points the shopping route's sub graph is built over
};



// The walkway and stairs links of the map, as a bare Boost graph over dense indices.
std::unique_ptr<BareGraph> bareGraph(const CMapMetaData& map, std::unordered_map<int, size_t>* indices = nullptr)
{
    // `index` gives each kept point ident a dense vertex number in the order first seen; `points`
    // keeps that same first point per ident, for the sibling distances below.
    std::unordered_map<int, size_t> index;
    std::unordered_map<int, const CMControlPoint*> points;
    // Section entrances and ident 0 are left out. `index.size()` is read before the insert, so
    // numbers run 0, 1, 2, …; a repeated ident fails to insert, and its first point keeps the
    // number: idents 7, 3, 7 give 7→0 and 3→1.
    for (const auto& floor : map.floors())
        for (const auto& point : floor->controlPoints())
            if (point->pointType() != MPointTypeSubLocEntrance && point->ident() != 0
                && index.emplace(point->ident(), index.size()).second)
                points.emplace(point->ident(), point.get());
    // One vertex for each distinct kept ident, with no edges yet.
    auto graph = std::make_unique<BareGraph>(index.size());
    for (const auto& floor : map.floors()) {
        // Scales the two axes so that the floor's shorter side counts as 1: a 2000×1000 floor
        // gives fx = 2 and fy = 1. A zero side leaves both factors at 1.
        const double m = std::min(floor->mapSize().width, floor->mapSize().height);
        const double fx = m > 0 ? floor->mapSize().width / m : 1, fy = m > 0 ? floor->mapSize().height / m : 1;
        for (const auto& point : floor->controlPoints()) {
            // A later point with an ident already seen finds the first point's vertex, so its
            // links start there.
            const auto from = index.find(point->ident());
            if (from == index.end() || point->pointType() == MPointTypeSubLocEntrance)
                continue;
            // Counterpart links get a fixed weight of 100. Each link is one directed edge, and
            // targets with no vertex are dropped.
            for (int id : point->counterParts())
                if (const auto to = index.find(id); to != index.end())
                    boost::add_edge(from->second, to->second, 100.0, *graph);
            for (int id : point->siblings()) {
                const auto to = index.find(id);
                if (to == index.end())
                    continue;
                // `points` and `index` share their keys, so `at` finds the point kept first for
                // this ident.
                const CMControlPoint* other = points.at(id);
                const double dx = double(point->x() - other->x()) * fx;
                const double dy = double(point->y() - other->y()) * fy;
                // The scaled distance is rounded through float before it is stored: dx = 3, dy = 4
                // give 5.
                boost::add_edge(from->second, to->second, double(float(std::sqrt(dx * dx + dy * dy))), *graph);
            }
        }
    }
    // The id-to-vertex map is handed out only when asked for; the timed build passes none.
    if (indices)
        *indices = std::move(index);
    return graph;
}

// One plain search, from each of `sources` in turn: the shopping route searches from
// its candidates, whose reach in a graph with one-way links differs from point to point.
void plainSearch(benchmark::State& state, const BareGraph& graph, const std::vector<size_t>& sources)
{
    // Both work vectors are made inside the loop, so their allocation falls inside the timed
    // search. The sources are taken in turn, so `sources` must not be empty; main sees to that.
    const size_t n = boost::num_vertices(graph);
    size_t next = 0;
    for (auto _ : state) {
        std::vector<size_t> predecessors(n);
        std::vector<double> distances(n);
        boost::dijkstra_shortest_paths(graph, sources[next++ % sources.size()],
            boost::predecessor_map(predecessors.data()).distance_map(distances.data()));
        benchmark::DoNotOptimize(distances.data());
    }
}

// Each iteration times the whole of bareGraph, its hash maps included, and also the graph's
// destruction, since the returned pointer dies at once.
void bareBuild(benchmark::State& state, const Store& store)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareGraph(*store.bundle->mapMetadata()));
}

void buildGraph(benchmark::State& state, const Store& store)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphContainer::initWithMapBundle(store.bundle));
}

// The container is built once, outside the timing. Clearing `route` keeps it from growing across
// iterations, so each one finds the same default entrance to exit route afresh.
void shortestRoute(benchmark::State& state, const Store& store)
{
    const auto container = GraphContainer::initWithMapBundle(store.bundle);
    CGraphProcessor& processor = *container->graphProcessor();
    std::vector<_CVertex> route;
    for (auto _ : state) {
        route.clear();
        benchmark::DoNotOptimize(processor.GetRoute(processor.defaultEntranceId(), processor.defaultExitId(), route));
    }
}

// One full search of the routing graph, from each candidate in turn: what the plain
// search is to the processor's own.
void processorSearch(benchmark::State& state, const Store& store)
{
    // Takes the candidates in turn, as plainSearch takes its sources; those leave out candidates
    // with no bare vertex, so the two cycles need not line up point for point.
    const auto container = GraphContainer::initWithMapBundle(store.bundle);
    size_t next = 0;
    for (auto _ : state)
        container->graphProcessor()->CalcRouteFromPoint(store.candidates[next++ % store.candidates.size()]);
}

void shoppingRoute(benchmark::State& state, const Store& store)
{
    // Only `calculate` is timed: a fresh router and list are set up with the timer paused. An
    // empty route stops this benchmark with an error, so it reports no median.
    for (auto _ : state) {
        state.PauseTiming();
        const auto router = Router::initWithMapBundle(store.bundle);
        router->setShoppingList(store.list);
        state.ResumeTiming();
        router->calculate();
        if (router->getRoute().empty()) {
            state.SkipWithError("no shopping route");
            break;
        }
    }
}

// Whether the parse succeeded is not checked here; main checks for a null map or one with no
// floors.
std::shared_ptr<CMapMetaData> readMap(const std::string& file)
{
    const auto parser = CMapMetadataParser::create();
    parser->parseFile(file);
    return parser->mapMetaData();
}

// 60 products, each in the section of one of the map's section entrances.
std::shared_ptr<FMShoppingList> entranceList(const CMapMetaData& map)
{
    // Takes the first location id of each sublocation that has any.
    std::vector<int> locations;
    for (const auto& floor : map.floors())
        for (const auto& point : floor->sublocations())
            if (!point->locIDs().empty())
                locations.push_back(point->locIDs().front());
    auto list = std::make_shared<FMShoppingList>();
    for (size_t i = 0; i < 60 && !locations.empty(); ++i) {
        // Spreads the 60 picks evenly: with 120 locations it takes 0, 2, …, 118; with 30 it takes
        // each location twice. With none, the list stays empty.
        const int location = locations[i * locations.size() / 60];
        list->addProduct(std::make_shared<FMProduct>(int64_t(i + 1), "", FMProduct::Sections {std::make_shared<FMSection>(0, location)}));
    }
    return list;
}

Store makeStore(std::string name, std::shared_ptr<CMapMetaData> map, std::shared_ptr<FMShoppingList> list)
{
    // Candidates come from the shopping-list helper. A second container is built only to read the
    // default entrance and exit, which are appended, so `candidates` is never empty.
    Store store {std::move(name), std::make_shared<MapBundle>(map, "/nonexistent", false), std::move(list), {}};
    store.candidates = ShoppingListRouterHelper(map, store.list).getRoutePointIDs();
    const auto container = GraphContainer::initWithMapBundle(store.bundle);
    store.candidates.push_back(container->graphProcessor()->defaultEntranceId());
    store.candidates.push_back(container->graphProcessor()->defaultExitId());
    return store;
}

// Peak resident memory, in MiB, of building the graph of a chain of `points` points
// with ids `spread` apart and finding one route along it, measured in a child process.
double peakMemoryMiB(int points, int spread)
{
    // The child process builds and routes so that its own peak excludes what the parent holds.
    const pid_t child = fork();
    if (child == 0) {
        auto map = std::make_shared<CMapMetaData>();
        auto floor = std::make_shared<CMFloor>();
        floor->setLevel(1);
        floor->setMapSize({1000, 1000});
        // A straight chain: ids spread, 2·spread, …, with x rising from 1/points to 1 at y 0.5,
        // each point a sibling of both neighbours.
        for (int i = 1; i <= points; ++i) {
            auto point = std::make_shared<CMControlPoint>();
            point->setIdent(i * spread);
            point->setX(float(i) / float(points));
            point->setY(0.5f);
            if (i > 1)
                point->addSibling((i - 1) * spread);
            if (i < points)
                point->addSibling((i + 1) * spread);
            floor->addControlPoint(point);
        }
        map->addFloor(floor);
        const auto container = GraphContainer::initWithMapBundle(std::make_shared<MapBundle>(map, "/nonexistent", false));
        std::vector<_CVertex> route;
        // Routes from the first id to the last, over the whole chain.
        container->graphProcessor()->GetRoute(spread, points * spread, route);
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        // An exit status carries only 8 bits, so the peak is capped at 250 MiB, and 255 marks a
        // route without the expected points − 1 vertices.
        _exit(route.size() == size_t(points - 1) ? int(std::min<long>(usage.ru_maxrss / 1024, 250)) : 255);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Gives −1 when the child did not exit normally.
    return WIFEXITED(status) ? double(WEXITSTATUS(status)) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // A first argument starting with '-' is a benchmark flag, not a store folder, so it is
    // refused.
    if (argc < 3 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s STORE_FOLDER LARGE_PROJECT_XML [--benchmark_... flags]\n", argv[0]);
        return 2;
    }
    // Measured first, before this process holds any map.
    const double spreadPeak = peakMemoryMiB(20000, 100000);
    // The same 20,000-point chain, with only the spacing of its ids changed, so any gap between
    // the two peaks comes from the range of the ids.
    const double densePeak = peakMemoryMiB(20000, 1);

    const auto storeMap = readMap(std::string(argv[1]) + "/project.xml");
    const auto largeMap = readMap(argv[2]);
    if (!storeMap || storeMap->floors().empty() || !largeMap || largeMap->floors().empty()) {
        std::fprintf(stderr, "routing_benchmark: cannot read the maps\n");
        return 2;
    }
    if (!plexa::bench::initialize(argc, argv, 2))
        return 2;
    // The vector is const and never resized, so the references that `std::cref` hands to the
    // benchmarks stay valid through the run.
    const std::vector<Store> stores {
        makeStore("default", storeMap, plexa::bench::catalogueList(std::string(argv[1]) + "/products.json", 60)),
        makeStore("large", largeMap, entranceList(*largeMap)),
    };
    // The bare graphs and their sources are built once, outside any timing, one for each store in
    // the same order as `stores`.
    std::vector<std::unique_ptr<BareGraph>> bare;
    std::vector<std::vector<size_t>> sources;
    for (const Store& store : stores) {
        std::unordered_map<int, size_t> index;
        bare.push_back(bareGraph(*store.bundle->mapMetadata(), &index));
        sources.emplace_back();
        // Candidates with no bare vertex, such as section entrances, are dropped.
        for (int id : store.candidates)
            if (const auto found = index.find(id); found != index.end())
                sources.back().push_back(found->second);
        // Falls back to vertex 0 so that plainSearch has a source to cycle over.
        if (sources.back().empty())
            sources.back().push_back(0);
    }

    for (size_t i = 0; i < stores.size(); ++i) {
        const Store& s = stores[i];
        const auto name = [&](const char* what) { return std::string(what) + "/" + s.name; };
        benchmark::RegisterBenchmark(name("BM_BuildGraph").c_str(), buildGraph, std::cref(s))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_BareBuild").c_str(), bareBuild, std::cref(s))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_PlainSearch").c_str(), plainSearch, std::cref(*bare[i]), std::cref(sources[i]))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_ProcessorSearch").c_str(), processorSearch, std::cref(s))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_ShortestRoute").c_str(), shortestRoute, std::cref(s))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(name("BM_ShoppingRoute").c_str(), shoppingRoute, std::cref(s))->Unit(benchmark::kMillisecond);
    }

    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Store& s : stores) {
        const auto seconds = [&](const char* what) { return reporter.median(std::string(what) + "/" + s.name, "seconds"); };
        // Limit over measured time, or none when either value is missing or the time is not
        // positive; verdict weighs it against 1.0.
        const auto ratio = [](std::optional<double> limit, std::optional<double> took) {
            return limit && took && *took > 0 ? std::optional(*limit / *took) : std::nullopt;
        };
        // A missing plain search counts as 0 ms, and the limits built from it with it.
        const double search = seconds("BM_PlainSearch").value_or(0);
        const auto build = seconds("BM_BuildGraph");
        const auto bareBuild = seconds("BM_BareBuild");
        const auto route = seconds("BM_ShortestRoute");
        const auto shopping = seconds("BM_ShoppingRoute");
        std::printf("%s store: graph build %.2f ms, limit 2 x bare Boost build %.2f ms, %s\n", s.name.c_str(),
            build.value_or(0) * 1e3, 2 * bareBuild.value_or(0) * 1e3,
            plexa::bench::verdict(ratio(bareBuild ? std::optional(2 * *bareBuild) : std::nullopt, build), 1.0).c_str());
        std::printf("%s store: one shortest route %.3f ms, limit one plain search %.3f ms, %s\n", s.name.c_str(),
            route.value_or(0) * 1e3, search * 1e3, plexa::bench::verdict(ratio(search, route), 1.0).c_str());
        // Not a limit: shows how much of the shopping route's margin is the searches' own.
        std::printf("%s store: one full search of the routing graph %.3f ms, beside one plain search %.3f ms\n",
            s.name.c_str(), seconds("BM_ProcessorSearch").value_or(0) * 1e3, search * 1e3);
        // The limit is one plain search for each candidate: 40 candidates at 0.5 ms each allow 20
        // ms.
        std::printf("%s store: 60-product shopping route %.2f ms, limit %zu candidates x one plain search %.2f ms, %s\n",
            s.name.c_str(), shopping.value_or(0) * 1e3, s.candidates.size(), double(s.candidates.size()) * search * 1e3,
            plexa::bench::verdict(ratio(double(s.candidates.size()) * search, shopping), 1.0).c_str());
    }
    // With a spread of 100,000, the last of the 20,000 ids is 2,000,000,000, which still fits in
    // an int.
    std::printf("peak memory, 20,000 points with ids spread up to 2,000,000,000: %.0f MiB (ids 1 to 20,000: %.0f MiB)\n",
        spreadPeak, densePeak);
    return 0;
}
