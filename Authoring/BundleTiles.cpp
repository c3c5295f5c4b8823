/*
 * Lists every tile of one floor's pyramid up front in the constructor, then draws and writes them
 * in parallel. The constructor asks a CMFloor sized like the floor for its zoom levels and, per
 * level, cuts the floor scaled to 1/zoom into 256-pixel tiles, each with its PNG path. folders()
 * and overviewPath() give the names write() expects to exist. write() shares one atomic index
 * between the calling thread and its helpers, so each tile is taken by one thread only, and the
 * first failure recorded is the one reported.
 */
#include "BundleTiles.h"

#include "MapData/CMFloor.h"

#include <cmath>
#include <charconv>
#include <mutex>
#include <system_error>
#include <thread>

namespace plexa::authoring {
namespace {

std::string zoomName(float zoom)
{
    // As "%1.1f" prints it, whatever the locale.
    char text[32];
    // to_chars writes no terminating null, so the returned end pointer gives the length; zoom 4
    // becomes "4.0".
    const auto end = std::to_chars(text, text + sizeof text, double(zoom), std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

} // namespace

BundleTiles::BundleTiles(int32_t level, Size size, const FloorPicture& picture)
    : level_(level)
    , size_(size)
    , picture_(picture)
{
    // The levels a map reader will look for are the ones the floor derives from its
    // size, so take them from the same place.
    CMFloor model;
    // A CMFloor sized like this floor yields the zoom levels, in the order zoomLevels() promises.
    model.setMapSize(size);
    zoomLevels_ = model.availableZoomLevels();
    const std::string folder = "level_" + std::to_string(level);
    for (float zoom : zoomLevels_) {
        // Truncates: a 1000×600 floor at zoom 4 is 250×150 pixels.
        const int width = int(size.width / zoom);
        const int height = int(size.height / zoom);
        // Ceiling division: a width of 600 gives (600 + 255) / 256 = 3 columns.
        const int columns = (width + kTileSide - 1) / kTileSide;
        const int rows = (height + kTileSide - 1) / kTileSide;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                const int left = x * kTileSide, top = y * kTileSide;
                // Edge tiles are clipped to what remains: with width 600, column 2 starts at 512
                // and is min(256, 88) = 88 wide; its path reads like "level_3/2.0/2_0.png".
                tiles_.push_back({zoom, x, y,
                    makeRect(left, top, std::min(kTileSide, width - left), std::min(kTileSide, height - top)),
                    folder + "/" + zoomName(zoom) + "/" + std::to_string(x) + "_" + std::to_string(y) + ".png"});
            }
        }
    }
}

std::vector<std::string> BundleTiles::folders() const
{
    std::vector<std::string> result;
    for (float zoom : zoomLevels_)
        result.push_back("level_" + std::to_string(level_) + "/" + zoomName(zoom));
    return result;
}

std::string BundleTiles::overviewPath() const
{
    return "level_" + std::to_string(level_) + ".png";
}

Rect BundleTiles::overviewPixels() const
{
    // The coarsest level; max(1, …) keeps the rectangle non-empty for a tiny floor, since render()
    // returns null for an empty one.
    const float zoom = zoomLevels_.empty() ? 1 : zoomLevels_.front();
    return makeRect(0, 0, std::max(1, int(size_.width / zoom)), std::max(1, int(size_.height / zoom)));
}

bool BundleTiles::write(const std::string& root, int threads, std::atomic<size_t>& written,
    const std::function<void()>& afterEach, std::string* failedPath) const
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::string failure;

    // Only the first failure is kept: exchange lets a single thread record its path, and the mutex
    // guards the string.
    auto stop = [&](const std::string& path) {
        const std::lock_guard lock(failureMutex);
        if (!failed.exchange(true))
            failure = path;
    };
    // Nothing may leave a thread function, so every failure, a full memory included,
    // becomes a stop.
    auto work = [&](bool caller) {
        std::string path;
        try {
            // Each pass takes the next unclaimed index; once any thread fails, the others stop
            // after their current tile.
            for (size_t i = next++; i < tiles_.size() && !failed; i = next++) {
                const Tile& tile = tiles_[i];
                path = tile.path;
                const auto image = picture_.render(tile.zoom, tile.pixels);
                // A null image counts as a failure like a failed write.
                if (!image || !image->writePNG(root + "/" + tile.path))
                    return stop(tile.path);
                ++written;
                // afterEach runs only on the calling thread, so a progress callback never runs on
                // a helper.
                if (caller && afterEach)
                    afterEach();
            }
        } catch (...) {
            // path is the tile being worked on, or empty when the throw came before the first
            // tile.
            stop(path);
        }
    };
    std::vector<std::thread> helpers;
    // With threads at 1 or less, the calling thread works alone.
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work, false);
        } catch (const std::system_error&) {
            break; // fewer helpers only make it slower
        }
    }
    work(true);
    for (auto& helper : helpers)
        helper.join();
    // Read only after every helper has joined, so failure is no longer being written.
    if (failed && failedPath)
        *failedPath = failure;
    return !failed;
}

} // namespace plexa::authoring
