#include "Platform/Graphics/Path.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace plexa {
namespace {

void expectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.maxX(), expected.maxX(), 1e-9);
    EXPECT_NEAR(actual.maxY(), expected.maxY(), 1e-9);
}

TEST(GraphicsPath, BoundingBoxFollowsTheCurveNotItsControlPoint)
{
    Path path;
    path.moveTo({0, 0});
    // Peaks at t = 1/2, halfway to the control point.
    path.quadCurveTo({50, 100}, {100, 0});
    expectNear(path.boundingBox(), makeRect(0, 0, 100, 50));

    // A curve whose control point lies between its ends adds nothing beyond them.
    Path straight;
    straight.moveTo({0, 0});
    straight.quadCurveTo({5, 5}, {10, 10});
    expectNear(straight.boundingBox(), makeRect(0, 0, 10, 10));

    // After a close the next curve starts from the subpath's start, not the last point.
    Path afterClose;
    afterClose.moveTo({0, 0});
    afterClose.lineTo({10, 0});
    afterClose.closeSubpath();
    afterClose.quadCurveTo({0, -40}, {0, 0});
    expectNear(afterClose.boundingBox(), makeRect(0, -20, 10, 20));

    // Transformed path: the box of the moved curve.
    expectNear(path.transformed(AffineTransform::scale(2, -1).concat(AffineTransform::translation(5, 5))).boundingBox(),
               makeRect(5, -45, 200, 50));
    EXPECT_EQ(Path().boundingBox(), Rect{});
}

TEST(GraphicsPath, EllipseFitsItsRectAndStaysOnTheCurve)
{
    const Rect rect = makeRect(10, 20, 200, 80);
    Path path;
    path.addEllipseInRect(rect);
    expectNear(path.boundingBox(), rect);
    // Every point of every arc lies on the ellipse to within 0.02% of the radius.
    Point current = path.elements().front().points[0];
    for (const Path::Element& e : path.elements()) {
        if (e.type != Path::ElementType::QuadCurveTo)
            continue;
        for (double t = 0; t <= 1; t += 0.125) {
            const double u = 1 - t;
            const double x = u * u * current.x + 2 * u * t * e.points[0].x + t * t * e.points[1].x;
            const double y = u * u * current.y + 2 * u * t * e.points[0].y + t * t * e.points[1].y;
            const double r = std::hypot((x - rect.midX()) / 100, (y - rect.midY()) / 40);
            EXPECT_NEAR(r, 1, 2e-4);
        }
        current = e.points[1];
    }
    EXPECT_EQ(path.elements().back().type, Path::ElementType::Close);

    Path none;
    none.addEllipseInRect(makeRect(0, 0, 10, 0));
    EXPECT_TRUE(none.isEmpty());
}

TEST(GraphicsPath, CurrentPointAndSubpaths)
{
    Path path;
    EXPECT_EQ(path.currentPoint(), (Point{0, 0}));
    path.closeSubpath(); // nothing to close
    EXPECT_TRUE(path.isEmpty());

    // A line with no current point starts the subpath where it goes.
    path.lineTo({5, 5});
    ASSERT_EQ(path.elements().size(), 2u);
    EXPECT_EQ(path.elements()[0].type, Path::ElementType::MoveTo);
    path.lineTo({9, 5});
    EXPECT_EQ(path.currentPoint(), (Point{9, 5}));
    path.closeSubpath();
    EXPECT_EQ(path.currentPoint(), (Point{5, 5}));
    path.lineTo({5, 9});
    path.closeSubpath();
    EXPECT_EQ(path.currentPoint(), (Point{5, 5}));

    Path other;
    other.addRect(makeRect(100, 100, 10, 10));
    other.moveTo({1, 2});
    other.quadCurveTo({3, 4}, {7, 8});
    path.addPath(other);
    EXPECT_EQ(path.currentPoint(), (Point{7, 8}));
    expectNear(path.boundingBox(), makeRect(1, 2, 109, 108));

    path.apply(AffineTransform::translation(1, 1));
    EXPECT_EQ(path.currentPoint(), (Point{8, 9}));
    EXPECT_EQ(path.elements()[0].points[0], (Point{6, 6}));
}

} // namespace
} // namespace plexa
