#pragma once

#include "Platform/Layers/Layer.h"

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A layer whose content is drawn in tiles, on worker threads, several at once, and kept
// per level of detail: a huge zoomable layer costs only the tiles that have been shown.
//
// The levels have the scale factors 2^bias, 2^(bias-1), ... 2^(bias-levels+1). A render
// picks the level that suits the scale it is drawn at, shows the tiles of that level
// that are ready (and coarser ones where they are not yet) and asks the workers for
// the rest; onTilesDrawn then tells the main thread that a new render would show more.
//
// At factor f a tile is tileSize pixels and covers tileSize / f layer units; tile
// (column, row) starts at the bounds origin plus (column, row) tile sizes. The delegate
// draws each tile on a worker, into a context of its own whose CTM scales by f and
// whose clip is the tile's rect in layer units. There it may read the tiled layer's
// tile size and levels, but nothing else of the layer: the rest is the main thread's.
//
// Main thread only, like every layer, except where noted.

namespace plexa {

class TiledLayer : public Layer {
public:
    // `workerCount` threads draw tiles (clamped to 1...16); they start with the first render.
    explicit TiledLayer(int workerCount = 2);
    // Stops the workers: queued tiles are dropped, tiles being drawn are finished.
    ~TiledLayer() override;

    // ---- Tiles and levels (readable from any thread) ----
    // In points; 256 x 256 by default. Sides that are not from 1 to
    // Image::kDefaultMaxPixelSide are refused (the size stays). A new size drops all tiles.
    Size tileSize() const;
    void setTileSize(Size size);
    // 1 by default; clamped to 1...kMaxLevels.
    int levelsOfDetail() const;
    void setLevelsOfDetail(int levels);
    // 0 by default; clamped to +-kMaxLevels.
    int levelsOfDetailBias() const;
    void setLevelsOfDetailBias(int bias);
    static constexpr int kMaxLevels = 30;

    // The factor of the level drawn for a device scale (the CTM's x scale): the
    // smallest factor not below it, or the largest when none is.
    double levelScaleForDeviceScale(double deviceScale) const;

    // How long new tiles would take to fade in, for every tiled layer in the process;
    // 0.25 s by default. Tiles are shown at once whatever it is. Any thread.
    static double fadeDuration();
    static void setFadeDuration(double seconds);

    // ---- Drawing ----
    // Once it returns, no worker is in the old delegate's drawLayer nor will enter it: a
    // delegate that detaches itself here may then die. Drops all tiles. The old
    // delegate's drawLayer must not wait for the main thread, which waits for it.
    void setDelegate(LayerDelegate* delegate) override;
    // Draws the ready tiles of the level that suits the context's scale, in the visible
    // part of the bounds, and asks the workers for the missing ones. Never draws the
    // delegate on the calling thread; waits for the missing tiles inside a WaitForTiles.
    void drawInContext(Context& context) override;
    // Drops every tile; tiles being drawn while it happens are not kept either.
    void setNeedsDisplay() override;
    // The same for the tiles that overlap `rect` (layer units), at every level.
    void setNeedsDisplayInRect(const Rect& rect);

    // Called on the main thread (through MainLoop::main()) after tiles have been drawn,
    // once for any number of tiles drawn before it runs; never after the layer is gone.
    std::function<void()> onTilesDrawn;

    // While one lives, renders on its thread wait for every tile they need, so that a
    // snapshot shows the content complete. Scopes nest.
    class WaitForTiles {
    public:
        WaitForTiles();
        ~WaitForTiles();
        WaitForTiles(const WaitForTiles&) = delete;
        WaitForTiles& operator=(const WaitForTiles&) = delete;
    };

    // Tiles kept, over all levels: those shown most recently, at most 128 or twice as
    // many as the last render showed, whichever is more.
    size_t cachedTileCount() const;
    // Blocks until no tile is queued or being drawn.
    void waitUntilIdle();

private:
    struct TileKey {
        double factor;
        int64_t column;
        int64_t row;
        auto operator<=>(const TileKey&) const = default;
    };
    struct Request {
        TileKey key;
        Rect rect;
        uint64_t ticket;
    };
    // A tile asked for and not done. Its ticket is what the finished tile must still
    // carry to be kept: invalidating a tile being drawn forgets the entry.
    struct Pending {
        uint64_t ticket;
        Rect rect;
        bool drawing = false;
    };
    // What a post to the main loop holds on to: gone with the layer.
    struct Notifier {
        TiledLayer* layer;
    };
    struct CachedTile {
        std::shared_ptr<Image> image;
        uint64_t lastUsed; // the render that last showed it, or the one it was drawn for
    };

    void workerLoop(size_t index);
    std::shared_ptr<Image> drawTile(const Request& request, LayerDelegate& delegate);
    void notifyMainThread();
    void startWorkersLocked();
    double levelScaleLocked(double deviceScale) const;
    Rect tileRectLocked(const TileKey& key) const;
    // Forgets tiles (and tiles being drawn) that `matches`; with `queuedToo` also the
    // queued requests, which carry the old geometry.
    void dropLocked(const std::function<bool(const TileKey&, const Rect&)>& matches, bool queuedToo);
    // Forgets the tiles shown longest ago until `keep` are left.
    void evictLocked(size_t keep);

    mutable std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable progress_;
    Size tileSize_ {256, 256};
    int levels_ = 1;
    int bias_ = 0;
    Point gridOrigin_;
    LayerDelegate* drawDelegate_ = nullptr;
    std::map<TileKey, CachedTile> cache_;
    uint64_t renderCount_ = 0;
    std::map<TileKey, Pending> pending_;
    std::deque<Request> queue_;
    uint64_t nextTicket_ = 1;
    size_t drawing_ = 0;
    // The delegate each worker is drawing with, so that setDelegate waits for exactly
    // the draws of the delegate it replaces.
    std::vector<LayerDelegate*> drawingWith_;
    bool notifyPending_ = false;
    bool stopping_ = false;
    size_t workerCount_;
    std::vector<std::thread> workers_;
    std::shared_ptr<Notifier> notifier_;
};

} // namespace plexa
