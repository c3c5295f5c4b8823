// The tile half of MapBundle: tile names, zoom levels and tile images.

#include "MapData/MapBundle.h"

#include "MapData/Description.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/ImageCache.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace plexa {
namespace {

constexpr const char* kLevelFolderPrefix = "level_";
constexpr double kTileSide = 256;

// All zoom comparisons use this 0.01 tolerance, since zooms come out of float division.
bool near(float a, float b)
{
    return std::fabs(double(a - b)) < 0.01;
}

// Tiles needed across one side of a level, for a side clamped to what any real floor
// can be, so that an absurd size cannot make us ask for billions of tiles.
int32_t tileCount(double side, int64_t zoom)
{
    // The negated test also catches NaN along with zero and negative sides.
    if (!(side > 0))
        return 0;
    // Example: side 1000 at zoom 2 gives 500 pixels, so ceil(500 / 256) = 2 tiles; side 100000 at
    // zoom 1 is clamped to 65536, giving 256 tiles.
    const double pixels = std::trunc(std::min(side, MapBundle::kMaxRequestedFloorSide) / double(zoom));
    return int32_t(std::ceil(pixels / kTileSide));
}

} // namespace

std::string MapBundle::fullPathForFloor(int32_t level, float zoom, int32_t x, int32_t y) const
{
    // Example: level 3, zoom 2, tile (4, 5) gives "<bundle>/level_3/2.0/4_5.png".
    return path_ + formatString("/%s%d/%1.1f/%d_%d.png", kLevelFolderPrefix, level, double(zoom), x, y);
}

std::string MapBundle::stringForFloor(int32_t level, float zoom, int32_t x, int32_t y)
{
    // Example: "3/2.0/4_5". The same key is built when tiles are allowed and when they are
    // checked, so the two must stay alike.
    return formatString("%d/%.1f/%d_%d", level, double(zoom), x, y);
}

const CMFloor* MapBundle::floorAtPosition(int32_t level) const
{
    const auto& list = floors();
    // `level` is a 1-based list position, not a floor's level number; the range check runs before
    // the size_t conversion so negatives cannot wrap.
    if (level < 1 || size_t(level) > list.size())
        return nullptr;
    return list[size_t(level) - 1].get();
}

float MapBundle::scaleToZoomForLevel(float scale, int32_t level) const
{
    const CMFloor* floor = floorAtPosition(level);
    // Example: maxZoomLevel 8 at scale 2 gives zoom 4; a missing floor gives 0, or NaN when scale
    // is also 0.
    return (floor ? floor->maxZoomLevel() : 0.0f) / scale;
}

float MapBundle::zoomToScaleForLevel(float zoom, int32_t level) const
{
    const CMFloor* floor = floorAtPosition(level);
    return (floor ? floor->maxZoomLevel() : 0.0f) / zoom;
}

float MapBundle::tileZoomLevelForZoom(float zoom)
{
    // Anything below 1 that is not within 0.01 of 1 maps to 0.5.
    if (zoom <= 1.0f && !near(1.0f, zoom))
        return 0.5f;
    float power = 1.0f;
    // Doubling until the power clearly passes the zoom. Example: zoom 3 stops at 4 and returns 2.
    // Zoom 3.995 is near 4, goes on to 8 and returns 4. Zoom 1 stops at 2 and returns 1.
    do {
        power *= 2.0f;
    } while (zoom > power || near(power, zoom));
    return power / 2.0f;
}

bool MapBundle::isZoomSameDetailsLevelWithZoom(float a, float b)
{
    return near(tileZoomLevelForZoom(a), tileZoomLevelForZoom(b));
}

bool MapBundle::isZoomNextDetailsLevelToZoom(float a, float b)
{
    // Example: a = 2.5 (detail 2) and b = 4.2 (detail 4) give 2 × 2 = 4, so true.
    return near(2.0f * tileZoomLevelForZoom(a), tileZoomLevelForZoom(b));
}

bool MapBundle::isZoomHigherThanZoom(float a, float b)
{
    // True when the detail levels differ and b is numerically larger than a.
    return !near(tileZoomLevelForZoom(a), tileZoomLevelForZoom(b)) && b > a;
}

