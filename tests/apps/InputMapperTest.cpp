// The viewer's mouse-to-fingers mapping, without a display: SDL's event records in, the
// fingers out, and those fingers through a real window to the platform's recognisers.
// Built where the viewer is (SDL2 found).
#ifdef PLEXA_VIEWER_PATH

#include "InputMapper.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/RotationGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TapGestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace plexa::viewer {
namespace {

using Phase = TouchAction::Phase;
using Actions = std::vector<TouchAction>;

// The mapper and every Surface use this size, so mapper coordinates are window coordinates.
constexpr Size kWindow {400, 300};

// Builds a zeroed event with only the type, button, click count and position set; SDL counts 2
// clicks on the second press of a double click.
SDL_Event button(Uint32 type, int x, int y, int clicks = 1, Uint8 which = SDL_BUTTON_LEFT)
{
    SDL_Event event {};
    event.type = type;
    event.button.button = which;
    event.button.clicks = Uint8(clicks);
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event press(int x, int y, int clicks = 1, Uint8 which = SDL_BUTTON_LEFT)
{
    return button(SDL_MOUSEBUTTONDOWN, x, y, clicks, which);
}

SDL_Event release(int x, int y, Uint8 which = SDL_BUTTON_LEFT)
{
    return button(SDL_MOUSEBUTTONUP, x, y, 1, which);
}

// Only the position is set; the motion carries no button state of its own.
SDL_Event motion(int x, int y)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// A wheel turned by `notches` with the pointer at (x, y), where a motion put it.
Actions turnWheel(InputMapper& mapper, double notches, int x, int y)
{
    // The motion places the pointer first, because SDL before 2.26 gives no pointer position in a
    // wheel event.
    mapper.map(motion(x, y), 0);
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The integer field truncates, so 0.5 notches gives 0 here; the fraction is carried only by
    // preciseY, from SDL 2.0.18 on.
    event.wheel.y = int(notches);
#if SDL_VERSION_ATLEAST(2, 0, 18)
    event.wheel.preciseY = float(notches);
#endif
#if SDL_VERSION_ATLEAST(2, 26, 0)
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
#endif
    return mapper.map(event, 0);
}

InputMapper mapperForWindow()
{
    InputMapper mapper;
    // The window size bounds where the mapper may place fingers; the wheel test checks that they
    // land inside 400x300.
    mapper.setWindowSize(kWindow);
    return mapper;
}

Point middle(Point a, Point b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

double distance(Point a, Point b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Where each finger is after the actions, finger by finger.
std::vector<Point> lastPlaces(const Actions& actions)
{
    // Indexed by finger number and grown on demand, with later actions overwriting earlier ones;
    // Move 1 at (5,5) then Up 0 at (1,1) gives [(1,1), (5,5)].
    std::vector<Point> places;
    for (const auto& action : actions) {
        if (size_t(action.finger) >= places.size())
            places.resize(size_t(action.finger) + 1);
        places[size_t(action.finger)] = action.location;
    }
    return places;
}

// A window that fills the mapper's window, on the main loop's virtual clock.
struct Surface {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect {{0, 0}, kWindow});
    std::shared_ptr<View> view = std::make_shared<View>(Rect {{0, 0}, kWindow});

    Surface()
    {
        // The virtual clock, drained before any view is added, lets a test move time itself with
        // advance.
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
        window->addSubview(view);
    }
    // Moves the clock on, so anything still waiting on it fires before the next case builds its
    // own surface.
    ~Surface() { MainLoop::main().advance(5); }
};

TEST(InputMapper, ADragIsOneFingerThatFollowsThePointer)
{
    InputMapper mapper = mapperForWindow();
    EXPECT_EQ(mapper.map(motion(10, 10), 0), Actions {}) << "no button, no finger";
    // The fourth field is the tap count, here 1 from the single click.
    EXPECT_EQ(mapper.map(press(100, 80), 0), (Actions {{Phase::Down, 0, {100, 80}, 1}}));
    EXPECT_TRUE(mapper.gestureInProgress());
    EXPECT_EQ(mapper.map(motion(110, 85), 0), (Actions {{Phase::Move, 0, {110, 85}}}));
    EXPECT_EQ(mapper.map(motion(110, 85), 0), Actions {}) << "a finger that did not move";
    EXPECT_EQ(mapper.map(press(0, 0, 1, SDL_BUTTON_RIGHT), 0), Actions {}) << "other buttons take no part";
    // A release away from the last place yields a Move to that place before the Up.
    EXPECT_EQ(mapper.map(release(140, 95), 0), (Actions {{Phase::Move, 0, {140, 95}}, {Phase::Up, 0, {140, 95}}}));
    EXPECT_FALSE(mapper.gestureInProgress());
    EXPECT_EQ(mapper.map(motion(150, 100), 0), Actions {});
}

TEST(InputMapper, FingersDownWhenTheWindowLosesTheFocusAreCancelled)
{
    SDL_Event lost {};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    InputMapper mapper = mapperForWindow();
    mapper.map(press(100, 80), KMOD_CTRL);
    // The control press made two fingers 20 points either side of the pointer, and losing focus
    // cancels both.
    EXPECT_EQ(mapper.map(lost, 0), (Actions {{Phase::Cancel, 0, {80, 80}}, {Phase::Cancel, 1, {120, 80}}}));
    EXPECT_FALSE(mapper.gestureInProgress());
    // After the cancel, the release has no finger left to lift.
    EXPECT_EQ(mapper.map(release(100, 80), 0), Actions {});
}

TEST(InputMapper, ADoubleClickIsADoubleTap)
{
    InputMapper mapper = mapperForWindow();
    Actions actions;
    for (const SDL_Event& event : {press(200, 150, 1), release(200, 150), press(201, 150, 2), release(201, 150)})
        for (const auto& action : mapper.map(event, 0))
            actions.push_back(action);
    // Down, Up, Down, Up, with no Move, since each release happens where its press did.
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0], (TouchAction {Phase::Down, 0, {200, 150}, 1}));
    EXPECT_EQ(actions[2], (TouchAction {Phase::Down, 0, {201, 150}, 2}));

    // Given to a window as they come, with no time between them: the platform's
    // double tap, whose second touch counts two.
    Surface screen;
    int doubleTaps = 0;
    auto recognizer = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureRecognizer::State::Recognized)
            ++doubleTaps;
    });
    recognizer->setNumberOfTapsRequired(2);
    screen.view->addGestureRecognizer(recognizer);
    // Delivered in one go with no clock time between them; the advance lets the recogniser finish.
    InputMapper::deliver(actions, *screen.window);
    MainLoop::main().advance(1);
    EXPECT_EQ(doubleTaps, 1);
}

