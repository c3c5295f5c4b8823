#include "MapController/MapStack.h"
#include "Overlays/DirectionOverlay.h"
#include "Overlays/UserLocationOverlay.h"
#include "Platform/Foundation/MainLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

// The store of the fixture is 1024 x 768 map pixels with a largest zoom of 2: at zoom 2
// the map spans 1024 x 768 content points, at zoom 1 it spans 512 x 384 tiled-view
// points. The window, and with it the map view, is 320 x 480.
namespace plexa {
namespace {

constexpr double kPi = std::numbers::pi;
using test::controlPointAt;

// An opaque image of one colour (premultiplied ARGB).
std::shared_ptr<Image> solidImage(int width, int height, uint32_t argb)
{
    return Image::imageWithPixels(width, height, std::vector<uint32_t>(size_t(width) * size_t(height), argb));
}

constexpr uint32_t kMagenta = 0xFFFF00FF;

class OverlayOnMapTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        test::StoreTest::SetUp();
        // Let the fit to the whole map that a floor set-up starts come to its end.
        MainLoop::main().advance(1);
    }
    MapView& map() { return *stack->mapView; }
    ContentMapView& content() { return *stack->content; }
    // Zoom 2, with the map's middle, content point (512, 384), in the middle of the view.
    void showMiddleAtZoom2()
    {
        content().setZoomScale(2);
        content().setContentOffset({512 - 160, 384 - 240});
        ASSERT_EQ(content().zoomScale(), 2);
        ASSERT_EQ(content().contentOffset(), (Point {352, 144}));
    }
    // Where a map-relative point shows in the map view, through the view tree.
    Point onMapView(float x, float y)
    {
        const auto& tiled = map().tiledView();
        return tiled->convertPointToView({x * 512.0, y * 384.0}, &map());
    }
};

// ---- Direction arrow ----

class DirectionOverlayTest : public OverlayOnMapTest {
protected:
    void SetUp() override
    {
        OverlayOnMapTest::SetUp();
        arrow = std::make_shared<DirectionOverlay>();
        // 20 wide and 30 high: whether the arrow lies turned or not decides its reach.
        arrow->setImage(solidImage(20, 30, kMagenta));
    }
    const ImageView& arrowView() { return *arrow->arrowView(); }
    // The arrow image points down when unturned: where it points on screen.
    Point pointing() { return arrowView().transform().apply(Point {0, 1}); }
    std::shared_ptr<DirectionOverlay> arrow;
};

TEST_F(DirectionOverlayTest, ImageSizesTheArrowAndLetsTouchesThrough)
{
    EXPECT_EQ(arrowView().frame(), makeRect(0, 0, 20, 30));
    EXPECT_FALSE(arrowView().isUserInteractionEnabled());
    EXPECT_EQ(arrow->image(), arrowView().image());

    // Without a target there is nothing to point at.
    stack->controller->addOverlay(arrow);
    EXPECT_FALSE(arrowView().superview());
}

