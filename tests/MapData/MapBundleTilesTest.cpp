#include "MapData/MapBundle.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "TestSupport.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace plexa {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Floor 1: 2048 × 1536 (levels 4, 2, 1), with a layer adding level 3; floor 2: 600 × 400.
std::shared_ptr<CMapMetaData> twoFloors()
{
    // The layer "three" is linked to floor 1 through its north-orientation, which adds zoom 3 to
    // that floor's tile levels.
    return test::parseMap(test::mapXml(R"(<storeid>31</storeid><layer id="three" minZoomLevel="3"/>
        <floors>
          <floor level="1"><background-image width="2048" height="1536"/><north-orientation layerId="three"/></floor>
          <floor level="2"><background-image width="600" height="400"/></floor>
        </floors>)", "2.02"));
}

// A tile of the given size filled with one colour, as PNG bytes.
std::string solidPng(int width, int height, Color color)
{
    auto context = Context::imageContext({double(width), double(height)});
    context->setFillColor(color);
    context->fillRect(makeRect(0, 0, width, height));
    return context->image()->pngData();
}

// A 256-pixel tile whose quarters are red, green, blue and white (reading order).
std::string quarteredPng()
{
    // i % 2 picks the column and i / 2 the row, so green (i = 1) is the top-right quarter.
    auto context = Context::imageContext({256, 256});
    const Color colors[] = {Color::rgba(1, 0, 0), Color::rgba(0, 1, 0), Color::rgba(0, 0, 1), Color::white()};
    for (int i = 0; i < 4; ++i) {
        context->setFillColor(colors[i]);
        context->fillRect(makeRect((i % 2) * 128, (i / 2) * 128, 128, 128));
    }
    return context->image()->pngData();
}

// A host's tile provider that records each request.
class RecordingProvider : public MapBundleTilesProvider {
public:
    struct Request {
        int32_t store, level;
        float zoom;
        int32_t x, y;
        bool top;
    };
    // Locked because the drawing threads of the last test may call this at the same time.
    void loadTileForStoreMap(int32_t store, int32_t level, float zoom, int32_t x, int32_t y, bool top) override
    {
        std::lock_guard lock(mutex);
        requests.push_back({store, level, zoom, x, y, top});
    }
    // Turns each request into a "level/zoom/x_y" key, the form isTileAllowed and the tests compare
    // against.
    std::vector<std::string> keys() const
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> result;
        for (const Request& r : requests)
            result.push_back(MapBundle::stringForFloor(r.level, r.zoom, r.x, r.y));
        return result;
    }
    // mutable so that the const keys() can lock it.
    mutable std::mutex mutex;
    std::vector<Request> requests;
};

class RecordingUpdates : public MapBundleTilesUpdateDelegate {
public:
    // Not locked: only single-threaded tests attach this delegate.
    void tilesWereUpdatedWithXPos(int32_t x, int32_t y) override { updates.emplace_back(x, y); }
    std::vector<std::pair<int32_t, int32_t>> updates;
};

class MapBundleTiles : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so dir must stay declared before bundle, which
    // uses its path.
    MapBundleTiles()
        : bundle(std::make_shared<MapBundle>(twoFloors(), dir.path().string(), false))
        , provider(std::make_shared<RecordingProvider>())
    {
        bundle->setTilesProvider(provider);
    }

    void putTile(int32_t level, float zoom, int32_t x, int32_t y, const std::string& png)
    {
        const std::string path = bundle->fullPathForFloor(level, zoom, x, y);
        // The level and zoom folders do not exist until a tile is written, so they are created
        // first.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << png;
    }

    test::TempDir dir;
    std::shared_ptr<MapBundle> bundle;
    std::shared_ptr<RecordingProvider> provider;
};

