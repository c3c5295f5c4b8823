/*
 * Tests a map controller shown in a window by the StoreTest fixture, which holds a two-floor store
 * of 1024 x 768 map pixels in a 320 x 480 window on a virtual clock. Most tests drive the map as a
 * user would, through the fixture's tap and the window's touches. They then check the scroll
 * view's zoom, position and insets, the buttons' state and what the Host delegate heard.
 * LoggingOverlay writes every call the map view makes into a shared vector, so the order of
 * overlay calls across adding, scrolling, zooming, floor changes, redraws and taps can be compared
 * as a list of strings. Tests that need a different bundle, window or heading setup build their
 * own MapStack.
 */
#include "MapController/MapController.h"
#include "MapController/MapProjection.h"
#include "MapData/MapBundleParser.h"
#include "MapStack.h"
#include "Overlays/CustomOverlay.h"
#include "Overlays/IFloorItemsOverlay.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/Location/HeadingSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace plexa {
namespace {

// Used to turn the compass's degrees into the radians that mapRotation returns.
constexpr double kPi = std::numbers::pi;
using test::controlPointAt;

// What a host hears from its map controller.
class Host : public MapControllerDelegate {
public:
    // Counts calls, so a test can check that loading is reported only once.
    void mapControllerDidFinishLoading(MapController&) override { ++finished; }
    // Keeps the points the map passed on, which are in the content view's coordinates, as the
    // empty-space tap test compares.
    void mapTappedAtPoint(Point point) override { taps.push_back(point); }
    // Stays 0 for zooms the map view makes itself and becomes 1 after a pinch.
    void userInteractedWithScrollView() override { ++interactions; }
    void mapDidZoom() override { ++zooms; }
    // Records each floor level the host is told of, so a test can check for one report per change
    // and none for a repeat.
    void didFloorSelected(int32_t level) override { floors.push_back(level); }

    int finished = 0;
    std::vector<Point> taps;
    int interactions = 0;
    int zooms = 0;
    std::vector<int32_t> floors;
};

// Writes every call the map view makes on it into a shared log.
class LoggingOverlay : public Overlay, public IFloorItemsOverlay {
public:
    // The log is held by reference, so it has to outlive every call the map view makes on the
    // overlay.
    LoggingOverlay(std::string name, std::vector<std::string>& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void didAddToMapView(const std::shared_ptr<MapView>& mapView) override
    {
        // The base call runs first so that mapView() already returns the map view, as the order
        // test checks right after adding.
        Overlay::didAddToMapView(mapView);
        log_.push_back(name_ + " add");
    }
    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override
    {
        // The base call clears mapView(), which the order test checks after removeOverlay.
        Overlay::didRemoveFromMapView(mapView);
        log_.push_back(name_ + " remove");
    }
    void processScroll() override { log_.push_back(name_ + " scroll"); }
    void processZoom() override { log_.push_back(name_ + " zoom"); }
    void draw() override { log_.push_back(name_ + " draw"); }
    bool processActionAtPoint(Point) override
    {
        log_.push_back(name_ + " tap");
        // Telling the map the tap was taken keeps it from the host, though later overlays are
        // still asked.
        return takesTaps;
    }
    // Returns whatever the test put in floorItems, so a test controls which floors seem to have
    // items.
    std::vector<FloorItemCount> itemCountAndCurrentFloorNumber() const override { return floorItems; }

    bool takesTaps = false;
    std::vector<FloorItemCount> floorItems;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class MapControllerTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        host = std::make_shared<Host>();
        // The delegate is set after the stack is built, so anything reported while the fixture
        // laid out the first floor is not counted.
        stack->controller->setMapControllerDelegate(host);
    }

    MapView& map() { return *stack->mapView; }
    ContentMapView& content() { return *stack->content; }
    // The middle of a button of the map's controls, in window points.
    Point centreOf(const View& view) const
    {
        // Passing nullptr converts to the window, the same space the fixture's tap takes its
        // points in.
        return view.convertPointToView({view.bounds().midX(), view.bounds().midY()}, nullptr);
    }
    std::shared_ptr<Button> floorButton(int32_t level) const
    {
        // Floor buttons carry their floor level as their tag; a level with no button gives
        // nullptr, which the tests then guard with ASSERT_TRUE.
        for (const auto& button : stack->mapView->buttons()->floorButtonArray())
            if (button->tag() == level)
                return button;
        return nullptr;
    }

