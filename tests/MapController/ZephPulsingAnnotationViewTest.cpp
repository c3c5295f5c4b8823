/*
 * Tests for the pulsing map marker and its standalone halo layer, run on a virtual main-loop clock
 * so that animated values can be read at exact times. Stage puts a marker into a host view at a
 * whole second, and tests read presentation values at offsets from that moment to check the halo's
 * grow-and-fade, the dot's breathing and the pop-in bounce. Pulses are attached only after the
 * main loop turns, so most tests call settle() before looking for the "pulse" animations. Later
 * tests cover which settings rebuild the drawn layers, image and heading-image placement, the
 * circle image, a window snapshot and the halo layer's own timing.
 */
#include "MapController/PulsingHaloLayer.h"
#include "MapController/ZephPulsingAnnotationView.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plexa {
namespace {

using Marker = ZephPulsingAnnotationView;

// An infinite delay or interval, which the tests use to switch the pulses off entirely.
constexpr double kForever = std::numeric_limits<double>::infinity();
// The green the dot and halo are expected to show with default settings, which is not the 80 %
// green that annotationColor() reports by default; each channel is written as a fraction of 255.
const Color kDotGreen = Color::rgba(116 / 255.0, 190 / 255.0, 42 / 255.0, 1);

// Compares all four channels within `tolerance`; the grey test passes 0 to demand exact equality.
void expectColor(const Color& actual, const Color& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

// Moves the virtual clock to a whole second, so that a time a whole number of passes
// later is exactly where the next pass starts rather than a rounding error before it.
double alignedClock()
{
    // Switches to the virtual clock, then drains anything an earlier test left posted so that its
    // work cannot land in this test's timeline.
    MainLoop& loop = MainLoop::main();
    loop.useVirtualClock();
    loop.runUntilIdle();
    if (loop.now() < 1)
        loop.advance(1); // from here on, whole - now is exact
    const double now = loop.now();
    // For example, at now = 2.3 this advances 0.7 to reach 3; at exactly 3 it advances a full
    // second to 4, so the result is always a whole second later than any earlier reading.
    loop.advance(std::floor(now) + 1 - now);
    return loop.now();
}

// A marker that goes on screen in a host view at a whole second, `start`; set it up with
// `configure` before it goes in. Nothing of the main loop's turn runs until settle().
struct Stage {
    std::shared_ptr<View> host = std::make_shared<View>(makeRect(0, 0, 200, 200));
    std::shared_ptr<Marker> marker = std::make_shared<Marker>();
    // Members initialise in declaration order, so the clock is aligned before the constructor body
    // adds the marker; no time passes in between, so `start` is the moment the marker goes on
    // screen.
    double start = alignedClock();

    explicit Stage(const std::function<void(Marker&)>& configure = {})
    {
        // Runs while the marker is still off screen, so the settings are in place before anything
        // is built.
        if (configure)
            configure(*marker);
        host->addSubview(marker);
    }
    // Drains what the marker posted, so no pending call outlives the test and fires against the
    // next test's clock.
    ~Stage() { MainLoop::main().runUntilIdle(); }

    static void settle() { MainLoop::main().runUntilIdle(); }
    // What `layer` shows for `keyPath` `seconds` after the marker went on screen.
    double shown(const Layer& layer, const std::string& keyPath, double model, double seconds) const
    {
        // `model` is the value read when no animation covers that time, and `seconds` counts from
        // `start`, so 0 is the moment the marker went on screen.
        return layer.presentationValue(keyPath, model, start + seconds);
    }
};

std::shared_ptr<Image> solidImage(int width, int height, double scale = 1)
{
    // Every pixel gets the same value; `scale` divides the pixel size into points, so the image
    // test's 9×7 image at scale 2 measures 4.5×3.5 points.
    return Image::imageWithPixels(width, height, std::vector<uint32_t>(size_t(width * height), 0xff000000u), scale);
}

TEST(ZephPulsingAnnotationView, StartsWithItsDefaults)
{
    Marker marker;
    EXPECT_EQ(marker.bounds(), makeRect(0, 0, 22, 22));
    EXPECT_EQ(marker.layer()->anchorPoint(), (Point {0.5, 0.5}));
    expectColor(marker.annotationColor(), Color::rgba(0, 1, 0, 0.8));
    EXPECT_FALSE(marker.image());
    EXPECT_FALSE(marker.headingImage());
    // The factor is a float, and 5.3f is not exactly 5.3 as a double; the halo side elsewhere is
    // computed from double(5.3f) for the same reason.
    EXPECT_FLOAT_EQ(marker.pulseScaleFactor(), 5.3f);
    EXPECT_DOUBLE_EQ(marker.pulseAnimationDuration(), 1.5);
    EXPECT_DOUBLE_EQ(marker.outerPulseAnimationDuration(), 3.0);
    EXPECT_DOUBLE_EQ(marker.delayBetweenPulseCycles(), 0.0);
    // Stage markers, which keep this default block, get the popIn animation when added, while
    // markers given their own block or a null one do not.
    EXPECT_TRUE(marker.willMoveToSuperviewAnimationBlock());
    EXPECT_FALSE(marker.shinyDotLayer());
    EXPECT_FALSE(marker.glowingHaloLayer());
    // Nothing is built before it is asked for or put on screen.
    EXPECT_TRUE(marker.layer()->sublayers().empty());
    EXPECT_TRUE(marker.subviews().empty());
    // The same, empty dictionary every time.
    EXPECT_TRUE(Marker::cachedRingImages().empty());
    // Equal addresses show a single shared dictionary rather than a fresh one per call.
    EXPECT_EQ(&Marker::cachedRingImages(), &Marker::cachedRingImages());
}

TEST(ZephPulsingAnnotationView, PulseColourFollowsAnnotationColourWhileUnset)
{
    Marker marker;
    // With no pulse colour set, pulseColor() reads through to the annotation colour.
    marker.setAnnotationColor(Color::rgba(0.1, 0.2, 0.3, 0.4));
    expectColor(marker.pulseColor(), Color::rgba(0.1, 0.2, 0.3, 0.4));
    marker.setPulseColor(Color::rgba(1, 0, 0, 1));
    marker.setAnnotationColor(Color::rgba(0, 0, 0, 1));
    expectColor(marker.pulseColor(), Color::rgba(1, 0, 0, 1));
    // Clearing the override falls back to the annotation colour, including one set while the
    // override was active.
    marker.setPulseColor(std::nullopt);
    expectColor(marker.pulseColor(), Color::rgba(0, 0, 0, 1));
}

TEST(ZephPulsingAnnotationView, GreyAnnotationColourIsKeptAsEqualRgbAndTintsTheImageViews)
{
    // Colours are RGB here, so a grey arrives as (w, w, w, a) and must stay exactly so.
    Marker marker;
    const Color grey = Color::rgba(0.5, 0.5, 0.5, 0.6);
    marker.setAnnotationColor(grey);
    // A tolerance of 0 demands the grey come back bit for bit, and both image views carry the same
    // exact value.
    expectColor(marker.annotationColor(), grey, 0);
    expectColor(marker.imageView()->tintColor(), grey, 0);
    expectColor(marker.headingImageView()->tintColor(), grey, 0);
}

TEST(ZephPulsingAnnotationView, OnScreenItHasHaloDiscAndDotInOrder)
{
    Stage stage;
    Marker& marker = *stage.marker;
    const auto halo = marker.colorHaloLayer();
    const auto disc = marker.whiteDotLayer();
    const auto dot = marker.colorDotLayer();
    // Back to front: the halo under the white disc under the coloured dot; with no images set
    // there are no subviews.
    ASSERT_EQ(marker.layer()->sublayers(), (std::vector<std::shared_ptr<Layer>> {halo, disc, dot}));
    EXPECT_TRUE(marker.subviews().empty());

    // The halo's side is the 22-point bounds times the float scale factor, widened to double so
    // the comparison is exact; its corner radius of half the side makes it a circle.
    const double haloSide = 22 * double(5.3f);
    EXPECT_EQ(halo->bounds(), makeRect(0, 0, haloSide, haloSide));
    EXPECT_DOUBLE_EQ(halo->cornerRadius(), haloSide / 2);
    // The halo's model opacity is 0, so it is invisible whenever no pulse covers the current time.
    EXPECT_EQ(halo->opacity(), 0);
    expectColor(*halo->backgroundColor(), kDotGreen);

    EXPECT_EQ(disc->bounds(), makeRect(0, 0, 22, 22));
    ASSERT_TRUE(disc->contents());
    EXPECT_EQ(disc->contents()->size(), (Size {22, 22}));
    EXPECT_EQ(disc->shadowOffset(), (Size {0, 2}));
    EXPECT_EQ(disc->shadowRadius(), 3);
    EXPECT_DOUBLE_EQ(disc->shadowOpacity(), 0.3);
    expectColor(disc->shadowColor(), Color::black());

    // A 16-point square with corner radius 8 draws as a circle inside the 22-point disc.
    EXPECT_EQ(dot->bounds(), makeRect(0, 0, 16, 16));
    EXPECT_EQ(dot->cornerRadius(), 8);
    expectColor(*dot->backgroundColor(), kDotGreen);

    // (11, 11) is the middle of the 22-point bounds, so all three layers are concentric.
    for (const auto& layer : {halo, disc, dot})
        EXPECT_EQ(layer->position(), (Point {11, 11}));
}

TEST(ZephPulsingAnnotationView, PulsesAreAttachedOnTheNextTurnOfTheMainLoop)
{
    Stage stage;
    Marker& marker = *stage.marker;
    // The pop-in is attached as soon as the marker is added, while both pulses wait for the loop's
    // turn.
    EXPECT_TRUE(marker.layer()->animationForKey("popIn"));
    EXPECT_FALSE(marker.colorDotLayer()->animationForKey("pulse"));
    EXPECT_FALSE(marker.colorHaloLayer()->animationForKey("pulse"));
    stage.settle();
    EXPECT_TRUE(marker.colorDotLayer()->animationForKey("pulse"));
    // The halo runs the very group object the marker exposes, not a copy of it.
    EXPECT_EQ(marker.colorHaloLayer()->animationForKey("pulse"), marker.pulseAnimationGroup());
}

// One expected reading: the scale and opacity shown `time` seconds after the marker went on
// screen.
struct Sample {
    double time;
    double scale;
    double opacity;
};

TEST(ZephPulsingAnnotationView, HaloGrowsFromTheCentreAndFadesThenRestsForTheDelay)
{
    struct Case {
        const char* name;
        double delay;
        std::vector<Sample> samples;
    };
    // 45 % for the first fifth of 3 s, then down to 0; at rest the model values show
    // (full size, invisible).
    const std::vector<Case> cases {
        {"back to back", 0,
            {{0, 0, 0.45}, {0.6, 0.2, 0.45}, {1.5, 0.5, 0.28125}, {2.25, 0.75, 0.140625}, {3, 0, 0.45},
                {3.6, 0.2, 0.45}, {301.5, 0.5, 0.28125}}},
        {"a second's rest", 1,
            {{1.5, 0.5, 0.28125}, {3.5, 1, 0}, {4, 0, 0.45}, {4.6, 0.2, 0.45}, {5.5, 0.5, 0.28125}}},
    };
    // Worked for the first case: the scale rises linearly to 1 over 3 s, so it reads 0.5 at 1.5 s;
    // opacity holds 0.45 until 0.6 s, a fifth of 3 s, then falls linearly to 0 at 3 s, giving 0.45
    // × (1 − 0.9 / 2.4) = 0.28125 at 1.5 s. With a 1 s delay each cycle lasts 4 s, so 3.5 s falls
    // in the rest and 4 s starts the next pass; 301.5 s is 100 passes plus 1.5 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay is set before the marker goes on screen, so the first pulse is built with it.
        Stage stage([&](Marker& m) { m.setDelayBetweenPulseCycles(c.delay); });
        stage.settle();
        const Layer& halo = *stage.marker->colorHaloLayer();
        for (const Sample& s : c.samples) {
            SCOPED_TRACE("at " + std::to_string(s.time));
            EXPECT_NEAR(stage.shown(halo, "transform.scale.xy", 1, s.time), s.scale, 1e-9);
            // The halo's own model opacity, 0, is what shows during the rest.
            EXPECT_NEAR(stage.shown(halo, "opacity", halo.opacity(), s.time), s.opacity, 1e-9);
        }
    }
}

TEST(ZephPulsingAnnotationView, DotBreathesInAndOutAgain)
{
    struct Case {
        double duration;
        std::vector<Sample> samples;
    };
    // Scale and opacity go from 0.8 to 1 over one duration and back over the next.
    const std::vector<Case> cases {
        {1.5, {{0, 0.8, 0.8}, {0.75, 0.9, 0.9}, {1.5, 1, 1}, {2.25, 0.9, 0.9}, {3, 0.8, 0.8}, {3.75, 0.9, 0.9}}},
        {2, {{1, 0.9, 0.9}, {2, 1, 1}, {3, 0.9, 0.9}, {4, 0.8, 0.8}}},
    };
    // With duration 1.5, 0.75 s is halfway from 0.8 to 1 and reads 0.9; 3 s is back at 0.8 and
    // 3.75 s reads 0.9 again, so one breath in and out lasts twice the duration.
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration));
        // The duration must be set before the marker goes on screen, as Stage's configure does,
        // for the first pulse to use it.
        Stage stage([&](Marker& m) { m.setPulseAnimationDuration(c.duration); });
        stage.settle();
        const Layer& dot = *stage.marker->colorDotLayer();
        for (const Sample& s : c.samples) {
            SCOPED_TRACE("at " + std::to_string(s.time));
            EXPECT_NEAR(stage.shown(dot, "transform.scale.xy", 1, s.time), s.scale, 1e-9);
            EXPECT_NEAR(stage.shown(dot, "opacity", 1, s.time), s.opacity, 1e-9);
        }
    }
}