TEST_F(MapBundleTiles, NamesAndScaleConversions)
{
    EXPECT_EQ(bundle->fullPathForFloor(2, 4.0f, 3, 1), dir.path().string() + "/level_2/4.0/3_1.png");
    EXPECT_EQ(MapBundle::stringForFloor(2, 4.0f, 3, 1), "2/4.0/3_1");
    EXPECT_EQ(MapBundle::stringForFloor(1, 0.5f, 0, 12), "1/0.5/0_12");
    // zoom × scale equals the floor's highest level: 4 / 1 = 4 and 4 / 4 = 1. Likewise
    // zoomToScale(2) = 4 / 2 = 2 and mapZoomForScale(0.5) = 4 / 0.5 = 8.
    EXPECT_EQ(bundle->scaleToZoomForLevel(1, 1), 4.0f);
    EXPECT_EQ(bundle->scaleToZoomForLevel(4, 1), 1.0f);
    EXPECT_EQ(bundle->zoomToScaleForLevel(2, 1), 2.0f);
    EXPECT_EQ(bundle->mapZoomForScale(0.5f, 1), 8.0f);
    EXPECT_EQ(bundle->mapScaleForZoom(1, 2), 1.0f); // floor 2 has the single level 1
    // Positions outside the floor list answer as for a missing floor.
    for (int32_t level : {0, 3, -1, std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(bundle->scaleToZoomForLevel(2, level), 0.0f);
        EXPECT_THAT(bundle->getZoomLevelsForFloor(level, 1), ElementsAre(1.0f));
        EXPECT_TRUE(bundle->needRedrawForScale(1, level));
    }
}

TEST(MapBundleZoomLevels, DetailLevels)
{
    // The answer is a power of two that the zoom reaches within about 0.01, never below 0.5. For
    // example, 1.5 gives 1, 1.995 gives 2, 0.7 gives 0.5, and 9 gives 8.
    const std::pair<float, float> cases[] = {{1.0f, 1}, {1.5f, 1}, {1.995f, 2}, {2.0f, 2}, {3.999f, 4}, {0.995f, 1},
        {0.7f, 0.5f}, {0, 0.5f}, {9, 8}, {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}};
    for (const auto& [zoom, level] : cases)
        EXPECT_EQ(MapBundle::tileZoomLevelForZoom(zoom), level) << zoom;
    EXPECT_EQ(MapBundle::tileZoomLevelForZoom(std::nanf("")), 1.0f); // ends, like any unordered value

    struct Relation {
        float a, b;
        bool same, next, higher;
    };
    // same: both zooms map to one level (1 and 1.9 give 1). next: b's level is double a's (0.7
    // gives 0.5, then 1). higher: b's level is above a's (1 vs 4). 4 vs 2 is none of these.
    const Relation relations[] = {
        {1.0f, 1.9f, true, false, false},
        {1.0f, 2.0f, false, true, true},
        {2.0f, 4.5f, false, true, true},
        {1.0f, 4.0f, false, false, true},
        {4.0f, 2.0f, false, false, false},
        {0.7f, 1.0f, false, true, true},
    };
    for (const Relation& r : relations) {
        SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
        EXPECT_EQ(MapBundle::isZoomSameDetailsLevelWithZoom(r.a, r.b), r.same);
        EXPECT_EQ(MapBundle::isZoomNextDetailsLevelToZoom(r.a, r.b), r.next);
        EXPECT_EQ(MapBundle::isZoomHigherThanZoom(r.a, r.b), r.higher);
    }
}

TEST_F(MapBundleTiles, ZoomLevelsStartingWithAZoom)
{
    // The list starts at the given zoom and continues with the floor's levels above it. Layer
    // level 3 is not among them.
    EXPECT_THAT(bundle->getZoomLevelsForFloor(1, 1), ElementsAre(1, 2, 4));
    EXPECT_THAT(bundle->getZoomLevelsForFloor(1, 2), ElementsAre(2, 4));
    EXPECT_THAT(bundle->getZoomLevelsForFloor(1, 1.995f), ElementsAre(1.995f, 4)); // 2 is within 0.01
    EXPECT_THAT(bundle->getZoomLevelsForFloor(1, 3), ElementsAre(3, 4));
    EXPECT_THAT(bundle->getZoomLevelsForFloor(1, 4), ElementsAre(4));
}

TEST_F(MapBundleTiles, NeedRedrawWhenTheNearestLevelOrTheFloorChanges)
{
    EXPECT_TRUE(bundle->zoomHasNeverChanged());
    // Scale 1 is zoom 4, so the folder becomes {3, 1}, with layer level 3 counted as a level here.
    EXPECT_TRUE(bundle->needRedrawForScale(1, 1)); // zoom 4: nearest level strictly below is 3
    EXPECT_EQ(bundle->currentTilesFolder(), (TilesFolder {3, 1}));
    EXPECT_FALSE(bundle->needRedrawForScale(1, 1));
    // {0, -1} is the unset folder.
    EXPECT_EQ(bundle->previousTilesFolder(), (TilesFolder {0, -1}));
    EXPECT_TRUE(bundle->zoomHasNeverChanged()); // the first level replaced only the unset one
    EXPECT_TRUE(bundle->needRedrawForScale(2, 1)); // zoom 2: nearest 1
    EXPECT_FALSE(bundle->zoomHasNeverChanged());
    EXPECT_EQ(bundle->previousTilesFolder(), (TilesFolder {3, 1}));
    EXPECT_EQ(bundle->currentTilesFolder(), (TilesFolder {1, 1}));
    // A floor change needs a redraw even if the level stays the same.
    EXPECT_TRUE(bundle->needRedrawForScale(2, 2)); // another floor
    EXPECT_EQ(bundle->currentTilesFolder(), (TilesFolder {1, 2}));
}

TEST_F(MapBundleTiles, RequestAllMissingTilesCoversEveryGridOnce)
{
    putTile(1, 2, 3, 2, solidPng(256, 256, Color::black()));
    bundle->requestAllMissingTiles();

    // Floor 1: level 1 is 8 × 6, level 2 4 × 3 (and layer level 3 on that grid), level 4
    // 2 × 2 (384 rows round up); floor 2: one level of 3 × 2.
    EXPECT_EQ(bundle->allowedTilesCount(), 48u + 12 + 12 + 4 + 6);
    const auto keys = provider->keys();
    // One tile already exists, so it is the only allowed tile not requested; the set check below
    // shows no key is requested twice.
    EXPECT_EQ(keys.size(), bundle->allowedTilesCount() - 1);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_TRUE(bundle->isTileAllowed("1/3.0/3_2"));
    EXPECT_TRUE(bundle->isTileAllowed("1/2.0/3_2"));
    // Level 3 shares level 2's 4 × 3 grid, so x = 4 is outside it.
    EXPECT_FALSE(bundle->isTileAllowed("1/3.0/4_0"));
    EXPECT_TRUE(bundle->isTileAllowed("2/1.0/2_1"));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "1/2.0/3_2"), 0); // present: not asked for
    for (const auto& request : provider->requests) {
        EXPECT_EQ(request.store, 31);
        EXPECT_FALSE(request.top);
    }
}

