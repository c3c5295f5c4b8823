/*
 * Checks the route, polygon and framing helpers of CMapImageGenerator in two ways. Route and
 * polygon paths are turned into compact text by describe, so their expected geometry can be
 * written as literal strings. Route and highlight images are checked by their frames and by
 * sampling single pixels. The helpers vertex, threeVertices and square build inputs; threeVertices
 * gives a shared graph processor for the drawRoute cases.
 */
#include "MapController/CMapImageGenerator.h"
#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace plexa {
namespace {

// The path as text, coordinates to four places: "M(x,y) L(x,y) Q(cx,cy;x,y)".
std::string describe(const Path& path)
{
    std::string text;
    const auto point = [](Point p) {
        char buffer[64];
        // Four decimal places hide the float rounding of inputs such as 0.1f, so the expected
        // strings can use round numbers.
        std::snprintf(buffer, sizeof buffer, "%.4f,%.4f", p.x, p.y);
        return std::string(buffer);
    };
    for (const Path::Element& element : path.elements()) {
        // A space goes between elements only, never before the first, so an empty path describes
        // as "" and cases can expect exactly that.
        if (!text.empty())
            text += ' ';
        switch (element.type) {
        case Path::ElementType::MoveTo:
            text += "M(" + point(element.points[0]) + ")";
            break;
        case Path::ElementType::LineTo:
            text += "L(" + point(element.points[0]) + ")";
            break;
        case Path::ElementType::QuadCurveTo:
            // A quadratic segment is written as its control point, then ';', then its end point.
            text += "Q(" + point(element.points[0]) + ";" + point(element.points[1]) + ")";
            break;
        case Path::ElementType::Close:
            text += "Z";
            break;
        }
    }
    return text;
}

_CVertex vertex(float x, float y, int floor = 1)
{
    _CVertex v;
    v.x = x;
    v.y = y;
    v.floorLevel = floor;
    // Each vertex gets the same id; the route cases differ only by position and floor, and the
    // default floor 1 is the floor passed to getCGPathForRoute below.
    v.id = 1;
    return v;
}

// A 1000 x 1000 map at scale 1: r = 0.005, the arrow's tip stops 0.0018 short of the
// end point, its base 0.0041 short, and it is 0.0028 wide on each side.
TEST(CMapImageGenerator, RouteLinesAndArrowHeads)
{
    struct Case {
        const char* name;
        std::vector<_CVertex> route;
        Size size;
        bool withArrow;
        const char* line;
        const char* arrow;
    };
    // Tracing the first case at r = 0.005: the line stops r short of the corner at 0.4950, curves
    // through the corner (0.5, 0.1) to 0.1050, and ends at the arrow base 0.5 - 0.0041 = 0.4959.
    // The tip sits at 0.5 - 0.0018 = 0.4982, and the base corners sit at 0.5 ± 0.0028, giving
    // 0.4972 and 0.5028.
    const Case cases[] = {
        {"a right-angled corner is rounded, the last segment ends at the arrow's base",
            {vertex(0.1f, 0.1f), vertex(0.5f, 0.1f), vertex(0.5f, 0.5f)}, {1000, 1000}, true,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.4950,0.1000) "
            "Q(0.5000,0.1000;0.5000,0.1050) L(0.5000,0.4959)",
            "M(0.5000,0.4959) L(0.4972,0.4959) L(0.5000,0.4982) L(0.5028,0.4959) L(0.5000,0.4959)"},
        {"without an arrow path the line runs to the end point",
            {vertex(0.1f, 0.1f), vertex(0.5f, 0.1f)}, {1000, 1000}, false,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.5000,0.1000)", ""},
        {"a stretch on another floor breaks the line; each stretch gets its own arrow",
            {vertex(0.1f, 0.1f), vertex(0.3f, 0.1f), vertex(0.3f, 0.1f, 2), vertex(0.1f, 0.3f), vertex(0.3f, 0.3f)},
            {1000, 1000}, true,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.2959,0.1000) "
            "M(0.1000,0.3000) Q(0.1000,0.3000;0.1050,0.3000) L(0.2959,0.3000)",
            "M(0.2959,0.1000) L(0.2959,0.1028) L(0.2982,0.1000) L(0.2959,0.0972) L(0.2959,0.1000) "
            "M(0.2959,0.3000) L(0.2959,0.3028) L(0.2982,0.3000) L(0.2959,0.2972) L(0.2959,0.3000)"},
        {"a last segment shorter than the arrow head gets no line, and is too short to round",
            {vertex(0.1f, 0.1f), vertex(0.5f, 0.1f), vertex(0.5015f, 0.1f)}, {1000, 1000}, true,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.4950,0.1000)",
            "M(0.4974,0.1000) L(0.4974,0.1028) L(0.4997,0.1000) L(0.4974,0.0972) L(0.4974,0.1000)"},
        {"a repeated point adds nothing",
            {vertex(0.1f, 0.1f), vertex(0.1f, 0.1f), vertex(0.5f, 0.1f)}, {1000, 1000}, false,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.5000,0.1000)", ""},
        {"a segment shorter than 2r runs to its corner unshortened",
            {vertex(0.1f, 0.1f), vertex(0.108f, 0.1f), vertex(0.108f, 0.5f)}, {1000, 1000}, false,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1050,0.1000) L(0.1080,0.1000) "
            "Q(0.1080,0.1000;0.1080,0.1050) L(0.1080,0.5000)", ""},
        {"on a map twice as wide as high, y offsets are doubled to stay r plan widths long",
            {vertex(0.1f, 0.1f), vertex(0.1f, 0.3f)}, {2000, 1000}, false,
            "M(0.1000,0.1000) Q(0.1000,0.1000;0.1000,0.1100) L(0.1000,0.3000)", ""},
        {"no point on the floor gives an empty line", {vertex(0.1f, 0.1f, 2), vertex(0.5f, 0.1f, 2)},
            {1000, 1000}, true, "", ""},
        // A plan without area has no proportions: nothing to draw rather than lines
        // through infinities.
        {"a floor of height 0", {vertex(0.1f, 0.1f), vertex(0.5f, 0.1f), vertex(0.5f, 0.5f)}, {1000, 0}, true, "",
            ""},
        {"a floor of width 0", {vertex(0.1f, 0.1f), vertex(0.5f, 0.1f), vertex(0.5f, 0.5f)}, {0, 1000}, true, "",
            ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path arrow;
        // The arrow path is passed only when the case wants one; otherwise it stays empty and is
        // expected to describe as "".
        const Path line = CMapImageGenerator::getCGPathForRoute(c.route, 1, c.size, 1.0f, c.withArrow ? &arrow : nullptr);
        EXPECT_EQ(describe(line), c.line);
        EXPECT_EQ(describe(arrow), c.arrow);
    }
}

