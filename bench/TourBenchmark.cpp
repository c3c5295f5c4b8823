// How much shorter the optimal order walks, and what it costs. On generated stores with
// seeded random shopping lists: the walks of the greedy and of the optimal order against
// the exact optimum (8 and 12 places, by exhaustive dynamic programming here) and against
// the best walk known (30 and 60 places: the shortest of a long search, 10 s per list, and
// the two orders' own), and the time the optimal order takes, beside the greedy walk's.
// A list of N places holds N products stocked in N different sets of sections: N things
// to collect, where one place may stock several of them.
//
// Usage: tour_benchmark [--benchmark_... flags]
// The stores (one floor and two floors, plexa make-sample's other defaults) are made in a
// temporary folder, removed at the end.

#include "BenchmarkSupport.h"
#include "MapController/GraphProcessor/Router.h"
#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"
#include "MapController/GraphProcessor/TourPlanner.h"
#include "MapData/MapBundleParser.h"
#include "ProductFile.h"
#include "SampleStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <set>

namespace {

using namespace plexa;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Lists per size, and the long search's budget per list: together about 80 s.
constexpr size_t kShortLists = 20;
constexpr size_t kLongLists30 = 3;
constexpr size_t kLongLists60 = 2;
constexpr double kLongSearchSeconds = 10;
constexpr double kGapLimitPercent = 2;
constexpr double kTimeLimitSeconds = 0.05;

struct Store {
    std::string name;
    std::shared_ptr<MapBundle> bundle;
    std::vector<std::shared_ptr<FMProduct>> products;
};

struct ListSet {
    const Store* store = nullptr;
    size_t places = 0;
    std::vector<std::shared_ptr<FMShoppingList>> lists;
};

// `count` lists of `places` products with different sets of sections, drawn with `seed`;
// fewer when the store has not that many places.
std::vector<std::shared_ptr<FMShoppingList>> randomLists(const Store& store, size_t places, size_t count, uint64_t seed)
{
    std::vector<std::shared_ptr<FMShoppingList>> lists;
    std::mt19937_64 random(seed);
    std::vector<size_t> order(store.products.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (size_t l = 0; l < count; ++l) {
        std::shuffle(order.begin(), order.end(), random);
        auto list = std::make_shared<FMShoppingList>();
        std::set<std::set<int64_t>> taken;
        for (size_t i = 0; i < order.size() && taken.size() < places; ++i) {
            const auto& product = store.products[order[i]];
            std::set<int64_t> sections;
            for (const auto& section : product->sections())
                sections.insert(section->location());
            if (taken.insert(sections).second)
                list->addProduct(product);
        }
        if (taken.size() < places)
            break;
        lists.push_back(list);
    }
    return lists;
}

// The route's length as the graph weighs it, leg by leg.
double routeLength(const Router& router)
{
    CGraphProcessor& processor = *router.graphContainer()->graphProcessor();
    const auto& route = router.getRoute();
    std::vector<_CVertex> scratch;
    double length = 0;
    for (size_t i = 1; i < route.size(); ++i)
        length += processor.GetRoute(route[i - 1]->ident(), route[i]->ident(), scratch);
    return route.empty() ? kInfinity : length;
}

double walk(const Store& store, const std::shared_ptr<FMShoppingList>& list, RouteOrder order)
{
    const auto router = Router::initWithMapBundle(store.bundle);
    router->setShoppingList(list);
    router->setOrder(order);
    router->calculate();
    return routeLength(*router);
}

// The problem the optimal order solves for `list`, from the store's entrance to its exit.
TourOptimizer::Problem problemOf(const Store& store, const std::shared_ptr<FMShoppingList>& list)
{
    const auto container = GraphContainer::initWithMapBundle(store.bundle);
    CGraphProcessor& processor = *container->graphProcessor();
    ShoppingListRouterHelper helper(store.bundle->mapMetadata(), list);
    return TourPlanner(processor, *helper.basket(), processor.defaultEntranceId(), processor.defaultExitId()).problem();
}

// The shortest walk, by trying every set of products collected so far with every point
// last visited: from the start (which collects what it offers), only to points that add a
// product, since on shortest paths a stop that adds nothing never shortens a walk.
double exhaustiveOptimum(const TourOptimizer::Problem& problem)
{
    const size_t n = problem.pointCount;
    const size_t m = problem.items.size();
    std::vector<uint32_t> serves(n, 0);
    for (size_t item = 0; item < m; ++item)
        for (const size_t point : problem.items[item])
            serves[point] |= uint32_t(1) << item;
    const uint32_t full = (uint32_t(1) << m) - 1;
    const auto distance = [&](size_t a, size_t b) {
        const double d = a == b ? 0 : problem.distances[a * n + b];
        return std::isfinite(d) ? d : kInfinity;
    };
    std::vector<double> best((size_t(full) + 1) * n, kInfinity);
    best[serves[problem.start] * n + problem.start] = 0;
    for (uint32_t mask = 0; mask <= full; ++mask)
        for (size_t a = 0; a < n; ++a) {
            const double here = best[mask * n + a];
            if (here == kInfinity)
                continue;
            for (size_t b = 0; b < n; ++b) {
                const uint32_t next = mask | serves[b];
                if (next != mask)
                    best[next * n + b] = std::min(best[next * n + b], here + distance(a, b));
            }
        }
    double shortest = kInfinity;
    const uint32_t atEnd = problem.end ? serves[*problem.end] : 0;
    for (uint32_t mask = 0; mask <= full; ++mask)
        if ((mask | atEnd) == full)
            for (size_t a = 0; a < n; ++a)
                shortest = std::min(shortest, best[mask * n + a] + (problem.end ? distance(a, *problem.end) : 0));
    return shortest;
}

// One route per iteration, the lists taken in turn.
void route(benchmark::State& state, const ListSet& set, RouteOrder order)
{
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto router = Router::initWithMapBundle(set.store->bundle);
        router->setShoppingList(set.lists[next++ % set.lists.size()]);
        router->setOrder(order);
        state.ResumeTiming();
        router->calculate();
        if (router->getRoute().empty()) {
            state.SkipWithError("no route");
            break;
        }
    }
}

std::string benchmarkName(const char* order, const ListSet& set)
{
    return std::string("BM_") + order + "/" + set.store->name + "/" + std::to_string(set.places);
}

double percentOver(double length, double reference)
{
    return (length / reference - 1) * 100;
}

} // namespace

