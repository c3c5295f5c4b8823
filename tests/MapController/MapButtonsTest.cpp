/*
 * Tests MapButtons through a Host that mounts it the way the map view does: a 320-point window, a
 * touch-recording view underneath, insets of 6 at the top, left and right and 91 at the bottom,
 * and a Recorder as delegate. Each test changes the buttons through setters, layout passes or
 * simulated touches sent through the window. It then drains the main loop so queued actions run,
 * and checks frames, scroll offsets, selection, delegate events, colours or rendered pixels. The
 * recording view underneath shows whether a touch passed through the buttons to the map. The
 * fixture puts the main loop on its virtual clock and drains it before and after each test, so no
 * queued work carries over.
 */
#include "MapController/MapButtons.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/Layers/GradientLayer.h"
#include "Platform/UI/AlertPresenter.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/TouchRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plexa {
namespace {

// The colour the floor buttons are expected to take when no colour has been set. It is always
// compared with near, because images and renders round channel values.
const Color kDefaultGreen = Color::rgba(140 / 255.0, 200 / 255.0, 64 / 255.0);

// Compares the four channels one by one, so a colour that is close in every channel but one still
// fails. The default allowance of 0.02 is about five steps of an 8-bit channel.
bool near(const Color& a, const Color& b, double tolerance = 0.02)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
        && std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// The one colour a background image shows, read in its middle.
Color colourOf(const std::shared_ptr<Image>& image)
{
    // A null image gives clear. Its alpha of 0 then fails any near comparison with an opaque
    // expected colour, so a missing image shows up as a failure rather than a crash.
    return image ? image->colorAt(image->pixelWidth() / 2, image->pixelHeight() / 2) : Color::clear();
}

// What the map view would be: it notes what reaches it.
class Recorder : public MapButtonsDelegate {
public:
    // Passing false builds a delegate that declines floor picks, which lets a test check that the
    // buttons ask before they call didFloorSelected.
    explicit Recorder(bool handlesFloors = true)
        : handlesFloors(handlesFloors)
    {
    }
    // The buttons consult this before reporting a floor, so returning false must leave events
    // empty even after a tap on a floor button.
    bool respondsToDidFloorSelected() const override { return handlesFloors; }
    void didFloorSelected(int32_t level) override { events.push_back("floor " + std::to_string(level)); }
    void didZoomIn() override { events.push_back("zoom in"); }
    void didZoomOut() override { events.push_back("zoom out"); }

    bool handlesFloors;
    // Every report, in arrival order, as text such as "floor 3" or "zoom in", so a test can
    // compare the whole history with one vector.
    std::vector<std::string> events;
};

// The buttons as the map view sets them up: over the whole window, insets (6, 6, 91, 6),
// above the map, with a delegate.
struct Host {
    // With the defaults, the inset area is 480 - 6 - 91 = 383 points high. Most layout
    // expectations below start from that height.
    explicit Host(int32_t floors = 3, double height = 480)
        : window(std::make_shared<Window>(Rect {{0, 0}, {320, height}}))
        , map(std::make_shared<test::TouchRecorder>(window->bounds()))
        , buttons(std::make_shared<MapButtons>(window->bounds()))
        , delegate(std::make_shared<Recorder>())
    {
        // The map is added first so the buttons lie above it. A touch the buttons do not claim in
        // pointInside therefore falls through to the map and raises map->began.
        window->addSubview(map);
        window->addSubview(buttons);
        buttons->setInsets({6, 6, 91, 6});
        buttons->setDelegate(delegate);
        // The floor count is set after the insets and delegate, and a single layoutIfNeeded then
        // settles every frame before the test reads them.
        buttons->setFloorCount(floors);
        window->layoutIfNeeded();
    }

    // Sends one touch down and up at the same point with no movement, which is a tap rather than a
    // drag.
    void tap(Point at)
    {
        window->touchDown(0, at);
        window->touchUp(0);
        // Tap handling can finish on the main loop. Draining it before returning lets callers
        // check delegate events and selection at once.
        MainLoop::main().runUntilIdle();
    }
    // Converting to a null view gives window coordinates, the space that touches and snapshots
    // use.
    static Rect inWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }
    static Point centreOf(const View& view)
    {
        const Rect r = inWindow(view);
        return {r.midX(), r.midY()};
    }
    // Finds a floor button by its tag, which is its level. It returns null when no button has that
    // level, for example after a count of zero.
    std::shared_ptr<Button> floorButton(int32_t level) const
    {
        for (const auto& button : buttons->floorButtonArray())
            if (button->tag() == level)
                return button;
        return nullptr;
    }
    // Lists the levels of the selected buttons in array order, so a result of {1} means exactly
    // one button, level 1, is selected.
    std::vector<int> selectedLevels() const
    {
        std::vector<int> levels;
        for (const auto& button : buttons->floorButtonArray())
            if (button->isSelected())
                levels.push_back(button->tag());
        return levels;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<test::TouchRecorder> map;
    std::shared_ptr<MapButtons> buttons;
    std::shared_ptr<Recorder> delegate;
};

class MapButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock makes timed work such as animations run as soon as the loop is
        // drained, not on wall time. The drain clears anything left by earlier tests.
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
    }
    // Runs whatever the test queued last, so it cannot fire during the next test.
    void TearDown() override { MainLoop::main().runUntilIdle(); }
};