TEST(MapBundleTilesLimits, AbsurdFloorSizesAskForBoundedWork)
{
    auto huge = test::parseMap(test::mapXml(R"(<floors><floor level="1"><background-image width="1e30" height="3e38"/></floor>
        <floor level="2"><background-image width="-5" height="4000"/></floor></floors>)"));
    MapBundle bundle(huge, "/nonexistent", false);
    auto provider = std::make_shared<RecordingProvider>();
    bundle.setTilesProvider(provider);
    bundle.requestAllMissingTiles();

    // What a 65536 × 65536 floor needs: (256 / z)² tiles at z = 1, 2, … 128.
    size_t bound = 0;
    for (int z = 1; z <= 128; z *= 2)
        bound += size_t(std::pow(std::ceil(65536.0 / z / 256), 2));
    EXPECT_LE(provider->requests.size(), bound);
    EXPECT_GT(provider->requests.size(), 0u);
    for (const auto& request : provider->requests)
        EXPECT_EQ(request.level, 1); // the negative width asks for nothing
}

TEST_F(MapBundleTiles, TileImagesAskTheProviderOnlyForAllowedTiles)
{
    putTile(1, 4, 1, 1, solidPng(256, 128, Color::black()));
    // Scale 1 on floor 1 is zoom 4. The stored 256 × 128 tile is returned as it is.
    const auto present = bundle->imageForFloor(1, 1.0f, 1, 1); // scale 1 is zoom 4
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->pixelHeight(), 128);

    EXPECT_EQ(bundle->imageForFloor(1, 1.0f, 0, 0), nullptr);
    // No tile is allowed before requestAllMissingTiles, so a missing tile asks for nothing.
    EXPECT_THAT(provider->requests, IsEmpty()); // not allowed yet

    bundle->requestAllMissingTiles();
    provider->requests.clear();
    EXPECT_EQ(bundle->imageForFloor(1, 1.0f, 0, 0), nullptr); // nothing to stand in: never changed
    ASSERT_EQ(provider->keys(), std::vector<std::string> {"1/4.0/0_0"});
    // A tile asked for during drawing sets the top flag; the bulk requests above never set it.
    EXPECT_TRUE(provider->requests[0].top);
}

