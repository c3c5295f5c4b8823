#include "MapController/RouteDrawer.h"
#include "Platform/Graphics/ImageCache.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <thread>

namespace plexa {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(RouteDrawer, ArrowsAlongASegment)
{
    struct Case {
        const char* name;
        CMPoint from, to;
        Size size;
        std::vector<Rect> rects;
        double rotation;
    };
    // Rects are centred on the middle of each piece.
    const Case cases[] = {
        {"up, 0.2 long: two arrows, each at the middle of a 0.1 piece", {0.1f, 0.5f}, {0.1f, 0.3f}, {100, 100},
            {makeRect(9, 44, 2, 2), makeRect(9, 34, 2, 2)}, 0},
        {"down: turned half way", {0.1f, 0.3f}, {0.1f, 0.5f}, {100, 100},
            {makeRect(9, 34, 2, 2), makeRect(9, 44, 2, 2)}, kPi},
        {"right, shorter than 0.07: one arrow at its middle", {0.1f, 0.1f}, {0.15f, 0.1f}, {100, 100},
            {makeRect(11.5, 9, 2, 2)}, kPi / 2},
        {"left", {0.3f, 0.1f}, {0.1f, 0.1f}, {100, 100}, {makeRect(24, 9, 2, 2), makeRect(14, 9, 2, 2)}, -kPi / 2},
        {"diagonal on a wide map: 3 x 2", {0.1f, 0.1f}, {0.2f, 0.2f}, {200, 100},
            {makeRect(23.5, 11.5, 3, 2), makeRect(33.5, 16.5, 3, 2)}, 3 * kPi / 4},
        {"diagonal to the left on a tall map: 2 x 3", {0.2f, 0.2f}, {0.1f, 0.1f}, {100, 200},
            {makeRect(16.5, 33.5, 2, 3), makeRect(11.5, 23.5, 2, 3)}, -kPi / 4},
        {"two points at the same place: no direction, no arrow", {0.2f, 0.2f}, {0.2f, 0.2f}, {100, 100}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arrows = RouteDrawer::arrowsFromPoint(c.from, c.to, c.size, 1.0f);
        ASSERT_EQ(arrows.size(), c.rects.size());
        for (size_t i = 0; i < arrows.size(); ++i) {
            EXPECT_NEAR(arrows[i].rect.origin.x, c.rects[i].origin.x, 1e-4);
            EXPECT_NEAR(arrows[i].rect.origin.y, c.rects[i].origin.y, 1e-4);
            EXPECT_EQ(arrows[i].rect.size, c.rects[i].size);
            EXPECT_NEAR(arrows[i].rotation, c.rotation, 1e-6);
        }
    }
}

TEST(RouteDrawer, TurnsABitmapClockwiseAboutItsCentre)
{
    // 10 x 20: red above, blue below.
    std::vector<uint32_t> pixels(200);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i < 100 ? 0xffff0000u : 0xff0000ffu;
    const auto image = Image::imageWithPixels(10, 20, pixels);
    const auto quarter = RouteDrawer::CGImageRotatedByAngle(*image, kPi / 2, {});
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->pixelWidth(), 20);
    EXPECT_EQ(quarter->pixelHeight(), 10);
    EXPECT_EQ(quarter->colorAt(15, 5), Color::rgba(1, 0, 0));
    EXPECT_EQ(quarter->colorAt(4, 5), Color::rgba(0, 0, 1));
    const auto eighth = RouteDrawer::CGImageRotatedByAngle(*image, kPi / 4, {});
    EXPECT_EQ(eighth->pixelWidth(), 21); // 30 / sqrt 2, truncated
}

// A tile as the tiled layer hands it: 256 x 256 pixels, white, the transform carrying
// the zoom factor and the tile's place, the clip one tile.
std::unique_ptr<Context> tile(int column, int row, double factor)
{
    auto context = Context::imageContext({256, 256});
    context->translateCTM(-256.0 * column, -256.0 * row);
    context->scaleCTM(factor, factor);
    const double side = 256 / factor;
    context->clipToRect(makeRect(column * side, row * side, side, side));
    context->setFillColor(Color::white());
    context->fillRect(context->clipBoundingBox());
    return context;
}

// A floor 1024 points square at most zoom 4, drawn at factor 4: the content is 1024
// wide, a plan fraction x lies at 1024 x pixels, and tile (0, 0) shows x and y up
// to 0.25. Widths are in quarter pixels: the line is 6 pixels wide, its border 9.2.
constexpr Size kSize {1024, 1024};
constexpr float kFactor = 4;

Color over(const Color& top, const Color& below)
{
    const auto mix = [&](double a, double b) { return a * top.alpha + b * (1 - top.alpha); };
    return Color::rgba(mix(top.red, below.red), mix(top.green, below.green), mix(top.blue, below.blue));
}

void expectColor(const Image& image, int x, int y, const Color& expected)
{
    SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
    const Color actual = image.colorAt(x, y);
    EXPECT_NEAR(actual.red, expected.red, 0.02);
    EXPECT_NEAR(actual.green, expected.green, 0.02);
    EXPECT_NEAR(actual.blue, expected.blue, 0.02);
}

std::shared_ptr<CMControlPoint> point(float x, float y, int floor = 1)
{
    auto p = std::make_shared<CMControlPoint>();
    p->setX(x);
    p->setY(y);
    p->setFloorLevel(floor);
    return p;
}

TEST(RouteDrawer, ShoppingRouteOnATile)
{
    // Right along y = 0.05 into the next tile, down, then over floor 2 and back to
    // floor 1 at (0.02, 0.2), and up.
    const std::vector<std::shared_ptr<CMControlPoint>> route {point(0.02f, 0.05f), point(0.32f, 0.05f),
        point(0.32f, 0.2f), point(0.12f, 0.2f, 2), point(0.02f, 0.2f), point(0.02f, 0.12f)};
    const std::vector<std::shared_ptr<ControlPoint>> markers {ControlPoint::controlPointWithOrigin({0.2, 0.15}, 2)};
    const Color line = over(RouteDrawer::kRouteColor, Color::white());

    const auto first = tile(0, 0, kFactor);
    RouteDrawer::drawShoppingListRouteWithPoints(route, 1, nullptr, markers, *first, kSize, kFactor);
    const auto image = first->image();
    expectColor(*image, 97, 51, line);                                  // between two arrows
    expectColor(*image, 174, 204, Color::white());                      // the floor-2 stretch is not drawn
    expectColor(*image, 20, 143, line);                                 // back on floor 1
    expectColor(*image, 204, 153, RouteDrawer::kBorderColor);           // a marker: its border only
    expectColor(*image, 150, 150, Color::white());

    const auto next = tile(1, 0, kFactor);
    RouteDrawer::drawShoppingListRouteWithPoints(route, 1, nullptr, markers, *next, kSize, kFactor);
    expectColor(*next->image(), 10, 51, line);

    // A route that starts on another floor is drawn from its first point on this one.
    const auto fromAbove = tile(0, 0, kFactor);
    RouteDrawer::drawShoppingListRouteWithPoints({point(0.2f, 0.2f, 2), point(0.02f, 0.05f), point(0.2f, 0.05f)}, 1,
        nullptr, {}, *fromAbove, kSize, kFactor);
    expectColor(*fromAbove->image(), 112, 128, Color::white()); // on the way from (0.2, 0.2)
    expectColor(*fromAbove->image(), 97, 51, line);
}

// The arrows are the one part drawn from an image: without it, exactly the pixels of
// the arrows' rectangles change, and every arrow on the tile changes some.
TEST(RouteDrawer, ArrowImagesLieInTheirRectangles)
{
    const std::vector<std::shared_ptr<CMControlPoint>> route {point(0.02f, 0.05f), point(0.32f, 0.05f),
        point(0.17f, 0.2f), point(0.02f, 0.2f), point(0.05f, 0.12f)};
    const auto draw = [&] {
        const auto context = tile(0, 0, kFactor);
        RouteDrawer::drawShoppingListRouteWithPoints(route, 1, nullptr, {}, *context, kSize, kFactor);
        return context->image();
    };
    const auto with = draw();
    ASSERT_TRUE(ImageCache::shared().imageNamed(RouteDrawer::kArrowImageName)) << "the arrow image is missing";
    const std::string root = ImageCache::shared().resourceRoot();
    test::TempDir empty;
    ImageCache::shared().setResourceRoot(empty.path().string());
    const auto without = draw();
    ImageCache::shared().setResourceRoot(root);

    // The arrows' rectangles in the tile's pixels, a pixel wider for smoothing.
    std::vector<Rect> rects;
    for (size_t i = 0; i + 1 < route.size(); ++i)
        for (const auto& arrow : RouteDrawer::arrowsFromPoint(*route[i], *route[i + 1], kSize, kFactor))
            rects.push_back(makeRect(arrow.rect.origin.x * kFactor - 1, arrow.rect.origin.y * kFactor - 1,
                arrow.rect.size.width * kFactor + 2, arrow.rect.size.height * kFactor + 2));
    std::vector<int> changedIn(rects.size(), 0);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            if (with->colorAt(x, y) == without->colorAt(x, y))
                continue;
            const Point centre {x + 0.5, y + 0.5};
            bool inArrow = false;
            for (size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(centre)) {
                    ++changedIn[i];
                    inArrow = true;
                }
            ASSERT_TRUE(inArrow) << "pixel " << x << ", " << y << " changed outside every arrow";
        }
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].maxX() >= 256 || rects[i].maxY() >= 256)
            continue; // not wholly on this tile
        EXPECT_GT(changedIn[i], 4) << "arrow " << i << " at " << rects[i].origin.x << ", " << rects[i].origin.y;
    }
}