using MapButtonsLayout = MapButtonsTest;
using MapButtonsFloors = MapButtonsTest;
using MapButtonsZoom = MapButtonsTest;
using MapButtonsTouches = MapButtonsTest;
using MapButtonsStyle = MapButtonsTest;
using MapButtonsLabels = MapButtonsTest;
using MapButtonsGradient = MapButtonsTest;
using MapButtonsDrawing = MapButtonsTest;
using MapButtonsLifetime = MapButtonsTest;

// ---- Layout ----

TEST_F(MapButtonsLayout, ColumnIsCentredInTheInsetAreaWithAGapAbove172Points)
{
    // A 320-point wide window: the column's right edge stands 6 + 6 + 6 points in.
    const struct {
        const char* name;
        double windowHeight;
        int32_t floors;
        Rect selector, zoomIn, zoomOut;
        bool selectorShown;
        // Scroll offset along y; for 20 floors it is content 700 minus the selector height, which
        // shows the lowest floors.
        double offset; // of the floor scroller
    } cases[] = {
        {"area of 172: no gap", 269, 2, makeRect(269, 22, 33, 70), makeRect(269, 92, 33, 35),
            makeRect(269, 127, 33, 35), true, 0},
        {"area of 173: a gap of 32", 270, 2, makeRect(269, 6.5, 33, 70), makeRect(269, 108.5, 33, 35),
            makeRect(269, 143.5, 33, 35), true, 0},
        {"three floors", 480, 3, makeRect(269, 94, 33, 105), makeRect(269, 231, 33, 35), makeRect(269, 266, 33, 35),
            true, 0},
        {"one floor: no selector", 480, 1, makeRect(269, 129, 33, 35), makeRect(269, 196, 33, 35),
            makeRect(269, 231, 33, 35), false, 0},
        {"many floors: clipped, lowest shown", 480, 20, makeRect(269, 6, 33, 281), makeRect(269, 319, 33, 35),
            makeRect(269, 354, 33, 35), true, 700 - 281},
        {"many floors in a low area", 269, 20, makeRect(269, 6, 33, 102), makeRect(269, 108, 33, 35),
            makeRect(269, 143, 33, 35), true, 700 - 102},
    };
    // Worked example, "three floors": the area is 383, and the column is 105 of selector, a 32 gap
    // and 70 of zoom buttons, 207 in all. It is centred at 6 + (383 - 207) / 2 = 94, and zoom in
    // sits at 94 + 105 + 32 = 231. With a 172-point area the gap is dropped: 6 + (172 - 140) / 2 =
    // 22.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.floors, c.windowHeight);
        const auto& b = *host.buttons;
        // With 20 floors the selector takes what is left: 383 - 32 - 70 = 281 in the tall window,
        // and 172 - 70 = 102 in the low one, where there is no gap.
        EXPECT_EQ(b.floorScrollerMask()->frame(), c.selector);
        // The scroller fills its mask view, so clipping and fading happen at the mask's bounds.
        EXPECT_EQ(b.floorScroller()->frame(), (Rect {{0, 0}, c.selector.size}));
        EXPECT_EQ(b.zoomInButton()->frame(), c.zoomIn);
        EXPECT_EQ(b.zoomOutButton()->frame(), c.zoomOut);
        EXPECT_EQ(b.floorScrollerMask()->isHidden(), !c.selectorShown);
        // The content is 35 points per floor, so 20 floors give 700 points even though the buttons
        // overlap.
        EXPECT_EQ(b.floorScroller()->contentSize(), (Size {33, c.floors * 35.0}));
        EXPECT_EQ(b.floorScroller()->contentOffset().y, c.offset);
        // Level 1, the bottom button, lies in the part of the scroller that shows.
        const Rect lowest = host.floorButton(1)->frame();
        EXPECT_GE(lowest.minY(), c.offset);
        EXPECT_LE(lowest.maxY(), c.offset + c.selector.height());
    }
}

TEST_F(MapButtonsLayout, ChangeOfHeightScrollsToTheLowestFloorsAndNothingElseDoes)
{
    // Twenty floors overflow the selector, so the content offset has room to move and any reset to
    // the lowest floors would show.
    Host host(20);
    auto& scroller = *host.buttons->floorScroller();
    scroller.setContentOffset({0, 100}); // the user looked at higher floors
    // A layout pass with no change of size must keep the offset the user scrolled to.
    host.buttons->setNeedsLayout();
    host.window->layoutIfNeeded();
    EXPECT_EQ(scroller.contentOffset().y, 100) << "the same height keeps the user's scroll";
    // Setting the same insets again counts as no change either.
    host.buttons->setInsets({6, 6, 91, 6});
    host.window->layoutIfNeeded();
    EXPECT_EQ(scroller.contentOffset().y, 100);

    const struct {
        const char* name;
        std::function<void(MapButtons&)> change;
        double selectorHeight;
    } changes[] = {
        // h = 400 - 97 = 303: 303 - 32 - 70 = 201.
        {"a lower view", [](MapButtons& b) { b.setFrame(makeRect(0, 0, 320, 400)); }, 201},
        // h = 480 - 156 = 324: 324 - 32 - 70 = 222.
        {"a larger bottom inset", [](MapButtons& b) {
             b.setFrame(makeRect(0, 0, 320, 480));
             b.setInsets({6, 6, 150, 6});
         },
            222},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        // The offset is put back to the top first, so an end offset of 700 minus the height proves
        // that layout scrolled to the lowest floors.
        scroller.setContentOffset({0, 0});
        c.change(*host.buttons);
        host.window->layoutIfNeeded();
        EXPECT_EQ(host.buttons->floorScrollerMask()->frame().height(), c.selectorHeight);
        // Worked example, "a lower view": 700 - 201 = 499. The scroller ends at its bottom, where
        // level 1 lies.
        EXPECT_EQ(scroller.contentOffset().y, 700 - c.selectorHeight);
    }
}