TEST(ZephPulsingAnnotationView, PopsInWithABounceWhenPutOnScreen)
{
    Stage stage;
    const Layer& layer = *stage.marker->layer();
    // Six frames evenly over 0.3 s, eased between each pair: halfway through the first
    // segment the ease puts the scale halfway from 0.05 to 1.25.
    const std::vector<std::pair<double, double>> samples {{0, 0.05}, {0.03, 0.65}, {0.06, 1.25}, {0.12, 0.8},
        {0.18, 1.1}, {0.24, 0.9}, {0.27, 0.95}, {0.3, 1}, {5, 1}};
    // Key frames fall every 0.06 s at 0.05, 1.25, 0.8, 1.1, 0.9 and 1; 0.27 s lies midway between
    // the last two and reads 0.95, and by 5 s the animation is over so the model scale of 1 shows.
    for (const auto& [time, scale] : samples) {
        SCOPED_TRACE("at " + std::to_string(time));
        EXPECT_NEAR(stage.shown(layer, "transform.scale", 1, time), scale, 1e-6);
    }
}

TEST(ZephPulsingAnnotationView, AnimationBlockRunsOnEveryMoveInsteadOfThePopIn)
{
    const auto host = std::make_shared<View>(makeRect(0, 0, 50, 50));
    const auto marker = std::make_shared<Marker>();
    std::vector<View*> superviews;
    // The block receives the marker and the view it is moving to, which is null when it leaves.
    marker->setWillMoveToSuperviewAnimationBlock([&](Marker& m, View* superview) {
        EXPECT_EQ(&m, marker.get());
        // The layers are already rebuilt when it runs on the way in.
        if (superview) {
            EXPECT_EQ(m.layer()->sublayers().size(), 3u);
        }
        superviews.push_back(superview);
    });
    host->addSubview(marker);
    // A custom block replaces the pop-in entirely.
    EXPECT_FALSE(marker->layer()->animationForKey("popIn"));
    // Leaving rebuilds nothing.
    const auto layers = marker->layer()->sublayers();
    // Leaving calls the block with a null superview and keeps the existing sublayers.
    marker->removeFromSuperview();
    EXPECT_EQ(marker->layer()->sublayers(), layers);
    EXPECT_EQ(superviews, (std::vector<View*> {host.get(), nullptr}));

    // With no block at all the layers are still rebuilt on the way in, but nothing pops in unless
    // popIn() is called directly.
    marker->setWillMoveToSuperviewAnimationBlock(nullptr);
    host->addSubview(marker);
    EXPECT_EQ(marker->layer()->sublayers().size(), 3u);
    EXPECT_FALSE(marker->layer()->animationForKey("popIn"));
    marker->popIn();
    EXPECT_TRUE(marker->layer()->animationForKey("popIn"));
    // No Stage owns this marker, so the test drains the posted work itself.
    MainLoop::main().runUntilIdle();
}

