// What a full-screen picture of a floor costs: a 1080 x 1920 window showing a floor at
// the zoom that fits it and at the largest zoom, its tiles drawn afresh on the tiled
// layer's workers, against decoding the same tile files alone.
//
// Usage: snapshot_benchmark STORE_FOLDER [--benchmark_... flags]

#include "BenchmarkSupport.h"
#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapBundleParser.h"
#include "Platform/UI/Window.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

using namespace plexa;

constexpr Size kScreen {1080, 1920};

// A window showing floor 1 in a map controller, as a host puts it on screen.
struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect {{0, 0}, kScreen});
    // The controller is declared before content, whose initializer reads the controller's map
    // view; members initialize in declaration order, so moving content above controller would read
    // an unset pointer.
    std::shared_ptr<MapController> controller = MapController::create();
    std::shared_ptr<ContentMapView> content = controller->mapView()->contentMapView();
    std::shared_ptr<TiledView> tiled;
    std::shared_ptr<MapBundle> bundle;
    // Stays 1 until the constructor reads the first floor's maximum zoom level; visibleTiles uses
    // it to name tile files.
    float maxZoom = 1;

    explicit Scene(std::shared_ptr<MapBundle> openBundle)
        : bundle(std::move(openBundle))
    {
        // Takes floors().front(), so the bundle must have at least one floor; main refuses a
        // bundle whose floor count is zero before building a Scene.
        const auto floor = bundle->mapMetadata()->floors().front();
        maxZoom = floor->maxZoomLevel();
        controller->view()->setFrame(window->bounds());
        window->addSubview(controller->view());
        controller->setMapBundle(bundle);
        controller->setFloor(floor->level());
        window->layoutIfNeeded();
        // The tiled view is taken only after the bundle and floor are set and layout has run.
        tiled = controller->tiledView();
    }

    void show(double zoom)
    {
        content->setZoomScale(zoom);
        // Both benchmarks and visibleTiles use this same position, so at each zoom they all see
        // one view.
        content->setPosition({0.5, 0.5});
    }

    // The tile files a snapshot at the current zoom shows.
    std::vector<std::string> visibleTiles() const
    {
        const double zoom = content->zoomScale();
        const double factor = tiled->tiledLayer().levelScaleForDeviceScale(zoom);
        // The window's bounds in the tiled view's coordinates, clipped to the tiled view, so rows
        // and columns past the map are never counted.
        const Rect visible = tiled->convertRectFromView(window->bounds(), nullptr).intersection(tiled->bounds());
        // A 256-pixel tile's side in tiled-view units: with factor 2 the side is 128, and a
        // visible width of 1080 gives columns 0 to 8, since 8 × 128 = 1024 < 1080 but 9 × 128 =
        // 1152 is not.
        const double side = 256 / factor;
        std::vector<std::string> files;
        for (int row = int(visible.minY() / side); row * side < visible.maxY(); ++row)
            for (int column = int(visible.minX() / side); column * side < visible.maxX(); ++column) {
                // With maxZoom 4 and factor 2 this names the zoom-2 tile file; paths that cannot
                // be opened are left out, so only tiles on disk are decoded.
                const std::string path = bundle->fullPathForFloor(tiled->floor(), float(maxZoom / factor), column, row);
                if (FILE* file = std::fopen(path.c_str(), "rb")) {
                    std::fclose(file);
                    files.push_back(path);
                }
            }
        return files;
    }
};

void snapshot(benchmark::State& state, Scene& scene, double zoom)
{
    scene.show(zoom);
    for (auto _ : state) {
        // Marks the tiled layer dirty each iteration so every snapshot draws its tiles again.
        scene.tiled->tiledLayer().setNeedsDisplay();
        benchmark::DoNotOptimize(scene.window->snapshot(1));
    }
}

void decode(benchmark::State& state, const std::vector<std::string>& files)
{
    for (auto _ : state)
        for (const std::string& file : files) {
            // Each iteration decodes every file and frees its surface, so memory stays flat across
            // iterations.
            cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            cairo_surface_destroy(surface);
        }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s STORE_FOLDER [--benchmark_... flags]\n", argv[0]);
        return 2;
    }
    const auto bundle = MapBundleParser::initWithPath(argv[1])->parse();
    if (!bundle || bundle->getFloorCount() == 0) {
        std::fprintf(stderr, "snapshot_benchmark: %s holds no bundle\n", argv[1]);
        return 2;
    }
    if (!plexa::bench::initialize(argc, argv, 1))
        return 2;
    Scene scene(bundle);
    const double fit = scene.content->minimumZoomScale();
    const double largest = scene.content->maximumZoomScale();
    scene.show(fit);
    // The tile lists are taken before running, at the same zooms the snapshot benchmarks set
    // through show.
    const auto fitTiles = scene.visibleTiles();
    scene.show(largest);
    const auto largestTiles = scene.visibleTiles();

    // std::ref makes both snapshot benchmarks share one Scene; each calls show with its own zoom,
    // so their order does not matter.
    benchmark::RegisterBenchmark("BM_SnapshotFit", snapshot, std::ref(scene), fit)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DecodeFit", decode, fitTiles)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_SnapshotLargest", snapshot, std::ref(scene), largest)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DecodeLargest", decode, largestTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto line = [&](const char* name, const char* shot, const char* decoded, size_t tiles) {
        const auto s = reporter.median(shot, "seconds");
        const auto d = reporter.median(decoded, "seconds");
        // 1.5 × decoding over snapshot time: d = 20 ms and s = 25 ms give 1.2, so the snapshot is
        // within 1.5 × decoding when the ratio is at least 1.0; a missing median or a zero
        // snapshot time gives no ratio.
        const auto ratio = s && d && *s > 0 ? std::optional(1.5 * *d / *s) : std::nullopt;
        std::printf("1080 x 1920 snapshot at %s zoom (%zu tiles): %.1f ms; decoding those tiles alone: %.1f ms; "
                    "limit 1.5 x decoding = %.1f ms, %s\n",
            name, tiles, s.value_or(0) * 1e3, d.value_or(0) * 1e3, 1.5 * d.value_or(0) * 1e3,
            plexa::bench::verdict(ratio, 1.0).c_str());
    };
    line("fit", "BM_SnapshotFit", "BM_DecodeFit", fitTiles.size());
    line("largest", "BM_SnapshotLargest", "BM_DecodeLargest", largestTiles.size());
    // Returns 0 whatever the verdicts; only bad arguments or an unreadable bundle return 2.
    return 0;
}