TEST(InputMapper, AControlClickIsATwoFingerTapAboutThePointer)
{
    InputMapper mapper = mapperForWindow();
    const Actions down = mapper.map(press(200, 150), KMOD_LCTRL);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].phase, Phase::Down);
    EXPECT_EQ(down[1].phase, Phase::Down);
    EXPECT_NE(down[0].finger, down[1].finger);
    expectNear(middle(down[0].location, down[1].location), {200, 150});
    const Actions up = mapper.map(release(200, 150), KMOD_LCTRL);
    // The fingers lift where they went down, under the same modifier.
    EXPECT_EQ(up, (Actions {{Phase::Up, 0, down[0].location}, {Phase::Up, 1, down[1].location}}));

    Surface screen;
    std::vector<Point> taps;
    auto recognizer = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureRecognizer::State::Recognized)
            taps.push_back(g.locationInView(nullptr));
    });
    recognizer->setNumberOfTouchesRequired(2);
    screen.view->addGestureRecognizer(recognizer);
    InputMapper::deliver(down, *screen.window);
    InputMapper::deliver(up, *screen.window);
    // The tap is reported at the fingers' midpoint, in window coordinates.
    EXPECT_EQ(taps, std::vector<Point> {(Point {200, 150})});
}

TEST(InputMapper, AShiftDragTurnsTwoFingersAboutThePressedPoint)
{
    struct Case {
        const char* name;
        Point pointer; // where the pointer goes from (200, 150)
        double turn;   // radians, clockwise on screen
    };
    const double r = InputMapper::kRotationRadius;
    // Fingers start 2r apart about (200, 150); pulling the pointer by (0, r) turns them by a
    // quarter pi, and pulling straight outwards turns them not at all.
    const Case cases[] = {
        {"pulled straight down by the radius", {200, 150 + r}, std::numbers::pi / 4},
        {"pulled up by the radius", {200, 150 - r}, -std::numbers::pi / 4},
        {"pulled round under the pivot", {200 - r, 150 + r}, std::numbers::pi / 2},
        {"pulled outwards only", {200 + r, 150}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputMapper mapper = mapperForWindow();
        Actions actions = mapper.map(press(200, 150), KMOD_LSHIFT);
        ASSERT_EQ(actions.size(), 2u);
        EXPECT_NEAR(distance(actions[0].location, actions[1].location), 2 * r, 1e-9);
        // In a few steps, as the pointer moves.
        for (int step = 1; step <= 4; ++step)
            for (const auto& action : mapper.map(
                     motion(int(200 + (c.pointer.x - 200) * step / 4), int(150 + (c.pointer.y - 150) * step / 4)),
                     KMOD_LSHIFT)) {
                actions.push_back(action);
                ASSERT_EQ(action.phase, Phase::Move);
            }
        const auto places = lastPlaces(actions);
        ASSERT_EQ(places.size(), 2u);
        // The fingers turn about the pressed point without spreading: midpoint and spacing stay
        // fixed.
        expectNear(middle(places[0], places[1]), {200, 150});
        EXPECT_NEAR(distance(places[0], places[1]), 2 * r, 1e-9);
        // Released without the modifier, and still both fingers must lift.
        const Actions up = mapper.map(release(int(c.pointer.x), int(c.pointer.y)), 0);
        for (const auto& action : up)
            actions.push_back(action);
        ASSERT_EQ(up.size(), 2u);
        EXPECT_EQ(up[1].phase, Phase::Up);

        // The platform's rotation recogniser measures the same turn.
        Surface screen;
        double turned = 0;
        auto recognizer = std::make_shared<RotationGestureRecognizer>([&](GestureRecognizer& g) {
            // Runs on every change of state, so it keeps the last rotation seen.
            turned = static_cast<RotationGestureRecognizer&>(g).rotation();
        });
        screen.view->addGestureRecognizer(recognizer);
        InputMapper::deliver(actions, *screen.window);
        // A zero turn must be exact; otherwise 0.02 radians of slack is allowed.
        EXPECT_NEAR(turned, c.turn, c.turn == 0 ? 0 : 0.02);
    }
}

// A scroll view over content four times its size, zoomable from 0.25 to 4, at zoom 1.
struct Zoomable : Surface, ScrollViewDelegate {
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect {{0, 0}, kWindow});
    std::shared_ptr<View> content = std::make_shared<View>(Rect {{0, 0}, {800, 600}});

    Zoomable()
    {
        window->addSubview(scroll);
        scroll->addSubview(content);
        scroll->setDelegate(this);
        // Content of 800x600 in a 400x300 view, with offset (200, 150), shows the middle of the
        // content.
        scroll->setContentSize({800, 600});
        scroll->setMinimumZoomScale(0.25);
        scroll->setMaximumZoomScale(4);
        scroll->setContentOffset({200, 150});
    }
    // The window in the base part still holds scroll after this object is gone, so scroll must not
    // keep a pointer to it.
    ~Zoomable() override { scroll->setDelegate(nullptr); }
    View* viewForZoomingInScrollView(ScrollView&) override { return content.get(); }
    // The content's point under a window point.
    Point under(Point at) const { return content->convertPointFromView(at, nullptr); }
};