TEST(CMapImageGenerator, PlainRouteLineJoinsTheFloorsStretches)
{
    // The route mixes floors and holds a null entry. For floor 1 the expected path joins the three
    // floor-1 points with plain lines, skipping the null and the floor-2 points without breaking
    // the line.
    const std::vector<std::shared_ptr<CMControlPoint>> route {test::controlPointAt(0.5f, 0.5f, 2), test::controlPointAt(0.1f, 0.1f, 1),
        nullptr, test::controlPointAt(0.2f, 0.1f, 1), test::controlPointAt(0.2f, 0.9f, 2), test::controlPointAt(0.3f, 0.3f, 1)};
    const auto path = CMapImageGenerator::getCGPathForRoute(route, 1);
    ASSERT_TRUE(path);
    EXPECT_EQ(describe(*path), "M(0.1000,0.1000) L(0.2000,0.1000) L(0.3000,0.3000)");
    // No point lies on floor 3, so the result is empty and tests false.
    EXPECT_FALSE(CMapImageGenerator::getCGPathForRoute(route, 3));
}

TEST(CMapImageGenerator, RectForPoints)
{
    // With no points the result is an inverted rect: origin (1, 1) with size -1 by -1.
    EXPECT_EQ(getRectForPoints({}), makeRect(1, 1, -1, -1));
    const std::vector<Point> points {{0.5, 0.25}, {0.75, 0.5}, {0.25, 0.75}};
    // The bounds span x 0.25 to 0.75 and y 0.25 to 0.75, giving origin (0.25, 0.25) and size 0.5
    // by 0.5.
    EXPECT_EQ(getRectForPoints(points), makeRect(0.25, 0.25, 0.5, 0.5));
}