// A route over the four tiles of the area (0, 0) to (0.5, 0.5): two stretches, markers,
// an arrow head and a user route. The last stretch starts half a pixel right of tile
// (0, 0); a marker's ring and round line ends reach over that edge from outside.
void drawScene(Context& context)
{
    static const std::vector<std::shared_ptr<CMControlPoint>> route {point(0.02f, 0.05f), point(0.3f, 0.05f),
        point(0.3f, 0.4f), point(0.1f, 0.45f), point(0.26f, 0.24f), point(0.2f, 0.2f, 2), point(0.45f, 0.1f),
        point(0.2f, 0.2f, 2), point(0.2505f, 0.15f), point(0.4f, 0.15f)};
    static const auto markers = [] {
        std::vector<std::shared_ptr<ControlPoint>> markers;
        for (const auto& p : route)
            markers.push_back(ControlPoint::controlPointWithOrigin({p->x(), p->y()}, 2));
        markers.push_back(ControlPoint::controlPointWithOrigin({0.2581, 0.3}, 1));
        return markers;
    }();
    static const Path arrow = [] {
        Path arrow;
        arrow.moveTo({0.24, 0.24});
        arrow.lineTo({0.27, 0.25});
        arrow.lineTo({0.24, 0.26});
        arrow.closeSubpath();
        return arrow;
    }();
    RouteDrawer::drawShoppingListRouteWithPoints(route, 1, &arrow, markers, context, kSize, kFactor);
    RouteDrawer::drawUserRouteWithPath(&arrow, nullptr, markers, context, kSize, kFactor);
}