TEST(ZephPulsingAnnotationView, InfiniteDelaySwitchesBothPulsesOff)
{
    Stage stage([](Marker& m) { m.setDelayBetweenPulseCycles(kForever); });
    stage.settle();
    Marker& marker = *stage.marker;
    // With no animation on either layer the model values show: the halo at opacity 0 and the dot
    // at scale 1.
    const auto quiet = [&] {
        for (const auto& layer : {marker.colorDotLayer(), marker.colorHaloLayer()})
            EXPECT_TRUE(layer->animationKeys().empty());
        // The halo stays invisible and the dot still.
        EXPECT_EQ(stage.shown(*marker.colorHaloLayer(), "opacity", marker.colorHaloLayer()->opacity(), 0.6), 0);
        EXPECT_EQ(stage.shown(*marker.colorDotLayer(), "transform.scale.xy", 1, 0.6), 1);
    };
    quiet();

    // Switched on and off again on screen.
    marker.setDelayBetweenPulseCycles(0);
    stage.settle();
    EXPECT_TRUE(marker.colorDotLayer()->animationForKey("pulse"));
    EXPECT_TRUE(marker.colorHaloLayer()->animationForKey("pulse"));
    marker.setDelayBetweenPulseCycles(kForever);
    stage.settle();
    quiet();
}

