#include "Platform/Layers/TiledLayer.h"

#include "Platform/Foundation/MainLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace plexa {
namespace {

using namespace std::chrono_literals;

// Level factor, column, row.
using TileId = std::tuple<double, long, long>;

// Each tile's own colour: its level and place, and what the content was when drawn.
Color tileColor(double factor, long column, long row, int version = 0)
{
    return Color::rgba((20 + 29 * column) / 255.0, (20 + 29 * row) / 255.0,
        (100 + 50 * std::log2(factor) + 25 * version) / 255.0);
}

testing::AssertionResult colorIs(const Image& image, int x, int y, const Color& expected)
{
    const Color c = image.colorAt(x, y);
    const double tolerance = 2.0 / 255;
    if (std::abs(c.red - expected.red) <= tolerance && std::abs(c.green - expected.green) <= tolerance
        && std::abs(c.blue - expected.blue) <= tolerance && std::abs(c.alpha - expected.alpha) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is rgba(" << c.red * 255 << ", "
                                       << c.green * 255 << ", " << c.blue * 255 << ", " << c.alpha * 255
                                       << "), expected rgba(" << expected.red * 255 << ", " << expected.green * 255
                                       << ", " << expected.blue * 255 << ", " << expected.alpha * 255 << ")";
}

struct DrawRecord {
    AffineTransform ctm;
    Rect clip;
    std::thread::id thread;
};

// What the tile draws did, shared by the delegates of a test and outliving them. Draws
// can be held at a gate, or made to meet (the first waits for a second to come in).
class DrawLog {
public:
    void draw(Context& context)
    {
        const AffineTransform ctm = context.ctm();
        const Rect clip = context.clipBoundingBox();
        int version = 0;
        std::chrono::milliseconds pause;
        {
            std::unique_lock lock(mutex_);
            records_.push_back({ctm, clip, std::this_thread::get_id()});
            maxInside_ = std::max(maxInside_, ++inside_);
            version = version_;
            pause = pause_;
            changed_.notify_all();
            if (meet_)
                changed_.wait_for(lock, 10s, [&] { return records_.size() >= 2; });
            changed_.wait(lock, [&] { return gateOpen_ || (heldVersion_ && *heldVersion_ != version); });
        }
        std::this_thread::sleep_for(pause);
        // As the map's tiled view does: the level from the CTM, the tile from the clip.
        const double f = ctm.a;
        const long column = std::lround(clip.minX() * f / 256), row = std::lround(clip.minY() * f / 256);
        context.setFillColor(tileColor(f, column, row, version));
        context.fillRect(clip);
        // A mark in the top-left quarter shows which way round the tile landed.
        context.setFillColor(Color::white());
        context.fillRect(makeRect(clip.minX(), clip.minY(), clip.width() / 2, clip.height() / 2));
        std::lock_guard lock(mutex_);
        --inside_;
        changed_.notify_all();
    }

    void setGateOpen(bool open)
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = open;
        heldVersion_.reset();
        changed_.notify_all();
    }
    // Closes the gate to the draws of one version of the content only.
    void holdVersion(int version)
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = false;
        heldVersion_ = version;
    }
    void setMeet(bool meet)
    {
        std::lock_guard lock(mutex_);
        meet_ = meet;
    }
    void setVersion(int version)
    {
        std::lock_guard lock(mutex_);
        version_ = version;
    }
    void setPause(std::chrono::milliseconds pause)
    {
        std::lock_guard lock(mutex_);
        pause_ = pause;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

    // True once `count` draws have begun; false after waiting `timeout` in vain.
    bool waitForDraws(size_t count, std::chrono::seconds timeout = 10s)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return records_.size() >= count; });
    }
    std::vector<DrawRecord> records() const
    {
        std::lock_guard lock(mutex_);
        return records_;
    }
    size_t drawCount() const { return records().size(); }
    int inside() const
    {
        std::lock_guard lock(mutex_);
        return inside_;
    }
    int maxInside() const
    {
        std::lock_guard lock(mutex_);
        return maxInside_;
    }

    // The tiles drawn, as the clip and CTM of their contexts name them (256-point tiles).
    std::multiset<TileId> tilesDrawn() const
    {
        std::multiset<TileId> tiles;
        for (const auto& record : records()) {
            const double f = record.ctm.a;
            tiles.insert({f, std::lround(record.clip.minX() * f / 256), std::lround(record.clip.minY() * f / 256)});
        }
        return tiles;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DrawRecord> records_;
    int inside_ = 0;
    int maxInside_ = 0;
    bool gateOpen_ = true;
    std::optional<int> heldVersion_;
    bool meet_ = false;
    int version_ = 0;
    std::chrono::milliseconds pause_ {0};
};

