// What importing an IMDF venue costs beyond drawing its pictures: the large sample store
// written as IMDF, imported whole without its walkway graph (reading, laying out, drawing
// and writing the tiles), against drawing and writing the same tiles alone; the walkway
// graph's own time, points and links a floor; the whole import; and the peak memory of
// the import of one floor against six, which should stay flat, since floors are drawn
// one at a time. Every figure comes from a child process of its own, so that peaks do
// not mix.
//
// Usage: import_benchmark [WORK_FOLDER]

#include "BundleWriter.h"
#include "ImdfReader.h"
#include "ImdfWriter.h"
#include "SampleStoreLayout.h"
#include "VenueImport.h"
#include "VenuePlan.h"
#include "VenueProjection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace plexa;
using namespace plexa::authoring;
using Clock = std::chrono::steady_clock;

constexpr double kTimeLimit = 1.3;   // the import against its tile drawing alone
constexpr double kMemoryLimit = 1.25; // six floors' peak against one floor's
const Size kStoreSize {16384, 12288};

struct Figures {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
    double graphSeconds = 0; // laying out with the walkway graph, less without
    int walkwayPoints = 0;
    int links = 0;
};

// Runs `work` in a child process and brings back how long it took and the child's peak
// memory.
Figures inChild(const std::function<bool(Figures& figures)>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Figures figures;
        figures.ok = work(figures);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        figures.peakMiB = double(usage.ru_maxrss) / 1024;
        const bool sent = write(fds[1], &figures, sizeof figures) == ssize_t(sizeof figures);
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    Figures figures;
    const bool read_ = child > 0 && read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!read_)
        figures.ok = false;
    return figures;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Figures import(const std::string& imdf, const std::string& out, bool walkways)
{
    const Figures figures = inChild([&](Figures& figures) {
        VenueImport::Options options;
        options.layout.walkways = walkways;
        const auto start = Clock::now();
        const auto result = VenueImport::run(imdf, out, options, {});
        figures.seconds = secondsSince(start);
        if (result.outcome != VenueImport::Outcome::Imported)
            std::fprintf(stderr, "import_benchmark: %s\n", result.error.c_str());
        return result.outcome == VenueImport::Outcome::Imported;
    });
    std::filesystem::remove_all(out);
    return figures;
}

// The same bundle's tiles, with the reading and laying out left out of the time; and
// what laying out with the walkway graph takes beyond laying out without.
Figures tilesAlone(const std::string& imdf, const std::string& out)
{
    const Figures figures = inChild([&](Figures& figures) {
        const auto read = ImdfReader::read(imdf);
        if (!read.venue)
            return false;
        const VenueProjection projection(*read.venue);
        VenuePlan::Options without;
        without.walkways = false;
        auto start = Clock::now();
        const VenuePlan bare(*read.venue, projection, without);
        const double bareSeconds = secondsSince(start);
        start = Clock::now();
        const VenuePlan plan(*read.venue, projection, VenuePlan::Options());
        figures.graphSeconds = secondsSince(start) - bareSeconds;
        figures.walkwayPoints = plan.summary().walkwayPoints;
        figures.links = plan.summary().links;
        start = Clock::now();
        std::string error;
        const bool written = BundleWriter::write(out, bare.bundle(), false, {}, &error);
        figures.seconds = secondsSince(start);
        return written;
    });
    std::filesystem::remove_all(out);
    return figures;
}

bool writeVenue(int floors, const std::string& out)
{
    const SampleStoreLayout layout(floors, 1, kStoreSize);
    std::string error;
    if (!BundleWriter::writeFiles(out, ImdfWriter::sampleStore(layout), false, &error)) {
        std::fprintf(stderr, "import_benchmark: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The faster of two runs, with the larger peak of both; a failed run fails both.
Figures fastest(const Figures& a, const Figures& b)
{
    if (a.seconds == 0)
        return b;
    Figures result = a.seconds <= b.seconds ? a : b;
    result.graphSeconds = std::min(a.graphSeconds, b.graphSeconds);
    result.peakMiB = std::max(a.peakMiB, b.peakMiB);
    result.ok = a.ok && b.ok;
    return result;
}

const char* verdict(bool ok)
{
    return ok ? "ok" : "OVER";
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::absolute(argc > 1 ? argv[1] : "import-benchmark");
    std::error_code ignored;
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    const std::string one = (work / "venue-1").string(), six = (work / "venue-6").string();
    if (!writeVenue(1, one) || !writeVenue(6, six))
        return 1;

    std::printf("importing the large sample store (%gx%g pixels a floor) as IMDF, at the default scale\n",
        kStoreSize.width, kStoreSize.height);
    // Runs on this machine swing by a third: each side is the faster of two, taken in turn.
    Figures importSix, tilesSix;
    for (int run = 0; run < 2; ++run) {
        importSix = fastest(importSix, import(six, (work / "imported-6").string(), false));
        tilesSix = fastest(tilesSix, tilesAlone(six, (work / "tiles-6").string()));
    }
    const Figures importOne = import(one, (work / "imported-1").string(), false);
    const Figures whole = import(six, (work / "whole-6").string(), true);
    fs::remove_all(work, ignored);
    if (!importSix.ok || !tilesSix.ok || !importOne.ok || !whole.ok) {
        std::fprintf(stderr, "import_benchmark: a run failed\n");
        return 1;
    }
    const double timeRatio = importSix.seconds / tilesSix.seconds;
    const double memoryRatio = importSix.peakMiB / importOne.peakMiB;
    std::printf("  6 floors, import without walkways %7.2f s   peak %6.1f MiB\n", importSix.seconds, importSix.peakMiB);
    std::printf("  6 floors, tile drawing alone      %7.2f s   peak %6.1f MiB\n", tilesSix.seconds, tilesSix.peakMiB);
    std::printf("  1 floor,  import without walkways %7.2f s   peak %6.1f MiB\n", importOne.seconds, importOne.peakMiB);
    std::printf("  walkway graph: %.2f s a floor, %d points and %d links a floor (%.1f links a point)\n",
        tilesSix.graphSeconds / 6, tilesSix.walkwayPoints / 6, tilesSix.links / 6,
        double(tilesSix.links) / std::max(1, tilesSix.walkwayPoints));
    std::printf("  6 floors, the whole import        %7.2f s   peak %6.1f MiB\n", whole.seconds, whole.peakMiB);
    std::printf("import time / tile drawing time: %.2f (limit %.2f) %s\n", timeRatio, kTimeLimit,
        verdict(timeRatio <= kTimeLimit));
    std::printf("peak memory, 6 floors / 1 floor: %.2f (limit %.2f) %s\n", memoryRatio, kMemoryLimit,
        verdict(memoryRatio <= kMemoryLimit));
    return 0;
}