TEST(ZephPulsingAnnotationView, SettingsRebuildTheLayersOnlyOnScreen)
{
    struct Case {
        const char* name;
        std::function<void(Marker&)> change;
        // True when the change, made on screen, replaces every drawn sublayer; false when it
        // leaves them all in place.
        bool rebuilds; // on screen
        // What the change shows once the marker is on screen (after the loop's turn).
        std::function<void(Marker&)> check;
    };
    const auto image = solidImage(6, 6);
    const std::vector<Case> cases {
        {"annotation colour", [](Marker& m) { m.setAnnotationColor(Color::rgba(1, 0, 0, 1)); }, true,
            [](Marker& m) { expectColor(m.annotationColor(), Color::rgba(1, 0, 0, 1)); }},
        {"delay", [](Marker& m) { m.setDelayBetweenPulseCycles(kForever); }, true,
            [](Marker& m) { EXPECT_FALSE(m.colorHaloLayer()->animationForKey("pulse")); }},
        {"breathing duration", [](Marker& m) { m.setPulseAnimationDuration(4); }, true,
            [](Marker& m) {
                const auto pulse = std::dynamic_pointer_cast<MediaTiming>(m.colorDotLayer()->animationForKey("pulse"));
                ASSERT_TRUE(pulse);
                EXPECT_EQ(pulse->duration(), 4);
            }},
        {"image", [&](Marker& m) { m.setImage(image); }, true,
            [](Marker& m) { EXPECT_EQ(m.subviews(), (std::vector<std::shared_ptr<View>> {m.imageView()})); }},
        {"heading image", [&](Marker& m) { m.setHeadingImage(image); }, true,
            [](Marker& m) { EXPECT_EQ(m.subviews(), (std::vector<std::shared_ptr<View>> {m.headingImageView()})); }},
        {"halo size waits for redrawHalo", [](Marker& m) { m.setPulseScaleFactor(2); }, false,
            [](Marker& m) { EXPECT_EQ(m.colorHaloLayer()->bounds().size.width, 44); }},
        {"halo pulse length waits for the next halo", [](Marker& m) { m.setOuterPulseAnimationDuration(6); }, false,
            [](Marker& m) { EXPECT_EQ(m.pulseAnimationGroup()->duration(), 6); }},
        {"pulse colour draws nothing", [](Marker& m) { m.setPulseColor(Color::black()); }, false, [](Marker&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Off screen nothing is built, and nothing waits for the loop's turn.
        Stage stage([&](Marker& m) {
            c.change(m);
            EXPECT_TRUE(m.layer()->sublayers().empty());
            EXPECT_TRUE(m.subviews().empty());
            // A change off screen posts nothing to the main loop and builds nothing.
            EXPECT_EQ(MainLoop::main().pendingCount(), 0u);
        });
        stage.settle();
        c.check(*stage.marker);

        // On screen the change replaces every drawn layer, or none.
        Marker& marker = *stage.marker;
        // The change has already been applied once off screen, so applying it again leaves the
        // same number of sublayers, for example halo and disc when an image is set; identity is
        // compared layer by layer.
        const auto before = marker.layer()->sublayers();
        c.change(marker);
        stage.settle();
        const auto after = marker.layer()->sublayers();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i] != before[i], c.rebuilds) << "layer " << i;
    }
}