    std::shared_ptr<Host> host;
};

TEST_F(MapControllerTest, FloorIsFittedBetweenItsZoomLimits)
{
    EXPECT_EQ(stack->controller->getFloorLevel(), 1);
    EXPECT_EQ(stack->controller->getMapSize(), (Size {1024, 768}));
    // 512 x 512 bounds at zoom 0.625 give the 320 x 320 frame.
    EXPECT_EQ(stack->tiled->frame(), makeRect(0, 0, 320, 320)); // zoomed to 0.625
    EXPECT_EQ(stack->tiled->bounds(), makeRect(0, 0, 512, 512));
    EXPECT_DOUBLE_EQ(content().maximumZoomScale(), 2);
    EXPECT_DOUBLE_EQ(content().minimumZoomScale(), 0.625); // 320 / 512: the tile grid fits
    // The whole map (512 x 384 at zoom 1) fits the width, in the middle of the view.
    EXPECT_DOUBLE_EQ(content().zoomScale(), 0.625);
    // Position is a fraction of the map, so 0.5, 0.5 is its middle.
    EXPECT_NEAR(content().position().x, 0.5, 1e-9);
    EXPECT_NEAR(content().position().y, 0.5, 1e-9);
    // Each inset is half the view: 480 / 2 = 240 above and below, 320 / 2 = 160 at the sides, as
    // the 300 x 200 layout below gives 100 and 150.
    EXPECT_EQ(content().contentInset(), (EdgeInsets {240, 160, 240, 160}));
    EXPECT_EQ(stack->tiled->floor(), 1);
    EXPECT_EQ(stack->tiled->tiledLayer().levelsOfDetail(), 2);
    EXPECT_EQ(stack->tiled->tiledLayer().levelsOfDetailBias(), 1);
    // Before any compass heading, the azimuth is the floor's own north.
    EXPECT_FLOAT_EQ(float(content().azimuth()), bundle->getFloor(1)->northOrientation());
    EXPECT_EQ(map().buttons()->floorCount(), 2);
    // At the least zoom there is nothing further to zoom out to.
    EXPECT_FALSE(stack->controller->canZoomOut());
    EXPECT_TRUE(stack->controller->canZoomIn());

    // A floor the host sets shows in the selector too.
    stack->controller->setFloor(2);
    EXPECT_TRUE(floorButton(2)->isSelected());
    EXPECT_FALSE(floorButton(1)->isSelected());

    // A level the bundle lacks leaves the map as it was, with no current floor.
    const auto tiled = map().tiledView();
    // Level 7 is not in the bundle.
    stack->controller->setFloor(7);
    EXPECT_EQ(map().tiledView(), tiled);
    EXPECT_FALSE(map().currentFloor());
    EXPECT_EQ(stack->controller->getFloorLevel(), 1);
    // The selector keeps the last valid floor's button selected.
    EXPECT_TRUE(floorButton(2)->isSelected());
}

// The scroll content is a whole number of 256-point tiles at the floor's largest zoom,
// and the least zoom fits it into the view.
TEST(MapViewScrollContent, TileGridAndLeastZoom)
{
    // One map size with the largest zoom it gets, the scroll content that results and the least
    // zoom.
    struct Case {
        Size map;
        float largestZoom;
        Size content;
        double leastZoom;
    };
    // Content is the map divided by its largest zoom, rounded up to 256: 1000 x 700 at zoom 2 is
    // 500 x 350, giving 512 x 512. 4000 x 1500 at zoom 4 is 1000 x 375, giving 1024 x 512. The
    // least zoom is the smaller of 320 / width and 480 / height, e.g. 320 / 1024 = 0.3125.
    const Case cases[] = {
        {{1000, 700}, 2, {512, 512}, 0.625},
        {{1024, 1024}, 2, {512, 512}, 0.625},
        {{4000, 1500}, 4, {1024, 512}, 0.3125},
        {{300, 200}, 1, {512, 256}, 0.625},
        {{4097, 4096}, 8, {768, 512}, 320.0 / 768}, // a column more for the one pixel over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.map.width) + " x " + std::to_string(c.map.height));
        // These cases have no fixture, so each stack gets the virtual clock itself before it is
        // made.
        MainLoop::main().useVirtualClock();
        test::MapStack stack(test::bundleWithFloor(c.map));
        ASSERT_FLOAT_EQ(stack.mapView->currentFloor()->maxZoomLevel(), c.largestZoom);
        EXPECT_EQ(stack.mapView->rectForScrollContent(), (Rect {{0, 0}, c.content}));
        EXPECT_DOUBLE_EQ(stack.content->minimumZoomScale(), c.leastZoom);
        // The fitted zoom is never below the least zoom.
        EXPECT_GE(stack.content->zoomScale(), c.leastZoom);
    }
}

TEST_F(MapControllerTest, LayoutKeepsTheMiddleMapPoint)
{
    // Zoom and position are set before the resize so that the layout has to keep both.
    content().setZoomScale(1.5);
    content().setPosition({0.3, 0.6});
    stack->controller->view()->setFrame(makeRect(0, 0, 300, 200));
    stack->window->layoutIfNeeded();
    EXPECT_EQ(content().frame(), makeRect(0, 0, 300, 200));
    // Half of the new 200 x 300 height and width.
    EXPECT_EQ(content().contentInset(), (EdgeInsets {100, 150, 100, 150}));
    EXPECT_DOUBLE_EQ(content().zoomScale(), 1.5);
    EXPECT_NEAR(content().position().x, 0.3, 1e-9);
    EXPECT_NEAR(content().position().y, 0.6, 1e-9);
    // The logo keeps to the bottom left corner.
    const Rect logo = map().logoView()->frame();
    EXPECT_DOUBLE_EQ(logo.minX(), 2);
    // 2 points in from the left edge and up from the 200-point bottom.
    EXPECT_DOUBLE_EQ(logo.maxY(), 198);
}

TEST_F(MapControllerTest, FloorSelectorTapShowsTheFloorFittedAndTellsTheHostOnce)
{
    // Starting zoomed in shows that the new floor is fitted again, back at 0.625.
    content().setZoomScale(2);
    const auto second = floorButton(2);
    ASSERT_TRUE(second);
    tap(centreOf(*second));
    EXPECT_EQ(stack->controller->getFloorLevel(), 2);
    ASSERT_TRUE(map().tiledView());
    EXPECT_NE(map().tiledView(), stack->tiled) << "a new tiled view for the new floor";
    EXPECT_EQ(map().tiledView()->floor(), 2);
    EXPECT_DOUBLE_EQ(content().zoomScale(), 0.625);
    EXPECT_EQ(host->floors, std::vector<int32_t> {2});
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(floorButton(1)->isSelected());
    // The map under the selector did not get the tap.
    EXPECT_TRUE(host->taps.empty()) << "the selector took the tap";

    // Tapping the selected floor again reports nothing new to the host.
    tap(centreOf(*second)); // already selected
    EXPECT_EQ(host->floors, std::vector<int32_t> {2});
}

TEST_F(MapControllerTest, ZoomButtonsStepBetweenTheLimits)
{
    const auto& buttons = *map().buttons();
    // The map starts at its least zoom, so zooming out is disabled.
    EXPECT_FALSE(buttons.zoomOutButtonEnabled());
    tap(centreOf(*buttons.zoomInButton()));
    // One zoom-in doubles 0.625 to 1.25.
    EXPECT_DOUBLE_EQ(content().zoomScale(), 1.25);
    EXPECT_TRUE(buttons.zoomOutButtonEnabled());
    tap(centreOf(*buttons.zoomInButton()));
    // Doubling 1.25 would give 2.5, which is past the largest zoom of 2.
    EXPECT_DOUBLE_EQ(content().zoomScale(), 2) << "clamped to one map pixel per point";
    EXPECT_FALSE(buttons.zoomInButtonEnabled());
    const int zooms = host->zooms;
    tap(centreOf(*buttons.zoomInButton())); // disabled
    EXPECT_DOUBLE_EQ(content().zoomScale(), 2);
    EXPECT_EQ(host->zooms, zooms);
    EXPECT_TRUE(host->taps.empty()) << "a disabled button still keeps the tap from the map";
    // Zoom out halves 2 to 1.
    tap(centreOf(*buttons.zoomOutButton()));
    EXPECT_DOUBLE_EQ(content().zoomScale(), 1);
    EXPECT_GT(host->zooms, 0);
    EXPECT_EQ(host->interactions, 0) << "the map view zoomed, not the user";
}

TEST_F(MapControllerTest, PinchAndDoubleTapZoomAsTheUserWants)
{
    const double fitted = content().zoomScale();
    // Two fingers 80 points apart at the same height.
    stack->window->touchDown(0, {120, 240});
    stack->window->touchDown(1, {200, 240});
    // Each finger moves 8 points outward five times, 40 in all, so they end 160 points apart,
    // twice the start.
    for (int step = 1; step <= 5; ++step) {
        stack->window->touchMove(0, {120.0 - 8 * step, 240});
        stack->window->touchMove(1, {200.0 + 8 * step, 240});
    }
    stack->window->touchUp(0);
    stack->window->touchUp(1);
    // Time passes so any animation or gesture settling finishes before the zoom is read.
    MainLoop::main().advance(1);
    EXPECT_NEAR(content().zoomScale(), fitted * 2, 0.05) << "fingers 80 then 160 points apart";
    EXPECT_EQ(host->interactions, 1);
    EXPECT_GT(host->zooms, 0);
    EXPECT_TRUE(content().zoomOutGR()->isEnabled()) << "the two-finger tap is back after the pinch";

    const double pinched = content().zoomScale();
    // Two taps only 0.1 apart on the virtual clock make a double tap; the second waits long enough
    // to be told apart from a single tap.
    tap({100, 150}, 0.1);
    tap({100, 150});
    // A double tap doubles the zoom, clamped at 2.
    EXPECT_NEAR(content().zoomScale(), std::min(2.0, pinched * 2), 1e-9);
    EXPECT_TRUE(host->taps.empty()) << "a double tap is no single tap";
}

TEST_F(MapControllerTest, TapsOnTheButtonsEmptySpaceReachTheMap)
{
    // The middle, left of the zoom buttons, between the selector and the zoom buttons,
    // and below them.
    for (const Point at : {Point {160, 240}, Point {250, 230}, Point {285, 197}, Point {285, 300}}) {
        // Each point is checked on its own, so earlier taps are cleared.
        host->taps.clear();
        tap(at);
        ASSERT_EQ(host->taps.size(), 1u) << at.x << ", " << at.y;
        // The host gets the tap in the content view's coordinates, not the window's.
        const Point expected = content().convertPointFromView(at, nullptr);
        EXPECT_NEAR(host->taps[0].x, expected.x, 1e-6);
        EXPECT_NEAR(host->taps[0].y, expected.y, 1e-6);
    }
}

TEST_F(MapControllerTest, CompassTurnsTheMapByTheFloorsNorthAndCanBeSwitchedOff)
{
    // Heading is available only while this stack is built; its compass is still enabled after
    // availability is turned off again.
    HeadingSource::shared().setHeadingAvailable(true);
    test::MapStack compassed(bundle);
    HeadingSource::shared().setHeadingAvailable(false);
    auto& controller = *compassed.controller;
    ASSERT_TRUE(compassed.mapView->isCompassEnabled());
    const double north = bundle->getFloor(1)->northOrientation();
    HeadingSource::shared().deliverHeading(30);
    // Running the loop lets the delivered heading reach the map.
    MainLoop::main().runUntilIdle();
    // Rotation is minus heading plus the floor's north, in radians.
    EXPECT_NEAR(controller.mapRotation(), -(30 + north) / 180 * kPi, 1e-9);

    // Setting the azimuth turns the compass at once; the next floor brings its own north.
    controller.setMapAzimuth(10);
    EXPECT_DOUBLE_EQ(controller.mapAzimuth(), 10);
    HeadingSource::shared().deliverHeading(30);
    MainLoop::main().runUntilIdle();
    EXPECT_NEAR(controller.mapRotation(), -40.0 / 180 * kPi, 1e-9);
    controller.setFloor(2);
    // A floor change brings back that floor's north and drops the set azimuth.
    EXPECT_FLOAT_EQ(float(controller.mapAzimuth()), bundle->getFloor(2)->northOrientation());

    // Switches the compass off, which also puts the rotation back to 0.
    controller.compassAction();
    EXPECT_FALSE(compassed.mapView->isCompassEnabled());
    EXPECT_EQ(controller.mapRotation(), 0);
    HeadingSource::shared().deliverHeading(90);
    MainLoop::main().runUntilIdle();
    // Headings no longer turn the map.
    EXPECT_EQ(controller.mapRotation(), 0);
}

TEST_F(MapControllerTest, OverlaysAreCalledInTheirOrder)
{
    std::vector<std::string> log;
    auto first = std::make_shared<LoggingOverlay>("a", log);
    auto second = std::make_shared<LoggingOverlay>("b", log);
    stack->controller->addOverlay(first);
    stack->controller->addOverlay(second);
    // A null overlay adds nothing to the log and is not called.
    stack->controller->addOverlay(nullptr);
    // Adding an overlay adds it, zooms it and draws it before the next overlay is added.
    EXPECT_EQ(log, (std::vector<std::string> {"a add", "a zoom", "a draw", "b add", "b zoom", "b draw"}));
    EXPECT_EQ(first->mapView(), stack->mapView);

    log.clear();
    content().setContentOffset({10, 20});
    EXPECT_EQ(log, (std::vector<std::string> {"a scroll", "b scroll"}));
    log.clear();
    // A zoom can log other calls before the zooms, so only the last two entries are checked.
    content().setZoomScale(1);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector(log.end() - 2, log.end()), (std::vector<std::string> {"a zoom", "b zoom"}));

