/*
 * Tests Context, the 2D drawing context, on image contexts. The checks cover pixel size and scale,
 * the transform and clip, fills through saved states, scaled and faded images, drawing one image
 * from several threads, opaque contexts with clearRect, and measuring, truncating and aligning
 * text. The helpers read pixels as 32-bit ARGB values in rows, and inkBounds finds the drawn area.
 * The expected values show colours stored premultiplied by alpha, for example half-transparent
 * blue as argb(128, 0, 0, 128).
 */
#include "Platform/Graphics/Context.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

namespace plexa {
namespace {

// Packs the four 8-bit channels with alpha in the top byte, the layout the pixel checks compare
// against.
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

uint32_t pixelAt(const Image& image, int x, int y)
{
    // Rows are stored one after another; the index is computed in size_t so large images do not
    // overflow int.
    return image.pixels()[size_t(y) * size_t(image.pixelWidth()) + size_t(x)];
}

int channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xff);
}

// The pixel columns and rows that hold any ink; Rect{} when nothing was drawn.
Rect inkBounds(const Image& image)
{
    // Bounds start inverted, so the first pixel with nonzero alpha sets them; x1 stays -1 only
    // when nothing was drawn.
    int x0 = image.pixelWidth(), y0 = image.pixelHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (pixelAt(image, x, y) >> 24) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Both ends are inclusive, hence the +1 in width and height.
    return x1 < 0 ? Rect{} : makeRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

TEST(GraphicsContext, ImageContextHasPixelsForItsScale)
{
    // At scale 2, 10 × 5.5 points become 20 × 11 pixels, and drawing still uses points through the
    // scaled transform.
    const auto context = Context::imageContext({10, 5.5}, 2.0);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->ctm(), AffineTransform::scale(2, 2));
    EXPECT_EQ(context->clipBoundingBox(), makeRect(0, 0, 10, 5.5));
    const auto image = context->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelHeight(), 11);
    EXPECT_EQ(image->size(), (Size{10, 5.5}));
    EXPECT_EQ(pixelAt(*image, 5, 5), 0u);

    // 100 points at 1.1× is 110 pixels, whatever the rounding of 100 * 1.1.
    EXPECT_EQ(Context::imageContext({100, 1}, 1.1)->image()->pixelWidth(), 110);
    // Zero width, zero scale, a size that is too large and a NaN size each give no context.
    EXPECT_FALSE(Context::imageContext({0, 10}));
    EXPECT_FALSE(Context::imageContext({10, 10}, 0));
    EXPECT_FALSE(Context::imageContext({100000, 100000}));
    EXPECT_FALSE(Context::imageContext({NAN, 10}));
}

TEST(GraphicsContext, FillsWhereTheTransformAndClipSay)
{
    const auto context = Context::imageContext({20, 20});
    ASSERT_TRUE(context);
    context->setFillColor(Color::rgba(1, 0, 0));
    context->saveGState();
    context->clipToRect(makeRect(0, 0, 10, 20));
    context->translateCTM(5, 5);
    context->scaleCTM(2, 2);
    context->setFillColor(Color::rgba(0, 0, 1, 0.5));
    context->fillRect(makeRect(0, 0, 5, 5)); // pixels 5..15, clipped to 5..10
    context->restoreGState();
    context->restoreGState(); // one too many: ignored
    // After restoring, the clip, the transforms and the blue fill are gone, so this rect is red at
    // its own position.
    context->fillRect(makeRect(0, 18, 2, 2)); // red again, untransformed

    // Transforms that would collapse space are refused rather than breaking the context.
    context->scaleCTM(0, 1);
    context->concatCTM({NAN, 0, 0, 1, 0, 0});
    // Both refused calls leave the transform at identity, so the ellipse below is drawn
    // untransformed.
    EXPECT_EQ(context->ctm(), AffineTransform::identity());
    context->fillEllipseInRect(makeRect(12, 0, 8, 8));

    const auto image = context->image();
    ASSERT_TRUE(image);
    // Inside the clipped blue square: half alpha, premultiplied.
    EXPECT_EQ(pixelAt(*image, 7, 7), argb(128, 0, 0, 128));
    // Pixel 12 lies past the clip edge at 10.
    EXPECT_EQ(pixelAt(*image, 12, 7), 0u);
    // Pixel 4 lies left of the translated square, which starts at 5.
    EXPECT_EQ(pixelAt(*image, 4, 7), 0u);
    EXPECT_EQ(pixelAt(*image, 1, 19), argb(255, 255, 0, 0));
    // The ellipse has centre (16, 4) and radius 4; the centre of pixel (15, 3) is well inside it.
    EXPECT_EQ(pixelAt(*image, 15, 3), argb(255, 255, 0, 0));
    EXPECT_EQ(pixelAt(*image, 12, 0), 0u); // the ellipse's corner stays empty
    // The centre of pixel (19, 7) is about 4.95 from the ellipse's centre, so it stays outside.
    EXPECT_EQ(pixelAt(*image, 19, 7), 0u);
}