class TileDelegate : public LayerDelegate {
public:
    explicit TileDelegate(DrawLog& log)
        : log_(log)
    {
    }
    void drawLayer(Layer&, Context& context) override { log_.draw(context); }

private:
    DrawLog& log_;
};

class TiledLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        setLayerSide(1024);
        layer->setDelegate(&delegate);
    }

    void TearDown() override
    {
        log.setGateOpen(true);
        layer.reset();
        // Leave no posted calls of ours to other tests.
        MainLoop::main().runUntilIdle();
    }

    void setLayerSide(double side)
    {
        layer->setBounds(makeRect(0, 0, side, side));
        layer->setPosition({side / 2, side / 2});
    }

    // A picture of `pixels` square of the layer drawn at `scale`, waiting for its tiles or not.
    std::shared_ptr<Image> render(double scale, bool wait, int pixels = 512)
    {
        const auto context = Context::imageContext({double(pixels), double(pixels)});
        context->scaleCTM(scale, scale);
        if (wait) {
            TiledLayer::WaitForTiles waiting;
            layer->render(*context, 0);
        } else {
            layer->render(*context, 0);
        }
        return context->image();
    }

    DrawLog log;
    TileDelegate delegate {log};
    std::shared_ptr<TiledLayer> layer = std::make_shared<TiledLayer>();
};

TEST(TiledLayer, PicksTheLevelForTheDeviceScale)
{
    TiledLayer layer;
    EXPECT_EQ(layer.tileSize(), (Size {256, 256}));
    EXPECT_EQ(layer.levelsOfDetail(), 1);
    EXPECT_EQ(layer.levelsOfDetailBias(), 0);

    struct Case {
        int levels;
        int bias;
        double deviceScale;
        double factor;
    };
    const Case cases[] = {
        {1, 0, 1, 1}, {1, 0, 0.1, 1}, {1, 0, 8, 1}, // one level serves every scale
        {3, 2, 0.3, 1}, {3, 2, 1, 1}, {3, 2, 1 + 1e-7, 1}, {3, 2, 1.001, 2}, {3, 2, 2, 2}, {3, 2, 2.5, 4},
        {3, 2, 4, 4}, {3, 2, 100, 4}, // 1, 2, 4
        {2, 0, 0.25, 0.5}, {2, 0, 0.5, 0.5}, {2, 0, 0.7, 1}, {2, 0, 5, 1}, // 0.5, 1
        {4, 1, 0.2, 0.25}, {4, 1, 0.3, 0.5}, {4, 1, 1.5, 2}, // 0.25 ... 2
        {1, -2, 1, 0.25},
        {3, 2, 0, 1}, {3, 2, -1, 1}, {3, 2, NAN, 1}, {3, 2, INFINITY, 4}, // no sensible scale
    };
    for (const Case& c : cases) {
        layer.setLevelsOfDetail(c.levels);
        layer.setLevelsOfDetailBias(c.bias);
        EXPECT_EQ(layer.levelScaleForDeviceScale(c.deviceScale), c.factor)
            << c.levels << " levels, bias " << c.bias << ", device scale " << c.deviceScale;
    }

    // Out-of-range settings are clamped or refused, never taken as they come.
    layer.setLevelsOfDetail(0);
    EXPECT_EQ(layer.levelsOfDetail(), 1);
    layer.setLevelsOfDetailBias(1000);
    EXPECT_EQ(layer.levelsOfDetailBias(), TiledLayer::kMaxLevels);
    for (const Size bad : {Size {0, 256}, Size {256, -1}, Size {NAN, 256}, Size {256, 1e9}}) {
        layer.setTileSize(bad);
        EXPECT_EQ(layer.tileSize(), (Size {256, 256}));
    }

    const double fade = TiledLayer::fadeDuration();
    EXPECT_EQ(fade, 0.25);
    TiledLayer::setFadeDuration(0);
    EXPECT_EQ(TiledLayer::fadeDuration(), 0);
    TiledLayer::setFadeDuration(fade);
}