TEST(ZephPulsingAnnotationView, ImageTakesTheDotsPlaceTintedAndCentred)
{
    // 4.5 × 3.5 points: the view's bounds round up to whole points.
    const auto image = solidImage(9, 7, 2);
    Stage stage([&](Marker& m) {
        m.setAnnotationColor(Color::rgba(0.2, 0.4, 0.6, 1));
        m.setImage(image);
    });
    Marker& marker = *stage.marker;
    const auto view = marker.imageView();
    // With an image the coloured dot layer is left out; only the halo and the disc remain.
    EXPECT_EQ(marker.layer()->sublayers(),
        (std::vector<std::shared_ptr<Layer>> {marker.colorHaloLayer(), marker.whiteDotLayer()}));
    EXPECT_EQ(marker.subviews(), (std::vector<std::shared_ptr<View>> {view}));
    EXPECT_EQ(view->image(), image);
    EXPECT_TRUE(view->isTemplateRendering());
    expectColor(view->tintColor(), Color::rgba(0.2, 0.4, 0.6, 1));
    EXPECT_EQ(view->bounds(), makeRect(0, 0, 5, 4));
    EXPECT_EQ(view->center(), (Point {11, 11}));
    // TopLeft keeps the image at its own size instead of stretching it to the rounded-up bounds.
    EXPECT_EQ(view->contentMode(), ImageView::ContentMode::TopLeft);
    // The halo still pulses around the image.
    stage.settle();
    EXPECT_TRUE(marker.colorHaloLayer()->animationForKey("pulse"));

    // Taking the image away brings the dot back.
    marker.setImage(nullptr);
    EXPECT_TRUE(marker.subviews().empty());
    EXPECT_EQ(marker.layer()->sublayers().back(), marker.colorDotLayer());
}

TEST(ZephPulsingAnnotationView, HeadingImageSitsOnTheTopEdgeInBlue)
{
    const auto heading = solidImage(8, 6);
    Stage stage([&](Marker& m) {
        m.setImage(solidImage(4, 4));
        m.setHeadingImage(heading);
    });
    Marker& marker = *stage.marker;
    const auto view = marker.headingImageView();
    // Below the image, so that the image stays on top where they meet.
    EXPECT_EQ(marker.subviews(), (std::vector<std::shared_ptr<View>> {view, marker.imageView()}));
    EXPECT_EQ(view->image(), heading);
    EXPECT_TRUE(view->isTemplateRendering());
    // With no annotation colour set the heading is tinted translucent blue; setting a colour
    // replaces that tint.
    expectColor(view->tintColor(), Color::rgba(0, 0, 1, 0.7));
    EXPECT_EQ(view->bounds(), makeRect(0, 0, 8, 6));
    // (11, 0) is the middle of the top edge of the 22-point bounds.
    EXPECT_EQ(view->center(), (Point {11, 0}));

    marker.hideHeadingImage(true);
    EXPECT_TRUE(view->isHidden());
    marker.hideHeadingImage(false);
    EXPECT_FALSE(view->isHidden());
    // A colour set later tints it too.
    marker.setAnnotationColor(Color::rgba(1, 0, 0, 1));
    expectColor(marker.headingImageView()->tintColor(), Color::rgba(1, 0, 0, 1));

    marker.setHeadingImage(nullptr);
    // Removing the heading image leaves the image view alone in the subviews.
    EXPECT_EQ(marker.subviews(), (std::vector<std::shared_ptr<View>> {marker.imageView()}));
}