TEST(GraphicsContext, ClipBoundingBoxIsInUserSpace)
{
    const auto context = Context::imageContext({100, 100}, 2.0);
    ASSERT_TRUE(context);
    context->clipToRect(makeRect(10, 10, 50, 50));
    context->translateCTM(10, 10);
    context->scaleCTM(2, 2);
    // The clip (10, 10, 50, 50) mapped back through the translation and the 2× scale gives (0, 0,
    // 25, 25); the context's own 2× pixel scale does not show in user space.
    EXPECT_EQ(context->clipBoundingBox(), makeRect(0, 0, 25, 25));

    context->saveGState();
    context->rotateCTM(std::numbers::pi / 2);
    // Turned a quarter, the same square lies on the other side of the y axis.
    const Rect turned = context->clipBoundingBox();
    EXPECT_NEAR(turned.minX(), 0, 1e-9);
    EXPECT_NEAR(turned.minY(), -25, 1e-9);
    EXPECT_NEAR(turned.width(), 25, 1e-9);
    // Restoring drops the turn but keeps the clip, which was set before the save.
    context->restoreGState();

    Path triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({10, 0});
    triangle.lineTo({0, 5});
    context->clipToPath(triangle);
    // The triangle's box (0, 0, 10, 5) lies inside the earlier clip, so it is the whole result.
    EXPECT_EQ(context->clipBoundingBox(), makeRect(0, 0, 10, 5));
}

TEST(GraphicsContext, DrawImageScalesWithSmoothInteriorAndSharpEdges)
{
    // 2×1 pixels, red then blue, drawn over 4×2 points of a 2× canvas: 4× magnified.
    const auto image = Image::imageWithPixels(2, 1, {argb(255, 255, 0, 0), argb(255, 0, 0, 255)});
    ASSERT_TRUE(image);
    const auto context = Context::imageContext({6, 2}, 2.0);
    ASSERT_TRUE(context);
    // The rect (1, 0, 4, 2) covers pixel columns 2 to 9 and rows 0 to 3 of the canvas.
    context->drawImage(*image, makeRect(1, 0, 4, 2));
    const auto canvas = context->image();
    ASSERT_TRUE(canvas);
    ASSERT_EQ(canvas->pixelWidth(), 12);
    ASSERT_EQ(canvas->pixelHeight(), 4);

    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pixelAt(*canvas, 1, y), 0u);                     // left of the rect
        EXPECT_EQ(pixelAt(*canvas, 2, y), argb(255, 255, 0, 0));   // first column: red, not faded
        EXPECT_EQ(pixelAt(*canvas, 9, y), argb(255, 0, 0, 255));   // last column: blue, not faded
        EXPECT_EQ(pixelAt(*canvas, 10, y), 0u);                    // right of the rect
    }
    // Across the middle the colour ramps from red to blue instead of jumping.
    int previousRed = 256;
    for (int x = 2; x <= 9; ++x) {
        const uint32_t p = pixelAt(*canvas, x, 1);
        EXPECT_EQ(channel(p, 24), 255) << x;
        EXPECT_LE(channel(p, 16), previousRed) << x;
        // In each column red and blue add up to 255, allowing one step for rounding.
        EXPECT_NEAR(channel(p, 16) + channel(p, 0), 255, 1) << x;
        previousRed = channel(p, 16);
    }
    // The middle column holds a mix of both colours rather than a hard step.
    EXPECT_GT(channel(pixelAt(*canvas, 5, 1), 16), 0);
    EXPECT_GT(channel(pixelAt(*canvas, 5, 1), 0), 0);

    // Global alpha applies to images too.
    const auto faded = Context::imageContext({2, 1});
    faded->setAlpha(0.5);
    faded->drawImage(*image, makeRect(0, 0, 2, 1));
    // Half alpha over a transparent canvas gives premultiplied half red.
    EXPECT_EQ(pixelAt(*faded->image(), 0, 0), argb(128, 128, 0, 0));
}

