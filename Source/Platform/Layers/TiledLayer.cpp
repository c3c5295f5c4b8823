#include "Platform/Layers/TiledLayer.h"

#include "Platform/Foundation/MainLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace plexa {
namespace {

std::atomic<double> sharedFadeDuration {0.25};

// Depth of the WaitForTiles scopes open on this thread.
thread_local int waitForTilesDepth = 0;

// A render needing more tiles than this is drawing a layer far below its coarsest
// level (or with absurd tiles); it draws nothing rather than queueing without bound.
constexpr double kMaxTilesPerRender = 4096;

// Tile indices beyond this lose their exactness as doubles.
constexpr double kMaxTileIndex = 1e15;
// Tiles kept beyond those a render shows: at least this many, and at least as many again
// as a render shows, so that panning back and zooming out find their tiles while a long
// pan across a large map does not keep every tile it passed.
constexpr size_t kMinCachedTiles = 128;

bool overlaps(const Rect& a, const Rect& b)
{
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

TiledLayer::WaitForTiles::WaitForTiles()
{
    ++waitForTilesDepth;
}

TiledLayer::WaitForTiles::~WaitForTiles()
{
    --waitForTilesDepth;
}

TiledLayer::TiledLayer(int workerCount)
    : drawingWith_(size_t(std::clamp(workerCount, 1, 16)), nullptr)
    , workerCount_(size_t(std::clamp(workerCount, 1, 16)))
    , notifier_(std::make_shared<Notifier>(Notifier {this}))
{
}

TiledLayer::~TiledLayer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        pending_.clear();
    }
    workAvailable_.notify_all();
    progress_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

Size TiledLayer::tileSize() const
{
    std::lock_guard lock(mutex_);
    return tileSize_;
}

void TiledLayer::setTileSize(Size size)
{
    const auto valid = [](double side) { return side >= 1 && side <= Image::kDefaultMaxPixelSide; };
    if (!valid(size.width) || !valid(size.height))
        return;
    std::lock_guard lock(mutex_);
    if (size == tileSize_)
        return;
    tileSize_ = size;
    dropLocked([](const TileKey&, const Rect&) { return true; }, true);
}

int TiledLayer::levelsOfDetail() const
{
    std::lock_guard lock(mutex_);
    return levels_;
}

void TiledLayer::setLevelsOfDetail(int levels)
{
    std::lock_guard lock(mutex_);
    levels_ = std::clamp(levels, 1, kMaxLevels);
    const double smallest = levelScaleLocked(0);
    dropLocked([&](const TileKey& key, const Rect&) { return key.factor < smallest; }, true);
}

int TiledLayer::levelsOfDetailBias() const
{
    std::lock_guard lock(mutex_);
    return bias_;
}

void TiledLayer::setLevelsOfDetailBias(int bias)
{
    std::lock_guard lock(mutex_);
    bias_ = std::clamp(bias, -kMaxLevels, kMaxLevels);
    const double largest = std::ldexp(1.0, bias_);
    const double smallest = levelScaleLocked(0);
    dropLocked([&](const TileKey& key, const Rect&) { return key.factor > largest || key.factor < smallest; }, true);
}

double TiledLayer::levelScaleForDeviceScale(double deviceScale) const
{
    std::lock_guard lock(mutex_);
    return levelScaleLocked(deviceScale);
}

double TiledLayer::levelScaleLocked(double deviceScale) const
{
    const int finest = bias_;
    const int coarsest = bias_ - levels_ + 1;
    if (std::isnan(deviceScale))
        return std::ldexp(1.0, coarsest);
    for (int exponent = coarsest; exponent <= finest; ++exponent) {
        const double factor = std::ldexp(1.0, exponent);
        if (factor >= deviceScale - 1e-6)
            return factor;
    }
    return std::ldexp(1.0, finest);
}

double TiledLayer::fadeDuration()
{
    return sharedFadeDuration.load();
}

void TiledLayer::setFadeDuration(double seconds)
{
    sharedFadeDuration.store(seconds);
}

Rect TiledLayer::tileRectLocked(const TileKey& key) const
{
    const double w = tileSize_.width / key.factor;
    const double h = tileSize_.height / key.factor;
    return makeRect(gridOrigin_.x + double(key.column) * w, gridOrigin_.y + double(key.row) * h, w, h);
}

void TiledLayer::dropLocked(const std::function<bool(const TileKey&, const Rect&)>& matches, bool queuedToo)
{
    std::erase_if(cache_, [&](const auto& entry) { return matches(entry.first, tileRectLocked(entry.first)); });
    // A tile being drawn now draws what was there before: forgetting its entry makes the
    // worker throw it away and lets a new request queue it afresh.
    std::erase_if(pending_, [&](const auto& entry) {
        return (entry.second.drawing || queuedToo) && matches(entry.first, entry.second.rect);
    });
    if (queuedToo)
        std::erase_if(queue_, [&](const Request& request) { return matches(request.key, request.rect); });
    progress_.notify_all();
}

void TiledLayer::setDelegate(LayerDelegate* delegate)
{
    Layer::setDelegate(delegate);
    std::unique_lock lock(mutex_);
    LayerDelegate* const old = drawDelegate_;
    if (old == delegate)
        return;
    drawDelegate_ = delegate;
    dropLocked([](const TileKey&, const Rect&) { return true; }, false);
    // Workers pick the delegate up under the lock, so none can start with the old one
    // any more; only the draws already running with it are left to wait for.
    if (old)
        progress_.wait(lock, [&] { return std::ranges::find(drawingWith_, old) == drawingWith_.end(); });
}

void TiledLayer::setNeedsDisplay()
{
    std::lock_guard lock(mutex_);
    dropLocked([](const TileKey&, const Rect&) { return true; }, false);
}

void TiledLayer::setNeedsDisplayInRect(const Rect& rect)
{
    std::lock_guard lock(mutex_);
    dropLocked([&](const TileKey&, const Rect& tile) { return overlaps(tile, rect); }, false);
}

size_t TiledLayer::cachedTileCount() const
{
    std::lock_guard lock(mutex_);
    return cache_.size();
}

void TiledLayer::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    progress_.wait(lock, [&] { return queue_.empty() && drawing_ == 0; });
}