// Buttons are placed every 34 points but are 35 high, so neighbouring borders share one point. The
// array runs from the highest level down.
TEST_F(MapButtonsLayout, FloorButtonsOverlapByOnePointHighestOnTop)
{
    Host host(3);
    const auto& array = host.buttons->floorButtonArray();
    ASSERT_EQ(array.size(), 3u);
    const struct {
        int32_t level;
        Rect frame;
    } cases[] = {{3, makeRect(0, 0, 33, 35)}, {2, makeRect(0, 34, 33, 35)}, {1, makeRect(0, 68, 33, 35)}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].level);
        EXPECT_EQ(array[i]->tag(), cases[i].level);
        EXPECT_EQ(array[i]->currentTitle(), std::to_string(cases[i].level));
        EXPECT_EQ(array[i]->frame(), cases[i].frame);
        // Each button draws its own 2-point border, so the one-point overlap keeps the borders
        // between neighbours from doubling in width.
        EXPECT_EQ(array[i]->layer()->borderWidth(), 2.0);
        EXPECT_EQ(array[i]->superview(), host.buttons->floorScroller());
    }
    // Only the ends are cut to rounded corners.
    EXPECT_TRUE(array[0]->layer()->mask());
    // Middle buttons have no mask, so their corners stay square.
    EXPECT_FALSE(array[1]->layer()->mask());
    EXPECT_TRUE(array[2]->layer()->mask());
    // A fresh set of buttons starts with level 1 selected.
    EXPECT_EQ(host.selectedLevels(), std::vector<int> {1});

    // A single floor's button is the top one and is not selected.
    host.buttons->setFloorCount(1);
    ASSERT_EQ(host.buttons->floorButtonArray().size(), 1u);
    EXPECT_TRUE(host.selectedLevels().empty());
    // Counts that make no building build no button, or a bounded number of them.
    host.buttons->setFloorCount(-4);
    // A negative count clears both the array and the scroller's subviews, and the next layout
    // hides the selector.
    EXPECT_TRUE(host.buttons->floorButtonArray().empty());
    EXPECT_TRUE(host.buttons->floorScroller()->subviews().empty());
    host.window->layoutIfNeeded();
    EXPECT_TRUE(host.buttons->floorScrollerMask()->isHidden());
    // The count is clamped, so a huge request cannot build an unbounded number of views. The array
    // still matches the stored count one for one.
    host.buttons->setFloorCount(INT32_MAX);
    EXPECT_LT(host.buttons->floorCount(), 100000);
    EXPECT_EQ(host.buttons->floorButtonArray().size(), size_t(host.buttons->floorCount()));
}

TEST_F(MapButtonsLayout, LeftAndRightPutsTheSelectorAtTheLeftInset)
{
    Host host(3);
    host.buttons->layoutButtonsLeftAndRight();
    // h = 383: the selector (105 high) and the pair of zoom buttons centred on 6 + 191.5.
    EXPECT_EQ(host.buttons->floorScrollerMask()->frame(), makeRect(6, 145, 33, 105));
    // The 70-point zoom pair is centred on its own at 6 + (383 - 70) / 2 = 162.5 and stays at the
    // right edge, x 269.
    EXPECT_EQ(host.buttons->zoomInButton()->frame(), makeRect(269, 162.5, 33, 35));
    EXPECT_EQ(host.buttons->zoomOutButton()->frame(), makeRect(269, 197.5, 33, 35));
}

// ---- Floor taps ----

TEST_F(MapButtonsFloors, TapReportsTheLevelOnceAndMovesTheSelection)
{
    Host host(3);
    // Level 3 is the top button, drawn over level 2's top point, so its centre is unambiguous.
    host.tap(Host::centreOf(*host.floorButton(3)));
    EXPECT_EQ(host.delegate->events, std::vector<std::string> {"floor 3"});
    EXPECT_EQ(host.selectedLevels(), std::vector<int> {3});
    // After the tap ends, the button is selected but no longer highlighted.
    EXPECT_FALSE(host.floorButton(3)->isHighlighted());

    host.tap(Host::centreOf(*host.floorButton(3)));
    // Tapping the floor that is already selected calls no delegate method, so repeat taps do not
    // reload the same floor.
    EXPECT_EQ(host.delegate->events, std::vector<std::string> {"floor 3"}) << "the selected floor reports nothing";

    host.tap(Host::centreOf(*host.floorButton(2)));
    EXPECT_EQ(host.delegate->events, (std::vector<std::string> {"floor 3", "floor 2"}));
    EXPECT_EQ(host.selectedLevels(), std::vector<int> {2});
    // No floor tap leaked through to the map underneath.
    EXPECT_EQ(host.map->began, 0);
}