// The tiled layer draws tiles in parallel, often from the same image. Run under
// ThreadSanitizer as well (make tsan-test).
TEST(GraphicsContext, DrawsOneImageFromSeveralThreadsAtOnce)
{
    std::vector<uint32_t> pixels;
    // Every pixel has its own colour, so any mixed-up read would change the result.
    for (uint32_t i = 0; i < 64 * 64; ++i)
        pixels.push_back(argb(255, i % 251, (i * 7) % 253, i / 64));
    const auto image = Image::imageWithPixels(64, 64, pixels);
    ASSERT_TRUE(image);
    // Each call makes its own context; the source image is the only thing the threads share.
    auto drawTile = [&] {
        const auto context = Context::imageContext({48, 48}, 2.0);
        context->rotateCTM(0.2);
        context->drawImage(*image, makeRect(-5, -5, 50, 50));
        context->drawText("Tile", makeRect(0, 0, 48, 20), 10, Color::white());
        return context->image();
    };
    // The reference tile is drawn on one thread before any others start.
    const auto expected = drawTile();
    ASSERT_TRUE(expected);

    constexpr int kThreads = 4;
    std::vector<std::shared_ptr<Image>> tiles(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread draws five rounds into its own slot and keeps the last one.
            for (int round = 0; round < 5; ++round)
                tiles[size_t(t)] = drawTile();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& tile : tiles) {
        ASSERT_TRUE(tile);
        // Every tile must match the reference pixel for pixel.
        EXPECT_TRUE(std::ranges::equal(tile->pixels(), expected->pixels()));
    }
}

TEST(GraphicsContext, OpaqueContextAndClearRect)
{
    const auto opaque = Context::imageContext({4, 4}, 1.0, true);
    ASSERT_TRUE(opaque);
    opaque->setFillColor(Color::white().withAlpha(0.5));
    opaque->fillRect(makeRect(0, 0, 4, 4));
    opaque->clearRect(makeRect(0, 0, 2, 4));
    const auto image = opaque->image();
    // Clearing an opaque context leaves opaque black, not transparency.
    EXPECT_EQ(pixelAt(*image, 0, 0), argb(255, 0, 0, 0));
    // Half-white fill over the opaque black background gives opaque mid grey.
    EXPECT_EQ(pixelAt(*image, 3, 0), argb(255, 128, 128, 128));

    const auto clear = Context::imageContext({4, 4});
    clear->fillRect(makeRect(0, 0, 4, 4));
    clear->clearRect(makeRect(1, 1, 2, 2));
    EXPECT_EQ(pixelAt(*clear->image(), 1, 1), 0u);
    // With no fill colour set, the fill is opaque black.
    EXPECT_EQ(pixelAt(*clear->image(), 0, 0), argb(255, 0, 0, 0));
}

TEST(GraphicsContext, AdoptingNoCairoContextDrawsNothing)
{
    Context context(nullptr);
    context.fillRect(makeRect(0, 0, 10, 10));
    // With no underlying context, drawing does nothing, text reports an empty size, and there is
    // no image.
    EXPECT_EQ(context.drawText("text", makeRect(0, 0, 100, 20), 12, Color::black()), (Size{}));
    EXPECT_FALSE(context.image());
}

