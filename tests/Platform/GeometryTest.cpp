/*
 * Tests AffineTransform and Rect from the platform geometry. The checks cover how points map and
 * in what order concat applies, inverses and what happens when a transform cannot be inverted, how
 * rects and sizes map, and rect operations on rects given with negative sizes. The two expectNear
 * overloads compare within 1e-9, which absorbs rounding from turns such as pi and pi/2.
 */
#include "Platform/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace plexa {
namespace {

constexpr double pi = std::numbers::pi;

void expectNear(Point actual, Point expected, const char* label)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << label;
}

void expectNear(const Rect& actual, const Rect& expected, const char* label)
{
    expectNear(actual.origin, expected.origin, label);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << label;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << label;
}

TEST(AffineTransform, MapsPointsInConcatOrder)
{
    struct Case {
        const char* label;
        AffineTransform transform;
        Point in;
        Point out;
    };
    const auto move = AffineTransform::translation(10, 0);
    const auto twice = AffineTransform::scale(2, 3);
    // a.concat(b) applies a first and then b: translating (1, 1) gives (11, 1), and scaling that
    // gives (22, 3); in the other order (1, 1) scales to (2, 3) and moves to (12, 3).
    const Case cases[] = {
        {"identity", AffineTransform::identity(), {3, 4}, {3, 4}},
        {"translate then scale", move.concat(twice), {1, 1}, {22, 3}},
        {"scale then translate", twice.concat(move), {1, 1}, {12, 3}},
        // y points down, so a quarter turn takes +x to +y: clockwise on screen.
        {"quarter turn", AffineTransform::rotation(pi / 2), {1, 0}, {0, 1}},
        {"turn then move", AffineTransform::rotation(pi).concat(move), {1, 2}, {9, -2}},
        {"move then turn", move.concat(AffineTransform::rotation(pi)), {1, 2}, {-11, -2}},
    };
    // The turn by pi takes (1, 2) to (-1, -2), and moving it then gives (9, -2); moving first
    // gives (11, 2), and turning that gives (-11, -2).
    for (const Case& c : cases)
        expectNear(c.transform.apply(c.in), c.out, c.label);
}

TEST(AffineTransform, InverseUndoesTheTransform)
{
    const AffineTransform transforms[] = {
        AffineTransform::translation(5, -7),
        AffineTransform::scale(4, 0.5),
        AffineTransform::rotation(0.3),
        AffineTransform{1, 0.5, -0.25, 2, 30, 40}, // sheared
        AffineTransform::rotation(1.1).concat(AffineTransform::scale(3, 2)).concat(AffineTransform::translation(9, 1)),
    };
    for (const AffineTransform& t : transforms) {
        const Point p{12.5, -3};
        expectNear(t.inverted().apply(t.apply(p)), p, "inverse after");
        expectNear(t.apply(t.inverted().apply(p)), p, "inverse before");
        // A transform concatenated with its inverse must come back to identity in all six
        // coefficients, within 1e-12.
        const AffineTransform round = t.concat(t.inverted());
        EXPECT_NEAR(round.a, 1, 1e-12);
        EXPECT_NEAR(round.b, 0, 1e-12);
        EXPECT_NEAR(round.c, 0, 1e-12);
        EXPECT_NEAR(round.d, 1, 1e-12);
        EXPECT_NEAR(round.tx, 0, 1e-12);
        EXPECT_NEAR(round.ty, 0, 1e-12);
    }
    // Scaling x by zero leaves a determinant of zero, so the transform has no inverse.
    const auto flat = AffineTransform::scale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    // A transform that cannot be inverted comes back unchanged from inverted(), not as a broken
    // value.
    EXPECT_EQ(flat.inverted(), flat);
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    // isIdentity compares exactly, so even a translation of 1e-9 counts as a change.
    EXPECT_FALSE(AffineTransform::translation(0, 1e-9).isIdentity());
}