TEST(ZephPulsingAnnotationView, RedrawHaloBuildsItAgainAtTheNewScale)
{
    Stage stage;
    stage.settle();
    Marker& marker = *stage.marker;
    const auto old = marker.colorHaloLayer();
    // Moving the clock a second on makes the new halo's pulse start one second after `start`.
    MainLoop::main().advance(1);
    marker.setPulseScaleFactor(2);
    marker.redrawHalo();
    const auto halo = marker.colorHaloLayer();
    EXPECT_NE(halo, old);
    // The old halo is taken out of the layer tree, not just replaced in the marker's field.
    EXPECT_FALSE(old->superlayer());
    // 22 points times a scale factor of 2 gives a 44-point halo with corner radius 22.
    EXPECT_EQ(halo->bounds(), makeRect(0, 0, 44, 44));
    EXPECT_EQ(halo->cornerRadius(), 22);
    EXPECT_EQ(halo->position(), (Point {11, 11}));
    // In the old one's place, under the disc, and pulsing after the loop's turn.
    EXPECT_EQ(marker.layer()->sublayers().front(), halo);
    EXPECT_EQ(marker.layer()->sublayers().size(), 3u);
    stage.settle();
    EXPECT_EQ(halo->animationForKey("pulse"), marker.pulseAnimationGroup());
    // Its pulse starts afresh when it is attached, a second after the first one.
    EXPECT_NEAR(stage.shown(*halo, "transform.scale.xy", 1, 1), 0, 1e-9);
    EXPECT_NEAR(stage.shown(*halo, "transform.scale.xy", 1, 2.5), 0.5, 1e-9);

    // Off screen the halo is only dropped; the next use builds it.
    Marker loose;
    // Asking for the halo off screen builds one without adding it to the layer tree.
    const auto looseOld = loose.colorHaloLayer();
    loose.setPulseScaleFactor(1);
    loose.redrawHalo();
    EXPECT_TRUE(loose.layer()->sublayers().empty());
    // The next request builds it afresh at 22 × 1 = 22 points.
    EXPECT_EQ(loose.colorHaloLayer()->bounds(), makeRect(0, 0, 22, 22));
    // The loose marker posts work too, which is drained here since no Stage owns it.
    Stage::settle();
}

TEST(ZephPulsingAnnotationView, MarkerReleasedBeforeTheLoopTurnsIsLeftAlone)
{
    std::weak_ptr<Layer> dot;
    std::weak_ptr<Layer> halo;
    {
        Stage stage;
        dot = stage.marker->colorDotLayer();
        halo = stage.marker->colorHaloLayer();
        // Releasing the last owners frees the dot and halo layers while the calls posted for them
        // are still pending.
        stage.marker->removeFromSuperview();
        stage.marker.reset();
        stage.host.reset();
        EXPECT_TRUE(dot.expired());
        EXPECT_TRUE(halo.expired());
        EXPECT_GT(MainLoop::main().pendingCount(), 0u);
    } // the stage runs the loop's turn: the posted calls find nothing to attach to
    EXPECT_EQ(MainLoop::main().pendingCount(), 0u);
}

TEST(ZephPulsingAnnotationView, CircleImageIsAFilledCircleAtTheScreenScale)
{
    struct Case {
        double screenScale;
        float height;
        Color color;
    };
    const std::vector<Case> cases {
        {1, 22, Color::white()},
        {2, 10, Color::rgba(0.2, 0.4, 0.8, 1)},
        {3, 7.5f, Color::rgba(1, 0, 0, 0.5)},
    };
    // The screen scale is shared by every test, so it is saved here and put back after the cases.
    const double savedScale = Screen::mainScale();
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.screenScale) + ", height " + std::to_string(c.height));
        Screen::setMainScale(c.screenScale);
        const auto image = Marker::circleImageWithColor(c.color, c.height);
        ASSERT_TRUE(image);
        // The side is height times screen scale rounded up, for example 7.5 × 3 = 22.5 giving 23
        // pixels.
        const int side = int(std::ceil(c.height * c.screenScale));
        EXPECT_EQ(image->pixelWidth(), side);
        EXPECT_EQ(image->pixelHeight(), side);
        EXPECT_EQ(image->scale(), c.screenScale);
        // Coloured in the middle and just inside the left edge; clear in the corners.
        expectColor(image->colorAt(side / 2, side / 2), c.color, 1.0 / 128);
        expectColor(image->colorAt(1, side / 2), c.color, 1.0 / 128);
        // The corners lie outside the inscribed circle, so they must be fully transparent.
        for (const auto& [x, y] : {std::pair {0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}})
            EXPECT_EQ(image->colorAt(x, y).alpha, 0) << x << ", " << y;
    }
    Screen::setMainScale(savedScale);

    // Zero, negative, NaN and over-large heights each give no image at all.
    for (const float bad : {0.0f, -3.0f, std::nanf(""), 1e9f})
        EXPECT_FALSE(Marker::circleImageWithColor(Color::white(), bad)) << bad;
}