    log.clear();
    stack->controller->setFloor(2);
    // A floor change removes every overlay in order and then adds each back, with its zoom and
    // draw.
    EXPECT_EQ(log, (std::vector<std::string> {"a remove", "b remove", "a add", "a zoom", "a draw", "b add", "b zoom",
                       "b draw"}));

    log.clear();
    stack->controller->redraw();
    // A redraw zooms and draws without removing or adding.
    EXPECT_EQ(log, (std::vector<std::string> {"a zoom", "a draw", "b zoom", "b draw"}));

    // Every overlay is asked, once; the host hears a tap only when none took it.
    log.clear();
    tap({100, 100});
    // Neither overlay took the tap, so the host got it.
    EXPECT_EQ(log, (std::vector<std::string> {"a tap", "b tap"}));
    EXPECT_EQ(host->taps.size(), 1u);
    first->takesTaps = true;
    log.clear();
    tap({100, 100});
    // Overlay a took the tap, yet b was still asked, and the host heard nothing new.
    EXPECT_EQ(log, (std::vector<std::string> {"a tap", "b tap"}));
    EXPECT_EQ(host->taps.size(), 1u);

    log.clear();
    stack->controller->removeOverlay(first);
    EXPECT_EQ(log, (std::vector<std::string> {"a remove"}));
    // The other overlay stays, in its place.
    EXPECT_EQ(stack->controller->overlays(), (std::vector<std::shared_ptr<Overlay>> {second}));
    EXPECT_FALSE(first->mapView());
}