TEST_F(MapButtonsFloors, WithoutADelegateThatTakesFloorPicksTheSelectionStays)
{
    const struct {
        const char* name;
        std::function<void(Host&)> setUp;
        bool delegateLeft;
    } cases[] = {
        {"delegate does not handle floor picks",
            [](Host& h) {
                // Host::delegate is replaced too, so the events checked below belong to the
                // recorder that is actually attached.
                h.delegate = std::make_shared<Recorder>(false);
                h.buttons->setDelegate(h.delegate);
            },
            true},
        {"no delegate", [](Host& h) { h.buttons->setDelegate(nullptr); }, false},
        // Held weakly: one that nobody else holds is gone at once.
        {"delegate gone", [](Host& h) { h.buttons->setDelegate(std::make_shared<Recorder>()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(3);
        c.setUp(host);
        // In "delegate gone" the temporary Recorder has no owner once the statement ends, so
        // delegate() reads as null.
        EXPECT_EQ(host.buttons->delegate() != nullptr, c.delegateLeft);
        host.tap(Host::centreOf(*host.floorButton(3)));
        // With no willing delegate, the tap changes nothing: level 1 stays the only selected
        // floor.
        EXPECT_TRUE(host.delegate->events.empty());
        EXPECT_EQ(host.selectedLevels(), std::vector<int> {1});
        EXPECT_EQ(host.map->began, 0) << "the tap still belonged to the selector";
    }
}

// ---- Zoom taps ----

TEST_F(MapButtonsZoom, OnlyEnabledButtonsReportTaps)
{
    Host host;
    const Point zoomIn = Host::centreOf(*host.buttons->zoomInButton());
    const Point zoomOut = Host::centreOf(*host.buttons->zoomOutButton());
    host.tap(zoomIn);
    host.tap(zoomOut);
    // Each enabled zoom button reports one event per tap, in tap order.
    EXPECT_EQ(host.delegate->events, (std::vector<std::string> {"zoom in", "zoom out"}));

    host.buttons->setZoomOutButtonEnabled(false);
    host.buttons->setZoomInButtonEnabled(true);
    EXPECT_FALSE(host.buttons->zoomOutButtonEnabled());
    EXPECT_TRUE(host.buttons->zoomInButtonEnabled());
    // A tap on a disabled button adds nothing, and the next tap shows the order is unaffected.
    host.tap(zoomOut);
    host.tap(zoomIn);
    EXPECT_EQ(host.delegate->events, (std::vector<std::string> {"zoom in", "zoom out", "zoom in"}));

    host.buttons->setZoomInButtonEnabled(false);
    host.buttons->setZoomOutButtonEnabled(true);
    host.tap(zoomIn);
    host.tap(zoomOut);
    EXPECT_EQ(host.delegate->events, (std::vector<std::string> {"zoom in", "zoom out", "zoom in", "zoom out"}));

    // Called without a touch, a disabled button reports nothing either.
    TapGestureRecognizer recognizer;
    // Zoom in has been disabled since the setter above. Calling its handler directly, with a fresh
    // recognizer, still reports nothing, so the enabled check happens inside the handler and not
    // only in touch delivery.
    host.buttons->zoomInTap(recognizer);
    EXPECT_EQ(host.delegate->events.size(), 4u);
}

// ---- Touches that pass ----

TEST_F(MapButtonsTouches, OnlyShownControlsTakeTouches)
{
    const struct {
        const char* name;
        std::function<void(MapButtons&)> setUp;
        std::function<Point(const MapButtons&)> where;
        bool taken;
    } cases[] = {
        {"beside the column", {}, [](const MapButtons&) { return Point {100, 100}; }, false},
        {"in the gap under the selector", {},
            [](const MapButtons& b) {
                const Rect s = b.floorScrollerMask()->frame();
                // Sixteen points below the selector falls in the middle of the 32-point gap, which
                // belongs to no control.
                return Point {s.midX(), s.maxY() + 16};
            },
            false},
        {"under the zoom buttons", {},
            [](const MapButtons& b) {
                const Rect z = b.zoomOutButton()->frame();
                // Five points below zoom out is inside the inset area but under the column.
                return Point {z.midX(), z.maxY() + 5};
            },
            false},
        {"on the selector", {}, [](const MapButtons& b) { return Host::centreOf(*b.floorScrollerMask()); }, true},
        {"on the zoom-in button", {}, [](const MapButtons& b) { return Host::centreOf(*b.zoomInButton()); },
            true},
        {"on a hidden selector", [](MapButtons& b) { b.setFloorButtonsHidden(true); },
            [](const MapButtons& b) { return Host::centreOf(*b.floorScrollerMask()); }, false},
        {"on the selector of a single floor", [](MapButtons& b) { b.setFloorCount(1); },
            [](const MapButtons& b) { return Host::centreOf(*b.floorScrollerMask()); }, false},
        {"on hidden zoom buttons", [](MapButtons& b) { b.setZoomButtonsHidden(true); },
            [](const MapButtons& b) { return Host::centreOf(*b.zoomOutButton()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(3);
        // Cases with no setUp leave the std::function empty, so it is tested before the call.
        if (c.setUp)
            c.setUp(*host.buttons);
        host.window->layoutIfNeeded();
        const Point at = c.where(*host.buttons);
        // pointInside takes the buttons' own coordinates, hence the conversion from the window. A
        // point it rejects lets the window hit-test the map instead.
        EXPECT_EQ(host.buttons->pointInside(host.buttons->convertPointFromView(at, nullptr), nullptr), c.taken);
        host.tap(at);
        // A passed touch starts exactly one touch on the map, and a taken one starts none.
        EXPECT_EQ(host.map->began, c.taken ? 0 : 1);
        if (!c.taken) {
            // A touch that passes through must also not reach any delegate method.
            EXPECT_TRUE(host.delegate->events.empty());
        }
    }
}

TEST_F(MapButtonsTouches, HiddenStatesAreKept)
{
    Host host(3);
    host.buttons->setZoomButtonsHidden(true);
    host.buttons->setFloorButtonsHidden(true);
    // The hidden flags read back as set, and both zoom buttons follow the one flag.
    EXPECT_TRUE(host.buttons->zoomButtonsAreHidden());
    EXPECT_TRUE(host.buttons->zoomInButton()->isHidden());
    EXPECT_TRUE(host.buttons->zoomOutButton()->isHidden());
    EXPECT_TRUE(host.buttons->floorButtonsHidden());
    // A new floor count does not bring a selector back that the host hid.
    host.buttons->setFloorCount(5);
    // Rebuilding the floor buttons must not unhide a selector the host asked to hide, even with a
    // count that would show it.
    EXPECT_TRUE(host.buttons->floorScrollerMask()->isHidden());
    host.buttons->setFloorButtonsHidden(false);
    EXPECT_FALSE(host.buttons->floorScrollerMask()->isHidden());
    host.buttons->setZoomButtonsHidden(false);
    EXPECT_FALSE(host.buttons->zoomInButton()->isHidden());
}

// ---- Styling ----

TEST_F(MapButtonsStyle, DefaultsAreGreenWithWhiteTitles)
{
    Host host(3);
    // No state, including the plain 0, has a floor colour until one is set; the defaults are not
    // stored as per-state colours.
    for (const unsigned state : {0u, 1u, 2u, 4u}) {
        EXPECT_FALSE(host.buttons->floorSelectorBackgroundColorForState(state));
        EXPECT_FALSE(host.buttons->floorSelectorTextColorForState(state));
    }
    // A colour image is 33 by 35, the size of one button, and filled edge to edge, as the two
    // opposite corner pixels show.
    const auto image = MapButtons::imageWithColor(kDefaultGreen);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size {33, 35}));
    EXPECT_TRUE(near(image->colorAt(0, 0), kDefaultGreen));
    EXPECT_TRUE(near(image->colorAt(32, 34), kDefaultGreen));

    for (const auto& button : host.buttons->floorButtonArray()) {
        SCOPED_TRACE(button->tag());
        EXPECT_TRUE(near(button->layer()->borderColor(), kDefaultGreen));
        EXPECT_TRUE(near(colourOf(button->backgroundImageForState(Button::Normal)), kDefaultGreen));
        // The selected face is the normal colour at half alpha, which lets the map show through
        // the chosen floor.
        EXPECT_TRUE(near(colourOf(button->backgroundImageForState(Button::Selected)), kDefaultGreen.withAlpha(0.5)));
        // No highlighted colour: a pressed button looks as it did.
        EXPECT_EQ(button->backgroundImageForState(Button::Highlighted),
            button->backgroundImageForState(Button::Normal));
        EXPECT_EQ(button->titleColorForState(Button::Normal), Color::white());
        EXPECT_EQ(button->titleColorForState(Button::Selected), Color::white());
    }
}

TEST_F(MapButtonsStyle, PerStateColoursReachEveryButtonAlsoAfterARebuild)
{
    Host host(3);
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1), yellow = Color::rgba(1, 1, 0),
                black = Color::black(), green = Color::rgba(0, 1, 0), grey = Color::rgba(0.5, 0.5, 0.5);

    // The selected background follows a new normal one until it has its own.
    host.buttons->setFloorSelectorBackgroundColor(red, Button::Normal);
    // Setting only the normal background also recolours the borders, and the selected image
    // derives from it at half alpha.
    for (const auto& button : host.buttons->floorButtonArray()) {
        EXPECT_TRUE(near(button->layer()->borderColor(), red));
        EXPECT_TRUE(near(colourOf(button->backgroundImageForState(Button::Selected)), red.withAlpha(0.5)));
    }

    const struct {
        unsigned state;
        Color background, text;
    } cases[] = {
        {Button::Normal, red, black},
        {Button::Highlighted, yellow, green},
        {Button::Selected, blue, grey},
    };
    for (const auto& c : cases) {
        // Background and text are set per state, each pair after the other, for the three states
        // that are kept.
        host.buttons->setFloorSelectorBackgroundColor(c.background, c.state);
        host.buttons->setFloorSelectorTextColor(c.text, c.state);
    }
    // States other than these three are not kept.
    for (const unsigned state : {unsigned(Button::Disabled), unsigned(Button::Selected | Button::Highlighted)}) {
        host.buttons->setFloorSelectorBackgroundColor(Color::rgba(1, 0, 1), state);
        host.buttons->setFloorSelectorTextColor(Color::rgba(1, 0, 1), state);
        // Disabled and a combined selected-and-highlighted state are dropped, so the getters still
        // return nothing for them.
        EXPECT_FALSE(host.buttons->floorSelectorBackgroundColorForState(state));
        EXPECT_FALSE(host.buttons->floorSelectorTextColorForState(state));
    }

    // Changing the count rebuilds the buttons: counts 3 and then 4 check that the stored colours
    // reach new buttons as well as existing ones.
    for (const int32_t floors : {3, 4}) {
        SCOPED_TRACE(floors);
        host.buttons->setFloorCount(floors);
        ASSERT_EQ(host.buttons->floorButtonArray().size(), size_t(floors));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.state);
            EXPECT_EQ(host.buttons->floorSelectorBackgroundColorForState(c.state), c.background);
            EXPECT_EQ(host.buttons->floorSelectorTextColorForState(c.state), c.text);
            for (const auto& button : host.buttons->floorButtonArray()) {
                EXPECT_TRUE(near(colourOf(button->backgroundImageForState(c.state)), c.background));
                EXPECT_EQ(button->titleColorForState(c.state), c.text);
                // The border follows the normal background, red, whatever colour is set for the
                // other states.
                EXPECT_TRUE(near(button->layer()->borderColor(), red));
            }
        }
        for (const auto& button : host.buttons->floorButtonArray())
            EXPECT_TRUE(near(colourOf(button->backgroundImageForState(Button::Disabled)), red));
    }

    // Taking a colour away brings the default back.
    host.buttons->setFloorSelectorBackgroundColor(std::nullopt, Button::Highlighted);
    host.buttons->setFloorSelectorTextColor(std::nullopt, Button::Normal);
    for (const auto& button : host.buttons->floorButtonArray()) {
        // Without its own colour, the highlighted background falls back to the normal red again.
        EXPECT_TRUE(near(colourOf(button->backgroundImageForState(Button::Highlighted)), red));
        // Text colour falls back to white, the default, not to any other state's colour.
        EXPECT_EQ(button->titleColorForState(Button::Normal), Color::white());
    }
}

TEST_F(MapButtonsStyle, ZoomButtonsShowDefaultOrCustomImagesPerState)
{
    Host host;
    // The default icons come from the shared cache at the screen scale, so equality checks the
    // exact same image object.
    auto& cache = ImageCache::shared();
    const auto custom = MapButtons::imageWithColor(Color::rgba(0, 0, 1));
    const struct {
        const char* name;
        std::shared_ptr<Button> button;
        std::function<std::shared_ptr<Image>(unsigned)> get;
        std::function<void(std::shared_ptr<Image>, unsigned)> set;
        std::shared_ptr<Image> normal, disabled;
    } cases[] = {
        {"zoom in", host.buttons->zoomInButton(),
            [&](unsigned s) { return host.buttons->zoomInButtonImageForState(s); },
            [&](std::shared_ptr<Image> i, unsigned s) { host.buttons->setZoomInButtonImage(i, s); },
            cache.imageNamed("PlexaResources.bundle/Resources/Plus-Icon.png", Screen::mainScale()),
            cache.imageNamed("PlexaResources.bundle/Resources/Plus-Icon-disabled.png", Screen::mainScale())},
        {"zoom out", host.buttons->zoomOutButton(),
            [&](unsigned s) { return host.buttons->zoomOutButtonImageForState(s); },
            [&](std::shared_ptr<Image> i, unsigned s) { host.buttons->setZoomOutButtonImage(i, s); },
            cache.imageNamed("PlexaResources.bundle/Resources/Minus-Icon.png", Screen::mainScale()),
            cache.imageNamed("PlexaResources.bundle/Resources/Minus-Icon-disabled.png", Screen::mainScale())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.normal);
        ASSERT_TRUE(c.disabled);
        // Icons scale to fit the button while keeping their aspect ratio.
        EXPECT_EQ(c.button->imageView()->contentMode(), ImageView::ContentMode::ScaleAspectFit);
        EXPECT_EQ(c.get(Button::Normal), c.normal);
        EXPECT_EQ(c.get(Button::Disabled), c.disabled);
        // Highlighted has no default icon of its own, so it reports the normal one.
        EXPECT_EQ(c.get(Button::Highlighted), c.normal);

        c.set(custom, Button::Highlighted);
        EXPECT_EQ(c.get(Button::Highlighted), custom);
        EXPECT_EQ(c.get(Button::Normal), c.normal);
        // Setting null removes the state's own image, and the getter falls back again.
        c.set(nullptr, Button::Highlighted);
        EXPECT_EQ(c.get(Button::Highlighted), c.normal) << "no image of its own";

        for (const unsigned state : {unsigned(Button::Normal), unsigned(Button::Disabled)}) {
            c.set(custom, state);
            EXPECT_EQ(c.get(state), custom);
        }
        // A disabled button shows its disabled image, here the custom one.
        c.button->setEnabled(false);
        EXPECT_EQ(c.button->currentImage(), custom);
        c.set(nullptr, Button::Disabled);
        // Clearing the custom disabled image restores the default disabled icon, not the normal
        // one.
        EXPECT_EQ(c.button->currentImage(), c.disabled);
        c.set(nullptr, Button::Normal);
        EXPECT_EQ(c.get(Button::Normal), c.normal);
        // Re-enabled so the next case, and the shared cache images, start from a clean button.
        c.button->setEnabled(true);
    }
}

// ---- Labels ----

TEST_F(MapButtonsLabels, FirstLabelIsLevelOneAtTheBottom)
{
    Host host(3);
    // Labels run from level 1 upward, so "G" is level 1.
    host.buttons->customFloorNumbers({"G", "1st", "2nd"});
    std::vector<std::string> titles;
    std::vector<int> tags;
    for (const auto& button : host.buttons->floorButtonArray()) {
        titles.push_back(button->currentTitle());
        tags.push_back(button->tag());
    }
    // The array runs top down, so the titles appear in reverse label order while the tags keep
    // their levels.
    EXPECT_EQ(titles, (std::vector<std::string> {"2nd", "1st", "G"}));
    EXPECT_EQ(tags, (std::vector<int> {3, 2, 1}));
    EXPECT_EQ(host.selectedLevels(), std::vector<int> {1});
    // Relabelling replaces the scroller's subviews instead of adding to them.
    EXPECT_EQ(host.buttons->floorScroller()->subviews().size(), 3u) << "the old buttons are gone";

    // A labelled button still reports its level.
    host.window->layoutIfNeeded();
    // Layout first, so the new buttons have frames before a touch hit-tests them.
    host.tap(Host::centreOf(*host.floorButton(3)));
    EXPECT_EQ(host.delegate->events, std::vector<std::string> {"floor 3"});
}

TEST_F(MapButtonsLabels, CountMismatchShowsTheAlertAndLeavesNoButtons)
{
    auto& alerts = AlertPresenter::shared();
    // Empty, short and long lists each differ from the three floors.
    const std::vector<std::string> wrongLists[] = {{}, {"G", "1st"}, {"G", "1st", "2nd", "3rd"}};
    for (const auto& labels : wrongLists) {
        SCOPED_TRACE(labels.size());
        Host host(3);
        // The presenter is shared, so each case clears what earlier cases left.
        alerts.clearShownAlerts();
        // Captures stderr, where the mismatch may also write text, and discards it to keep test
        // output quiet.
        testing::internal::CaptureStderr();
        host.buttons->customFloorNumbers(labels);
        testing::internal::GetCapturedStderr();
        const auto shown = alerts.shownAlerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].message,
            "Please check your floorArray, floorArray.count must be consistent with the actual floor levels, and "
            "must be in ascending order.");
        EXPECT_EQ(shown[0].buttons, std::vector<std::string> {"OK"});
        // A failed relabel leaves no floor buttons at all rather than a partial set.
        EXPECT_TRUE(host.buttons->floorButtonArray().empty());
        EXPECT_TRUE(host.buttons->floorScroller()->subviews().empty());

        // A matching list brings the buttons back.
        host.buttons->customFloorNumbers({"A", "B", "C"});
        EXPECT_EQ(host.buttons->floorButtonArray().size(), 3u);
        // A matching list brings the buttons back without raising another alert.
        EXPECT_EQ(alerts.shownAlerts().size(), 1u);
    }
    // Leaves the shared presenter empty for tests that run later.
    alerts.clearShownAlerts();
}