bool MapBundle::zoomHasNeverChanged() const
{
    std::lock_guard lock(lock_);
    // A previous floorLevel of -1 means no level change has been recorded since imageForFloor last
    // reset it on a floor switch.
    return previousTilesFolder_.floorLevel == -1;
}

std::vector<float> MapBundle::getZoomLevelsForFloor(int32_t level, float zoom) const
{
    // Example: maxZoomLevel 8, zoom 2 gives {2, 4, 8}, because 1 and 2 do not exceed 2 by more
    // than 0.01.
    std::vector<float> levels {zoom};
    const CMFloor* floor = floorAtPosition(level);
    const float maxZoom = floor ? floor->maxZoomLevel() : 0.0f;
    for (float power = 1.0f; power <= maxZoom; power *= 2.0f) {
        if (double(power) - double(zoom) > 0.01)
            levels.push_back(power);
    }
    return levels;
}

bool MapBundle::needRedrawForScale(float scale, int32_t floorLevel)
{
    // The lock covers the whole read, compare and update, so concurrent drawing threads never see
    // current moved without previous.
    std::lock_guard lock(lock_);
    const float zoom = scaleToZoomForLevel(scale, floorLevel);
    const CMFloor* floor = floorAtPosition(floorLevel);
    const float nearest = floor ? floor->nearestMapZoomForCurrentZoom(zoom) : 0.0f;
    // No redraw is needed when the floor is the same and the nearest available zoom is within 0.01
    // of the current folder's.
    if (currentTilesFolder_.floorLevel == floorLevel
        && std::fabs(double(nearest - currentTilesFolder_.zoomLevel)) <= 0.01)
        return false;
    previousTilesFolder_ = currentTilesFolder_;
    currentTilesFolder_ = {nearest, floorLevel};
    return true;
}

std::shared_ptr<Image> MapBundle::tileImage(int32_t level, float zoom, int32_t x, int32_t y) const
{
    return Image::imageWithContentsOfFile(fullPathForFloor(level, zoom, x, y), kMaxTilePixelSide);
}

void MapBundle::askProvider(int32_t level, float zoom, int32_t x, int32_t y, bool topPriority) const
{
    std::shared_ptr<MapBundleTilesProvider> provider;
    {
        std::lock_guard lock(delegatesLock_);
        // Only taking the weak pointer is locked; the provider is called outside the lock.
        provider = tilesProvider_.lock();
    }
    if (provider)
        provider->loadTileForStoreMap(getStoreID(), level, zoom, x, y, topPriority);
}

std::shared_ptr<Image> MapBundle::imageForFloor(int32_t level, float scale, int32_t x, int32_t y)
{
    // Computed before taking the lock; it reads only the metadata.
    float zoom = scaleToZoomForLevel(scale, level);
    bool offLevel;
    float current;
    float previous;
    bool neverChanged;
    {
        std::lock_guard lock(lock_);
        if (currentTilesFolder_.floorLevel != level) {
            previousTilesFolder_ = {};
            currentTilesFolder_ = {zoom, level};
            offLevel = false;
        } else if (isZoomSameDetailsLevelWithZoom(zoom, currentTilesFolder_.zoomLevel)) {
            zoom = currentTilesFolder_.zoomLevel;
            offLevel = false;
        } else {
            offLevel = true;
        }
        // Copied under the lock so all file reads and provider calls below run without it.
        current = currentTilesFolder_.zoomLevel;
        previous = previousTilesFolder_.zoomLevel;
        neverChanged = previousTilesFolder_.floorLevel == -1;
    }

    // Decoding first spares a stat on the common path, where the tile is there.
    const std::string path = fullPathForFloor(level, zoom, x, y);
    if (auto image = Image::imageWithContentsOfFile(path, kMaxTilePixelSide))
        return image;
    // A file that exists but did not decode, for example because it is corrupt or too large, gives
    // null without asking the provider again.
    if (FileSystem::exists(path))
        return nullptr;
    // Only tiles allowed by requestAllMissingTiles are ever requested from the provider.
    if (!isTileAllowed(stringForFloor(level, zoom, x, y)))
        return nullptr;
    askProvider(level, zoom, x, y, true);
    if (offLevel || neverChanged)
        return nullptr;
    return imageForFloor(level, x, y, current, previous);
}