TEST_F(TiledLayerTest, WaitingRenderShowsEveryTileOfTheLevelAtItsPlace)
{
    // One level at factor 2: 8 x 8 tiles of 128 points, shown at 64 pixels each.
    layer->setLevelsOfDetailBias(1);
    const auto picture = render(0.5, true);

    std::set<std::pair<long, long>> tiles;
    for (const auto& record : log.records()) {
        const long column = std::lround(record.clip.minX() / 128);
        const long row = std::lround(record.clip.minY() / 128);
        tiles.insert({column, row});
        EXPECT_EQ(record.clip, makeRect(column * 128, row * 128, 128, 128));
        EXPECT_EQ(record.ctm, (AffineTransform {2, 0, 0, 2, -256.0 * column, -256.0 * row}));
        EXPECT_NE(record.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(log.drawCount(), 64u);
    EXPECT_EQ(tiles.size(), 64u);
    EXPECT_EQ(layer->cachedTileCount(), 64u);

    for (long row = 0; row < 8; ++row) {
        for (long column = 0; column < 8; ++column) {
            const int x = int(column) * 64, y = int(row) * 64;
            EXPECT_TRUE(colorIs(*picture, x + 16, y + 16, Color::white()));
            EXPECT_TRUE(colorIs(*picture, x + 48, y + 48, tileColor(2, column, row)));
            EXPECT_TRUE(colorIs(*picture, x + 48, y + 16, tileColor(2, column, row)));
        }
    }

    // Kept tiles are drawn again without asking the delegate.
    const auto again = render(0.5, false);
    EXPECT_EQ(log.drawCount(), 64u);
    EXPECT_TRUE(colorIs(*again, 7 * 64 + 48, 5 * 64 + 48, tileColor(2, 7, 5)));
}

// At a zoom that puts tile edges between device pixels, neighbouring tiles still meet
// without a seam of background (faint lines across the map before).
TEST_F(TiledLayerTest, TilesMeetWithoutSeamsAtFractionalZooms)
{
    layer->setLevelsOfDetailBias(1);
    for (const double scale : {0.3, 0.37, 0.45}) {
        const auto picture = render(scale, true);
        const int covered = int(1024 * scale) - 1;
        int seams = 0;
        for (int y = 0; y < covered; ++y)
            for (int x = 0; x < covered; ++x)
                seams += picture->colorAt(x, y).alpha < 0.999;
        EXPECT_EQ(seams, 0) << "scale " << scale;
    }
}

TEST_F(TiledLayerTest, CoarserTilesStandInUntilTheLevelIsDrawn)
{
    // Factors 1 and 2.
    layer->setLevelsOfDetail(2);
    layer->setLevelsOfDetailBias(1);
    const auto coarse = render(1, true);
    EXPECT_TRUE(colorIs(*coarse, 400, 400, tileColor(1, 1, 1)));
    EXPECT_TRUE(colorIs(*coarse, 200, 200, tileColor(1, 0, 0)));

    // Layer point (200, 200) lies in factor-2 tile (1, 1), not drawn yet: the factor-1 tile shows.
    log.setGateOpen(false);
    const auto standIn = render(2, false);
    EXPECT_TRUE(colorIs(*standIn, 400, 400, tileColor(1, 0, 0)));
    EXPECT_TRUE(colorIs(*standIn, 100, 100, Color::white()));

    log.setGateOpen(true);
    layer->waitUntilIdle();
    const auto fine = render(2, false);
    EXPECT_TRUE(colorIs(*fine, 400, 400, tileColor(2, 1, 1)));
    EXPECT_TRUE(colorIs(*fine, 300, 300, Color::white()));
}

TEST_F(TiledLayerTest, DrawsSeveralTilesAtOnceOffTheMainThread)
{
    // The first draw waits until a second one has begun: only a pool drawing tiles at
    // once gets past it without the wait running out.
    log.setMeet(true);
    render(0.5, false);
    layer->waitUntilIdle();

    EXPECT_EQ(log.drawCount(), 16u);
    EXPECT_GE(log.maxInside(), 2);
    std::set<std::thread::id> threads;
    for (const auto& record : log.records())
        threads.insert(record.thread);
    EXPECT_GE(threads.size(), 2u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST_F(TiledLayerTest, InvalidationRedrawsOnlyTheTilesItCovers)
{
    // 512 x 512 points: 2 x 2 tiles at factor 1 and 4 x 4 at factor 2.
    setLayerSide(512);
    layer->setLevelsOfDetail(2);
    layer->setLevelsOfDetailBias(1);
    const auto drawBothLevels = [&] {
        render(1, true);
        render(2, true, 1024);
    };

    struct Case {
        const char* name;
        std::function<void()> invalidate;
        std::multiset<TileId> redrawn;
    };
    std::multiset<TileId> everything;
    for (long row = 0; row < 4; ++row)
        for (long column = 0; column < 4; ++column) {
            everything.insert({2, column, row});
            if (column < 2 && row < 2)
                everything.insert({1, column, row});
        }
    const Case cases[] = {
        {"all", [&] { layer->setNeedsDisplay(); }, everything},
        {"inside one tile", [&] { layer->setNeedsDisplayInRect(makeRect(300, 300, 10, 10)); }, {{1, 1, 1}, {2, 2, 2}}},
        {"one whole coarse tile", [&] { layer->setNeedsDisplayInRect(makeRect(256, 0, 256, 256)); },
            {{1, 1, 0}, {2, 2, 0}, {2, 3, 0}, {2, 2, 1}, {2, 3, 1}}},
        {"across tile edges", [&] { layer->setNeedsDisplayInRect(makeRect(250, 120, 12, 20)); },
            {{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {2, 1, 1}, {2, 2, 1}}},
        {"outside the layer", [&] { layer->setNeedsDisplayInRect(makeRect(600, 600, 10, 10)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->setNeedsDisplay();
        drawBothLevels();
        ASSERT_EQ(layer->cachedTileCount(), 20u);
        log.clear();

        c.invalidate();
        EXPECT_EQ(layer->cachedTileCount(), 20u - c.redrawn.size());
        drawBothLevels();
        EXPECT_EQ(log.tilesDrawn(), c.redrawn);
        EXPECT_EQ(layer->cachedTileCount(), 20u);
    }
}

TEST_F(TiledLayerTest, TileDrawnBeforeAnInvalidationIsNotKept)
{
    setLayerSide(256);
    const std::pair<const char*, std::function<void()>> invalidations[] = {
        {"all", [&] { layer->setNeedsDisplay(); }},
        {"rect", [&] { layer->setNeedsDisplayInRect(makeRect(10, 10, 1, 1)); }},
    };
    for (const auto& [name, invalidate] : invalidations) {
        SCOPED_TRACE(name);
        layer->setNeedsDisplay();
        layer->waitUntilIdle();
        log.clear();
        log.setVersion(0);

        // The one tile starts drawing the old content and is held there.
        log.holdVersion(0);
        render(1, false);
        ASSERT_TRUE(log.waitForDraws(1));
        log.setVersion(1);
        invalidate();

        // A waiting render needs a fresh draw, not the one under way, which is let go
        // only once the render is done (or, should the render wait for it, after a while).
        std::promise<void> rendered;
        std::thread opener([&, done = rendered.get_future()] {
            done.wait_for(10s);
            log.setGateOpen(true);
        });
        const auto picture = render(1, true);
        rendered.set_value();
        opener.join();
        EXPECT_TRUE(colorIs(*picture, 200, 200, tileColor(1, 0, 0, 1)));
        EXPECT_EQ(log.drawCount(), 2u);

        // The old draw, done by now, has not replaced the fresh tile.
        layer->waitUntilIdle();
        EXPECT_EQ(layer->cachedTileCount(), 1u);
        EXPECT_TRUE(colorIs(*render(1, false), 200, 200, tileColor(1, 0, 0, 1)));
        EXPECT_EQ(log.drawCount(), 2u);
    }
}

TEST_F(TiledLayerTest, TellsTheMainLoopWhenTilesAreDrawn)
{
    MainLoop::main().runUntilIdle();
    int calls = 0;
    std::thread::id caller;
    layer->onTilesDrawn = [&] {
        ++calls;
        caller = std::this_thread::get_id();
    };

    // Many tiles, one call, made by the main loop and not by a worker.
    render(0.5, false);
    layer->waitUntilIdle();
    EXPECT_EQ(calls, 0);
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caller, std::this_thread::get_id());

    layer->setNeedsDisplayInRect(makeRect(0, 0, 1, 1));
    render(0.5, true);
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 2);

    // Drawn, but the layer is gone before the loop runs: nobody is called.
    layer->setNeedsDisplay();
    render(0.5, true);
    layer.reset();
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 2);
}

TEST_F(TiledLayerTest, DetachedDelegateIsNeverCalledAgain)
{
    auto dying = std::make_unique<TileDelegate>(log);
    layer->setDelegate(dying.get());
    layer->setTileSize({64, 64});

    // Both workers are held inside the delegate, with many tiles queued behind them.
    log.setGateOpen(false);
    render(0.5, false);
    ASSERT_TRUE(log.waitForDraws(2));
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        log.setGateOpen(true);
    });
    layer->setDelegate(nullptr);
    // Had it not waited, the held draws would still be inside.
    EXPECT_EQ(log.inside(), 0);
    const size_t drawn = log.drawCount();
    dying.reset();
    opener.join();

    layer->waitUntilIdle();
    render(0.5, false);
    layer->waitUntilIdle();
    EXPECT_EQ(log.drawCount(), drawn);
    EXPECT_EQ(layer->cachedTileCount(), 0u);
    EXPECT_EQ(layer->delegate(), nullptr);
}

TEST_F(TiledLayerTest, DestroyingTheLayerDropsQueuedTiles)
{
    // 256 tiles that take a while each; the workers are held in the first two.
    layer->setTileSize({64, 64});
    log.setPause(2ms);
    log.setGateOpen(false);
    render(0.5, false);
    ASSERT_TRUE(log.waitForDraws(2));
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        log.setGateOpen(true);
    });
    layer.reset();
    opener.join();

    // The workers are joined: the draws they had begun are finished, the rest never start.
    EXPECT_EQ(log.inside(), 0);
    EXPECT_LT(log.drawCount(), 256u);
}

TEST_F(TiledLayerTest, APanAcrossALargeLayerKeepsOnlyTheTilesShownLast)
{
    // 64-point tiles: a 512-pixel render at factor 1 shows 8 x 8 of them, so 128 stay.
    setLayerSide(8192);
    layer->setTileSize({64, 64});
    const auto renderAt = [&](double x) {
        const auto context = Context::imageContext({512, 512});
        context->translateCTM(-x, 0);
        const TiledLayer::WaitForTiles waiting;
        layer->render(*context, 0);
    };
    for (int step = 0; step < 16; ++step)
        renderAt(step * 512);
    EXPECT_EQ(log.drawCount(), 16u * 64u);
    EXPECT_EQ(layer->cachedTileCount(), 128u);

    // The last two views are kept; the first was let go and is drawn again.
    renderAt(15 * 512);
    renderAt(14 * 512);
    EXPECT_EQ(log.drawCount(), 16u * 64u);
    renderAt(0);
    EXPECT_EQ(log.drawCount(), 17u * 64u);
}

TEST_F(TiledLayerTest, RefusesRendersThatWouldNeedTooManyTiles)
{
    // A billion points square seen whole at factor 1: millions of tiles.
    setLayerSide(1e9);
    const auto picture = render(512 / 1e9, true);
    layer->waitUntilIdle();
    EXPECT_EQ(log.drawCount(), 0u);
    EXPECT_EQ(layer->cachedTileCount(), 0u);
    EXPECT_TRUE(colorIs(*picture, 256, 256, Color::clear()));
}

} // namespace
} // namespace plexa
