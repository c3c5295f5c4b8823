// What the route layers cost on top of a map tile: tiles drawn per second as the tiled
// view draws them (tile image from the bundle, then the shopping route with its arrows
// and markers, the route's arrow head and its start and target marks), against the same
// tiles with no route. Every tile of floor 1 at full resolution, where the route is
// seen largest.
//
// Usage: route_drawing_benchmark STORE_FOLDER [--benchmark_... flags]
// STORE_FOLDER: a generated store (plexa make-sample), with products.json.

#include "BenchmarkSupport.h"
#include "Catalogue.h"
#include "MapController/CMapImageGenerator.h"
#include "MapController/GraphProcessor/Router.h"
#include "MapController/RouteDrawer.h"
#include "MapData/MapBundleParser.h"
#include "Platform/Graphics/ImageCache.h"

#include <cstdio>

namespace {

using namespace plexa;

constexpr size_t kRoutePoints = 200;

struct Tile {
    int32_t x, y;
};

// What the tiled view holds while a shopping route is shown.
struct RouteLayers {
    std::vector<std::shared_ptr<CMControlPoint>> points;
    Path arrow;
    std::vector<std::shared_ptr<ControlPoint>> markers;
    std::vector<std::shared_ptr<ImageItem>> marks;
};

struct Scene {
    std::shared_ptr<MapBundle> bundle;
    int32_t floor = 1;
    float factor = 1;  // the tiles' zoom factor: the floor's largest
    Size size;         // the content's size at that factor
    std::vector<Tile> tiles;
    RouteLayers route;
};

// The first 200 points of the route that collects every product of the catalogue.
std::vector<std::shared_ptr<CMControlPoint>> shoppingRoute(const std::shared_ptr<MapBundle>& bundle,
    const std::string& productsFile)
{
    const auto router = Router::initWithMapBundle(bundle);
    router->setShoppingList(plexa::bench::catalogueList(productsFile));
    router->calculate();
    auto route = router->getRoute();
    if (route.size() > kRoutePoints)
        route.resize(kRoutePoints);
    return route;
}

// One tile as the tiled view draws it, into a 256-pixel context whose transform
// carries the zoom factor and whose clip is the tile.
void drawTile(Context& context, const Scene& scene, const Tile& tile, const RouteLayers* route)
{
    context.saveGState();
    const double side = 256 / scene.factor;
    context.scaleCTM(scene.factor, scene.factor);
    context.translateCTM(-tile.x * side, -tile.y * side);
    const Rect clip = makeRect(tile.x * side, tile.y * side, side, side);
    context.clipToRect(clip);
    const auto image = scene.bundle->imageForFloor(scene.floor, scene.factor, tile.x, tile.y);
    context.setFillColor(Color::white());
    context.fillRect(clip);
    if (image) {
        context.drawImage(*image, clip);
        if (route) {
            RouteDrawer::drawShoppingListRouteWithPoints(route->points, scene.floor, &route->arrow, route->markers,
                context, scene.size, scene.factor);
            RouteDrawer::drawUserRouteWithPath(nullptr, nullptr, {}, context, scene.size, scene.factor);
            RouteDrawer::drawObjects(route->marks, context, scene.size, context.ctm(), scene.factor, scene.factor);
        }
    }
    context.restoreGState();
}

void drawTiles(benchmark::State& state, const Scene& scene, bool withRoute)
{
    const auto context = Context::imageContext({256, 256}, 1.0, true);
    for (auto _ : state)
        for (const Tile& tile : scene.tiles)
            drawTile(*context, scene, tile, withRoute ? &scene.route : nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.tiles.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s STORE_FOLDER [--benchmark_... flags]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    Scene scene;
    scene.bundle = MapBundleParser::initWithPath(folder)->parse();
    if (!scene.bundle || scene.bundle->getFloorCount() == 0) {
        std::fprintf(stderr, "route_drawing_benchmark: %s holds no bundle\n", folder.c_str());
        return 2;
    }
    if (!plexa::bench::initialize(argc, argv, 1))
        return 2;
    const auto floor = scene.bundle->mapMetadata()->floors().front();
    scene.floor = floor->level();
    scene.factor = floor->maxZoomLevel();
    scene.size = {floor->mapSize().width, floor->mapSize().height};
    scene.bundle->forEachGridTile([&](int32_t level, float zoom, int32_t x, int32_t y) {
        if (level == scene.floor && zoom == 1.0f)
            scene.tiles.push_back({x, y});
    });

    RouteLayers& route = scene.route;
    route.points = shoppingRoute(scene.bundle, folder + "/products.json");
    std::vector<_CVertex> vertices;
    for (size_t i = 0; i < route.points.size(); ++i) {
        const auto& point = route.points[i];
        _CVertex vertex;
        vertex.x = point->x();
        vertex.y = point->y();
        vertex.floorLevel = point->floorLevel();
        vertices.push_back(vertex);
        if (i % 10 == 0)
            route.markers.push_back(ControlPoint::controlPointWithOrigin({point->x(), point->y()}, 0));
    }
    CMapImageGenerator::getCGPathForRoute(vertices, scene.floor, scene.size, scene.factor, &route.arrow);
    if (route.points.empty()) {
        std::fprintf(stderr, "route_drawing_benchmark: no shopping route in %s\n", folder.c_str());
        return 2;
    }
    const std::pair<const char*, std::shared_ptr<CMControlPoint>> marks[] {
        {"PlexaResources.bundle/Resources/locationMark", route.points.front()},
        {"PlexaResources.bundle/Resources/targetCheckmark", route.points.back()}};
    for (const auto& [name, at] : marks) {
        auto mark = std::make_shared<ImageItem>();
        mark->setImage(ImageCache::shared().imageNamed(name));
        mark->setOrigin({at->x(), at->y()});
        route.marks.push_back(mark);
    }
    size_t onFloor = 0;
    for (const auto& point : route.points)
        onFloor += point->floorLevel() == scene.floor;

    benchmark::RegisterBenchmark("BM_PlainTiles", drawTiles, std::cref(scene), false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TilesWithRoute", drawTiles, std::cref(scene), true)->Unit(benchmark::kMillisecond);

    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto plain = reporter.median("BM_PlainTiles", "items_per_second");
    const auto routed = reporter.median("BM_TilesWithRoute", "items_per_second");
    // The route may cost a quarter on top of the plain tile: plain / routed at most 1.25.
    const auto ratio = plain && routed && *plain > 0 ? std::optional(1.25 * *routed / *plain) : std::nullopt;
    std::printf("tiles with a %zu-point shopping route (%zu on this floor), its arrows and markers: %.0f/s; "
                "plain tiles: %.0f/s; route cost %+.0f %%, limit +25 %%, %s\n",
        route.points.size(), onFloor, routed.value_or(0), plain.value_or(0),
        plain && routed && *routed > 0 ? (*plain / *routed - 1) * 100 : 0.0,
        plexa::bench::verdict(ratio, 1.0).c_str());
    return 0;
}