TEST_F(MapControllerTest, RedrawnOverlayWithItemsElsewhereMovesToTheNearestSuchFloor)
{
    std::vector<std::string> log;
    auto callouts = std::make_shared<LoggingOverlay>("c", log);
    stack->controller->addOverlay(callouts);

    // Each entry's first value is a floor level, as the second redraw's move to level 2 shows.
    // Here the shown floor 1 has items, so nothing moves.
    callouts->floorItems = {{1, 3}, {2, 1}};
    stack->controller->redrawOverlay(callouts);
    EXPECT_EQ(stack->controller->getFloorLevel(), 1) << "the floor shown has items";
    EXPECT_TRUE(host->floors.empty());

    callouts->floorItems = {{2, 4}};
    // Only floor 2 has items, so the map moves there and tells the host once.
    stack->controller->redrawOverlay(callouts);
    EXPECT_EQ(stack->controller->getFloorLevel(), 2);
    EXPECT_TRUE(floorButton(2)->isSelected());
    EXPECT_FALSE(floorButton(1)->isSelected());
    EXPECT_EQ(host->floors, std::vector<int32_t> {2}) << "one floor change";

    callouts->floorItems = {{1, 0}, {2, 0}};
    // With no items anywhere, the map keeps its floor.
    stack->controller->redrawOverlay(callouts);
    EXPECT_EQ(stack->controller->getFloorLevel(), 2) << "no floor has items";
}