TEST(GraphicsText, LongerTextMeasuresWider)
{
    const Size short_ = Context::measureText("Aisle", 14);
    const Size long_ = Context::measureText("Aisle 12 \xe2\x80\x94 Dairy", 14);
    EXPECT_GT(short_.width, 20);
    EXPECT_GT(long_.width, short_.width + 30);
    // Liberation Sans lines are about 1.15 em high.
    EXPECT_NEAR(long_.height, 14 * 1.15, 1.0);
    // Passing true as the third argument makes the same word measure wider.
    EXPECT_GT(Context::measureText("Aisle", 14, true).width, short_.width);
    // Width scales with font size: twice the size is twice as wide, within half a point.
    EXPECT_NEAR(Context::measureText("Aisle", 28).width, 2 * short_.width, 0.5);
    EXPECT_EQ(Context::measureText("x", 0), (Size{}));
    // Text with stray bytes still measures to a positive width instead of failing.
    EXPECT_GT(Context::measureText("bad \xff bytes", 14).width, 0);
}

TEST(GraphicsText, TruncatesIntoANarrowRect)
{
    const std::string text = "Fresh fruit and vegetables";
    const double fontSize = 12;
    // Makes sure the text is wider than the 60-point rect, so drawing has to truncate it.
    ASSERT_GT(Context::measureText(text, fontSize).width, 100);

    const auto context = Context::imageContext({200, 40}, 2.0);
    ASSERT_TRUE(context);
    const Rect rect = makeRect(20, 10, 60, 20);
    const Size used = context->drawText(text, rect, fontSize, Color::black());
    EXPECT_GT(used.width, 40);
    EXPECT_LE(used.width, 60);

    // All ink stays inside the rect (2 pixels per point here).
    const Rect ink = inkBounds(*context->image());
    ASSERT_FALSE(ink.isEmpty());
    // inkBounds is in pixels and the rect is in points, hence the factor of 2 at this scale.
    EXPECT_GE(ink.minX(), 2 * rect.minX());
    EXPECT_LE(ink.maxX(), 2 * rect.maxX());
    EXPECT_GE(ink.minY(), 2 * rect.minY());
    EXPECT_LE(ink.maxY(), 2 * rect.maxY());

    // Text that fits takes what measuring promised, at any scale.
    const auto other = Context::imageContext({200, 40}, 3.0);
    // drawText returns the size it used, which for fitting text equals the measured size even at
    // 3×.
    EXPECT_EQ(other->drawText("Dairy", makeRect(0, 0, 200, 40), fontSize, Color::black()),
              Context::measureText("Dairy", fontSize));
}

TEST(GraphicsText, AlignsAndCentresInTheRect)
{
    struct Case {
        const char* label;
        Context::TextAlignment alignment;
    };
    const Case cases[] = {
        {"left", Context::TextAlignment::Left},
        {"center", Context::TextAlignment::Center},
        {"right", Context::TextAlignment::Right},
    };
    const Rect rect = makeRect(10, 0, 180, 40);
    for (const Case& c : cases) {
        const auto context = Context::imageContext({200, 40});
        context->drawText("Bakery", rect, 16, Color::black(), c.alignment, true);
        const Rect ink = inkBounds(*context->image());
        ASSERT_FALSE(ink.isEmpty()) << c.label;
        switch (c.alignment) {
        case Context::TextAlignment::Left:
            // Three pixels of slack allow for the space glyphs leave at their sides.
            EXPECT_NEAR(ink.minX(), rect.minX(), 3) << c.label;
            break;
        case Context::TextAlignment::Center:
            EXPECT_NEAR(ink.midX(), rect.midX(), 3) << c.label;
            break;
        case Context::TextAlignment::Right:
            EXPECT_NEAR(ink.maxX(), rect.maxX(), 3) << c.label;
            break;
        }
        // Vertically the line box is centred; capitals sit a little above its middle.
        EXPECT_NEAR(ink.midY(), rect.midY(), 4) << c.label;
    }
}

} // namespace
} // namespace plexa