TEST_F(DirectionOverlayTest, ArrowRidesTheVisibleEdgeTowardATargetOrSitsOnIt)
{
    struct Case {
        const char* name;
        float x, y;       // the target, map-relative
        Point expected;   // the arrow's centre in the map view
    };
    // The view shows content points (352, 144) to (672, 624), its middle at (512, 384).
    // Straight out, the turned 20 x 30 arrow reaches 15 points from its centre; toward
    // (0.05, 0.3) it is turned by about 108 degrees and reaches 17.39, of which 16.5 across.
    const Case cases[] = {
        {"left", 0.05f, 0.5f, {15, 240}},
        {"right", 0.95f, 0.5f, {320 - 15, 240}},
        {"above", 0.5f, 0.05f, {160, 15}},
        {"below", 0.5f, 0.95f, {160, 480 - 15}},
        {"upper left", 0.05f, 0.3f, {16.5, 192.1667}},
        {"visible", 0.55f, 0.55f, {211.2, 278.4}},
    };
    showMiddleAtZoom2();
    stack->controller->addOverlay(arrow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        arrow->setPoint(controlPointAt(c.x, c.y));
        stack->controller->redrawOverlay(arrow);
        ASSERT_EQ(arrowView().superview(), stack->mapView);
        EXPECT_NEAR(arrowView().center().x, c.expected.x, 0.01);
        EXPECT_NEAR(arrowView().center().y, c.expected.y, 0.01);
        // Turned toward the target, as seen from the middle of the view.
        const Point target = onMapView(c.x, c.y);
        const Point toward {target.x - 160, target.y - 240};
        const Point dir = pointing();
        EXPECT_NEAR(dir.x * toward.y - dir.y * toward.x, 0, 1e-6 * std::hypot(toward.x, toward.y));
        EXPECT_GT(dir.x * toward.x + dir.y * toward.y, 0);
        EXPECT_NEAR(std::hypot(dir.x, dir.y), 1, 1e-9) << "turned, not scaled";
        // In sight, however far the target.
        EXPECT_TRUE(makeRect(0, 0, 320, 480).contains(arrowView().center()));
    }

    // The straight cases turn by exactly a quarter or a half turn.
    arrow->setPoint(controlPointAt(0.5f, 0.95f));
    stack->controller->redrawOverlay(arrow);
    EXPECT_NEAR(arrowView().transform().a, 1, 1e-12) << "below: unturned";
    arrow->setPoint(controlPointAt(0.95f, 0.5f));
    stack->controller->redrawOverlay(arrow);
    EXPECT_NEAR(arrowView().transform().b, std::sin(-kPi / 2), 1e-12) << "right: a quarter turn back";
    arrow->setPoint(controlPointAt(0.5f, 0.05f));
    stack->controller->redrawOverlay(arrow);
    EXPECT_NEAR(arrowView().transform().a, std::cos(kPi), 1e-12) << "above: a half turn";
}

TEST_F(DirectionOverlayTest, ArrowFollowsScrollsAndZooms)
{
    showMiddleAtZoom2();
    arrow->setPoint(controlPointAt(0.55f, 0.55f));
    stack->controller->addOverlay(arrow);
    ASSERT_EQ(arrowView().superview(), stack->mapView);
    EXPECT_NEAR(arrowView().center().x, 211.2, 0.01);

    // Scrolled by (40, 20): the target, and the arrow on it, move the other way.
    content().setContentOffset({392, 164});
    EXPECT_NEAR(arrowView().center().x, 171.2, 0.01);
    EXPECT_NEAR(arrowView().center().y, 258.4, 0.01);

    // Scrolled far right: the target is off the left edge, and so rides the arrow.
    content().setContentOffset({800, 164});
    EXPECT_NEAR(arrowView().center().x, 15, 0.5);
    EXPECT_LT(pointing().x, -0.9);

    // Zoomed out to the whole map: the target is in sight again.
    content().setZoomScale(content().minimumZoomScale());
    const Point target = onMapView(0.55f, 0.55f);
    ASSERT_TRUE(makeRect(0, 0, 320, 480).contains(target));
    EXPECT_NEAR(arrowView().center().x, target.x, 1e-9);
    EXPECT_NEAR(arrowView().center().y, target.y, 1e-9);
    // Zoomed in about the middle to 1: the target is out of sight to the left again.
    content().setZoomScale(1);
    const Point atOne = onMapView(0.55f, 0.55f);
    ASSERT_LT(atOne.x, 0);
    EXPECT_LT(arrowView().center().x, 20);
    const Point toward {atOne.x - 160, atOne.y - 240};
    EXPECT_NEAR(pointing().x * toward.y - pointing().y * toward.x, 0, 1e-6 * std::hypot(toward.x, toward.y));
    EXPECT_LT(pointing().x, -0.9);

    // On a map turned by a quarter, redrawn: the arrow is on the target where the
    // turned map shows it, and points at it from the middle of the screen.
    content().setZoomScale(content().minimumZoomScale());
    stack->controller->setRotation(kPi / 2);
    stack->controller->redrawOverlay(arrow);
    const Point turned = onMapView(0.55f, 0.55f);
    EXPECT_NEAR(arrowView().center().x, turned.x, 1e-9);
    EXPECT_NEAR(arrowView().center().y, turned.y, 1e-9);
    const Point fromMiddle {turned.x - 160, turned.y - 240};
    EXPECT_NEAR(pointing().x * fromMiddle.y - pointing().y * fromMiddle.x, 0, 1e-6 * std::hypot(fromMiddle.x, fromMiddle.y));
    EXPECT_GT(pointing().x * fromMiddle.x + pointing().y * fromMiddle.y, 0);
}

