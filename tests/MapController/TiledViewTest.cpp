#include "MapController/RouteDrawer.h"
#include "MapController/TiledView.h"
#include "MapData/MapBundleParser.h"
#include "MapStack.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

namespace plexa {
namespace {

// A one-floor generated store of 1024 x 768 map pixels.
std::shared_ptr<MapBundle> makeBundle(const std::string& folder)
{
    return test::writeSampleStore(folder, 1, 1024, 768) ? MapBundleParser::initWithPath(folder)->parse() : nullptr;
}

class TiledViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new test::TempDir;
        bundle = makeBundle(*folder / "store");
    }
    static void TearDownTestSuite()
    {
        bundle.reset();
        delete folder;
    }
    void SetUp() override
    {
        ASSERT_TRUE(bundle);
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
    }
    void TearDown() override { MainLoop::main().runUntilIdle(); }

    static test::TempDir* folder;
    static std::shared_ptr<MapBundle> bundle;
};

test::TempDir* TiledViewTest::folder = nullptr;
std::shared_ptr<MapBundle> TiledViewTest::bundle;

class Finished : public TiledViewDelegate {
public:
    void didMapFinishedDrawings() override
    {
        ++count;
        if (std::this_thread::get_id() != mainThread)
            onOtherThread = true;
    }
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> count {0};
    std::atomic<bool> onOtherThread {false};
};

void expectNear(const Color& actual, const Color& expected, double tolerance, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

// A snapshot shows each tile of the level that suits the zoom at its place: compared
// with the tile files themselves, at half the largest zoom and at the largest (full size).
TEST_F(TiledViewTest, SnapshotShowsTheTilesOfTheLevelInTheirPlaces)
{
    const auto floor = bundle->getFloor(1);
    ASSERT_TRUE(floor);
    const float largest = floor->maxZoomLevel();
    ASSERT_GE(largest, 2.0f);
    struct Case {
        double zoom;
        Point position;
    };
    for (const Case& c : {Case {largest / 2.0, {0.5, 0.5}}, Case {largest, {0.3, 0.6}}}) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        test::MapStack stack(bundle, 1);
        stack.content->setZoomScale(c.zoom);
        stack.content->setPosition(c.position);
        const auto shot = stack.window->snapshot(1);
        ASSERT_TRUE(shot);
        const float level = largest / float(c.zoom);
        for (const Point at : {Point {40, 60}, Point {160, 240}, Point {300, 420}, Point {230, 90}}) {
            const Point map = stack.tiled->convertPointFromView({at.x + 0.5, at.y + 0.5}, nullptr);
            // Tile pixels at this level: tiled view units times the zoom.
            const double px = map.x * c.zoom, py = map.y * c.zoom;
            const int column = int(std::floor(px / 256)), row = int(std::floor(py / 256));
            const auto tile = Image::imageWithContentsOfFile(bundle->fullPathForFloor(1, level, column, row));
            if (!tile || px < 0 || py < 0 || px - column * 256 >= tile->pixelWidth() || py - row * 256 >= tile->pixelHeight())
                continue; // off the map
            expectNear(shot->colorAt(int(at.x), int(at.y)), tile->colorAt(int(px) - column * 256, int(py) - row * 256),
                0.05, "window " + std::to_string(int(at.x)) + ", " + std::to_string(int(at.y)));
        }
    }
}

