/*
 * Drives a ContentMapView inside a test::MapStack through window touches and the main loop's
 * virtual clock, so tap timing and zoom animations can be stepped deterministically. The fixture
 * puts the map at zoom 2 on its centre and installs a Hits delegate that records what the map view
 * hands on. The tests check single-tap delay, double-tap and two-finger-tap zoom, compass
 * rotation, the counter-transform kept on pins, hit testing of callouts that overhang the tiled
 * view, and the position and zoom accessors.
 */
#include "MapController/ContentMapView.h"
#include "MapController/ICalloutView.h"
#include "MapController/ImageItemView.h"
#include "MapStack.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Location/HeadingSource.h"
#include "Platform/UI/Screen.h"

#include <gtest/gtest.h>

#include <numbers>

namespace plexa {
namespace {

constexpr double kPi = std::numbers::pi;

// Records every action offer with its tap flag and counts began and ended touches. Because the
// action handler returns false, the map view never sees the tap as taken, so a single tap is
// offered again with the tap event.
class Hits : public IMapViewHitDelegate {
public:
    void contentMapViewDidHitAtPoint(ContentMapView&, Point) override {}
    void contentMapViewTouchesBeganAtPoint(ContentMapView&, Point) override { ++began; }
    void contentMapViewTouchesEndedAtPoint(ContentMapView&, Point) override { ++ended; }
    bool contentMapViewActionAtPoint(ContentMapView&, Point point, bool sendTapEvent) override
    {
        actions.emplace_back(point, sendTapEvent);
        return false;
    }
    std::vector<std::pair<Point, bool>> actions;
    int began = 0;
    int ended = 0;
};

// A map of 2048 x 2048 pixels at most zoom 4 (2 x 2 tiles at scale 1) in a 320 x 480
// window, on the main loop's virtual clock.
class ContentMapViewTest : public ::testing::Test {
protected:
    // Draining the loop before the stack exists keeps work queued by an earlier test from landing
    // on this one. The delegate is set before zooming so it is in place for any callback the zoom
    // or position change causes.
    void SetUp() override
    {
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
        stack = std::make_unique<test::MapStack>(nullptr, 1);
        hits = std::make_shared<Hits>();
        stack->content->setHitDelegate(hits);
        stack->content->setZoomScale(2);
        stack->content->setPosition({0.5, 0.5});
    }
    // Runs pending timers, such as a waiting single tap, while the stack still exists; the fixture
    // destroys it only after TearDown.
    void TearDown() override { MainLoop::main().advance(5); }

    // Finger 0 goes down and up at one point, then the virtual clock moves by `wait`. The default
    // 0.05 s is short enough that a second tap joins the first as a double tap.
    void tap(Point at, double wait = 0.05)
    {
        stack->window->touchDown(0, at);
        stack->window->touchUp(0);
        MainLoop::main().advance(wait);
    }
    // The map point (tiled view coordinates) under a window point.
    Point mapPointAt(Point window) const { return stack->tiled->convertPointFromView(window, nullptr); }