TEST(AffineTransform, RectBecomesTheBoundingBoxOfItsCorners)
{
    const double r2 = std::sqrt(2.0);
    // A 2×2 square turned by 45° about its top-left corner stands on that corner.
    expectNear(AffineTransform::rotation(pi / 4).apply(makeRect(0, 0, 2, 2)), makeRect(-r2, 0, 2 * r2, 2 * r2),
               "turned square");
    // The corners' x values 1…4 scale to -2…-8 and move to -1…-7, and y values 1…5 move to 2…6,
    // giving the box (-7, 2, 6, 4).
    expectNear(AffineTransform::scale(-2, 1).concat(AffineTransform::translation(1, 1)).apply(makeRect(1, 1, 3, 4)),
               makeRect(-7, 2, 6, 4), "mirrored");
    // Sizes are vectors: translation leaves them alone, rotation turns them.
    const Size turned = AffineTransform::rotation(pi / 2).concat(AffineTransform::translation(50, 50)).apply(Size{3, 1});
    EXPECT_NEAR(turned.width, -1, 1e-9);
    EXPECT_NEAR(turned.height, 3, 1e-9);
}

TEST(Rect, OperationsWorkOnTheStandardisedRect)
{
    const Rect r = makeRect(10, 20, 30, 40);
    EXPECT_EQ(r.maxX(), 40);
    EXPECT_EQ(r.midY(), 40);
    // The negative width and height are standardised to the same rect as r, (10, 20, 30, 40).
    const Rect flipped = makeRect(40, 60, -30, -40);
    EXPECT_EQ(flipped.minX(), 10);
    EXPECT_EQ(flipped.width(), 30);
    EXPECT_TRUE(flipped.contains({10, 20}));

    struct Case {
        const char* label;
        Rect actual;
        Rect expected;
    };
    // Touching rects meet in a zero-width rect, which counts as empty below, while disjoint ones
    // give Rect{}. An inset past the centre collapses to a zero-size rect at the centre.
    // EdgeInsets{1, 2, 3, 4} moves the origin by (2, 1) and takes 2 + 4 from the width and 1 + 3
    // from the height.
    const Case cases[] = {
        {"overlap", r.intersection(makeRect(30, 0, 100, 30)), makeRect(30, 20, 10, 10)},
        {"overlap with flipped", makeRect(0, 0, 20, 30).intersection(flipped), makeRect(10, 20, 10, 10)},
        {"inside", r.intersection(makeRect(15, 25, 5, 5)), makeRect(15, 25, 5, 5)},
        {"disjoint", r.intersection(makeRect(100, 100, 5, 5)), Rect{}},
        {"touching", r.intersection(makeRect(40, 20, 5, 5)), makeRect(40, 20, 0, 5)},
        {"inset", r.insetBy(5, 10), makeRect(15, 30, 20, 20)},
        {"outset", r.insetBy(-5, -5), makeRect(5, 15, 40, 50)},
        {"inset past the centre", r.insetBy(20, 0), makeRect(25, 40, 0, 0)},
        {"edge insets", r.insetBy(EdgeInsets{1, 2, 3, 4}), makeRect(12, 21, 24, 36)},
        {"union", r.unionWith(makeRect(0, 0, 1, 1)), makeRect(0, 0, 40, 60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.label;
    EXPECT_TRUE(r.intersection(makeRect(100, 100, 5, 5)).isEmpty());
    EXPECT_TRUE(r.intersection(makeRect(40, 20, 5, 5)).isEmpty());

    // Half-open: rects that tile the plane never share a point.
    EXPECT_TRUE(r.contains({10, 20}));
    // Points on the max edges lie outside; the rect to the right, shown next, owns them.
    EXPECT_FALSE(r.contains({40, 25}));
    EXPECT_FALSE(r.contains({20, 60}));
    EXPECT_TRUE(makeRect(40, 20, 10, 10).contains({40, 25}));
}

} // namespace
} // namespace plexa