TEST_F(MapControllerTest, HostHearsTheMapFinishedLoadingOnce)
{
    // Rendering a snapshot makes the map draw, after which loading is reported.
    ASSERT_TRUE(stack->window->snapshot(1));
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(host->finished, 1);
    stack->controller->setFloor(2);
    content().setZoomScale(2);
    ASSERT_TRUE(stack->window->snapshot(1));
    MainLoop::main().runUntilIdle();
    // A floor change, a zoom and another render do not report loading again.
    EXPECT_EQ(host->finished, 1);
}

TEST_F(MapControllerTest, ZoomingToAnotherDetailLevelRedrawsTheTiles)
{
    content().setZoomScale(2);
    ASSERT_TRUE(stack->window->snapshot(1));
    // The first floor's tiled view is still the one shown here, as no floor change was made.
    auto& layer = stack->tiled->tiledLayer();
    ASSERT_GT(layer.cachedTileCount(), 0u);
    // 2 and 1.9 fall on the same tile detail level, so cached tiles are kept.
    content().setZoomScale(1.9); // the same tile level: nothing to redraw
    EXPECT_GT(layer.cachedTileCount(), 0u);
    // 0.7 falls on the other detail level, so the cache is emptied for a redraw.
    content().setZoomScale(0.7);
    EXPECT_EQ(layer.cachedTileCount(), 0u);
}