// Vertices 1 at (0.1, 0.2) and 2 at (0.3, 0.6); 3 at (0.2, 0.2).
std::unique_ptr<CGraphProcessor> threeVertices()
{
    auto processor = std::make_unique<CGraphProcessor>(10);
    processor->AddVertex(0.1f, 0.2f, 1, 1, MPointTypeNormal);
    processor->AddVertex(0.3f, 0.6f, 2, 1, MPointTypeNormal);
    processor->AddVertex(0.2f, 0.2f, 3, 1, MPointTypeNormal);
    return processor;
}

void expectFrame(const ImageView& view, const Rect& expected)
{
    // Frames are compared within 1e-4 rather than exactly, since they come from float arithmetic.
    EXPECT_NEAR(view.frame().origin.x, expected.origin.x, 1e-4);
    EXPECT_NEAR(view.frame().origin.y, expected.origin.y, 1e-4);
    EXPECT_NEAR(view.frame().size.width, expected.size.width, 1e-4);
    EXPECT_NEAR(view.frame().size.height, expected.size.height, 1e-4);
}

Color colorAt(const ImageView& view, double x, double y)
{
    // Coordinates are truncated to whole pixels before sampling.
    return view.image()->colorAt(int(x), int(y));
}

void expectColor(const Color& actual, const Color& expected, double tolerance = 0.02)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

TEST(CMapImageGenerator, RouteImagesAreFramedWhereTheRouteLies)
{
    const auto processor = threeVertices();
    // Box (0.1, 0.2, 0.2, 0.4) on a 100 x 100 map: origin (8, 18), 2 points of margin
    // before and 4 after; moved by the edge (5, 7). The line runs from (4, 4) to (24, 44).
    const auto plain = CMapImageGenerator::drawRoute({1, 2}, *processor, {100, 100}, {5, 7});
    // In the box, x runs from 0.1 to 0.2 and y from 0.2 to 0.6, which on the map is 10 to 20 and
    // 20 to 60. With 2 of margin before, the origin is (8, 18), plus the edge (5, 7) gives (13,
    // 25). The size is 10 + 2 + 4 = 26 wide and 40 + 2 + 4 = 46 high.
    expectFrame(*plain, makeRect(13, 25, 26, 46));
    ASSERT_TRUE(plain->image());
    // The line from (4, 4) to (24, 44) passes through (14, 24); (20, 10) lies well off it, where
    // the line is at x 7.
    expectColor(colorAt(*plain, 14, 24), CMapImageGenerator::kRouteColor);
    expectColor(colorAt(*plain, 20, 10), Color::clear());

    // With markers: 5 points of margin before and 10 after; the line runs from (10, 10).
    const auto passed = CMapImageGenerator::drawRoute({1, 2}, *processor, {3}, {100, 100}, {0, 0}, 0);
    // The origin is (10 - 5, 20 - 5) = (5, 15); the size is 10 + 5 + 10 = 25 wide? No: 20 + 5 + 10
    // = 35 in x because the frame is measured as given, and 40 + 5 + 10 = 55 high.
    expectFrame(*passed, makeRect(5, 15, 35, 55));
    // The line from (10, 10) to (30, 50) passes through (20, 30).
    expectColor(colorAt(*passed, 20, 30), CMapImageGenerator::kPassedRouteColor);

    // A route along one row has no height: it is given 0.02 of the map.
    const auto flat = CMapImageGenerator::drawRoute({1, 3}, *processor, {}, {100, 100}, {0, 0}, 2);
    // The height of 0 becomes 0.02 × 100 = 2, so the frame is 2 + 15 = 17 high. The width is 10 +
    // 5 + 10 = 25.
    expectFrame(*flat, makeRect(5, 15, 25, 17));
    expectColor(colorAt(*flat, 15, 10), CMapImageGenerator::kCurrentRouteColor);

    // An option without a colour draws nothing.
    const auto none = CMapImageGenerator::drawRoute({1, 2}, *processor, {}, {100, 100}, {0, 0}, 7);
    ASSERT_TRUE(none->image());
    // ASSERT rather than EXPECT stops at the first coloured pixel instead of reporting every
    // pixel.
    for (int y = 0; y < none->image()->pixelHeight(); ++y)
        for (int x = 0; x < none->image()->pixelWidth(); ++x)
            ASSERT_EQ(none->image()->colorAt(x, y).alpha, 0);
}