TEST(ZephPulsingAnnotationView, WindowShowsDotDiscAndTranslucentHalo)
{
    const auto window = std::make_shared<Window>(makeRect(0, 0, 120, 120));
    window->setBackgroundColor(Color::white());
    const auto marker = std::make_shared<Marker>();
    marker->setCenter({60, 60});
    // The clock is aligned before adding the marker so that `start` is its on-screen moment; this
    // marker is added directly rather than through Stage.
    const double start = alignedClock();
    window->addSubview(marker);
    // Attaches the pulses at `start`, so they begin there.
    MainLoop::main().runUntilIdle();
    MainLoop::main().advance(1.2);
    ASSERT_DOUBLE_EQ(MainLoop::main().now(), start + 1.2);

    const auto snapshot = window->snapshot(1);
    ASSERT_TRUE(snapshot);
    // At 1.2 s the dot shows at 96 % (radius 7.68) on the white disc (radius 11); the halo
    // has grown to 40 % (radius 23.3) and faded to 0.45 × 0.75.
    const auto over = [](const Color& top, double alpha, const Color& below) {
        return Color::rgba(below.red + (top.red - below.red) * alpha, below.green + (top.green - below.green) * alpha,
            below.blue + (top.blue - below.blue) * alpha, 1);
    };
    const Color white = Color::white();
    struct Pixel {
        const char* what;
        int x;
        int y;
        Color expected;
    };
    const std::vector<Pixel> pixels {
        {"dot", 60, 60, over(kDotGreen, 0.96, white)},
        {"disc", 69, 60, white},
        {"halo, right", 77, 60, over(kDotGreen, 0.3375, white)},
        {"halo, above", 59, 43, over(kDotGreen, 0.3375, white)},
        {"beyond the halo", 90, 60, white},
    };
    // Relative to the centre at (60, 60): 9 points right lies between the dot's 7.68 and the
    // disc's 11; 17 points right, or 17 up, lies outside the disc but inside the halo's 23.3; 30
    // points right lies beyond the halo.
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(p.what);
        // Three steps of 255 per channel allow for rounding in the rendered pixels.
        expectColor(snapshot->colorAt(p.x, p.y), p.expected, 3.0 / 255);
    }
}

// ---- PulsingHaloLayer ----

TEST(PulsingHaloLayer, StartsWithItsDefaultsAndNoPulseYet)
{
    // The clock is aligned before the layer is made, so the loop's turn attaches the pulse at a
    // whole second.
    alignedClock();
    const auto halo = std::make_shared<PulsingHaloLayer>();
    EXPECT_EQ(halo->opacity(), 0);
    // The default radius of 60 gives 120-point bounds and a corner radius of 60.
    EXPECT_EQ(halo->radius(), 60);
    EXPECT_EQ(halo->bounds(), makeRect(0, 0, 120, 120));
    EXPECT_EQ(halo->cornerRadius(), 60);
    EXPECT_FLOAT_EQ(halo->fromValueForRadius(), 0.0f);
    EXPECT_FLOAT_EQ(halo->fromValueForAlpha(), 0.45f);
    EXPECT_FLOAT_EQ(halo->keyTimeForHalfOpacity(), 0.2f);
    EXPECT_EQ(halo->animationDuration(), 3.0);
    EXPECT_EQ(halo->pulseInterval(), 0.0);
    EXPECT_EQ(halo->repeatCount(), INFINITY);
    EXPECT_TRUE(halo->useTimingFunction());
    expectColor(*halo->backgroundColor(), Color::rgba(0, 0.478, 1.0, 1));
    EXPECT_FALSE(halo->animationGroup());
    EXPECT_FALSE(halo->animationForKey("pulse"));
    // A constructor argument sets the repeat count.
    EXPECT_FLOAT_EQ(PulsingHaloLayer(2).repeatCount(), 2.0f);
    MainLoop::main().runUntilIdle();
    // The pulse attached after the loop's turn is the layer's own animationGroup().
    EXPECT_EQ(halo->animationForKey("pulse"), halo->animationGroup());
}