TEST_F(DirectionOverlayTest, ArrowFollowsEveryTurnOfTheMapWithoutARedraw)
{
    struct Case {
        const char* name;
        float x, y; // the target, map-relative
        std::function<void(MapController&, ContentMapView&)> turn;
    };
    const Case cases[] = {
        {"in sight, setRotation", 0.55f, 0.55f, [](MapController& c, ContentMapView&) { c.setRotation(kPi / 2); }},
        {"off the left edge, setRotation", 0.05f, 0.5f,
            [](MapController& c, ContentMapView&) { c.setRotation(kPi / 2); }},
        {"off the top, a compass heading", 0.5f, 0.05f,
            [](MapController&, ContentMapView& content) {
                content.enableCompass();
                content.didUpdateHeading(60);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content().setCompassEnabled(false);
        stack->controller->setRotation(0);
        showMiddleAtZoom2();
        arrow->setPoint(controlPointAt(c.x, c.y));
        stack->controller->addOverlay(arrow);
        const Point before = arrowView().center();

        c.turn(*stack->controller, content());
        ASSERT_GT(std::abs(content().rotation()), 0.5);
        // Worked out afresh for the turned map, as a redraw would place it.
        const Point target = onMapView(c.x, c.y);
        const Point toward {target.x - 160, target.y - 240};
        const Point dir = pointing();
        EXPECT_NEAR(dir.x * toward.y - dir.y * toward.x, 0, 1e-6 * std::hypot(toward.x, toward.y));
        EXPECT_GT(dir.x * toward.x + dir.y * toward.y, 0);
        EXPECT_TRUE(makeRect(0, 0, 320, 480).contains(arrowView().center()));
        if (makeRect(0, 0, 320, 480).contains(target)) {
            EXPECT_NEAR(arrowView().center().x, target.x, 1e-9);
            EXPECT_NEAR(arrowView().center().y, target.y, 1e-9);
        }
        EXPECT_GT(std::hypot(arrowView().center().x - before.x, arrowView().center().y - before.y), 10);
        const Point turned = arrowView().center();
        stack->controller->redrawOverlay(arrow);
        EXPECT_NEAR(arrowView().center().x, turned.x, 1e-9);
        EXPECT_NEAR(arrowView().center().y, turned.y, 1e-9);
        stack->controller->removeOverlay(arrow);
    }
}

TEST_F(DirectionOverlayTest, ArrowLeavesTheMapOnAnotherFloorAndOnRemoval)
{
    arrow->setPoint(controlPointAt(0.3f, 0.3f, 1));
    stack->controller->addOverlay(arrow);
    ASSERT_EQ(arrowView().superview(), stack->mapView);

    stack->controller->setFloor(2);
    EXPECT_FALSE(arrowView().superview()) << "the target is on floor 1";
    stack->controller->setFloor(1);
    ASSERT_EQ(arrowView().superview(), stack->mapView);
    EXPECT_NEAR(arrowView().center().x, onMapView(0.3f, 0.3f).x, 1e-9);

    arrow->setPoint(controlPointAt(0.3f, 0.3f, 2));
    stack->controller->redrawOverlay(arrow);
    EXPECT_FALSE(arrowView().superview()) << "the target moved to floor 2";
    stack->controller->setFloor(2);
    EXPECT_EQ(arrowView().superview(), stack->mapView);

    stack->controller->removeOverlay(arrow);
    EXPECT_FALSE(arrowView().superview());
    EXPECT_FALSE(arrow->mapView());
    // A scroll after removal reaches no detached arrow.
    content().setContentOffset({10, 10});
    EXPECT_FALSE(arrowView().superview());
}

// ---- User location ----

class UserLocationOverlayTest : public OverlayOnMapTest {
protected:
    void SetUp() override
    {
        OverlayOnMapTest::SetUp();
        item = std::make_shared<OverlayItem>();
        item->setPoint(controlPointAt(0.25f, 0.5f));
        user = std::make_shared<UserLocationOverlay>();
        user->setItem(item);
    }
    ZephPulsingAnnotationView& dot() { return *item->userDot(); }
    static void expectTransform(const AffineTransform& t, double angle, double scale)
    {
        EXPECT_NEAR(t.a, scale * std::cos(angle), 1e-6);
        EXPECT_NEAR(t.b, scale * std::sin(angle), 1e-6);
        EXPECT_NEAR(t.c, -scale * std::sin(angle), 1e-6);
        EXPECT_NEAR(t.d, scale * std::cos(angle), 1e-6);
    }
    std::shared_ptr<OverlayItem> item;
    std::shared_ptr<UserLocationOverlay> user;
};

TEST_F(UserLocationOverlayTest, DotMovesAtOnceThenTurnsAndScalesWhenTheMoveEnds)
{
    showMiddleAtZoom2();
    user->setAngle(0.5);
    stack->controller->addOverlay(user);
    ASSERT_EQ(dot().superview(), map().tiledView());
    // The move's model value is there at once, in the tiled view's own coordinates, and
    // the dot has its size on screen from the start; it turns only once the move ends.
    EXPECT_EQ(dot().center(), (Point {128, 192}));
    expectTransform(dot().transform(), 0, 0.5);
    MainLoop::main().advance(0.19);
    expectTransform(dot().transform(), 0, 0.5);
    // The move's completion starts the turn and scale.
    MainLoop::main().advance(0.02);
    expectTransform(dot().transform(), 0.5, 0.5);

    // A new position and heading: moved at once, turned only once the move is over.
    item->setPoint(controlPointAt(0.75f, 0.25f));
    user->setAngle(-1);
    stack->controller->redrawOverlay(user);
    EXPECT_EQ(dot().center(), (Point {384, 96}));
    expectTransform(dot().transform(), 0.5, 0.5);
    MainLoop::main().advance(0.21);
    expectTransform(dot().transform(), -1, 0.5);
    EXPECT_DOUBLE_EQ(user->angle(), -1);

    // The threshold is the host's.
    user->setThreshold(3);
    EXPECT_EQ(user->threshold(), 3);
}

TEST_F(UserLocationOverlayTest, DotAndImageKeepTheirSizeOnScreen)
{
    item->setImage(solidImage(12, 12, 0xFF0000FF));
    struct Case {
        double zoom;       // 0 for the least
        double dotOwn;     // the dot's own scale
        double dotScreen;  // its scale on screen
    };
    const Case cases[] = {
        {0, 1, 0.625}, // zoomed out below 1: the dot shrinks with the map
        {1, 1, 1},
        {2, 0.5, 1},
    };
    user->setAngle(0.3);
    stack->controller->addOverlay(user);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        content().setZoomScale(c.zoom > 0 ? c.zoom : content().minimumZoomScale());
        ASSERT_NEAR(content().zoomScale(), c.zoom > 0 ? c.zoom : 0.625, 1e-12);
        stack->controller->redrawOverlay(user);
        MainLoop::main().advance(0.21);
        expectTransform(dot().transform(), 0.3, c.dotOwn);
        expectTransform(dot().transformToRoot(), 0.3, c.dotScreen);
        // The image view stands where the dot does, upright to the heading, at its own
        // size on screen at any zoom.
        const auto& image = *item->imageView();
        EXPECT_EQ(image.superview(), map().tiledView());
        EXPECT_EQ(image.center(), dot().center());
        EXPECT_FALSE(image.rotatable());
        expectTransform(image.transformToRoot(), 0.3, 1);
        // A later scroll keeps the image view turned and sized.
        content().setContentOffset({content().contentOffset().x + 1, content().contentOffset().y});
        expectTransform(image.transformToRoot(), 0.3, 1);
    }
}

TEST_F(UserLocationOverlayTest, DotKeepsItsSizeOnScreenThroughAPinchWithoutARedraw)
{
    item->setImage(solidImage(12, 12, 0xFF0000FF));
    user->setAngle(0.3);
    content().setZoomScale(1);
    stack->controller->addOverlay(user);
    MainLoop::main().advance(0.5);
    expectTransform(dot().transformToRoot(), 0.3, 1);

    // A pinch zooms the content; the host redraws nothing.
    for (const double zoom : {2.0, 1.5, 1.0}) {
        SCOPED_TRACE(zoom);
        content().setZoomScale(zoom);
        expectTransform(dot().transformToRoot(), 0.3, 1);
        expectTransform(item->imageView()->transformToRoot(), 0.3, 1);
    }
}

TEST_F(UserLocationOverlayTest, DotLeavesTheMapOnRemovalAndOnAFloorWithoutTheUser)
{
    item->setImage(solidImage(12, 12, 0xFF0000FF));
    user->setAngle(0.7);
    stack->controller->addOverlay(user);
    ASSERT_EQ(dot().superview(), map().tiledView());
    ASSERT_EQ(item->imageView()->superview(), map().tiledView());

    item->point()->setFloorLevel(2);
    stack->controller->redrawOverlay(user);
    EXPECT_FALSE(dot().superview()) << "the user went to floor 2";
    EXPECT_FALSE(item->imageView()->superview());

    stack->controller->setFloor(2);
    ASSERT_EQ(dot().superview(), map().tiledView());
    EXPECT_EQ(item->imageView()->superview(), map().tiledView());
    EXPECT_EQ(dot().center(), (Point {128, 192}));

    stack->controller->setFloor(1);
    EXPECT_FALSE(dot().superview());
    EXPECT_FALSE(item->imageView()->superview());

    stack->controller->setFloor(2);
    stack->controller->removeOverlay(user);
    EXPECT_FALSE(dot().superview());
    EXPECT_FALSE(item->imageView()->superview());
    // The turn that was under way finds the overlay detached and leaves the dot be.
    MainLoop::main().advance(0.5);
    expectTransform(dot().transform(), 0, 1);
}

// ---- Both on screen ----

TEST_F(UserLocationOverlayTest, DotAndArrowDraw)
{
    showMiddleAtZoom2();
    auto arrow = std::make_shared<DirectionOverlay>();
    arrow->setImage(solidImage(20, 30, kMagenta));
    arrow->setPoint(controlPointAt(0.05f, 0.5f));
    item->setPoint(controlPointAt(0.55f, 0.55f));
    stack->controller->addOverlay(arrow);
    stack->controller->addOverlay(user);
    MainLoop::main().advance(1); // past the move and the dot's pop-in

    const Point arrowAt = arrow->arrowView()->center();
    const Point dotAt = onMapView(0.55f, 0.55f);
    const auto pixel = [](const Image& shot, Point at) { return shot.colorAt(int(at.x), int(at.y)); };
    const auto shot = stack->window->snapshot(1);
    ASSERT_TRUE(shot);
    EXPECT_EQ(pixel(*shot, arrowAt), Color::rgba(1, 0, 1));
    const Color dotColor = pixel(*shot, dotAt);
    EXPECT_GT(dotColor.green - dotColor.red, 0.2) << "the green dot";
    EXPECT_GT(dotColor.green - dotColor.blue, 0.2);

    stack->controller->removeOverlay(arrow);
    stack->controller->removeOverlay(user);
    const auto bare = stack->window->snapshot(1);
    ASSERT_TRUE(bare);
    EXPECT_NE(pixel(*bare, arrowAt), Color::rgba(1, 0, 1));
    EXPECT_NE(pixel(*bare, dotAt), dotColor);
}

} // namespace
} // namespace plexa