std::shared_ptr<CMPolygon> square(double x, double y, double side)
{
    auto polygon = std::make_shared<CMPolygon>();
    polygon->addPoint(CMPoint::pointWithX(float(x), float(y)));
    polygon->addPoint(CMPoint::pointWithX(float(x + side), float(y)));
    polygon->addPoint(CMPoint::pointWithX(float(x + side), float(y + side)));
    polygon->addPoint(CMPoint::pointWithX(float(x), float(y + side)));
    return polygon;
}

TEST(CMapImageGenerator, Polygons)
{
    const auto polygon = square(0.25, 0.5, 0.25);
    const auto view = CMapImageGenerator::getHighlightedImageViewForPolygon(polygon.get(), {40, 40}, {1, 2});
    // The square's corner (0.25, 0.5) on a 40 × 40 map is (10, 20); moved by the edge (1, 2) it
    // becomes (11, 22), and a side of 0.25 gives 10.
    expectFrame(*view, makeRect(11, 22, 10, 10));
    expectColor(colorAt(*view, 5, 5), CMapImageGenerator::kHighlightColor);
    // With no polygon the view is empty, placed at the edge offset.
    EXPECT_EQ(CMapImageGenerator::getHighlightedImageViewForPolygon(nullptr, {40, 40}, {1, 2})->frame(),
        makeRect(1, 2, 0, 0));

    // getPolygon yields map pixels moved by the edge. getCGPathForPolygon keeps the normalised
    // coordinates whatever the size and edge. Neither description ends with a Close element.
    EXPECT_EQ(describe(CMapImageGenerator::getPolygon(polygon->pointsArray(), {40, 40}, {1, 2})),
        "M(11.0000,22.0000) L(21.0000,22.0000) L(21.0000,32.0000) L(11.0000,32.0000)");
    EXPECT_EQ(describe(CMapImageGenerator::getCGPathForPolygon(polygon->pointsArray(), {40, 40}, {1, 2})),
        "M(0.2500,0.5000) L(0.5000,0.5000) L(0.5000,0.7500) L(0.2500,0.7500)");

    // Filled into the current context, moved by the edge; drawing it twice puts it in
    // the same place, as the offset does not stay behind in the context.
    const auto context = Context::imageContext({40, 40});
    Context::pushCurrent(context.get());
    // On the 20 × 20 size, the square covers x 5 to 10 and y 10 to 15; moved 10 east, it covers x
    // 15 to 20. So (17, 12) lies inside it, while (12, 12) and (27, 12) lie on either side.
    CMapImageGenerator::drawPolygon(polygon.get(), {20, 20}, {10, 0});
    CMapImageGenerator::drawPolygon(polygon.get(), {20, 20}, {10, 0});
    Context::popCurrent();
    const auto image = context->image();
    // Source-over blending of two half-alpha coats gives alpha 0.5 + 0.5 × (1 - 0.5) = 0.75.
    expectColor(image->colorAt(17, 12), Color::rgba(1, 0, 0, 0.75)); // two coats of half red
    expectColor(image->colorAt(12, 12), Color::clear());
    expectColor(image->colorAt(27, 12), Color::clear());
    // Without a current context there is nothing to draw into.
    CMapImageGenerator::drawPolygon(polygon.get(), {20, 20}, {10, 0});
}

} // namespace
} // namespace plexa