    std::unique_ptr<test::MapStack> stack;
    std::shared_ptr<Hits> hits;
};

// After 0.1 s nothing is offered yet. After a further 0.5 s there are two offers, with the point
// in content coordinates.
TEST_F(ContentMapViewTest, SingleTapReachesTheMapViewOnlyOnceTheDoubleTapIntervalHasPassed)
{
    tap({100, 150}, 0.1);
    EXPECT_TRUE(hits->actions.empty()) << "a second tap may still come";
    MainLoop::main().advance(0.5);
    // Offered without the tap event, then, as nothing took it, with it.
    ASSERT_EQ(hits->actions.size(), 2u);
    EXPECT_FALSE(hits->actions[0].second);
    EXPECT_TRUE(hits->actions[1].second);
    const Point expected = stack->content->convertPointFromView({100, 150}, nullptr);
    EXPECT_NEAR(hits->actions[1].first.x, expected.x, 1e-9);
    EXPECT_NEAR(hits->actions[1].first.y, expected.y, 1e-9);
    EXPECT_EQ(hits->began, 1);
    EXPECT_EQ(hits->ended, 1);
}

TEST_F(ContentMapViewTest, DoubleTapZoomsInAboutTheTappedPoint)
{
    // A double tap doubles the zoom from 2 to 4 and keeps the map point under the finger within
    // 0.01 of where it was.
    const Point before = mapPointAt({100, 150});
    tap({100, 150});
    tap({100, 150}, 1.0);
    EXPECT_DOUBLE_EQ(stack->content->zoomScale(), 4);
    EXPECT_TRUE(hits->actions.empty()) << "a double tap is no single tap";
    const Point after = mapPointAt({100, 150});
    EXPECT_NEAR(after.x, before.x, 0.01);
    EXPECT_NEAR(after.y, before.y, 0.01);

    // At the largest zoom a double tap does nothing.
    const Point offset = stack->content->contentOffset();
    // Zoom 4 is the fixture's largest, so both the scale and the offset must stay unchanged.
    tap({200, 300});
    tap({200, 300}, 1.0);
    EXPECT_DOUBLE_EQ(stack->content->zoomScale(), 4);
    EXPECT_EQ(stack->content->contentOffset(), offset);
}

TEST_F(ContentMapViewTest, TwoFingerTapZoomsOutExceptWhileStopped)
{
    // Two fingers go down and both lift before the 1 s wait, which gives any zoom animation time
    // to finish.
    const auto twoFingerTap = [&] {
        stack->window->touchDown(0, {100, 200});
        stack->window->touchDown(1, {160, 200});
        stack->window->touchUp(0);
        stack->window->touchUp(1);
        MainLoop::main().advance(1.0);
    };
    // While recognition is stopped the tap is ignored. After continueRecognize, zoom 3 halves to
    // 1.5.
    stack->content->stopRecognize(); // as the map view does when a pinch starts
    twoFingerTap();
    EXPECT_DOUBLE_EQ(stack->content->zoomScale(), 2);
    stack->content->continueRecognize();
    stack->content->setZoomScale(3);
    twoFingerTap();
    EXPECT_DOUBLE_EQ(stack->content->zoomScale(), 1.5);
}

// Only the linear part is compared, so where a view sits does not affect the check.
void expectTransform(const AffineTransform& actual, const AffineTransform& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
}

TEST_F(ContentMapViewTest, CompassHeadingsTurnTheMapAgainstTheDevice)
{
    // The compass is on only because headings were available when this stack was built. The
    // fixture's own stack was built without them.
    HeadingSource::shared().setHeadingAvailable(true);
    test::MapStack withCompass(nullptr, 1);
    HeadingSource::shared().setHeadingAvailable(false);
    ContentMapView& content = *withCompass.content;
    ASSERT_TRUE(content.isCompassEnabled());

    struct Case {
        InterfaceOrientation orientation;
        double heading;
        double azimuth;
        double angle;
    };
    // These cases fit the angle being minus (heading + azimuth) in radians plus a turn for the
    // orientation: 0 for portrait, π upside down, −π/2 landscape right, +π/2 landscape left. For
    // example, upside down gives −π/2 + π = π/2.
    const Case cases[] = {
        {InterfaceOrientation::Portrait, 90, 0, -kPi / 2},
        {InterfaceOrientation::Portrait, 45, 45, -kPi / 2},
        {InterfaceOrientation::PortraitUpsideDown, 90, 0, kPi / 2},
        {InterfaceOrientation::LandscapeRight, 0, 0, -kPi / 2},
        {InterfaceOrientation::LandscapeLeft, 90, 0, 0},
    };
    for (const Case& c : cases) {
        Screen::setInterfaceOrientation(c.orientation);
        content.setAzimuth(c.azimuth);
        HeadingSource::shared().deliverHeading(c.heading);
        // Headings reach the map through the main loop, so the rotation changes only after it
        // runs.
        MainLoop::main().runUntilIdle();
        EXPECT_NEAR(content.rotation(), c.angle, 1e-9);
        expectTransform(content.transform(), AffineTransform::rotation(c.angle));
    }
    // Returns to portrait with no azimuth, so a heading of 90 would again aim at −π/2.
    Screen::setInterfaceOrientation(InterfaceOrientation::Portrait);
    content.setAzimuth(0);

    // A change of 0.0001 radians or less leaves the map as it is.
    content.setRotation(-kPi / 2 + 0.00005);
    // The map sits 0.00005 from the −π/2 this heading asks for, under the threshold, so its
    // rotation stays.
    HeadingSource::shared().deliverHeading(90);
    MainLoop::main().runUntilIdle();
    EXPECT_DOUBLE_EQ(content.rotation(), -kPi / 2 + 0.00005);

    // With the compass off, headings do nothing.
    content.disableCompass();
    // Rotation ends at 0 rather than at the earlier value, so it is back at 0 after the compass is
    // disabled.
    HeadingSource::shared().deliverHeading(180);
    MainLoop::main().runUntilIdle();
    EXPECT_EQ(content.rotation(), 0);
}

TEST_F(ContentMapViewTest, PinsStayUprightAndOfTheirSizeAtZoomTwoAndAQuarterTurn)
{
    // The default item view is counter-rotated and counter-scaled. `scaledOnly` keeps its own 0.3
    // turn and only gets the scale. The plain View gets no counter-transform.
    auto upright = std::make_shared<ImageItemView>();
    auto scaledOnly = std::make_shared<ImageItemView>();
    scaledOnly->setRotatable(false);
    scaledOnly->setTransform(AffineTransform::rotation(0.3));
    auto plain = std::make_shared<View>(makeRect(0, 0, 10, 10));
    for (const auto& view : {std::shared_ptr<View>(upright), std::shared_ptr<View>(scaledOnly), plain})
        stack->tiled->addSubview(view);

    // At zoom 2 the counter-scale is 1/2, and the counter-turn is −π/2 against the map's π/2.
    stack->content->setRotation(kPi / 2);
    const auto half = AffineTransform::scale(0.5, 0.5);
    expectTransform(upright->transform(), half.concat(AffineTransform::rotation(-kPi / 2)));
    // Its own turn is read back in single precision.
    expectTransform(scaledOnly->transform(), half.concat(AffineTransform::rotation(0.3)), 1e-7);
    EXPECT_TRUE(plain->transform().isIdentity());

    // Zooming keeps the counter-scale in step.
    stack->content->setZoomScale(4);
    // At zoom 4 the counter-scale becomes 1/4.
    expectTransform(upright->transform(), AffineTransform::scale(0.25, 0.25).concat(AffineTransform::rotation(-kPi / 2)));
}

// A callout-like view: kept upright, takes touches.
class Callout : public View, public ICalloutView {
public:
    explicit Callout(const Rect& frame)
        : View(frame)
    {
    }
    // Both flags true make the tiled view counter-transform this view as it does pins.
    bool rotatable() const override { return true; }
    bool scalable() const override { return true; }
};

TEST_F(ContentMapViewTest, TiledViewPassesTouchesToCalloutsReachingBeyondIt)
{
    // The tiled view spans 512 x 512; this callout hangs over its left edge.
    auto callout = std::make_shared<Callout>(makeRect(0, 0, 120, 40));
    // A 120-wide frame centred at x −10 reaches 70 points left of the tiled view's origin.
    callout->setCenter({-10, 30});
    stack->tiled->addSubview(callout);
    stack->content->setRotation(kPi / 2);
    stack->content->setPosition({0.0, 0.1});

    // The middle and two near-corner points of the callout, converted to window coordinates, must
    // hit the callout even where it lies outside the tiled view.
    for (const Point inCallout : {Point {60, 20}, Point {5, 5}, Point {115, 35}}) {
        const Point onScreen = callout->convertPointToView(inCallout, nullptr);
        EXPECT_EQ(stack->window->hitTest(onScreen, nullptr).get(), callout.get())
            << "callout point " << inCallout.x << ", " << inCallout.y;
    }
    // x 140 lies beyond the callout's 120-point width.
    const Point beside = callout->convertPointToView({140, 20}, nullptr);
    EXPECT_NE(stack->window->hitTest(beside, nullptr).get(), callout.get());
    // Without the scroll view it knows nothing of the counter-transform.
    stack->tiled->setScrollView(nullptr);
    EXPECT_NE(stack->window->hitTest(callout->convertPointToView({60, 20}, nullptr), nullptr).get(), callout.get());
}

TEST_F(ContentMapViewTest, PositionAndZoomLevels)
{
    ContentMapView& content = *stack->content;
    // At zoom 2 the detailed zoom is 2.5; a maximum zoom scale below that, 0.8 here, caps it.
    EXPECT_DOUBLE_EQ(content.detailedZoom(), 2.5);
    content.setMaximumZoomScale(0.8);
    EXPECT_DOUBLE_EQ(content.detailedZoom(), 0.8);
    content.setMaximumZoomScale(4);

    content.setPosition({0.25, 0.75});
    EXPECT_NEAR(content.position().x, 0.25, 1e-9);
    EXPECT_NEAR(content.position().y, 0.75, 1e-9);
    // Content size follows the zoom, and setContentSize does not change it.
    EXPECT_EQ(content.contentSize(), (Size {1024, 1024})); // the map at zoom 2, whatever is asked
    content.setContentSize({5, 5});
    EXPECT_EQ(content.contentSize(), (Size {1024, 1024}));

    ContentMapView empty(makeRect(0, 0, 100, 100));
    // A view built with only a frame starts centred at 0.5, 0.5.
    EXPECT_EQ(empty.position(), (Point {0.5, 0.5}));
}

} // namespace
} // namespace plexa