TEST_F(MapBundleTiles, ZoomInStandInIsAPieceOfTheCoarserTile)
{
    putTile(1, 2, 2, 1, quarteredPng());
    bundle->requestAllMissingTiles();
    bundle->setPreviousTilesFolder({2, 1});
    bundle->setCurrentTilesFolder({1, 1});

    // Tile (5, 2) of level 1 is the top-right quarter of tile (2, 1) of level 2.
    const auto image = bundle->imageForFloor(1, 4.0f, 5, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 128);
    EXPECT_EQ(image->pixelHeight(), 128);
    EXPECT_EQ(image->scale(), 2.0);
    EXPECT_EQ(image->colorAt(10, 10), Color::rgba(0, 1, 0));
    EXPECT_EQ(image->colorAt(127, 127), Color::rgba(0, 1, 0));
}

TEST_F(MapBundleTiles, ZoomInStandInFallsBackToCoarserLevels)
{
    putTile(1, 4, 1, 0, quarteredPng());
    // From level 1, tile (6, 1) lies in level-4 tile (1, 0), at column 2 and row 1 of 4.
    const auto image = bundle->imageForFloor(1, 6, 1, 1.0f, 2.0f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 64);
    EXPECT_EQ(image->scale(), 4.0);
    EXPECT_EQ(image->colorAt(5, 5), Color::rgba(0, 1, 0));
}

TEST_F(MapBundleTiles, ZoomOutStandInShrinksTheFourFinerTiles)
{
    putTile(1, 1, 6, 4, solidPng(256, 256, Color::rgba(1, 0, 0)));
    // At zoom 2, tile (3, 2) covers level-1 tiles (6..7, 4..5). Only (6, 4) exists, so only the
    // top-left quarter is painted and the rest stays transparent.
    const auto image = bundle->imageForFloor(1, 3, 2, 2.0f, 1.0f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 256);
    EXPECT_EQ(image->colorAt(20, 20), Color::rgba(1, 0, 0));
    EXPECT_EQ(image->colorAt(200, 20).alpha, 0.0);
    EXPECT_EQ(image->colorAt(20, 200).alpha, 0.0);
    EXPECT_EQ(image->colorAt(200, 200).alpha, 0.0);

    // Only a bottom-right child, smaller at the map's edge: it sets the size.
    putTile(1, 1, 1, 1, solidPng(100, 60, Color::rgba(0, 0, 1)));
    // The only child of tile (0, 0) is (1, 1), 100 × 60. The result takes that size, and the
    // half-size child fills it from (50, 30), so (75, 45) is blue.
    const auto edge = bundle->imageForFloor(1, 0, 0, 2.0f, 1.0f);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->pixelWidth(), 100);
    EXPECT_EQ(edge->pixelHeight(), 60);
    EXPECT_EQ(edge->colorAt(75, 45), Color::rgba(0, 0, 1));
    EXPECT_EQ(edge->colorAt(10, 10).alpha, 0.0);

    // No child of (7, 7) exists, so there is nothing to shrink.
    EXPECT_EQ(bundle->imageForFloor(1, 7, 7, 2.0f, 1.0f), nullptr);
    EXPECT_EQ(bundle->imageForFloor(1, 0, 0, 1.0f, 4.0f), nullptr); // two levels apart: no stand-in
}

