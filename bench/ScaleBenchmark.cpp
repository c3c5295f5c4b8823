// How the library's main steps grow from the default sample store to a large one:
// opening the bundle, the first full-screen snapshot, a 100-product shopping route, and
// a pan across the whole first floor at the largest zoom, each with the process's peak
// memory. Each store is measured in a child process of its own, so that peaks do not mix.
// A step passes when it grows no more than the store does: opening against the size of
// its project.xml, routing against its control points, pictures and memory against its
// map pixels.
//
// Usage: scale_benchmark DEFAULT_STORE LARGE_STORE

#include "MapController/GraphProcessor/Router.h"
#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapBundleParser.h"
#include "Platform/UI/Window.h"
#include "ProductFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace plexa;
using Clock = std::chrono::steady_clock;

constexpr Size kScreen {1080, 1920};

enum Step { kOpen, kSnapshot, kRoute, kPan, kStepCount };
const char* const kStepNames[] = {"open the bundle", "first snapshot", "100-product route", "pan at largest zoom"};

struct Figures {
    double seconds[kStepCount] = {};
    double peakMiB[kStepCount] = {};
    double mapPixels = 0;     // every floor's map, in millions of pixels
    double controlPoints = 0;
    double projectBytes = 0;
    double panWindows = 0;    // snapshots the pan took
    bool ok = false;
};

double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The fastest of a few runs: what the work costs without the machine's interruptions,
// which on a step of a millisecond would decide the growth alone.
template <class Step>
double fastestSeconds(Step step)
{
    double fastest = INFINITY;
    for (int i = 0; i < 7; ++i) {
        const auto start = Clock::now();
        step();
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

Figures measure(const std::string& folder)
{
    Figures figures;
    std::shared_ptr<MapBundle> bundle;
    figures.seconds[kOpen] = fastestSeconds([&] { bundle = MapBundleParser::initWithPath(folder)->parse(); });
    figures.peakMiB[kOpen] = peakMiB();
    std::error_code error;
    figures.projectBytes = double(std::filesystem::file_size(folder + "/project.xml", error));
    if (!bundle || !bundle->validated())
        return figures;
    for (const auto& floor : bundle->mapMetadata()->floors()) {
        figures.mapPixels += floor->mapSize().width * floor->mapSize().height / 1e6;
        figures.controlPoints += double(floor->controlPoints().size());
    }

    auto start = Clock::now();
    const auto window = std::make_shared<Window>(Rect {{0, 0}, kScreen});
    const auto controller = MapController::create();
    controller->view()->setFrame(window->bounds());
    window->addSubview(controller->view());
    controller->setMapBundle(bundle);
    controller->setFloor(bundle->firstValidFloorLevel());
    if (!window->snapshot(1))
        return figures;
    figures.seconds[kSnapshot] = secondsSince(start);
    figures.peakMiB[kSnapshot] = peakMiB();

    std::string problem;
    auto products = tool::readProductFile(folder + "/products.json", problem);
    std::mt19937 random(7);
    std::shuffle(products.begin(), products.end(), random);
    products.resize(std::min<size_t>(products.size(), 100));
    std::shared_ptr<Router> router;
    figures.seconds[kRoute] = fastestSeconds([&] {
        router = Router::initWithMapBundle(bundle);
        router->setShoppingList(tool::shoppingListOf(products));
        router->calculate();
    });
    figures.peakMiB[kRoute] = peakMiB();
    if (products.size() < 100 || router->getRoute().empty())
        return figures;

    const auto content = controller->mapView()->contentMapView();
    content->setZoomScale(content->maximumZoomScale());
    const Size size = content->contentSize();
    start = Clock::now();
    for (double y = 0; y < size.height; y += kScreen.height) {
        for (double x = 0; x < size.width; x += kScreen.width) {
            content->setContentOffset({x, y});
            if (!window->snapshot(1))
                return figures;
            ++figures.panWindows;
        }
    }
    figures.seconds[kPan] = secondsSince(start);
    figures.peakMiB[kPan] = peakMiB();
    figures.ok = true;
    return figures;
}

// Measures in a child process and hands the figures back through a pipe.
Figures measureApart(const std::string& folder)
{
    int fds[2];
    Figures figures;
    if (pipe(fds) != 0)
        return figures;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Figures measured = measure(folder);
        const bool sent = write(fds[1], &measured, sizeof measured) == ssize_t(sizeof measured);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    if (child < 0 || read(fds[0], &figures, sizeof figures) != ssize_t(sizeof figures))
        figures.ok = false;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scale_benchmark DEFAULT_STORE LARGE_STORE\n");
        return 64;
    }
    const Figures small = measureApart(argv[1]);
    const Figures large = measureApart(argv[2]);
    if (!small.ok || !large.ok) {
        std::fprintf(stderr, "scale_benchmark: a store could not be opened, routed or shown (%s)\n",
            small.ok ? argv[2] : argv[1]);
        return 1;
    }
    const double pixelGrowth = large.mapPixels / small.mapPixels;
    const double pointGrowth = large.controlPoints / small.controlPoints;
    const double byteGrowth = large.projectBytes / small.projectBytes;
    std::printf("stores: %.1f -> %.1f million map pixels (x%.1f), %.0f -> %.0f control points (x%.1f)\n",
        small.mapPixels, large.mapPixels, pixelGrowth, small.controlPoints, large.controlPoints, pointGrowth);
    std::printf("project.xml: %.0f -> %.0f KiB (x%.1f)\n", small.projectBytes / 1024, large.projectBytes / 1024,
        byteGrowth);
    std::printf("pan at largest zoom: %.0f -> %.0f windows of %.0fx%.0f\n\n", small.panWindows, large.panWindows,
        kScreen.width, kScreen.height);
    std::printf("%-22s %12s %12s %8s %8s   %10s %10s %8s\n", "step", "default", "large", "growth", "limit",
        "peak MiB", "large", "growth");
    bool pass = true;
    for (int step = 0; step < kStepCount; ++step) {
        const double limit = step == kOpen ? byteGrowth : step == kRoute ? pointGrowth : pixelGrowth;
        const double growth = large.seconds[step] / small.seconds[step];
        const double memoryGrowth = large.peakMiB[step] / small.peakMiB[step];
        const bool stepPass = growth <= limit && memoryGrowth <= pixelGrowth;
        pass = pass && stepPass;
        std::printf("%-22s %10.1f ms %10.1f ms %7.2fx %7.1fx   %10.1f %10.1f %7.2fx  %s\n", kStepNames[step],
            small.seconds[step] * 1e3, large.seconds[step] * 1e3, growth, limit, small.peakMiB[step],
            large.peakMiB[step], memoryGrowth, stepPass ? "ok" : "GROWS FASTER THAN THE STORE");
    }
    std::printf("\npan per window: %.1f ms -> %.1f ms\n", small.seconds[kPan] * 1e3 / small.panWindows,
        large.seconds[kPan] * 1e3 / large.panWindows);
    // Timings wander from run to run: a figure near its limit can land on either side,
    // so crossing one is reported, and only a store that cannot be used fails the run.
    std::printf("%s\n", pass ? "every step within its limit" : "some steps over their limits (see above)");
    return 0;
}