TEST(PulsingHaloLayer, SetRadiusResizesAboutThePosition)
{
    PulsingHaloLayer halo;
    halo.setPosition({50, 40});
    halo.setRadius(10);
    EXPECT_EQ(halo.radius(), 10);
    EXPECT_EQ(halo.position(), (Point {50, 40}));
    EXPECT_EQ(halo.bounds(), makeRect(0, 0, 20, 20));
    EXPECT_EQ(halo.cornerRadius(), 10);
    // The frame keeps its centre at the position: 50 − 10 = 40 and 40 − 10 = 30.
    EXPECT_EQ(halo.frame(), makeRect(40, 30, 20, 20));
    // The layer posts its set-up, which is drained here so it does not leak into the next test.
    MainLoop::main().runUntilIdle();
}

TEST(PulsingHaloLayer, PulseUsesTheFieldsSetBeforeTheLoopTurns)
{
    struct Case {
        const char* name;
        std::function<void(PulsingHaloLayer&)> configure;
        std::vector<Sample> samples;
    };
    const std::vector<Case> cases {
        {"defaults: grows over 3 s, holds 45 % for a fifth, fades; for ever", [](PulsingHaloLayer&) {},
            {{0, 0, 0.45}, {0.6, 0.2, 0.45}, {1.5, 0.5, 0.28125}, {3, 0, 0.45}, {600.6, 0.2, 0.45}}},
        {"from half size and 80 %, 2 s pulses, 1 s rests, twice",
            [](PulsingHaloLayer& h) {
                h.setFromValueForRadius(0.5);
                h.setFromValueForAlpha(0.8f);
                h.setKeyTimeForHalfOpacity(0.5);
                h.setAnimationDuration(2);
                h.setPulseInterval(1);
                h.setRepeatCount(2);
            },
            // Opacity holds until 1 s, then falls to 0 at 2 s; at rest and after the
            // second pass the model shows.
            {{0, 0.5, 0.8}, {0.5, 0.625, 0.8}, {1.5, 0.875, 0.4}, {2.5, 1, 0}, {3, 0.5, 0.8}, {4.5, 0.875, 0.4},
                {6, 1, 0}, {60, 1, 0}}},
    };
    // Second case worked: the scale goes from 0.5 to 1 over 2 s, reading 0.625 at 0.5 s; opacity
    // holds 0.8 until 0.5 × 2 = 1 s and falls to 0 at 2 s, reading 0.4 at 1.5 s. A 1 s rest makes
    // each cycle 3 s, so 4.5 s repeats 1.5 s, and after the second pass ends at 5 s the model
    // values of 1 and 0 show. In the first case 600.6 s is 200 passes plus 0.6 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = alignedClock();
        const auto halo = std::make_shared<PulsingHaloLayer>();
        c.configure(*halo);
        // Every field is set before the loop's turn, so the group built then uses them all.
        MainLoop::main().runUntilIdle();
        ASSERT_TRUE(halo->animationForKey("pulse"));
        for (const Sample& s : c.samples) {
            SCOPED_TRACE("at " + std::to_string(s.time));
            EXPECT_NEAR(halo->presentationValue("transform.scale.xy", 1, start + s.time), s.scale, 1e-6);
            EXPECT_NEAR(halo->presentationValue("opacity", halo->opacity(), start + s.time), s.opacity, 1e-6);
        }
    }
}

TEST(PulsingHaloLayer, InfiniteIntervalBuildsThePulseButAttachesNothing)
{
    alignedClock();
    const auto halo = std::make_shared<PulsingHaloLayer>();
    halo->setPulseInterval(kForever);
    MainLoop::main().runUntilIdle();
    // The group still exists, ready to attach if the interval becomes finite.
    EXPECT_TRUE(halo->animationGroup());
    EXPECT_TRUE(halo->animationKeys().empty());
}

TEST(PulsingHaloLayer, SetupAnimationGroupRebuildsWithoutAttaching)
{
    alignedClock();
    PulsingHaloLayer halo;
    MainLoop::main().runUntilIdle();
    const auto attached = halo.animationForKey("pulse");
    halo.setAnimationDuration(5);
    // Rebuilding replaces the stored group with one built from the current duration, but leaves
    // the attached animation in place.
    halo.setupAnimationGroup();
    ASSERT_TRUE(halo.animationGroup());
    EXPECT_NE(halo.animationGroup(), attached);
    EXPECT_EQ(halo.animationGroup()->duration(), 5);
    EXPECT_EQ(halo.animationForKey("pulse"), attached);
}

TEST(PulsingHaloLayer, LayerGoneBeforeTheLoopTurnsIsLeftAlone)
{
    alignedClock();
    std::weak_ptr<PulsingHaloLayer> gone;
    {
        const auto halo = std::make_shared<PulsingHaloLayer>();
        gone = halo;
    }
    EXPECT_TRUE(gone.expired());
    // The set-up posted at construction still runs, and the test shows it finds no layer to work
    // on.
    MainLoop::main().runUntilIdle(); // the posted set-up must not touch the freed layer
    EXPECT_EQ(MainLoop::main().pendingCount(), 0u);
}

} // namespace
} // namespace plexa