TEST_F(MapBundleTiles, AddTileStoresOnlyRealTilesAndTellsTheDelegate)
{
    auto updates = std::make_shared<RecordingUpdates>();
    bundle->setTilesUpdateDelegate(updates);
    std::string bigHeader = solidPng(8, 8, Color::black());
    // Claim 5000 × 5000 in the header: refused before anything is decoded.
    const unsigned char side[4] = {0, 0, 0x13, 0x88};
    // Offsets 16 and 20 are the IHDR width and height fields of a PNG, after the 8-byte signature
    // and the chunk's length and type.
    bigHeader.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    bigHeader.replace(20, 4, reinterpret_cast<const char*>(side), 4);

    EXPECT_FALSE(bundle->addTile("not a png", 1, 2, 0, 0));
    EXPECT_FALSE(bundle->addTile(bigHeader, 1, 2, 0, 0));
    EXPECT_FALSE(bundle->addTile("", 1, 2, 0, 0));
    // A refused tile creates no folder and does not call the delegate.
    EXPECT_FALSE(fs::exists(dir.path() / "level_1"));
    EXPECT_THAT(updates->updates, IsEmpty());

    EXPECT_TRUE(bundle->addTile(solidPng(256, 256, Color::black()), 1, 2.0f, 3, 1));
    // A second tile at the same place replaces the first, and the delegate hears of both.
    EXPECT_TRUE(bundle->addTile(solidPng(64, 64, Color::white()), 1, 2.0f, 3, 1));
    EXPECT_THAT(updates->updates, ElementsAre(std::pair {3, 1}, std::pair {3, 1}));
    const auto stored = Image::imageWithContentsOfFile(bundle->fullPathForFloor(1, 2, 3, 1));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->pixelWidth(), 64);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path() / "level_1/2.0")) {
        EXPECT_EQ(entry.path().filename(), "3_1.png"); // no temporary file left behind
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(MapBundleTiles, WholeFloorAndPlaceholderImages)
{
    dir.write("level_2.png", solidPng(30, 20, Color::white()));
    dir.write("default.png", solidPng(10, 10, Color::black()));
    const auto floor = bundle->imageForFloor(2);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->pixelWidth(), 30);
    // The same pointer comes back, so the floor image is read once.
    EXPECT_EQ(bundle->imageForFloor(2), floor); // cached
    // Floor 1 has no level_1.png.
    EXPECT_EQ(bundle->imageForFloor(1), nullptr);
    ASSERT_NE(bundle->dummyImage(), nullptr);
}

TEST_F(MapBundleTiles, DrawingThreadsRaceLevelChangesSafely)
{
    for (int x = 0; x < 8; ++x)
        putTile(1, 1, x, 0, solidPng(256, 256, Color::black()));
    putTile(1, 2, 0, 0, quarteredPng());
    // Each drawer makes a fixed number of lookups while the main thread keeps changing
    // levels until all of them are done.
    std::atomic<int> finished = 0;
    std::atomic<int> served = 0;
    std::vector<std::thread> drawers;
    for (int t = 0; t < 4; ++t) {
        // Each of the four drawers alternates between scale 4 (zoom 1) and scale 2 (zoom 2),
        // hitting both the eight level-1 tiles and the level-2 tile.
        drawers.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                const float scale = (i + t) % 3 == 0 ? 4.0f : 2.0f;
                if (bundle->imageForFloor(1, scale, i % 8, i % 2))
                    ++served;
            }
            ++finished;
        });
    }
    // round == 0 forces at least one level change even if every drawer has already finished.
    for (int round = 0; round == 0 || finished < 4; ++round) {
        bundle->needRedrawForScale(round % 2 ? 4.0f : 2.0f, 1);
        if (round % 10 == 0)
            bundle->requestAllMissingTiles();
    }
    for (auto& drawer : drawers)
        drawer.join();
    EXPECT_GT(served.load(), 0);
    // The same 48 + 12 + 12 + 4 + 6 tiles as before: the repeated requests added none.
    EXPECT_EQ(bundle->allowedTilesCount(), 82u);
}

} // namespace
} // namespace plexa