// ---- Fading ends ----

TEST_F(MapButtonsGradient, EachEndFadesWithTheFloorsHiddenBeyondIt)
{
    // Twenty floors: a selector of 281 points over 700 points of buttons, so the offset
    // runs from 0 to 419.
    const struct {
        const char* name;
        int32_t floors;
        std::optional<double> offset; // none: as laid out
        float top, bottom;
    } cases[] = {
        {"as laid out: at the bottom", 20, std::nullopt, 0.1f, 0.0f},
        {"at the top", 20, 0.0, 0.0f, 0.1f},
        {"3 points from the top", 20, 3.0, 0.0877382680773735f, 0.1f},
        {"in the middle", 20, 200.0, 0.1f, 0.1f},
        {"2 points from the bottom", 20, 417.0, 0.1f, 0.07928047329187393f},
        {"all floors show", 3, std::nullopt, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.floors);
        // Cases without an offset keep the layout's own scroll, which is the lowest floors.
        if (c.offset)
            host.buttons->floorScroller()->setContentOffset({0, *c.offset});
        // The fade is a gradient layer set as the mask of the selector's mask view.
        const auto mask = std::dynamic_pointer_cast<GradientLayer>(host.buttons->floorScrollerMask()->layer()->mask());
        ASSERT_TRUE(mask);
        // The gradient covers exactly the visible selector.
        EXPECT_EQ(mask->frame(), host.buttons->floorScrollerMask()->bounds());
        // Clear at both ends and black in between: content shows fully in the middle and fades out
        // at each end.
        EXPECT_EQ(mask->colors(),
            (std::vector<Color> {Color::clear(), Color::black(), Color::black(), Color::clear()}));
        ASSERT_TRUE(mask->locations());
        // Expected stops pass through float, so they match float-precision stops exactly under
        // EXPECT_EQ.
        const std::vector<double> expected {0.0, c.top, float(1.0 - c.bottom), 1.0};
        EXPECT_EQ(*mask->locations(), expected);
    }
}

