#pragma once

#include "FloorPicture.h"
#include "Platform/Geometry.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace plexa::authoring {

// The tile pyramid of one floor: for every zoom level z of the floor (1, 2, 4, … up to
// its maxZoomLevel, as CMFloor derives them from the height), the 256-pixel tiles of
// the floor scaled to 1/z, stored as "level_L/<z with one decimal>/x_y.png"; edge tiles
// are smaller. Also the whole floor at its coarsest level as "level_L.png".
class BundleTiles {
public:
    static constexpr int kTileSide = 256;

    struct Tile {
        float zoom = 1;
        int x = 0;
        int y = 0;
        Rect pixels;      // of the floor scaled to 1/zoom
        std::string path; // relative to the bundle root
    };

    // Keeps a reference to the picture, which must outlive the pyramid.
    BundleTiles(int32_t level, Size size, const FloorPicture& picture);

    // Coarsest level first.
    const std::vector<float>& zoomLevels() const { return zoomLevels_; }
    // Level by level as zoomLevels(), row by row within a level.
    const std::vector<Tile>& tiles() const { return tiles_; }
    // "level_L/1.0" and so on, one per zoom level.
    std::vector<std::string> folders() const;
    // "level_L.png" and the size it is drawn at.
    std::string overviewPath() const;
    Rect overviewPixels() const;

    // Draws and writes the tiles below `root` (the folders must exist) on `threads`
    // threads, the calling one among them; `written` counts the tiles done, for a
    // progress display on another thread, and `afterEach` runs on the calling thread
    // after each tile it wrote. Stops at the first tile that cannot be written and
    // returns false with its path in `failedPath`.
    bool write(const std::string& root, int threads, std::atomic<size_t>& written,
        const std::function<void()>& afterEach, std::string* failedPath) const;

private:
    int32_t level_;
    Size size_;
    const FloorPicture& picture_;
    std::vector<float> zoomLevels_;
    std::vector<Tile> tiles_;
};

} // namespace plexa::authoring