TEST_F(MapControllerTest, CustomOverlayItemAddedAtAZoomShowsAtItsSizeAtOnce)
{
    auto item = std::make_shared<OverlayItem>();
    item->setPoint(controlPointAt(0.5f, 0.5f, 1));
    const auto pin = ImageCache::shared().imageNamed("PlexaResources.bundle/Resources/redPin.png");
    ASSERT_TRUE(pin);
    item->setImage(pin);
    auto overlay = std::make_shared<CustomOverlay>();
    overlay->setItem(item);

    // Zoom and rotation are set before the overlay is added, so the item has to take its size and
    // turn when it is added.
    content().setZoomScale(2);
    stack->controller->setRotation(0.4);
    stack->controller->addOverlay(overlay);
    // Before any scroll: upright and one point per image point on screen.
    const AffineTransform onScreen = item->imageView()->transformToRoot();
    EXPECT_NEAR(onScreen.a, 1, 1e-9);
    EXPECT_NEAR(onScreen.b, 0, 1e-9);
    EXPECT_NEAR(onScreen.d, 1, 1e-9);
}

TEST_F(MapControllerTest, CustomOverlayShowsItsItemOnlyOnItsFloor)
{
    auto item = std::make_shared<OverlayItem>();
    const auto point = controlPointAt(0.5f, 0.25f, 2);
    item->setPoint(point);
    // The user dot shows until an image is set, then hides.
    ASSERT_FALSE(item->userDot()->isHidden());
    const auto pin = ImageCache::shared().imageNamed("PlexaResources.bundle/Resources/redPin.png");
    ASSERT_TRUE(pin);
    item->setImage(pin);
    EXPECT_TRUE(item->userDot()->isHidden());
    auto overlay = std::make_shared<CustomOverlay>();
    overlay->setItem(item);

    stack->controller->addOverlay(overlay);
    // The shown floor is 1, so the item is not put in any view.
    EXPECT_FALSE(item->imageView()->superview()) << "the item is on floor 2";
    stack->controller->setFloor(2);
    content().setZoomScale(2);
    // The redraw after setting zoom 2 places the item at that zoom.
    stack->controller->redraw();
    const auto& tiled = stack->mapView->tiledView();
    ASSERT_EQ(item->imageView()->superview(), tiled);
    // At zoom 2 the map spans 1024 x 768 content points: the item stands at (512, 192),
    // in the tiled view's own coordinates at half that.
    EXPECT_EQ(item->contentPosition(map()), (Point {512, 192}));
    // The tiled view is 512 points wide inside 1024 content points at zoom 2, so its coordinates
    // are half: 256, 96.
    EXPECT_EQ(item->imageView()->center(), (Point {256, 96}));
    const auto projection = MapProjection::projectionWithTiledView(tiled);
    const Rect around = projection->unscaledRectForPoint(*point, 0.125);
    // 0.125 on each side of the point gives a quarter of the map: 0.25 x 1024 = 256 wide and 0.25
    // x 768 = 192 high, centred on 512, 192.
    EXPECT_EQ(around, makeRect(512 - 128, 192 - 96, 256, 192));
    // Map fractions times the 1024 x 768 content: 0.5 x 1024 = 512, 0.25 x 768 = 192, 0.25 x 1024
    // = 256, 0.5 x 768 = 384.
    EXPECT_EQ(map().unscaledCGRect(makeRect(0.5, 0.25, 0.25, 0.5)), makeRect(512, 192, 256, 384));
    const auto back = map().scaledPoint({512, 192});
    EXPECT_FLOAT_EQ(back->x(), 0.5f);
    EXPECT_FLOAT_EQ(back->y(), 0.25f);

    // Scaled on top of what it had: twice at zoom 2 leaves a quarter.
    overlay->configureScale();
    overlay->configureScale();
    EXPECT_DOUBLE_EQ(item->imageView()->transform().a, 0.25);
    EXPECT_DOUBLE_EQ(item->imageView()->transform().d, 0.25);

    stack->controller->setFloor(1);
    // Leaving floor 2 takes the item off the map, and going back puts it on again.
    EXPECT_FALSE(item->imageView()->superview());
    stack->controller->setFloor(2);
    ASSERT_TRUE(item->imageView()->superview());
    stack->controller->removeOverlay(overlay);
    // Removing the overlay takes the item out of the view too.
    EXPECT_FALSE(item->imageView()->superview());
}