// Tiles are drawn on the workers, several at once, while the main thread keeps setting
// route layers; every drawn tile is reported on the main loop. Run under
// ThreadSanitizer this is the tiled view's data race test.
TEST_F(TiledViewTest, TilesDrawOnWorkersWhileRouteLayersChange)
{
    test::MapStack stack(bundle, 1);
    const auto finished = std::make_shared<Finished>();
    stack.tiled->setDelegate(finished);
    const float largest = bundle->getFloor(1)->maxZoomLevel();
    stack.content->setZoomScale(largest);
    auto arrow = std::make_shared<Path>();
    arrow->moveTo({0.1, 0.1});
    arrow->lineTo({0.9, 0.8});
    for (int round = 0; round < 3; ++round) {
        stack.tiled->tiledLayer().setNeedsDisplay();
        const auto context = Context::imageContext({320, 480});
        stack.window->render(*context, 0); // asks the workers for the visible tiles, without waiting
        for (int i = 0; i < 50; ++i) {
            auto point = std::make_shared<CMControlPoint>();
            point->setX(float(i % 10) / 10);
            point->setY(0.5f);
            point->setFloorLevel(1);
            stack.tiled->setRoutePoints({point, point});
            stack.tiled->setUserRoutePath(arrow);
            stack.tiled->setUserControlPoints({ControlPoint::controlPointWithOrigin({0.5, 0.5}, i % 3)});
            stack.tiled->setStaticObjects({});
            if (i % 10 == 0)
                stack.tiled->clearReferences();
        }
        stack.tiled->tiledLayer().waitUntilIdle();
    }
    MainLoop::main().runUntilIdle();
    EXPECT_GT(finished->count.load(), 0);
    EXPECT_FALSE(finished->onOtherThread.load());
    EXPECT_EQ(stack.tiled->currentFactor(), largest);
}

// A tile the bundle cannot supply shows the background alone: no route over it.
TEST_F(TiledViewTest, MissingTileShowsOnlyTheBackground)
{
    test::TempDir own;
    const auto damaged = makeBundle(own / "store");
    ASSERT_TRUE(damaged);
    const float largest = damaged->getFloor(1)->maxZoomLevel();
    // At the largest zoom the full-size tiles show; tile (1, 0) is made unreadable.
    std::ofstream(damaged->fullPathForFloor(1, 1.0f, 1, 0), std::ios::trunc) << "not a png";
    test::MapStack stack(damaged, 1);
    const Color magenta = Color::rgba(1, 0, 1);
    stack.tiled->setBackgroundColor(magenta);
    auto path = std::make_shared<Path>();
    path->moveTo({0.05, 0.2});
    path->lineTo({0.95, 0.2});
    stack.tiled->setUserRoutePath(path);
    stack.content->setZoomScale(largest);
    stack.content->setPosition({0.35, 0.2});
    const auto shot = stack.window->snapshot(1);
    ASSERT_TRUE(shot);
    const double side = 256 / double(largest);          // a tile, in tiled view units
    const double routeY = 0.2 * 768 / double(largest);  // the route, in tiled view units
    const auto pixel = [&](double x, double y) {
        const Point at = stack.tiled->convertPointToView({x, y}, nullptr);
        return shot->colorAt(int(at.x), int(at.y));
    };
    for (const Point map : {Point {1.5 * side, routeY}, Point {1.2 * side, 0.1 * side}, Point {1.9 * side, 0.9 * side}})
        expectNear(pixel(map.x, map.y), magenta, 0.01, "missing tile");
    // The tile beside it carries the route.
    const auto tile = Image::imageWithContentsOfFile(damaged->fullPathForFloor(1, 1.0f, 0, 0));
    ASSERT_TRUE(tile);
    const Color under = tile->colorAt(128, int(routeY * largest));
    const Color shown = pixel(0.5 * side, routeY);
    EXPECT_GT(std::abs(shown.blue - under.blue) + std::abs(shown.red - under.red), 0.1);
}

TEST_F(TiledViewTest, SizesAndRouteLayers)
{
    TiledView view(makeRect(0, 0, 512, 512));
    view.setMapSize({2000, 1000});
    view.setMaxScale(4);
    EXPECT_EQ(view.sizeForScale(2), (Size {1000, 500}));
    view.setContentScaleFactor(2);
    EXPECT_EQ(view.contentScaleFactor(), 1.0);

    // Route points are copied; clearing the references keeps them.
    auto point = std::make_shared<CMControlPoint>();
    point->setIdent(7);
    view.setRoutePoints({point});
    point->setIdent(8);
    ASSERT_EQ(view.routePoints().size(), 1u);
    EXPECT_EQ(view.routePoints()[0]->ident(), 7);
    view.setUserRoutePath(std::make_shared<Path>());
    view.setStaticObjects({std::make_shared<ImageItem>()});
    view.clearReferences();
    EXPECT_FALSE(view.userRoutePath());
    EXPECT_TRUE(view.staticObjects().empty());
    EXPECT_EQ(view.routePoints().size(), 1u);
}

} // namespace
} // namespace plexa