TEST_F(MapButtonsGradient, DraggingTheSelectorFadesBothEnds)
{
    Host host(20);
    const Point start = Host::centreOf(*host.buttons->floorScrollerMask());
    // The drag starts in the selector, so the scroller, not the map, should take it.
    host.window->touchDown(0, start);
    // Ten moves of 10 points drag 100 points downward, which scrolls from offset 419 back towards
    // the top.
    for (int step = 1; step <= 10; ++step)
        host.window->touchMove(0, {start.x, start.y + 10 * step});
    host.window->touchUp(0);
    MainLoop::main().runUntilIdle();
    const double offset = host.buttons->floorScroller()->contentOffset().y;
    // Stopping well away from both ends means both fades must be at full width.
    ASSERT_LT(offset, 419 - 50) << "the drag scrolled towards the higher floors";
    ASSERT_GT(offset, 5);
    const auto mask = std::dynamic_pointer_cast<GradientLayer>(host.buttons->floorScrollerMask()->layer()->mask());
    ASSERT_TRUE(mask && mask->locations());
    // Both stops at 0.1 from each end: more floors are hidden above and below.
    EXPECT_EQ(*mask->locations(), (std::vector<double> {0.0, 0.1f, 0.9f, 1.0}));
    // A drag is not a floor pick and does not reach the map.
    EXPECT_TRUE(host.delegate->events.empty()) << "a drag is not a floor pick";
    EXPECT_EQ(host.map->began, 0);
}