TEST(MapViewGeography, PointsAreProjectedOntoTheMapsEdges)
{
    const auto corner = [](int32_t position, double lat, double lng) {
        return std::make_shared<CMCoordinate>(position, lat, lng);
    };
    // Corner 0 is at latitude 10, longitude 20; corner 1 is 2 degrees of longitude east of it;
    // corner 2 is 2 degrees of latitude south of it. So x is (lng - 20) / 2 and y is (10 - lat) /
    // 2.
    const std::vector<std::shared_ptr<CMCoordinate>> corners {corner(0, 10, 20), corner(1, 10, 22), corner(2, 8, 20)};
    struct Case {
        double lat, lng;
        float x, y;
    };
    // 9, 21 gives 0.5, 0.5 and 10, 21.5 gives 0.75, 0. 7, 25 lies outside the corners and is
    // clamped to 8, 22, which is 1, 1.
    for (const Case& c : {Case {9, 21, 0.5f, 0.5f}, Case {10, 20, 0, 0}, Case {7, 25, 1, 1}, Case {10, 21.5, 0.75f, 0}}) {
        const auto point = MapView::pointWithLatitude(c.lat, c.lng, corners);
        EXPECT_FLOAT_EQ(point->x(), c.x) << c.lat << ", " << c.lng;
        EXPECT_FLOAT_EQ(point->y(), c.y) << c.lat << ", " << c.lng;
    }
    const auto clamped = MapView::preparedCoordinateFromLatitude(7, 25, corners);
    // A prepared coordinate has position -1 and holds the clamped latitude and longitude.
    EXPECT_EQ(clamped->position(), -1);
    EXPECT_EQ(clamped->latitude(), 8);
    EXPECT_EQ(clamped->longitude(), 22);

    // A later entry for a corner counts; the bottom-right one only widens the clamping box.
    auto twice = corners;
    // Corner 0 now at latitude 9 makes the top 9, so latitude 9 maps to y = 0.
    twice.push_back(corner(0, 9, 20));
    EXPECT_FLOAT_EQ(MapView::pointWithLatitude(9, 21, twice)->y(), 0);
    auto withBottomRight = corners;
    withBottomRight.push_back(corner(3, 6, 24));
    EXPECT_FLOAT_EQ(MapView::pointWithLatitude(9, 21, withBottomRight)->x(), 0.5f);
    // The bottom-right corner at longitude 24 lets 25 clamp to 24, giving x = (24 - 20) / 2 = 2.
    EXPECT_FLOAT_EQ(MapView::pointWithLatitude(7, 25, withBottomRight)->x(), 2.0f);

    // With no corners, the coordinate is position -1 at 0, 0.
    const auto empty = MapView::preparedCoordinateFromLatitude(5, 6, {});
    EXPECT_EQ(empty->position(), -1);
    EXPECT_EQ(empty->latitude(), 0);
    EXPECT_EQ(empty->longitude(), 0);
}

TEST_F(MapControllerTest, MovesToAGeographicPositionOrFitsWithoutCorners)
{
    ASSERT_TRUE(stack->controller->mapCoordinatesDefined());
    const auto& corners = bundle->mapMetadata()->coordinates();
    // Midway between corners 0 and 3, in map fractions, to compare with where the move ends.
    const auto middle = MapView::pointWithLatitude(
        (corners[0]->latitude() + corners[3]->latitude()) / 2, (corners[0]->longitude() + corners[3]->longitude()) / 2,
        corners);
    map().moveAnimatedToLatitude((corners[0]->latitude() + corners[3]->latitude()) / 2,
        (corners[0]->longitude() + corners[3]->longitude()) / 2, 2.0, true);
    // Zoom 2 relative to the screen shows half the map's width.
    EXPECT_NEAR(content().zoomScale(), 1.25, 1e-6);
    EXPECT_NEAR(content().position().x, middle->x(), 1e-6);
    EXPECT_NEAR(content().position().y, middle->y(), 1e-6);

    test::MapStack plain(test::bundleWithFloor({1024, 768}));
    EXPECT_FALSE(plain.controller->mapCoordinatesDefined());
    // The plain bundle has no corners, so moving there fits the map at 0.625 instead of keeping
    // zoom 2.
    plain.content->setZoomScale(2);
    plain.mapView->moveAnimatedToLatitude(45, 4, 2.0, true);
    EXPECT_DOUBLE_EQ(plain.content->zoomScale(), 0.625);
}