std::shared_ptr<Image> MapBundle::imageForFloor(int32_t level, int32_t x, int32_t y, float currentZoom,
    float previousZoom) const
{
    if (isZoomSameDetailsLevelWithZoom(currentZoom, previousZoom))
        return tileImage(level, previousZoom, x, y);

    // Previous is one detail level coarser (zoomed in): tile (x, y) lies inside tile (x / 2, y /
    // 2) there, and each further coarser level tried doubles the divisor.
    if (isZoomNextDetailsLevelToZoom(currentZoom, previousZoom)) {
        // Zoomed in: a piece of the nearest coarser tile that exists, shown at its scale.
        int32_t divisor = 2;
        for (float zoom : getZoomLevelsForFloor(level, previousZoom)) {
            if (const auto tile = tileImage(level, zoom, x / divisor, y / divisor)) {
                // Whole pixels covering the piece, as a bitmap crop takes them.
                const double width = double(tile->pixelWidth()) / divisor;
                const double height = double(tile->pixelHeight()) / divisor;
                // Example: x = 5, divisor 2, a 256-pixel tile: the piece is 128 wide, so left =
                // floor(1 × 128) = 128 and right = ceil(256) = 256.
                const double left = std::floor((x % divisor) * width);
                const double top = std::floor((y % divisor) * height);
                const double right = std::ceil((x % divisor) * width + width);
                const double bottom = std::ceil((y % divisor) * height + height);
                return tile->croppedToRect(makeRect(left, top, right - left, bottom - top), divisor);
            }
            // Stops before doubling past 1 << 30, where the next step would overflow int32_t.
            if (divisor > (1 << 29))
                break;
            divisor *= 2;
        }
        return nullptr;
    }

    // Previous is one detail level finer (zoomed out): tile (x, y) covers tiles 2x..2x+1 by
    // 2y..2y+1 there.
    if (isZoomNextDetailsLevelToZoom(previousZoom, currentZoom)) {
        // Zoomed out: the four finer tiles, each shrunk into its quarter.
        const std::shared_ptr<Image> children[4] = {
            tileImage(level, previousZoom, 2 * x, 2 * y),
            tileImage(level, previousZoom, 2 * x + 1, 2 * y),
            tileImage(level, previousZoom, 2 * x, 2 * y + 1),
            tileImage(level, previousZoom, 2 * x + 1, 2 * y + 1),
        };
        const Image* reference = nullptr;
        // Scanning from index 3 down, the last existing child sets the canvas size.
        for (int i : {3, 2, 1, 0}) {
            if (!reference && children[i])
                reference = children[i].get();
        }
        if (!reference)
            return nullptr;
        const double width = reference->size().width;
        const double height = reference->size().height;
        // The canvas is one child's size at scale 1; child i goes to column i % 2 and row i / 2,
        // and a missing child leaves its quarter blank.
        const auto context = Context::imageContext({width, height}, 1.0);
        if (!context)
            return nullptr;
        for (int i = 0; i < 4; ++i) {
            if (children[i])
                context->drawImage(*children[i], makeRect((i % 2) * width / 2, (i / 2) * height / 2, width / 2, height / 2));
        }
        return context->image();
    }
    return nullptr;
}

std::shared_ptr<Image> MapBundle::imageForFloor(int32_t level) const
{
    // The whole-floor image goes through the shared cache, while tiles are read from disk on each
    // call.
    return ImageCache::shared().imageNamed(path_ + formatString("/%s%d.png", kLevelFolderPrefix, level));
}

std::shared_ptr<Image> MapBundle::dummyImage() const
{
    return Image::imageWithContentsOfFile(path_ + "/default.png");
}