// ---- Drawing ----

TEST_F(MapButtonsDrawing, SelectorAndZoomButtonsDraw)
{
    Host host(3);
    const Color background = Color::rgba(0, 0, 1);
    host.window->setBackgroundColor(background);
    // Zoom out is disabled so its glyph draws in the disabled colour checked below.
    host.buttons->setZoomOutButtonEnabled(false);
    const auto image = host.window->snapshot(1);
    ASSERT_TRUE(image);
    // Offsets are from the view's top-left corner in window coordinates, truncated to whole pixels
    // of the snapshot.
    const auto pixel = [&](const View& view, double dx, double dy) {
        const Rect r = Host::inWindow(view);
        return image->colorAt(int(r.minX() + dx), int(r.minY() + dy));
    };
    const Color glyph = Color::rgba(0x4A / 255.0, 0x50 / 255.0, 0x58 / 255.0);
    const Color disabledGlyph = Color::rgba(0xC3 / 255.0, 0xC7 / 255.0, 0xCD / 255.0);
    // The selected face is green at half alpha over the blue window, so each channel is half the
    // green, plus half of the blue's 1 in the blue channel.
    const Color halfGreen = Color::rgba(kDefaultGreen.red / 2, kDefaultGreen.green / 2, kDefaultGreen.blue / 2 + 0.5);
    const struct {
        const char* name;
        const View& view;
        Point at;
        Color expected;
    } cases[] = {
        {"floor 3, unselected", *host.floorButton(3), {5, 8}, kDefaultGreen},
        {"floor 3's border", *host.floorButton(3), {0.5, 17}, kDefaultGreen},
        {"floor 1, selected: half-transparent green", *host.floorButton(1), {5, 17}, halfGreen},
        {"floor 1's border is opaque", *host.floorButton(1), {0.5, 17}, kDefaultGreen},
        {"zoom in's face", *host.buttons->zoomInButton(), {5, 8}, Color::white()},
        {"zoom in's plus, upright bar", *host.buttons->zoomInButton(), {16.5, 12.5}, glyph},
        {"zoom out's minus, disabled", *host.buttons->zoomOutButton(), {12.5, 17.5}, disabledGlyph},
        {"zoom out has no upright bar", *host.buttons->zoomOutButton(), {16.5, 12.5}, Color::white()},
        {"beside the column", *host.buttons->zoomInButton(), {-10, 17}, background},
    };
    // The wider 0.05 allowance covers blending at edges and in the glyphs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Color seen = pixel(c.view, c.at.x, c.at.y);
        EXPECT_TRUE(near(seen, c.expected, 0.05))
            << seen.red << " " << seen.green << " " << seen.blue << " " << seen.alpha;
    }
    // The top button's top corners are cut round; the one below it has square corners.
    const Color cut = pixel(*host.floorButton(3), 0, 0);
    const Color square = pixel(*host.floorButton(2), 0, 0);
    EXPECT_TRUE(near(square, kDefaultGreen, 0.05));
    // A blue channel above 0.5 means the window's blue shows, where the default green would give
    // about 0.25.
    EXPECT_GT(cut.blue, 0.5) << "the window shows through the rounded corner";
}