int main(int argc, char** argv)
{
    if (!plexa::bench::initialize(argc, argv, 0))
        return 2;
    std::string pattern = (std::filesystem::temp_directory_path() / "plexa-tour-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "tour_benchmark: cannot make a temporary folder\n");
        return 2;
    }
    const std::filesystem::path folder = pattern;
    std::vector<Store> stores;
    for (const int floors : {1, 2}) {
        authoring::SampleStoreOptions options;
        options.floors = floors;
        const std::string name = floors == 1 ? "one-floor" : "two-floors";
        const std::string path = (folder / name).string();
        std::string error;
        if (!authoring::writeSampleStore(path, options, {}, &error)) {
            std::fprintf(stderr, "tour_benchmark: %s\n", error.c_str());
            std::filesystem::remove_all(folder);
            return 2;
        }
        Store store {name, MapBundleParser::initWithPath(path)->parse(), tool::readProductFile(path + "/products.json", error)};
        if (!store.bundle || store.products.empty()) {
            std::fprintf(stderr, "tour_benchmark: cannot read the store %s: %s\n", name.c_str(), error.c_str());
            std::filesystem::remove_all(folder);
            return 2;
        }
        stores.push_back(std::move(store));
    }
    std::filesystem::remove_all(folder);

    std::vector<ListSet> sets;
    for (const Store& store : stores)
        for (const size_t places : {8, 12, 30, 60}) {
            ListSet set {&store, places, randomLists(store, places, kShortLists, places)};
            if (set.lists.empty())
                std::printf("%s store: stocks fewer than %zu places, no such lists\n", store.name.c_str(), places);
            else
                sets.push_back(std::move(set));
        }

    for (const ListSet& set : sets) {
        benchmark::RegisterBenchmark(benchmarkName("Greedy", set).c_str(), route, std::cref(set), RouteOrder::greedy)
            ->Unit(benchmark::kMillisecond)->MinTime(0.1);
        benchmark::RegisterBenchmark(benchmarkName("Optimal", set).c_str(), route, std::cref(set), RouteOrder::optimal)
            ->Unit(benchmark::kMillisecond)->MinTime(0.1);
    }
    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<double> savings30;
    for (const ListSet& set : sets) {
        const bool exact = set.places <= 12;
        const size_t referenced = exact ? set.lists.size() : set.places <= 30 ? kLongLists30 : kLongLists60;
        double savedSum = 0, savedLeast = kInfinity;
        double greedyGapSum = 0, optimalGapSum = 0, optimalGapWorst = -kInfinity;
        size_t compared = 0;
        for (size_t l = 0; l < set.lists.size(); ++l) {
            const auto& list = set.lists[l];
            const double greedy = walk(*set.store, list, RouteOrder::greedy);
            const double optimal = walk(*set.store, list, RouteOrder::optimal);
            savedSum += (1 - optimal / greedy) * 100;
            savedLeast = std::min(savedLeast, (1 - optimal / greedy) * 100);
            if (set.places == 30)
                savings30.push_back((1 - optimal / greedy) * 100);
            if (l >= referenced)
                continue;
            double reference;
            const TourOptimizer::Problem problem = problemOf(*set.store, list);
            if (exact) {
                reference = exhaustiveOptimum(problem);
            } else {
                TourOptimizer::Options options;
                options.timeBudget = kLongSearchSeconds;
                options.exactLimit = 0;
                options.kickLimit = 0;
                options.seed = 1000 + l;
                reference = std::min({TourOptimizer::solve(problem, options).length, greedy, optimal});
            }
            greedyGapSum += percentOver(greedy, reference);
            const double gap = percentOver(optimal, reference);
            optimalGapSum += gap;
            optimalGapWorst = std::max(optimalGapWorst, gap);
            ++compared;
        }
        const char* against = exact ? "the exact optimum" : "the best known";
        std::printf("%s store, %zu places: optimal %.3f %% above %s on average, worst %.3f %% (limit %.0f %%%s), "
                    "greedy %.2f %% above (%zu lists)\n",
            set.store->name.c_str(), set.places, optimalGapSum / double(compared), against, optimalGapWorst,
            exact ? 0.0 : kGapLimitPercent, optimalGapWorst <= (exact ? 1e-4 : kGapLimitPercent) ? "" : ", over the limit",
            greedyGapSum / double(compared), compared);
        const auto optimalSeconds = reporter.median(benchmarkName("Optimal", set), "seconds");
        const auto greedySeconds = reporter.median(benchmarkName("Greedy", set), "seconds");
        std::printf("%s store, %zu places: optimal walks %.2f %% less than greedy on average, %.2f %% on the list it "
                    "gains least on (%zu lists); takes %.2f ms (limit %.0f ms, %s), greedy %.2f ms\n",
            set.store->name.c_str(), set.places, savedSum / double(set.lists.size()), savedLeast, set.lists.size(),
            optimalSeconds.value_or(0) * 1e3, kTimeLimitSeconds * 1e3,
            plexa::bench::verdict(optimalSeconds ? std::optional(kTimeLimitSeconds / *optimalSeconds) : std::nullopt, 1.0)
                .c_str(),
            greedySeconds.value_or(0) * 1e3);
    }
    if (!savings30.empty()) {
        double sum = 0;
        for (const double saving : savings30)
            sum += saving;
        std::printf("30 places, every store: optimal walks %.2f %% less than greedy on average (%zu lists)\n",
            sum / double(savings30.size()), savings30.size());
    }
    return 0;
}
