#pragma once

#include <algorithm>
#include <cmath>

// Plain geometry values in double precision, as view and drawing code use them.
// Map model coordinates stay float32; these are what they widen into.
//
// The y axis points down everywhere in the platform layer.

namespace plexa {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Distances to move each edge of a rect inwards (negative values move it outwards).
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// An origin and a size. A negative width or height is allowed and means the rect
// extends left of (or above) its origin: the min/max/width/height accessors and every
// operation below work on the standardised rect, so they never see a negative size.
struct Rect {
    Point origin;
    Size size;

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }

    // True when the rect covers no area (a zero width or height).
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Half-open: the min edges belong to the rect, the max edges do not, so that rects
    // tiling the plane never both contain the same point.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // The common part; Rect{} (empty, at the origin) when the two do not overlap.
    // Rects that only touch give an empty rect along the shared edge.
    Rect intersection(const Rect& other) const
    {
        const double x0 = std::max(minX(), other.minX());
        const double y0 = std::max(minY(), other.minY());
        const double x1 = std::min(maxX(), other.maxX());
        const double y1 = std::min(maxY(), other.maxY());
        if (x1 < x0 || y1 < y0)
            return {};
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }

    // The smallest rect holding both. An empty rect still counts with its corners,
    // because path and layout code grows boxes from single points.
    Rect unionWith(const Rect& other) const
    {
        const double x0 = std::min(minX(), other.minX());
        const double y0 = std::min(minY(), other.minY());
        return {{x0, y0}, {std::max(maxX(), other.maxX()) - x0, std::max(maxY(), other.maxY()) - y0}};
    }

    // Moves the left and right edges in by dx and the top and bottom edges in by dy
    // (outwards for negative values). When that leaves nothing, the result is an empty
    // rect at the centre.
    Rect insetBy(double dx, double dy) const
    {
        return insetBy(EdgeInsets{dy, dx, dy, dx});
    }

    Rect insetBy(const EdgeInsets& insets) const
    {
        const double w = width() - insets.left - insets.right;
        const double h = height() - insets.top - insets.bottom;
        if (w < 0 || h < 0)
            return {{midX(), midY()}, {0, 0}};
        return {{minX() + insets.left, minY() + insets.top}, {w, h}};
    }

    Rect offsetBy(double dx, double dy) const { return {{origin.x + dx, origin.y + dy}, size}; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect makeRect(double x, double y, double w, double h)
{
    return {{x, y}, {w, h}};
}

// An affine map of the plane, in the platform's convention:
//   x' = a*x + c*y + tx
//   y' = b*x + d*y + ty
// With the y axis down, a positive rotation angle turns clockwise on screen.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians)
    {
        const double cs = std::cos(radians);
        const double sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    // The transform that applies this one first and then `other`.
    AffineTransform concat(const AffineTransform& other) const
    {
        return {a * other.a + b * other.c,
                a * other.b + b * other.d,
                c * other.a + d * other.c,
                c * other.b + d * other.d,
                tx * other.a + ty * other.c + other.tx,
                tx * other.b + ty * other.d + other.ty};
    }

    // The inverse; a transform that cannot be inverted (zero determinant) is returned
    // unchanged, so callers can test for that with isInvertible() first when it matters.
    AffineTransform inverted() const
    {
        const double det = a * d - b * c;
        if (!isInvertible())
            return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }

    bool isInvertible() const
    {
        const double det = a * d - b * c;
        return det != 0 && std::isfinite(det);
    }

    bool isIdentity() const { return *this == AffineTransform{}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size is a vector: the translation does not move it.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // The bounding box of the transformed rect.
    Rect apply(const Rect& r) const
    {
        const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                            apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace plexa