TEST(InputMapper, AWheelNotchIsAPinchAboutThePointer)
{
    struct Case {
        const char* name;
        double notches;
        Point pointer;
    };
    const Case cases[] = {
        {"towards the screen", 1, {150, 100}},
        {"two at once", 2, {250, 200}},
        {"towards the user", -1, {200, 150}},
        {"half a notch", 0.5, {120, 180}},
        {"near the left edge: the fingers stand above each other", 1, {30, 150}},
        {"in a corner: the fingers stand as far apart as there is room", 3, {20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputMapper mapper = mapperForWindow();
        const Actions actions = turnWheel(mapper, c.notches, int(c.pointer.x), int(c.pointer.y));
        // At least two Downs and two Ups, with Moves between, in one call.
        ASSERT_GE(actions.size(), 6u);
        EXPECT_FALSE(mapper.gestureInProgress()) << "a wheel notch is a whole gesture";
        ASSERT_EQ(actions[0].phase, Phase::Down);
        ASSERT_EQ(actions[1].phase, Phase::Down);
        const Point down0 = actions[0].location, down1 = actions[1].location;
        // The fingers start centred on the pointer; near an edge the mapper changes how they
        // stand, not where their midpoint is.
        expectNear(middle(down0, down1), c.pointer);
        // They land in the window, where the views are; spreading, they may leave it.
        for (const Point down : {down0, down1}) {
            EXPECT_TRUE(down.x >= 0 && down.x <= kWindow.width && down.y >= 0 && down.y <= kWindow.height)
                << down.x << "," << down.y;
        }
        const auto places = lastPlaces(actions);
        expectNear(middle(places[0], places[1]), c.pointer);
        const double factor = std::pow(InputMapper::kZoomPerNotch, c.notches);
        // Spread ratio is kZoomPerNotch to the power of the notches; -1 notch gives 1 /
        // kZoomPerNotch.
        EXPECT_NEAR(distance(places[0], places[1]) / distance(down0, down1), factor, 1e-9);

        // A real scroll view zooms by the factor and keeps the point under the pointer.
        Zoomable zoomable;
        const Point before = zoomable.under(c.pointer);
        InputMapper::deliver(actions, *zoomable.window);
        EXPECT_NEAR(zoomable.scroll->zoomScale(), factor, 1e-9);
        const Point after = zoomable.under(c.pointer);
        EXPECT_NEAR(after.x, before.x, 0.01);
        EXPECT_NEAR(after.y, before.y, 0.01);
    }
}

TEST(InputMapper, WheelTravelTooSmallForAPinchWaitsForMore)
{
    // A trackpad's wheel comes in small steps; each alone would move the fingers too
    // little for a pinch to begin, so they add up until they move them enough.
    InputMapper mapper = mapperForWindow();
    Zoomable zoomable;
    const Point at {200, 150};
    const Point before = zoomable.under(at);
    int pinches = 0;
    for (int step = 0; step < 4; ++step) {
        const Actions actions = turnWheel(mapper, 0.1, int(at.x), int(at.y));
        // Only the fourth tenth of a notch yields actions, and that one pinch must carry all 0.4
        // notches, as the zoom check below shows.
        pinches += !actions.empty();
        InputMapper::deliver(actions, *zoomable.window);
    }
    EXPECT_EQ(pinches, 1);
    EXPECT_NEAR(zoomable.scroll->zoomScale(), std::pow(InputMapper::kZoomPerNotch, 0.4), 1e-6);
    EXPECT_NEAR(zoomable.under(at).x, before.x, 0.01);

    // The wheel turns nothing while a finger is down.
    mapper.map(press(100, 100), 0);
    // A full two-notch turn still gives nothing while the pressed finger is down.
    EXPECT_EQ(turnWheel(mapper, 2, 100, 100), Actions {});
}

} // namespace
} // namespace plexa::viewer

#endif
