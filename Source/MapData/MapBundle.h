#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/MapBundleTilesProvider.h"
#include "Platform/Geometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plexa {

class Image;

// A zoom level on a floor, as shown by the map view; floorLevel -1 means unset.
struct TilesFolder {
    float zoomLevel = 0.0f;
    int32_t floorLevel = -1;
    friend bool operator==(const TilesFolder&, const TilesFolder&) = default;
};

// An opened map: its metadata, the folder it came from and the floors' tile pyramids.
//
// Lookups walk the floors in file order and each floor's control points in list
// order, and answer with the first match, or null when nothing matches. Floors are
// addressed by their level number.
//
// Tiles: a zoom level z reduces the floor background by z (1 is full resolution);
// the map view's scale s relates to it by z × s = the floor's maxZoomLevel. Tiles are
// 256-pixel squares stored at "level_<floor>/<zoom, one decimal>/<x>_<y>.png" below
// the bundle folder. Tile lookups run on drawing threads, several at once, while the
// main thread changes levels: the two tiles-folder records are guarded by the bundle's
// recursive lock and `allowedTiles` by a lock of its own; files are read, and the
// provider called, outside the locks. Operations that take "the floor at list position
// level − 1" answer as for a missing floor (0, or no levels) when there is none.
class MapBundle {
public:
    // `deleteOnRecycle`: the folder was made by extracting an archive and is the
    // bundle's to delete. A relative `bundlePath` is made absolute at once, so the
    // bundle's files stay found when the process changes its current folder.
    MapBundle(std::shared_ptr<CMapMetaData> metadata, std::string bundlePath, bool deleteOnRecycle);
    // A bundle whose folder, extracted from an archive, other bundles show too: `sharedRoot`
    // deletes it when the last bundle holding it is recycled.
    MapBundle(std::shared_ptr<CMapMetaData> metadata, std::string bundlePath, std::shared_ptr<const void> sharedRoot);
    // Recycles.
    ~MapBundle();
    MapBundle(const MapBundle&) = delete;
    MapBundle& operator=(const MapBundle&) = delete;

    const std::shared_ptr<CMapMetaData>& mapMetadata() const { return mapMetadata_; }
    void setMapMetadata(std::shared_ptr<CMapMetaData> metadata) { mapMetadata_ = std::move(metadata); }
    const std::string& bundlePath() const { return path_; }

    float getMapMetadataVersion() const;
    bool validated() const;
    bool dummy() const;
    int32_t getStoreID() const;

    size_t getFloorCount() const;
    std::vector<std::string> getFloorNames() const;
    std::shared_ptr<CMFloor> getFloor(int32_t level) const;
    bool isValidFloorLevel(int32_t level) const;
    // Smallest level of all floors; INT32_MAX when there are none.
    int32_t firstValidFloorLevel() const;

    std::shared_ptr<CMControlPoint> controlPointWithId(int32_t ident) const;
    // The control points of the floor with this level; null when there is no such floor.
    std::optional<CMFloor::ControlPoints> controlPointsForFloor(int32_t level) const;

    // First sub-location entrance whose sub-location (location, map-location) ids hold `ident`.
    std::shared_ptr<CMControlPoint> entranceControlPointForSubLocationId(int32_t ident) const;
    std::shared_ptr<CMControlPoint> entranceControlPointForLocationId(int32_t ident) const;
    std::shared_ptr<CMControlPoint> entranceControlPointForMapLocationId(int32_t ident) const;
    // Nearest sub-location entrance to `point` (map fractions, no aspect correction) on
    // every floor with this level; the first found wins a tie.
    std::shared_ptr<CMControlPoint> entranceControlPointForPoint(Point point, int32_t floorLevel) const;
    // First entrance of the first floor that has one.
    std::shared_ptr<CMControlPoint> firstMallEntrance() const;

    // Deletes the bundle folder when it is the bundle's to delete (best effort; links
    // inside it are removed, never followed); a shared folder, once no other bundle
    // holds it. A second call finds nothing to do.
    void recycle();

    // ---- Tiles and zoom levels ----

    // Tiles are 256 pixels square; a delivered tile declaring more than this is refused.
    static constexpr int kMaxTilePixelSide = 4096;
    // requestAllMissingTiles treats larger floors as this size.
    static constexpr double kMaxRequestedFloorSide = 65536;

    // Bundle folder + "/level_<level>/<zoom %1.1f>/<x>_<y>.png".
    std::string fullPathForFloor(int32_t level, float zoom, int32_t x, int32_t y) const;
    // "<level>/<zoom %.1f>/<x>_<y>", the name of a tile in allowedTiles.
    static std::string stringForFloor(int32_t level, float zoom, int32_t x, int32_t y);

