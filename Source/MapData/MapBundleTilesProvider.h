#pragma once

#include <cstdint>

namespace plexa {

// Supplied by the host: fetches tiles the bundle lacks. A fetched tile enters the
// bundle only through MapBundle::addTile. Called on whichever thread asked the bundle
// for a tile, drawing threads included, and possibly on several at once: return
// quickly and do the fetching elsewhere.
class MapBundleTilesProvider {
public:
    virtual ~MapBundleTilesProvider() = default;
    virtual void loadTileForStoreMap(int32_t storeId, int32_t floorLevel, float zoom, int32_t x, int32_t y,
        bool withTopPriority) = 0;
};

// Supplied by the host: told after MapBundle::addTile stored a tile, on the thread
// that called addTile.
class MapBundleTilesUpdateDelegate {
public:
    virtual ~MapBundleTilesUpdateDelegate() = default;
    virtual void tilesWereUpdatedWithXPos(int32_t x, int32_t y) = 0;
};

} // namespace plexa
