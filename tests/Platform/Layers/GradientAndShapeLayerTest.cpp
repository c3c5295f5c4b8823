#include "Platform/Layers/GradientLayer.h"
#include "Platform/Layers/ShapeLayer.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace plexa {
namespace {

const Color kRed = Color::rgba(1, 0, 0);
const Color kBlue = Color::rgba(0, 0, 1);
const Color kGreen = Color::rgba(0, 1, 0);

struct Probe {
    int x;
    int y;
    Color expected; // alpha 0: nothing drawn there
};

// Renders `layer` into a fresh transparent bitmap of `size` points at scale 1.
std::shared_ptr<Image> renderLayer(Layer& layer, Size size)
{
    const auto context = Context::imageContext(size);
    layer.render(*context, 0);
    return context->image();
}

void expectPixels(const Image& image, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes) {
        SCOPED_TRACE("pixel " + std::to_string(probe.x) + "," + std::to_string(probe.y));
        const Color seen = image.colorAt(probe.x, probe.y);
        EXPECT_NEAR(seen.alpha, probe.expected.alpha, 0.02);
        if (probe.expected.alpha == 0)
            continue;
        EXPECT_NEAR(seen.red, probe.expected.red, 0.02);
        EXPECT_NEAR(seen.green, probe.expected.green, 0.02);
        EXPECT_NEAR(seen.blue, probe.expected.blue, 0.02);
    }
}