void TiledLayer::startWorkersLocked()
{
    if (!workers_.empty() || stopping_)
        return;
    for (size_t i = 0; i < workerCount_; ++i)
        workers_.emplace_back(&TiledLayer::workerLoop, this, i);
}

void TiledLayer::evictLocked(size_t keep)
{
    if (cache_.size() <= keep)
        return;
    std::vector<std::pair<uint64_t, TileKey>> byAge;
    for (const auto& [key, tile] : cache_)
        byAge.emplace_back(tile.lastUsed, key);
    const auto oldest = byAge.begin() + std::ptrdiff_t(cache_.size() - keep);
    std::nth_element(byAge.begin(), oldest, byAge.end());
    for (auto it = byAge.begin(); it != oldest; ++it)
        cache_.erase(it->second);
}

void TiledLayer::drawInContext(Context& context)
{
    const AffineTransform ctm = context.ctm();
    const double deviceScale = std::hypot(ctm.a, ctm.b);
    const Rect bounds = this->bounds();
    const Rect visible = context.clipBoundingBox().intersection(bounds);
    if (!(visible.width() > 0 && visible.height() > 0))
        return;

    struct Piece {
        Rect clip;
        Rect rect;
        std::shared_ptr<Image> image;
    };
    std::vector<Piece> placeholders;
    std::vector<Piece> tiles;
    {
        std::unique_lock lock(mutex_);
        if (!drawDelegate_)
            return;
        if (gridOrigin_ != bounds.origin) {
            dropLocked([](const TileKey&, const Rect&) { return true; }, true);
            gridOrigin_ = bounds.origin;
        }
        const double factor = levelScaleLocked(deviceScale);
        const double w = tileSize_.width / factor;
        const double h = tileSize_.height / factor;
        const double firstColumn = std::floor((visible.minX() - gridOrigin_.x) / w);
        const double lastColumn = std::ceil((visible.maxX() - gridOrigin_.x) / w) - 1;
        const double firstRow = std::floor((visible.minY() - gridOrigin_.y) / h);
        const double lastRow = std::ceil((visible.maxY() - gridOrigin_.y) / h) - 1;
        const double columns = lastColumn - firstColumn + 1;
        const double rows = lastRow - firstRow + 1;
        const auto indexOk = [](double index) { return std::abs(index) <= kMaxTileIndex; };
        if (!(columns >= 1 && rows >= 1 && columns * rows <= kMaxTilesPerRender) || !indexOk(firstColumn)
            || !indexOk(lastColumn) || !indexOk(firstRow) || !indexOk(lastRow))
            return;

        // Requests for another level are of no use any more: the view has zoomed.
        std::erase_if(pending_,
            [&](const auto& entry) { return entry.first.factor != factor && !entry.second.drawing; });
        std::erase_if(queue_, [&](const Request& request) { return request.key.factor != factor; });

        std::vector<TileKey> missing;
        std::vector<Request> requests;
        for (auto row = int64_t(firstRow); row <= int64_t(lastRow); ++row) {
            for (auto column = int64_t(firstColumn); column <= int64_t(lastColumn); ++column) {
                const TileKey key {factor, column, row};
                if (cache_.contains(key))
                    continue;
                missing.push_back(key);
                if (pending_.contains(key))
                    continue;
                const Request request {key, tileRectLocked(key), nextTicket_++};
                pending_.emplace(key, Pending {request.ticket, request.rect});
                requests.push_back(request);
            }
        }
        // The tiles on screen now come before those asked for earlier.
        queue_.insert(queue_.begin(), requests.begin(), requests.end());
        if (!requests.empty()) {
            startWorkersLocked();
            workAvailable_.notify_all();
        }
        progress_.notify_all();
        if (waitForTilesDepth > 0 && !missing.empty()) {
            const auto asked = [&](const TileKey& key) { return pending_.contains(key); };
            progress_.wait(lock, [&] { return stopping_ || std::ranges::none_of(missing, asked); });
        }

        // Where a tile is still missing, coarser ones that cover it stand in, the finest last.
        ++renderCount_;
        const double coarsest = levelScaleLocked(0);
        for (const TileKey& key : missing) {
            if (cache_.contains(key))
                continue;
            const Rect clip = tileRectLocked(key);
            for (double coarser = coarsest; coarser < factor; coarser *= 2) {
                const double ratio = coarser / factor;
                const TileKey cover {coarser, int64_t(std::floor(double(key.column) * ratio)),
                    int64_t(std::floor(double(key.row) * ratio))};
                if (const auto it = cache_.find(cover); it != cache_.end()) {
                    it->second.lastUsed = renderCount_;
                    placeholders.push_back({clip, tileRectLocked(cover), it->second.image});
                }
            }
        }
        for (auto row = int64_t(firstRow); row <= int64_t(lastRow); ++row) {
            for (auto column = int64_t(firstColumn); column <= int64_t(lastColumn); ++column) {
                const TileKey key {factor, column, row};
                if (const auto it = cache_.find(key); it != cache_.end()) {
                    it->second.lastUsed = renderCount_;
                    tiles.push_back({{}, tileRectLocked(key), it->second.image});
                }
            }
        }
        evictLocked(std::max(kMinCachedTiles, 2 * size_t(columns * rows)));
    }

    // Tiles rarely meet on whole device pixels, and two antialiased edges sharing a pixel
    // let the background through as a faint seam. Unless the map is turned, each tile's
    // edges go to the nearest device pixel, so neighbours share their edges exactly.
    const bool upright = ctm.b == 0 && ctm.c == 0 && ctm.a != 0 && ctm.d != 0;
    const auto snapped = [&](const Rect& rect) {
        if (!upright)
            return rect;
        const double x0 = std::round(ctm.a * rect.minX() + ctm.tx), x1 = std::round(ctm.a * rect.maxX() + ctm.tx);
        const double y0 = std::round(ctm.d * rect.minY() + ctm.ty), y1 = std::round(ctm.d * rect.maxY() + ctm.ty);
        const Point a {(x0 - ctm.tx) / ctm.a, (y0 - ctm.ty) / ctm.d};
        const Point b {(x1 - ctm.tx) / ctm.a, (y1 - ctm.ty) / ctm.d};
        return Rect {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    };
    context.saveGState();
    context.clipToRect(bounds);
    for (const Piece& piece : placeholders) {
        context.saveGState();
        context.clipToRect(snapped(piece.clip));
        context.drawImage(*piece.image, piece.rect);
        context.restoreGState();
    }
    for (const Piece& piece : tiles)
        context.drawImage(*piece.image, snapped(piece.rect));
    context.restoreGState();
}

void TiledLayer::workerLoop(size_t index)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        workAvailable_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const Request request = queue_.front();
        queue_.pop_front();
        const auto it = pending_.find(request.key);
        if (it == pending_.end() || it->second.ticket != request.ticket) {
            progress_.notify_all();
            continue;
        }
        it->second.drawing = true;
        LayerDelegate* const delegate = drawDelegate_;
        drawingWith_[index] = delegate;
        ++drawing_;
        lock.unlock();
        std::shared_ptr<Image> image = delegate ? drawTile(request, *delegate) : nullptr;
        lock.lock();
        drawingWith_[index] = nullptr;
        --drawing_;
        bool stored = false;
        const auto done = pending_.find(request.key);
        if (done != pending_.end() && done->second.ticket == request.ticket) {
            pending_.erase(done);
            if (image && !stopping_) {
                cache_[request.key] = {std::move(image), renderCount_};
                stored = true;
            }
        }
        // Posted before anyone waiting can see the tile, so that a render that waited
        // for it finds the call already in the loop.
        if (stored && !notifyPending_) {
            notifyPending_ = true;
            notifyMainThread();
        }
        progress_.notify_all();
    }
}

std::shared_ptr<Image> TiledLayer::drawTile(const Request& request, LayerDelegate& delegate)
{
    const double factor = request.key.factor;
    const auto context = Context::imageContext({request.rect.width() * factor, request.rect.height() * factor});
    if (!context)
        return nullptr;
    context->scaleCTM(factor, factor);
    context->translateCTM(-request.rect.minX(), -request.rect.minY());
    context->clipToRect(request.rect);
    Context::pushCurrent(context.get());
    try {
        delegate.drawLayer(*this, *context);
    } catch (...) {
        // A delegate that failed leaves the tile to be asked for again; the worker lives on.
        Context::popCurrent();
        return nullptr;
    }
    Context::popCurrent();
    return context->takeImage();
}

void TiledLayer::notifyMainThread()
{
    MainLoop::main().post([weak = std::weak_ptr<Notifier>(notifier_)] {
        const auto notifier = weak.lock();
        if (!notifier)
            return;
        TiledLayer& layer = *notifier->layer;
        {
            std::lock_guard lock(layer.mutex_);
            layer.notifyPending_ = false;
        }
        // A copy: the call may replace it or let go of the layer.
        if (const auto call = layer.onTilesDrawn)
            call();
    });
}

} // namespace plexa