// ---- Lifetime ----

TEST_F(MapButtonsLifetime, ControlsThatOutliveTheViewDoNothing)
{
    Host host(3);
    const auto scroller = host.buttons->floorScroller();
    const auto floor = host.floorButton(3);
    const auto zoom = host.buttons->zoomInButton();
    // The buttons are the scroller's delegate while they live.
    EXPECT_EQ(scroller->delegate(), static_cast<ScrollViewDelegate*>(host.buttons.get()));
    host.buttons->removeFromSuperview();
    host.buttons.reset();
    // Destroying the buttons clears the scroller's delegate.
    EXPECT_EQ(scroller->delegate(), nullptr);
    // Scrolling after that must not call into the destroyed object.
    scroller->setContentOffset({0, 10});

    // Taps on the orphaned controls reach no one.
    const auto window = std::make_shared<Window>(makeRect(0, 0, 100, 100));
    // The orphaned controls move to a new window, so real touches still reach them.
    window->addSubview(floor);
    window->addSubview(zoom);
    floor->setFrame(makeRect(0, 0, 33, 35));
    zoom->setFrame(makeRect(50, 0, 33, 35));
    for (const Point at : {Point {16, 17}, Point {66, 17}}) {
        window->touchDown(0, at);
        window->touchUp(0);
        MainLoop::main().runUntilIdle();
    }
    EXPECT_TRUE(host.delegate->events.empty());
    // The floor button no longer changes selection once the buttons that managed it are gone.
    EXPECT_FALSE(floor->isSelected());
}

} // namespace
} // namespace plexa