std::shared_ptr<Image> sceneTile(int column, int row)
{
    const auto context = tile(column, row, kFactor);
    drawScene(*context);
    return context->image();
}

// The largest difference between two pixels' channels, in 8-bit steps.
int difference(uint32_t a, uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return largest;
}

// Tiles skip what cannot reach them; side by side they must still show what one picture
// of the same area shows (images are resampled from another grid, off by a few steps at most).
TEST(RouteDrawer, TilesMatchOnePictureOfTheirArea)
{
    const auto whole = Context::imageContext({512, 512});
    whole->scaleCTM(kFactor, kFactor);
    whole->setFillColor(Color::white());
    whole->fillRect(makeRect(0, 0, 128, 128));
    drawScene(*whole);
    const auto picture = whole->image();
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            const auto image = sceneTile(column, row);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    ASSERT_LE(difference(image->pixels()[size_t(y) * 256 + size_t(x)],
                                  picture->pixels()[size_t(256 * row + y) * 512 + size_t(256 * column + x)]),
                        8)
                        << "tile " << column << ", " << row << " pixel " << x << ", " << y;
        }
    }
}

// Tiles are drawn on several threads at once, all from the same named images.
TEST(RouteDrawer, TilesDrawnOnSeveralThreadsAtOnceMatch)
{
    std::vector<std::shared_ptr<Image>> expected;
    for (int i = 0; i < 4; ++i)
        expected.push_back(sceneTile(i % 2, i / 2));
    ImageCache::shared().removeAll(); // the threads load the images themselves
    std::vector<std::shared_ptr<Image>> drawn(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 2; ++t)
        threads.emplace_back([&drawn, t] {
            for (size_t i = t; i < drawn.size(); i += 2)
                drawn[i] = sceneTile(int(i % 2), int(i / 2 % 2));
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_TRUE(drawn[i]);
        EXPECT_TRUE(std::equal(drawn[i]->pixels().begin(), drawn[i]->pixels().end(), expected[i % 4]->pixels().begin()))
            << "tile " << i % 4;
    }
}

TEST(RouteDrawer, UserRouteBordersLieUnderLinesAndMarkers)
{
    Path path;
    path.moveTo({0.02, 0.1});
    path.lineTo({0.22, 0.1});
    const std::vector<std::shared_ptr<ControlPoint>> markers {ControlPoint::controlPointWithOrigin({0.05, 0.2}, 2),
        ControlPoint::controlPointWithOrigin({0.1, 0.2}, 1), ControlPoint::controlPointWithOrigin({0.15, 0.2}, 0)};
    const Color border = RouteDrawer::kBorderColor;
    const Color current = over(RouteDrawer::kCurrentRouteColor, border);

    const auto context = tile(0, 0, kFactor);
    RouteDrawer::drawUserRouteWithPath(&path, nullptr, markers, *context, kSize, kFactor);
    const auto image = context->image();
    expectColor(*image, 120, 102, current); // the line over its border
    expectColor(*image, 120, 106, border);  // 3.6 to 4.6 pixels from the middle: border only
    expectColor(*image, 120, 108, Color::white());
    expectColor(*image, 51, 204, current);                     // style 2: the route's colour
    expectColor(*image, 59, 204, border);                      // its ring
    expectColor(*image, 102, 204, RouteDrawer::kPassedRouteColor); // style 1: grey
    expectColor(*image, 153, 204, border);                     // any other style: the border alone

    // The markers alone look the same.
    const auto alone = tile(0, 0, kFactor);
    RouteDrawer::drawOnlyControlPoints(markers, *alone, kSize, kFactor);
    expectColor(*alone->image(), 51, 204, current);
    expectColor(*alone->image(), 102, 204, RouteDrawer::kPassedRouteColor);
    expectColor(*alone->image(), 120, 102, Color::white());
}

TEST(RouteDrawer, ObjectsAreShownAtTheirSizeAtTheLargestScale)
{
    auto item = std::make_shared<ImageItem>();
    item->setImage(Image::imageWithPixels(40, 20, std::vector<uint32_t>(800, 0xffff0000u)));
    item->setOrigin({0.5, 0.5});
    const auto context = Context::imageContext({100, 100});
    RouteDrawer::drawObjects({nullptr, item}, *context, {100, 100}, {}, 1.0f, 2.0f);
    const auto image = context->image();
    // 20 x 10, centred on (50, 50).
    EXPECT_EQ(image->colorAt(41, 46), Color::rgba(1, 0, 0));
    EXPECT_EQ(image->colorAt(58, 53), Color::rgba(1, 0, 0));
    EXPECT_EQ(image->colorAt(38, 50).alpha, 0);
    EXPECT_EQ(image->colorAt(61, 50).alpha, 0);
    EXPECT_EQ(image->colorAt(50, 43).alpha, 0);
    EXPECT_EQ(image->colorAt(50, 56).alpha, 0);
}

// Tiles drawn at a zoom factor of 2 and more take the images made for that scale: a
// one-pixel-per-point image would show blurred there.
TEST(RouteDrawer, ArrowsAndObjectsAreDrawnFromTheImageOfTheScaleDrawn)
{
    const auto solid = [](int side, uint32_t argb) {
        return Image::imageWithPixels(side, side, std::vector<uint32_t>(size_t(side) * size_t(side), argb));
    };
    const Color red = Color::rgba(1, 0, 0), blue = Color::rgba(0, 0, 1);
    test::TempDir resources;
    const std::string arrow = resources.path().string() + "/" + RouteDrawer::kArrowImageName;
    std::filesystem::create_directories(std::filesystem::path(arrow).parent_path());
    ASSERT_TRUE(solid(12, 0xffff0000u)->writePNG(arrow));
    ASSERT_TRUE(solid(24, 0xff0000ffu)->writePNG(arrow.substr(0, arrow.size() - 4) + "@2x.png"));
    const std::string root = ImageCache::shared().resourceRoot();
    ImageCache::shared().setResourceRoot(resources.path().string());

    auto item = std::make_shared<ImageItem>();
    item->setImage(solid(8, 0xffff0000u));
    item->setImage2x(solid(16, 0xff0000ffu)->withScale(2));
    item->setOrigin({0.1, 0.1});
    struct Case {
        float factor;
        Color expected;
    };
    for (const Case& c : {Case {1, red}, Case {2, blue}, Case {4, blue}}) {
        SCOPED_TRACE(c.factor);
        // An arrow stretched over (10, 10, 20, 20) in the tile's unzoomed points.
        const auto arrows = tile(0, 0, c.factor);
        RouteDrawer::drawArrowWithRect(makeRect(10, 10, 20, 20), 0, *arrows);
        expectColor(*arrows->image(), int(20 * c.factor), int(20 * c.factor), c.expected);
        // The item on a floor of 256 points at the largest scale 4: at (25.6, 25.6).
        const auto objects = tile(0, 0, c.factor);
        RouteDrawer::drawObjects({item}, *objects, {256.0 * c.factor, 256.0 * c.factor}, {}, c.factor, 4);
        expectColor(*objects->image(), int(25.6 * c.factor), int(25.6 * c.factor), c.expected);
    }
    ImageCache::shared().setResourceRoot(root);
}

} // namespace
} // namespace plexa