TEST(GradientLayer, PaintsItsColoursAlongTheLineOverItsBounds)
{
    struct Case {
        const char* name;
        std::function<void(GradientLayer&)> setUp;
        std::vector<Probe> probes;
    };
    // The layer is 20 × 100 points at (10, 0) in a 40 × 100 bitmap. Pixel row y is
    // sampled at its centre, y + 0.5, so row 0 is half a percent into the gradient.
    const std::vector<Case> cases {
        {"top to bottom by default", [](GradientLayer&) {},
            {{20, 0, Color::rgba(0.995, 0, 0.005)}, {20, 49, Color::rgba(0.505, 0, 0.495)},
                {20, 50, Color::rgba(0.495, 0, 0.505)}, {20, 99, Color::rgba(0.005, 0, 0.995)}, {5, 50, Color::clear()},
                {35, 50, Color::clear()}}},
        {"locations hold the first colour down to its stop",
            [](GradientLayer& g) { g.setLocations(std::vector<double> {0.5, 1}); },
            {{20, 10, kRed}, {20, 49, kRed}, {20, 74, Color::rgba(0.51, 0, 0.49)}, {20, 99, Color::rgba(0.01, 0, 0.99)}}},
        {"left to right, in unit coordinates of the bounds",
            [](GradientLayer& g) {
                g.setStartPoint({0, 0.5});
                g.setEndPoint({1, 0.5});
            },
            {{10, 5, Color::rgba(0.975, 0, 0.025)}, {19, 95, Color::rgba(0.525, 0, 0.475)},
                {29, 50, Color::rgba(0.025, 0, 0.975)}}},
        {"a short line holds its end colours over the rest",
            [](GradientLayer& g) {
                g.setStartPoint({0.5, 0.4});
                g.setEndPoint({0.5, 0.6});
            },
            {{20, 10, kRed}, {20, 49, Color::rgba(0.525, 0, 0.475)}, {20, 90, kBlue}}},
        {"three colours spread evenly", [](GradientLayer& g) { g.setColors({kRed, kGreen, kBlue}); },
            {{20, 0, Color::rgba(0.99, 0.01, 0)}, {20, 24, Color::rgba(0.51, 0.49, 0)}, {20, 75, Color::rgba(0, 0.49, 0.51)}}},
        {"one colour fills the bounds", [](GradientLayer& g) { g.setColors({kGreen}); },
            {{10, 0, kGreen}, {29, 99, kGreen}, {9, 50, Color::clear()}}},
        {"no colours draw nothing", [](GradientLayer& g) { g.setColors({}); }, {{20, 50, Color::clear()}}},
        {"locations of another count draw nothing",
            [](GradientLayer& g) { g.setLocations(std::vector<double> {0, 0.5, 1}); }, {{20, 50, Color::clear()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layer = std::make_shared<GradientLayer>();
        layer->setFrame(makeRect(10, 0, 20, 100));
        layer->setColors({kRed, kBlue});
        c.setUp(*layer);
        expectPixels(*renderLayer(*layer, {40, 100}), c.probes);
    }
}

TEST(GradientLayer, GradientFollowsTheLayersTransformAndOpacity)
{
    // Turned a quarter clockwise about its centre, the top of the gradient lies at the
    // right; half opacity halves the alpha.
    const auto layer = std::make_shared<GradientLayer>();
    layer->setFrame(makeRect(0, 0, 40, 40));
    layer->setColors({kRed, kBlue});
    layer->setAffineTransform(AffineTransform::rotation(std::acos(-1) / 2));
    layer->setOpacity(0.5);
    expectPixels(*renderLayer(*layer, {40, 40}),
        {{39, 20, Color::rgba(0.9875, 0, 0.0125, 0.5)}, {0, 20, Color::rgba(0.0125, 0, 0.9875, 0.5)}});
}

TEST(ShapeLayer, FillsAndStrokesItsPath)
{
    struct Case {
        const char* name;
        std::function<void(ShapeLayer&)> setUp;
        std::vector<Probe> probes;
    };
    // A 20 × 20 square at (10, 10) in the layer's bounds, which sit at (5, 5) in a
    // 40 × 40 bitmap: the square covers pixels 15...34.
    const std::vector<Case> cases {
        {"filled opaque black by default", [](ShapeLayer&) {},
            {{25, 25, Color::black()}, {15, 15, Color::black()}, {14, 25, Color::clear()}, {35, 25, Color::clear()}}},
        {"fill and a stroke centred on the outline",
            [](ShapeLayer& s) {
                s.setFillColor(kBlue);
                s.setStrokeColor(kGreen);
                s.setLineWidth(4);
            },
            {{25, 25, kBlue}, {13, 25, kGreen}, {16, 25, kGreen}, {18, 25, kBlue}, {12, 25, Color::clear()}}},
        {"a stroke alone leaves the inside clear",
            [](ShapeLayer& s) {
                s.setFillColor(std::nullopt);
                s.setStrokeColor(kRed);
                s.setLineWidth(2);
            },
            {{25, 25, Color::clear()}, {15, 25, kRed}, {34, 25, kRed}}},
        {"an empty path draws nothing", [](ShapeLayer& s) { s.setPath({}); }, {{25, 25, Color::clear()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layer = std::make_shared<ShapeLayer>();
        layer->setFrame(makeRect(5, 5, 30, 30));
        Path square;
        square.addRect(makeRect(10, 10, 20, 20));
        layer->setPath(square);
        c.setUp(*layer);
        expectPixels(*renderLayer(*layer, {40, 40}), c.probes);
    }
}

TEST(ShapeLayer, AsAMaskClipsTheLayerToItsPath)
{
    // A button whose top corners only are rounded: a 40 × 40 red layer at (10, 10),
    // masked by a shape laid over its whole bounds.
    const auto button = std::make_shared<Layer>();
    button->setFrame(makeRect(10, 10, 40, 40));
    button->setBackgroundColor(kRed);
    const auto child = std::make_shared<Layer>(); // sublayers are clipped too
    child->setFrame(makeRect(-10, 30, 60, 10));
    child->setBackgroundColor(kBlue);
    button->addSublayer(child);

    const auto mask = std::make_shared<ShapeLayer>();
    mask->setFrame(button->bounds());
    Path topRounded;
    topRounded.addRoundedRect(mask->bounds(), 15, 0x3);
    mask->setPath(topRounded);
    button->setMask(mask);
    EXPECT_EQ(mask->outline().boundingBox(), makeRect(0, 0, 40, 40));

    expectPixels(*renderLayer(*button, {60, 60}),
        {{11, 11, Color::clear()}, {48, 11, Color::clear()}, // rounded away
            {30, 10, kRed}, {10, 30, kRed}, {30, 30, kRed},
            {10, 49, kBlue}, {49, 49, kBlue},                // square bottom corners
            {5, 45, Color::clear()}, {55, 45, Color::clear()}}); // the child beyond the mask

    // The mask's own place counts: moved and shrunk, it shows only its part.
    mask->setFrame(makeRect(20, 0, 20, 20));
    Path square;
    square.addRect(mask->bounds());
    mask->setPath(square);
    expectPixels(*renderLayer(*button, {60, 60}),
        {{29, 20, Color::clear()}, {30, 10, kRed}, {49, 29, kRed}, {50, 20, Color::clear()}, {40, 31, Color::clear()}});

    // An empty path shows nothing at all.
    mask->setPath({});
    expectPixels(*renderLayer(*button, {60, 60}), {{30, 30, Color::clear()}, {40, 20, Color::clear()}});
}

// A gradient as a mask fades the layer out by its alpha: the floor selector's ends.
TEST(LayerMask, GradientMaskFadesByItsAlpha)
{
    const auto column = std::make_shared<Layer>();
    column->setFrame(makeRect(0, 0, 10, 40));
    column->setBackgroundColor(kRed);
    const auto fade = std::make_shared<GradientLayer>();
    fade->setFrame(column->bounds());
    fade->setColors({Color::clear(), Color::black(), Color::black(), Color::clear()});
    fade->setLocations(std::vector<double> {0.0, 0.25, 0.75, 1.0});
    column->setMask(fade);
    const auto image = renderLayer(*column, {10, 40});
    EXPECT_LT(image->colorAt(5, 0).alpha, 0.1);
    EXPECT_NEAR(image->colorAt(5, 5).alpha, 0.55, 0.06);
    EXPECT_NEAR(image->colorAt(5, 20).alpha, 1.0, 0.01);
    EXPECT_NEAR(image->colorAt(5, 34).alpha, 0.55, 0.06);
    EXPECT_LT(image->colorAt(5, 39).alpha, 0.1);
    // Half-transparent as a whole, the fade still applies.
    column->setOpacity(0.5);
    EXPECT_NEAR(renderLayer(*column, {10, 40})->colorAt(5, 20).alpha, 0.5, 0.01);
    EXPECT_NEAR(renderLayer(*column, {10, 40})->colorAt(5, 5).alpha, 0.27, 0.04);
}

} // namespace
} // namespace plexa