TEST_F(MapControllerTest, PlaceholderBundleShowsItsImageAndRefusesOverlays)
{
    test::TempDir placeholder;
    // A 4 x 4 image written as default.png in the bundle folder is what the placeholder shows.
    const auto image = Image::imageWithPixels(4, 4, std::vector<uint32_t>(16, 0xff0000ff));
    ASSERT_TRUE(image && image->writePNG(placeholder / "default.png"));
    auto metadata = std::make_shared<CMapMetaData>();
    metadata->setStoreID(-1);
    // Store ID -1 with this folder makes the bundle a placeholder in this test.
    auto dummy = std::make_shared<MapBundle>(metadata, placeholder.path().string(), false);

    test::MapStack shown(dummy);
    std::vector<std::string> log;
    shown.controller->addOverlay(std::make_shared<LoggingOverlay>("a", log));
    // A placeholder bundle neither calls nor keeps overlays.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(shown.controller->overlays().empty());
    EXPECT_EQ(shown.controller->getFloorLevel(), 1);
    EXPECT_FALSE(shown.mapView->tiledView());
    const auto shot = shown.window->snapshot(1);
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->colorAt(160, 240).blue, 0.9) << "the placeholder fills the view";
    shown.controller->setFloor(1);
    shown.controller->setFloor(1);
    size_t placeholders = 0;
    for (const auto& view : shown.mapView->subviews())
        placeholders += dynamic_cast<ImageView*>(view.get()) && view != shown.mapView->logoView();
    EXPECT_EQ(placeholders, 1u) << "one placeholder however often the floor is set";

    // A real bundle afterwards shows its map, not the placeholder.
    shown.controller->setMapBundle(bundle);
    // With the real bundle, no placeholder image view remains after the floor is set.
    shown.controller->setFloor(1);
    placeholders = 0;
    for (const auto& view : shown.mapView->subviews())
        placeholders += dynamic_cast<ImageView*>(view.get()) && view != shown.mapView->logoView();
    EXPECT_EQ(placeholders, 0u);
}

TEST_F(MapControllerTest, SettingTheSameBundleKeepsTheFloorLabels)
{
    // Labels go to floors in order, so level 1 reads "G".
    stack->controller->customFloorLevels({"G", "1"});
    EXPECT_EQ(floorButton(1)->titleForState(Button::Normal), "G");
    // Setting the bundle that is already shown keeps the custom labels.
    stack->controller->setMapBundle(bundle);
    EXPECT_EQ(floorButton(1)->titleForState(Button::Normal), "G");
}

TEST_F(MapControllerTest, LogoSitsInTheChosenBottomCorner)
{
    const auto& logo = *stack->controller->logoView();
    ASSERT_TRUE(logo.image());
    EXPECT_EQ(logo.tag(), MapView::kLogoTag);
    EXPECT_DOUBLE_EQ(logo.alpha(), 0.5);
    const Size size = logo.image()->size();
    // 2 points in from the left and up from the 480-point bottom.
    EXPECT_EQ(logo.frame(), (Rect {{2, 480 - size.height - 2}, size}));
    stack->controller->setLogoPosition(0);
    stack->controller->setLogoBottomOffset(10);
    // Position 0 moves the logo to the right corner, 2 points in from the 320-point edge; the
    // offset of 10 adds to the 2-point margin, giving 12.
    EXPECT_EQ(logo.frame(), (Rect {{320 - size.width - 2, 480 - size.height - 12}, size}));
    stack->controller->view()->setFrame(makeRect(0, 0, 400, 500));
    // A resize keeps the logo in the same corner of the new 400 x 500 frame.
    EXPECT_EQ(logo.frame(), (Rect {{400 - size.width - 2, 500 - size.height - 12}, size}));
}

} // namespace
} // namespace plexa
