// How fast a bundle opens from its archive, against the unzip command extracting the
// same archive; and how fast tile images are served, against decoding the same PNG
// files and nothing else.
//
// Usage: bundle_benchmark ARCHIVE [--benchmark_... flags]
// ARCHIVE is a bundle zip (plexa make-sample OUT --zip). Work folders go next to it.

#include "BenchmarkSupport.h"
#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Graphics/Image.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using plexa::FileSystem::removeTree;

// One grid tile to serve: its grid address, plus the path of its PNG in the extracted folder,
// which decodePng reads directly.
struct Tile {
    int32_t level;
    float zoom;
    int32_t x, y;
    std::string path;
};

// Times parsing the archive into a bundle. PLEXA_CACHE_DIR points at a work folder, which is
// removed between iterations with the clock paused, so each open starts without that folder.
void openArchive(benchmark::State& state, const std::string& archive, const std::string& cache)
{
    setenv("PLEXA_CACHE_DIR", cache.c_str(), 1);
    for (auto _ : state) {
        const auto bundle = plexa::MapBundleParser::initWithPathToArchive(archive)->parse();
        // A failed parse ends this benchmark with an error instead of timing an open that did
        // nothing.
        if (!bundle) {
            state.SkipWithError("the archive holds no bundle");
            break;
        }
        state.PauseTiming();
        removeTree(cache);
        state.ResumeTiming();
    }
}

// Baseline: the unzip command extracting the same archive, including the cost of starting the
// process through std::system.
void unzipCommand(benchmark::State& state, const std::string& archive, const std::string& folder)
{
    // Paths are single-quoted for the shell. -o overwrites without asking, and -q keeps unzip's
    // output out of the table.
    const std::string command = "unzip -q -o '" + archive + "' -d '" + folder + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
        // Removing the folder is untimed, so each extraction writes into an empty folder, as each
        // open does.
        state.PauseTiming();
        removeTree(folder);
        state.ResumeTiming();
    }
}

// Times fetching every listed tile through the bundle. mapScaleForZoom turns each tile's zoom into
// the scale that imageForFloor takes.
void serveTiles(benchmark::State& state, plexa::MapBundle& bundle, const std::vector<Tile>& tiles)
{
    for (auto _ : state) {
        for (const Tile& tile : tiles) {
            const auto image = bundle.imageForFloor(tile.level, bundle.mapScaleForZoom(tile.zoom, tile.level), tile.x, tile.y);
            if (!image) {
                state.SkipWithError(("no image for " + tile.path).c_str());
                return;
            }
            // DoNotOptimize keeps the fetched image from being discarded as unused.
            benchmark::DoNotOptimize(image.get());
        }
    }
    // Items are tiles, so items_per_second is tiles served per second: 40 tiles over 100
    // iterations makes 4000 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tiles.size()));
}

// Baseline: decoding the same PNG files with cairo and doing nothing more.
void decodePng(benchmark::State& state, const std::vector<Tile>& tiles)
{
    for (auto _ : state) {
        for (const Tile& tile : tiles) {
            cairo_surface_t* surface = cairo_image_surface_create_from_png(tile.path.c_str());
            // On failure cairo returns an error surface rather than null, so the status is checked
            // and the surface is destroyed in both cases.
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(surface);
                state.SkipWithError(("cannot decode " + tile.path).c_str());
                return;
            }
            benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
            cairo_surface_destroy(surface);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(tiles.size()));
}

} // namespace

int main(int argc, char** argv)
{
    // The archive path must come first, before any benchmark flag.
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s ARCHIVE [--benchmark_... flags]\n", argv[0]);
        return 2;
    }
    const std::string archive = argv[1];
    const std::string work = archive + ".bench";
    const std::string cache = work + "/cache";
    const std::string unzipped = work + "/unzipped";
    const std::string opened = work + "/opened";
    // A skip of 1 keeps the archive path out of the flags handed to Google Benchmark.
    if (!plexa::bench::initialize(argc, argv, 1))
        return 2;

    // One extraction to serve tiles from, and the list of its level-1 tiles of floor 1,
    // where a map view spends most of its time.
    removeTree(work);
    // The status of mkdir and unzip is not checked here; a failed extraction shows up below as no
    // bundle.
    std::system(("mkdir -p '" + opened + "' && unzip -q -o '" + archive + "' -d '" + opened + "'").c_str());
    const auto bundle = plexa::MapBundleParser::initWithPath(opened)->parse();
    if (!bundle || bundle->getFloorCount() == 0) {
        std::fprintf(stderr, "bundle_benchmark: %s holds no bundle\n", archive.c_str());
        return 2;
    }
    size_t tileCount = 0;
    std::vector<Tile> tiles;
    bundle->forEachGridTile([&](int32_t level, float zoom, int32_t x, int32_t y) {
        ++tileCount;
        // tiles keeps only the first floor listed in the metadata at zoom 1, while tileCount
        // counts every tile of every floor for the report.
        if (level == bundle->mapMetadata()->floors()[0]->level() && zoom == 1.0f)
            tiles.push_back({level, zoom, x, y, bundle->fullPathForFloor(level, zoom, x, y)});
    });

    // The archive and unzip benchmarks use real time, because their work includes file writes and,
    // for unzip, a child process that CPU time would miss.
    benchmark::RegisterBenchmark("BM_OpenArchive", openArchive, archive, cache)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_UnzipCommand", unzipCommand, archive, unzipped)->Unit(benchmark::kMillisecond)->UseRealTime();
    // std::ref hands the registered callable the bundle itself rather than a copy.
    benchmark::RegisterBenchmark("BM_ServeTiles", serveTiles, std::ref(*bundle), tiles)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DecodePng", decodePng, tiles)->Unit(benchmark::kMillisecond);

    plexa::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto open = reporter.median("BM_OpenArchive", "seconds");
    const auto unzip = reporter.median("BM_UnzipCommand", "seconds");
    const auto served = reporter.median("BM_ServeTiles", "items_per_second");
    const auto decoded = reporter.median("BM_DecodePng", "items_per_second");
    // A missing figure or a zero denominator gives no ratio, which verdict prints as "ratio n/a".
    const auto ratio = [](std::optional<double> a, std::optional<double> b) {
        return a && b && *b > 0 ? std::optional(*a / *b) : std::nullopt;
    };
    // Opening is compared as unzip time over open time, so a ratio of 1 or more means opening is
    // no slower than unzip. Tile serving is compared as served rate over decode rate, against a
    // goal of 0.8.
    std::printf("open archive (%zu tiles): %.0f ms, unzip: %.0f ms, %s\n", tileCount, open.value_or(0) * 1e3,
        unzip.value_or(0) * 1e3, plexa::bench::verdict(ratio(unzip, open), 1.0).c_str());
    std::printf("tiles served: %.0f/s, raw PNG decode: %.0f/s, %s\n", served.value_or(0), decoded.value_or(0),
        plexa::bench::verdict(ratio(served, decoded), 0.8).c_str());
    // The work folder is removed at the end, as at the start, so a rerun starts without it.
    removeTree(work);
    return 0;
}