void MapBundle::forEachGridTile(const std::function<void(int32_t, float, int32_t, int32_t)>& visit) const
{
    // The copy of shared pointers keeps the floors alive for the whole walk even if the metadata
    // is replaced.
    const std::vector<std::shared_ptr<CMFloor>> snapshot = floors();
    for (const auto& floor : snapshot) {
        // No more levels than the largest floor we serve has (its height halved down to 512).
        const double maxZoom = std::min(double(floor->maxZoomLevel()), kMaxRequestedFloorSide / 512);
        const int64_t maxLevel = maxZoom >= 1.0 ? int64_t(maxZoom) : 0;
        const std::vector<float> available = floor->availableZoomLevels();
        for (int64_t zoom = 1; zoom <= maxLevel; zoom *= 2) {
            const int32_t columns = tileCount(floor->mapSize().width, zoom);
            const int32_t rows = tileCount(floor->mapSize().height, zoom);
            if (columns <= 0 || rows <= 0)
                continue;
            std::vector<float> levels {float(zoom)};
            // Available levels strictly between zoom and 2 × zoom, and not within 0.01 of zoom,
            // reuse this grid. Example: at zoom 2 an available 3 gives {2, 3}.
            for (float m : available) {
                if (float(zoom) < m && m < 2.0f * float(zoom) && std::fabs(double(m) - double(zoom)) > 0.01)
                    levels.push_back(m);
            }
            for (int32_t x = 0; x < columns; ++x) {
                for (int32_t y = 0; y < rows; ++y) {
                    for (float level : levels)
                        visit(floor->level(), level, x, y);
                }
            }
        }
    }
}

void MapBundle::requestAllMissingTiles()
{
    forEachGridTile([this](int32_t level, float zoom, int32_t x, int32_t y) {
        {
            // The exclusive lock is held only for the insert; the file check and the provider call
            // run without it.
            std::unique_lock lock(allowedTilesLock_);
            allowedTiles_.insert(stringForFloor(level, zoom, x, y));
        }
        if (!FileSystem::exists(fullPathForFloor(level, zoom, x, y)))
            askProvider(level, zoom, x, y, false);
    });
}

bool MapBundle::addTile(std::string_view pngBytes, int32_t level, float zoom, int32_t x, int32_t y)
{
    // Decoding first means nothing is written for bytes that are not an acceptable PNG.
    if (!Image::imageWithData(pngBytes, kMaxTilePixelSide))
        return false;
    const std::string path = fullPathForFloor(level, zoom, x, y);
    std::error_code error;
    // Errors here are ignored; a folder that already exists is not an error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (!FileSystem::replaceFile(path, pngBytes))
        return false;
    std::shared_ptr<MapBundleTilesUpdateDelegate> delegate;
    {
        // The delegate is taken under the lock but called outside it, so a delegate that calls
        // back into these setters does not block on the non-recursive mutex.
        std::lock_guard lock(delegatesLock_);
        delegate = tilesUpdateDelegate_.lock();
    }
    if (delegate)
        delegate->tilesWereUpdatedWithXPos(x, y);
    return true;
}

std::weak_ptr<MapBundleTilesProvider> MapBundle::tilesProvider() const
{
    std::lock_guard lock(delegatesLock_);
    return tilesProvider_;
}

void MapBundle::setTilesProvider(std::weak_ptr<MapBundleTilesProvider> provider)
{
    std::lock_guard lock(delegatesLock_);
    tilesProvider_ = std::move(provider);
}

std::weak_ptr<MapBundleTilesUpdateDelegate> MapBundle::tilesUpdateDelegate() const
{
    std::lock_guard lock(delegatesLock_);
    return tilesUpdateDelegate_;
}

void MapBundle::setTilesUpdateDelegate(std::weak_ptr<MapBundleTilesUpdateDelegate> delegate)
{
    std::lock_guard lock(delegatesLock_);
    tilesUpdateDelegate_ = std::move(delegate);
}

bool MapBundle::isTileAllowed(const std::string& key) const
{
    // A shared lock lets several drawing threads check keys at once; only insertions take it
    // exclusively.
    std::shared_lock lock(allowedTilesLock_);
    return allowedTiles_.count(key) > 0;
}

size_t MapBundle::allowedTilesCount() const
{
    std::shared_lock lock(allowedTilesLock_);
    return allowedTiles_.size();
}

TilesFolder MapBundle::currentTilesFolder() const
{
    std::lock_guard lock(lock_);
    return currentTilesFolder_;
}

void MapBundle::setCurrentTilesFolder(TilesFolder folder)
{
    std::lock_guard lock(lock_);
    currentTilesFolder_ = folder;
}

TilesFolder MapBundle::previousTilesFolder() const
{
    std::lock_guard lock(lock_);
    return previousTilesFolder_;
}

void MapBundle::setPreviousTilesFolder(TilesFolder folder)
{
    std::lock_guard lock(lock_);
    previousTilesFolder_ = folder;
}

} // namespace plexa
