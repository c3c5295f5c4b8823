/*
 * Checks ScrollView against one fixed scene: offsets held inside content plus insets, zooming by
 * scale or by rect, pinches and pans sent through the window's touch calls, the order of delegate
 * calls, and when the pinch recogniser is attached. Each case builds a fresh Scene on the main
 * loop's virtual clock, acts on it, then compares offsets, transforms and the Recorder's log.
 * Recorder turns every delegate call into a string that also notes isDragging or isZooming at that
 * moment. Its summary() folds repeated steps so the expected sequences stay short.
 */
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace plexa {
namespace {

// Writes down the delegate calls, with what the scroll view says while it makes them.
struct Recorder : ScrollViewDelegate {
    // Returned as the view to zoom, and compared with the view handed to the zooming calls; null
    // makes the delegate offer nothing to zoom.
    View* zoomed = nullptr;
    std::vector<std::string> calls;

    void scrollViewDidScroll(ScrollView& v) override
    {
        calls.push_back(v.isDragging() ? "didScroll dragging" : "didScroll");
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDragging(ScrollView& v, bool decelerate) override
    {
        // Plain didEndDragging only when no deceleration follows and isDragging is already false;
        // either one adds " still".
        calls.push_back(std::string("didEndDragging") + (decelerate || v.isDragging() ? " still" : ""));
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
    View* viewForZoomingInScrollView(ScrollView&) override { return zoomed; }
    void scrollViewWillBeginZooming(ScrollView&, View* view) override
    {
        calls.push_back(view == zoomed ? "willBeginZooming" : "willBeginZooming other");
    }
    void scrollViewDidZoom(ScrollView& v) override { calls.push_back(v.isZooming() ? "didZoom zooming" : "didZoom"); }
    void scrollViewDidEndZooming(ScrollView& v, View* view, double scale) override
    {
        // A mismatch in the view, a final scale that differs from zoomScale(), or a zoom still in
        // progress turns the entry into "didEndZooming wrong".
        calls.push_back(view == zoomed && scale == v.zoomScale() && !v.isZooming() ? "didEndZooming"
                                                                                   : "didEndZooming wrong");
    }

    // Runs of scrolls while dragging, and runs of scroll-and-zoom steps, shown once.
    std::string summary() const
    {
        std::vector<std::string> kept;
        for (size_t i = 0; i < calls.size(); ++i) {
            const size_t n = kept.size();
            // Consecutive didScroll dragging entries keep only the first.
            if (calls[i] == "didScroll dragging" && n >= 1 && kept[n - 1] == calls[i])
                continue;
            // A kept tail of didScroll, didZoom zooming, didScroll followed by another didZoom
            // zooming drops that last didScroll and the new entry, so dS, dZz, dS, dZz, dS, dZz
            // comes out as dS, dZz.
            if (calls[i] == "didZoom zooming" && n >= 3 && kept[n - 1] == "didScroll" && kept[n - 2] == calls[i]
                && kept[n - 3] == "didScroll") {
                kept.pop_back();
                continue;
            }
            kept.push_back(calls[i]);
        }
        std::string text;
        for (const auto& call : kept)
            text += (text.empty() ? "" : ", ") + call;
        return text;
    }
};

// A window with a scroll view at (20, 40), 300 points square, over content 1200 points
// square that zooms from 0.5 to 3.
struct Scene {
    std::shared_ptr<Window> window = std::make_shared<Window>(makeRect(0, 0, 400, 400));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(makeRect(20, 40, 300, 300));
    std::shared_ptr<View> content = std::make_shared<View>(makeRect(0, 0, 1200, 1200));
    Recorder recorder;

    Scene()
    {
        // With the virtual clock, time moves only through advance() calls, so animation timing is
        // repeatable.
        MainLoop::main().useVirtualClock();
        window->addSubview(scroll);
        scroll->addSubview(content);
        // Must be the content view, because Recorder compares every zooming view against it.
        recorder.zoomed = content.get();
        scroll->setDelegate(&recorder);
        scroll->setContentSize({1200, 1200});
        scroll->setMinimumZoomScale(0.5);
        scroll->setMaximumZoomScale(3);
    }
    // Runs before the members are destroyed, so any animation still pending ends while the views
    // and the recorder exist.
    ~Scene() { MainLoop::main().advance(10); }

    // The fingers move one at a time, in `steps` steps, from `from` to `to`.
    void drag(const std::vector<std::pair<Point, Point>>& fingers, int steps)
    {
        // All fingers go down before any of them moves, with touch ids equal to the finger indices
        // 0, 1 and so on.
        for (size_t f = 0; f < fingers.size(); ++f)
            window->touchDown(int(f), fingers[f].first);
        for (int i = 1; i <= steps; ++i)
            for (size_t f = 0; f < fingers.size(); ++f) {
                const auto& [from, to] = fingers[f];
                // Linear steps that land exactly on `to` at i == steps; for example, 170 to 120 in
                // 5 steps gives 160, 150, 140, 130, 120.
                window->touchMove(int(f), {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
            }
        for (size_t f = 0; f < fingers.size(); ++f)
            window->touchUp(int(f));
    }
};

void expectNear(Point actual, Point expected, const std::string& name, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << name;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << name;
}

TEST(ScrollView, OffsetsStayWithinTheContentAndItsInsets)
{
    struct Case {
        std::string name;
        Size contentSize;
        EdgeInsets inset;
        Point requested;
        Point expected;
    };
    const Size big {1200, 900};
    // Insets read top, left, bottom, right, and the largest offset is content plus trailing inset
    // minus 300: 1200 × 900 with {10, 20, 30, 40} ranges from (-20, -10) to (940, 630). For 100 ×
    // 50 content the end would be -160, which lies before the start, so the start wins.
    const std::vector<Case> cases {
        {"inside the range", big, {}, {50, 60}, {50, 60}},
        {"before the start", big, {}, {-20, -5}, {0, 0}},
        {"past the end", big, {}, {5000, 5000}, {900, 600}},
        {"insets widen the start", big, {10, 20, 30, 40}, {-100, -100}, {-20, -10}},
        {"insets widen the end", big, {10, 20, 30, 40}, {5000, 5000}, {940, 630}},
        {"content smaller than the bounds stays at the top left", {100, 50}, {10, 20, 30, 40}, {70, 80}, {-20, -10}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.scroll->setContentSize(c.contentSize);
        scene.scroll->setContentInset(c.inset);
        // Read after the size and inset are set, which may already have moved the offset; if it
        // already equals the expected result, no didScroll is expected at all.
        const Point before = scene.scroll->contentOffset();
        // Drops calls from setup, so only the two setContentOffset calls are counted.
        scene.recorder.calls.clear();
        scene.scroll->setContentOffset(c.requested);
        EXPECT_EQ(scene.scroll->contentOffset(), c.expected) << c.name;
        // The offset is the scroll view's bounds origin.
        EXPECT_EQ(scene.scroll->bounds().origin, c.expected) << c.name;
        // The content shows moved by the offset, in the window too.
        const Point shown = scene.content->convertPointToView({0, 0}, nullptr);
        EXPECT_EQ(shown, (Point {20 - c.expected.x, 40 - c.expected.y})) << c.name;
        // Told once, and not again when nothing moves.
        scene.scroll->setContentOffset(c.requested);
        EXPECT_EQ(scene.recorder.summary(), before == c.expected ? "" : "didScroll") << c.name;
    }
}

TEST(ScrollView, ZoomingScalesTheZoomedViewAndCentresWhatWasAskedFor)
{
    struct Case {
        std::string name;
        std::function<void(ScrollView&)> zoom;
        double scale;
        Point offset;
    };
    // The fit scale is the smaller of 300 over the rect's width and over its height, held to
    // 0.5–3, and the scaled rect centre lands mid-bounds where the range allows: (100, 200, 200,
    // 100) gives 1.5 and (200, 250) × 1.5 − 150 = (150, 225). In the far corner, 1175 × 3 − 150 =
    // 3375 exceeds 3600 − 300 = 3300. setZoomScale keeps the middle point: (150, 150) × 3 − 150 =
    // 300.
    const std::vector<Case> cases {
        {"a wide rect fits its width", [](ScrollView& s) { s.zoomToRect(makeRect(100, 200, 200, 100)); }, 1.5,
            {150, 225}},
        {"a small rect stops at the maximum, still centred",
            [](ScrollView& s) { s.zoomToRect(makeRect(500, 500, 50, 100)); }, 3, {1425, 1500}},
        {"the whole content stops at the minimum, centred",
            [](ScrollView& s) { s.zoomToRect(makeRect(0, 0, 1200, 1200)); }, 0.5, {150, 150}},
        {"a rect in the far corner cannot be centred",
            [](ScrollView& s) { s.zoomToRect(makeRect(1150, 1150, 50, 50)); }, 3, {3300, 3300}},
        {"a rect given from its far corner",
            [](ScrollView& s) { s.zoomToRect(makeRect(300, 300, -200, -100)); }, 1.5, {150, 225}},
        {"a scale above the maximum keeps the middle", [](ScrollView& s) { s.setZoomScale(10); }, 3, {300, 300}},
        {"a scale below the minimum", [](ScrollView& s) { s.setZoomScale(0.1); }, 0.5, {0, 0}},
        {"a rect that is not a number is ignored",
            [](ScrollView& s) { s.zoomToRect(makeRect(std::nan(""), 0, 10, 10)); }, 1, {0, 0}},
    };
    for (const auto& c : cases) {
        Scene scene;
        c.zoom(*scene.scroll);
        // For 0.1 the middle would give 150 × 0.5 − 150 = −75, which is held at 0.
        const double z = c.scale;
        EXPECT_DOUBLE_EQ(scene.scroll->zoomScale(), z) << c.name;
        expectNear(scene.scroll->contentOffset(), c.offset, c.name);
        // Zoom acts through the content view's transform: contentSize and frame width grow by z,
        // the frame origin stays at zero, and content points map into the scroll view scaled by z.
        EXPECT_EQ(scene.scroll->contentSize(), (Size {1200 * z, 1200 * z})) << c.name;
        expectNear(scene.content->frame().origin, {0, 0}, c.name);
        EXPECT_DOUBLE_EQ(scene.content->frame().width(), 1200 * z) << c.name;
        EXPECT_EQ(scene.content->transform(), AffineTransform::scale(z, z)) << c.name;
        expectNear(scene.content->convertPointToView({100, 40}, scene.scroll.get()), {100 * z, 40 * z}, c.name);
    }
}

TEST(ScrollView, APinchKeepsTheContentUnderTheFingers)
{
    struct Case {
        std::string name;
        double spread; // the fingers' distance at the end over that at the start
        Point shift;   // how far their centroid moves meanwhile
        double scale;
    };
    const std::vector<Case> cases {
        {"twice as far apart doubles the zoom", 2, {0, 0}, 2},
        {"the content follows a centroid that moves", 2, {30, -20}, 2},
        {"beyond the maximum the zoom stops at it", 4, {10, 10}, 3},
        {"together beyond the minimum", 0.25, {-10, 5}, 0.5},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.scroll->setContentOffset({400, 400});
        const Point centre {170, 190};
        const double half = 40;
        std::vector<Point> fingers {{centre.x - half, centre.y}, {centre.x + half, centre.y}};
        // The content point under the centroid is fixed by where the fingers are when
        // the pinch begins; until then nothing moves.
        std::optional<Point> anchor;
        const int steps = 12;
        for (size_t f = 0; f < fingers.size(); ++f)
            scene.window->touchDown(int(f), fingers[f]);
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            // The half-distance grows linearly, so at t = 1 the fingers are spread times farther
            // apart; spread 2 turns 80 points apart into 160.
            const double h = half * (1 + (c.spread - 1) * t);
            const Point mid {centre.x + c.shift.x * t, centre.y + c.shift.y * t};
            const Point targets[2] = {{mid.x - h, mid.y}, {mid.x + h, mid.y}};
            for (int f = 0; f < 2; ++f) {
                // Updated before the centroid is taken, so the centroid is where both fingers are
                // once this move is delivered.
                fingers[f] = targets[f];
                const Point centroid {(fingers[0].x + fingers[1].x) / 2, (fingers[0].y + fingers[1].y) / 2};
                // Refreshed on every move until zooming starts, so it ends up as the content point
                // under the centroid of the move that began the pinch.
                if (!scene.scroll->isZooming())
                    anchor = scene.content->convertPointFromView(centroid, nullptr);
                scene.window->touchMove(f, targets[f]);
                // From then on, each move must map the anchor back onto the centroid to within
                // 1e-6 window points.
                if (scene.scroll->isZooming())
                    expectNear(scene.content->convertPointToView(*anchor, nullptr), centroid, c.name, 1e-6);
            }
        }
        EXPECT_TRUE(scene.scroll->isZooming()) << c.name;
        scene.window->touchUp(0);
        scene.window->touchUp(1);
        EXPECT_FALSE(scene.scroll->isZooming()) << c.name;
        // Spread 4 asks for 4 but stops at 3; spread 0.25 stops at 0.5.
        EXPECT_NEAR(scene.scroll->zoomScale(), c.scale, 1e-9) << c.name;
        // The final transform must be a pure uniform scale equal to zoomScale, with no rotation or
        // shear.
        const AffineTransform t = scene.content->transform();
        EXPECT_NEAR(t.a, scene.scroll->zoomScale(), 1e-12) << c.name;
        EXPECT_NEAR(t.d, scene.scroll->zoomScale(), 1e-12) << c.name;
        EXPECT_EQ(t.b, 0) << c.name;
        EXPECT_EQ(t.c, 0) << c.name;
    }
}

TEST(ScrollView, APanScrollsByTheFingersMovement)
{
    struct Case {
        std::string name;
        std::function<void(ScrollView&)> setUp;
        Point move;  // the finger, in the window
        Point delta; // the offset's change
    };
    // The offset moves against the finger in the scroll view's own axes, whatever the zoom. Under
    // the quarter turn, the window move (-50, 20) is (20, 50) in the scroll view, so the offset
    // changes by (-20, -50). From x = 100 a +150 move would reach −50, so it stops at 0, a change
    // of −100.
    const std::vector<Case> cases {
        {"up and left shows what lies down and right", [](ScrollView&) {}, {-30, -50}, {30, 50}},
        {"a zoomed scroll view moves 1:1 with the finger", [](ScrollView& s) { s.setZoomScale(2); }, {40, -25},
            {-40, 25}},
        {"a scroll view turned a quarter turn clockwise",
            [](ScrollView& s) { s.setTransform(AffineTransform::rotation(std::numbers::pi / 2)); }, {-50, 20},
            {-20, -50}},
        {"the content stops at its edge", [](ScrollView&) {}, {150, 0}, {-100, 0}},
        {"scrolling disabled", [](ScrollView& s) { s.setScrollEnabled(false); }, {-30, -50}, {0, 0}},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.scroll->setContentOffset({100, 100});
        c.setUp(*scene.scroll);
        // Taken after setUp, because setZoomScale moves the offset to keep the middle.
        const Point before = scene.scroll->contentOffset();
        const Point start {170, 190};
        scene.drag({{start, {start.x + c.move.x, start.y + c.move.y}}}, 7);
        expectNear(scene.scroll->contentOffset(), {before.x + c.delta.x, before.y + c.delta.y}, c.name);
        EXPECT_FALSE(scene.scroll->isDragging()) << c.name;
        // After the lift the pan recogniser must be back in Possible, ready for the next touch.
        EXPECT_EQ(scene.scroll->panGestureRecognizer()->state(), GestureRecognizer::State::Possible) << c.name;
    }
}

TEST(ScrollView, TheDelegateHearsInThePlatformsOrder)
{
    struct Case {
        std::string name;
        std::function<void(Scene&)> act;
        std::string atOnce;
        std::string later; // once the animations' time has passed
    };
    const std::vector<Case> cases {
        {"a pan", [](Scene& s) { s.drag({{{170, 190}, {120, 150}}}, 5); },
            "willBeginDragging, didScroll dragging, didEndDragging", ""},
        {"a pinch about a still centroid",
            [](Scene& s) { s.drag({{{150, 190}, {110, 190}}, {{190, 190}, {230, 190}}}, 5); },
            "willBeginZooming, didScroll, didZoom zooming, didEndZooming", ""},
        {"an animated offset", [](Scene& s) { s.scroll->setContentOffset({30, 40}, true); }, "didScroll",
            "didScroll, didEndScrollingAnimation"},
        {"an offset set twice while animating ends once",
            [](Scene& s) {
                s.scroll->setContentOffset({30, 40}, true);
                MainLoop::main().advance(ScrollView::kAnimationDuration / 2);
                // The second set comes halfway through the first animation; the expectations allow
                // one didScroll per set now and a single end later.
                s.scroll->setContentOffset({60, 40}, true);
            },
            "didScroll, didScroll", "didScroll, didScroll, didEndScrollingAnimation"},
        {"an animated zoom", [](Scene& s) { s.scroll->zoomToRect(makeRect(100, 100, 100, 100), true); },
            "didScroll, didZoom", "didScroll, didZoom, didEndZooming"},
        {"a pan that starts during an animation ends it unheard",
            [](Scene& s) {
                s.scroll->setContentOffset({30, 40}, true);
                // Dragging during the animation stops it: later time brings no further didScroll
                // and no didEndScrollingAnimation.
                s.drag({{{170, 190}, {150, 190}}}, 2);
            },
            "didScroll, willBeginDragging, didScroll dragging, didEndDragging",
            "didScroll, willBeginDragging, didScroll dragging, didEndDragging"},
    };
    for (const auto& c : cases) {
        Scene scene;
        scene.scroll->setContentOffset({200, 200});
        // Cleared after the starting offset, so its didScroll is not in the log.
        scene.recorder.calls.clear();
        c.act(scene);
        EXPECT_EQ(scene.recorder.summary(), c.atOnce) << c.name;
        // Just over one duration past the action, so every animation it started has had time to
        // finish.
        MainLoop::main().advance(ScrollView::kAnimationDuration * 1.01);
        // An empty `later` means nothing beyond atOnce is expected.
        EXPECT_EQ(scene.recorder.summary(), c.later.empty() ? c.atOnce : c.later) << c.name;
    }
}

TEST(ScrollView, ThePinchIsThereOnlyWhenThereIsSomethingToZoom)
{
    struct Case {
        std::string name;
        bool zoomedView;
        double maximum;
        bool pinch;
    };
    // A maximum of 0.5, equal to the minimum, leaves no room to zoom, so the pinch recogniser is
    // expected off the scroll view while the pan recogniser stays on.
    const std::vector<Case> cases {
        {"a zoomed view and room to zoom", true, 3, true},
        {"no zoomed view", false, 3, false},
        {"minimum and maximum alike", true, 0.5, false},
    };
    for (const auto& c : cases) {
        Scene scene;
        if (!c.zoomedView)
            scene.recorder.zoomed = nullptr;
        scene.scroll->setMaximumZoomScale(c.maximum);
        EXPECT_EQ(scene.scroll->pinchGestureRecognizer()->view() == scene.scroll.get(), c.pinch) << c.name;
        EXPECT_EQ(scene.scroll->panGestureRecognizer()->view(), scene.scroll.get()) << c.name;
        // Fingers going from 40 to 140 points apart ask for 3.5, which stops at 3; the zoom leaves
        // 1 only when the pinch recogniser is attached.
        scene.drag({{{150, 190}, {100, 190}}, {{190, 190}, {240, 190}}}, 5);
        EXPECT_EQ(scene.scroll->zoomScale() != 1, c.pinch) << c.name;
    }
}

} // namespace
} // namespace plexa