    // maxZoomLevel of the floor at list position level − 1, divided by scale (zoom).
    float scaleToZoomForLevel(float scale, int32_t level) const;
    float zoomToScaleForLevel(float zoom, int32_t level) const;
    float mapZoomForScale(float scale, int32_t floorLevel) const { return scaleToZoomForLevel(scale, floorLevel); }
    float mapScaleForZoom(float zoom, int32_t floorLevel) const { return zoomToScaleForLevel(zoom, floorLevel); }

    // The detail level of a zoom: the largest power of two not above it (reaching a
    // power of two within 0.01 counts), 0.5 below 1.
    static float tileZoomLevelForZoom(float zoom);
    static bool isZoomSameDetailsLevelWithZoom(float a, float b);
    // b shows the next coarser detail level than a.
    static bool isZoomNextDetailsLevelToZoom(float a, float b);
    // a shows a finer detail level than b.
    static bool isZoomHigherThanZoom(float a, float b);
    bool zoomHasNeverChanged() const;
    // zoom, then the powers of two up to the floor's maxZoomLevel that exceed it by
    // more than 0.01, ascending.
    std::vector<float> getZoomLevelsForFloor(int32_t level, float zoom) const;

    // True when the nearest available level for this scale, or the floor, differs from
    // the current tiles folder; the current one then becomes the previous one.
    bool needRedrawForScale(float scale, int32_t floorLevel);
    // The image for one tile: the tile file, else (asking the provider for it when it
    // is allowed) a stand-in made from a neighbouring level, else null.
    std::shared_ptr<Image> imageForFloor(int32_t level, float scale, int32_t x, int32_t y);
    // A stand-in for tile (x, y) at currentZoom made from the tiles of previousZoom:
    // the same level's tile, a piece of a coarser tile, or four finer tiles shrunk.
    std::shared_ptr<Image> imageForFloor(int32_t level, int32_t x, int32_t y, float currentZoom,
        float previousZoom) const;
    // The whole floor, "level_<level>.png", through the image cache.
    std::shared_ptr<Image> imageForFloor(int32_t level) const;
    // "default.png", shown for placeholder maps.
    std::shared_ptr<Image> dummyImage() const;

    // Calls `visit` with every tile of every floor's grid, floor by floor, each standard
    // level (1, 2, 4 … up to the floor's maxZoomLevel) column by column, each tile
    // followed by the same tile of the levels that layers add between this level and
    // the next (they share its grid). Floors larger than kMaxRequestedFloorSide count
    // as that size.
    void forEachGridTile(const std::function<void(int32_t level, float zoom, int32_t x, int32_t y)>& visit) const;
    // Allows every grid tile and asks the provider for those missing.
    void requestAllMissingTiles();
    // Stores a delivered tile: false, writing nothing, unless the bytes are a PNG of at
    // most kMaxTilePixelSide a side; the file is replaced atomically, so readers see
    // the old tile or the new one, never part of one. Then tells the update delegate.
    bool addTile(std::string_view pngBytes, int32_t level, float zoom, int32_t x, int32_t y);

    std::weak_ptr<MapBundleTilesProvider> tilesProvider() const;
    void setTilesProvider(std::weak_ptr<MapBundleTilesProvider> provider);
    std::weak_ptr<MapBundleTilesUpdateDelegate> tilesUpdateDelegate() const;
    void setTilesUpdateDelegate(std::weak_ptr<MapBundleTilesUpdateDelegate> delegate);
    bool isTileAllowed(const std::string& key) const;
    size_t allowedTilesCount() const;

    TilesFolder currentTilesFolder() const;
    void setCurrentTilesFolder(TilesFolder folder);
    TilesFolder previousTilesFolder() const;
    void setPreviousTilesFolder(TilesFolder folder);

private:
    const std::vector<std::shared_ptr<CMFloor>>& floors() const;
    // The floor at list position level − 1, or null.
    const CMFloor* floorAtPosition(int32_t level) const;
    std::shared_ptr<Image> tileImage(int32_t level, float zoom, int32_t x, int32_t y) const;
    void askProvider(int32_t level, float zoom, int32_t x, int32_t y, bool topPriority) const;

    std::shared_ptr<CMapMetaData> mapMetadata_;
    std::string path_;
    bool deleteOnRecycle_;
    std::shared_ptr<const void> sharedRoot_;

    mutable std::recursive_mutex lock_;
    TilesFolder currentTilesFolder_;
    TilesFolder previousTilesFolder_;
    mutable std::shared_mutex allowedTilesLock_;
    std::unordered_set<std::string> allowedTiles_;
    mutable std::mutex delegatesLock_;
    std::weak_ptr<MapBundleTilesProvider> tilesProvider_;
    std::weak_ptr<MapBundleTilesUpdateDelegate> tilesUpdateDelegate_;
};

} // namespace plexa
