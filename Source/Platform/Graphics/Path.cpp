#include "Platform/Graphics/Path.h"

#include <cmath>
#include <numbers>

namespace plexa {

void Path::moveTo(Point p)
{
    elements_.push_back({ElementType::MoveTo, {p, {}}});
}

bool Path::hasCurrentPoint() const
{
    return !elements_.empty();
}

void Path::lineTo(Point p)
{
    if (!hasCurrentPoint())
        moveTo(p);
    elements_.push_back({ElementType::LineTo, {p, {}}});
}

void Path::quadCurveTo(Point control, Point end)
{
    if (!hasCurrentPoint())
        moveTo(control);
    elements_.push_back({ElementType::QuadCurveTo, {control, end}});
}

void Path::addRect(const Rect& rect)
{
    moveTo({rect.minX(), rect.minY()});
    lineTo({rect.maxX(), rect.minY()});
    lineTo({rect.maxX(), rect.maxY()});
    lineTo({rect.minX(), rect.maxY()});
    closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, double radius, unsigned corners)
{
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0 || corners == 0) {
        addRect(rect);
        return;
    }
    // Each rounded corner is two quadratic arcs, through the point of the circle half way
    // round the corner; close to a quarter circle at any size a view has.
    const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
    const double k = r * (1 - std::numbers::sqrt2 / 2); // corner to that point, along each axis
    const double t = r * (std::numbers::sqrt2 - 1);     // corner to the two arcs' control points
    const auto rounded = [&](unsigned bit) { return (corners & (1u << bit)) != 0; };
    moveTo({x0 + (rounded(0) ? r : 0), y0});
    if (rounded(1)) {
        lineTo({x1 - r, y0});
        quadCurveTo({x1 - r + t, y0}, {x1 - k, y0 + k});
        quadCurveTo({x1, y0 + r - t}, {x1, y0 + r});
    } else {
        lineTo({x1, y0});
    }
    if (rounded(2)) {
        lineTo({x1, y1 - r});
        quadCurveTo({x1, y1 - r + t}, {x1 - k, y1 - k});
        quadCurveTo({x1 - r + t, y1}, {x1 - r, y1});
    } else {
        lineTo({x1, y1});
    }
    if (rounded(3)) {
        lineTo({x0 + r, y1});
        quadCurveTo({x0 + r - t, y1}, {x0 + k, y1 - k});
        quadCurveTo({x0, y1 - r + t}, {x0, y1 - r});
    } else {
        lineTo({x0, y1});
    }
    if (rounded(0)) {
        lineTo({x0, y0 + r});
        quadCurveTo({x0, y0 + r - t}, {x0 + k, y0 + k});
        quadCurveTo({x0 + r - t, y0}, {x0 + r, y0});
    }
    closeSubpath();
}

void Path::addEllipseInRect(const Rect& rect)
{
    if (rect.isEmpty())
        return;
    // Each arc of angle θ has its control point where the tangents at its ends meet,
    // at 1/cos(θ/2) of the radius on the bisector.
    constexpr int kArcs = 16;
    constexpr double step = 2 * std::numbers::pi / kArcs;
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    const double cx = rect.minX() + rx;
    const double cy = rect.minY() + ry;
    const double reach = 1 / std::cos(step / 2);
    moveTo({cx + rx, cy});
    for (int i = 0; i < kArcs; ++i) {
        const double mid = (i + 0.5) * step;
        const double end = (i + 1) * step;
        quadCurveTo({cx + rx * reach * std::cos(mid), cy + ry * reach * std::sin(mid)},
                    {cx + rx * std::cos(end), cy + ry * std::sin(end)});
    }
    closeSubpath();
}

void Path::addPath(const Path& other)
{
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void Path::closeSubpath()
{
    if (hasCurrentPoint() && elements_.back().type != ElementType::Close)
        elements_.push_back({ElementType::Close, {}});
}

Point Path::currentPoint() const
{
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        switch (it->type) {
        case ElementType::MoveTo:
            return it->points[0];
        case ElementType::LineTo:
        case ElementType::QuadCurveTo:
            // After a close only the subpath's start counts, which the loop finds further back.
            if (it == elements_.rbegin())
                return it->type == ElementType::LineTo ? it->points[0] : it->points[1];
            break;
        case ElementType::Close:
            break;
        }
    }
    return {};
}

namespace {

// Grows [lo, hi] by the extreme of the quadratic p0 -> c -> p1 along one axis, which
// lies inside the segment only when the control value is beyond the two ends.
void includeQuadExtreme(double p0, double c, double p1, double& lo, double& hi)
{
    const double denominator = p0 - 2 * c + p1;
    if (denominator == 0)
        return;
    const double t = (p0 - c) / denominator;
    if (t <= 0 || t >= 1)
        return;
    const double u = 1 - t;
    const double v = u * u * p0 + 2 * u * t * c + t * t * p1;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

} // namespace

Rect Path::boundingBox() const
{
    if (elements_.empty())
        return {};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto include = [&](Point p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    Point current;
    Point subpathStart;
    for (const Element& e : elements_) {
        switch (e.type) {
        case ElementType::MoveTo:
            include(e.points[0]);
            current = subpathStart = e.points[0];
            break;
        case ElementType::LineTo:
            include(e.points[0]);
            current = e.points[0];
            break;
        case ElementType::QuadCurveTo:
            include(e.points[1]);
            includeQuadExtreme(current.x, e.points[0].x, e.points[1].x, x0, x1);
            includeQuadExtreme(current.y, e.points[0].y, e.points[1].y, y0, y1);
            current = e.points[1];
            break;
        case ElementType::Close:
            current = subpathStart;
            break;
        }
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

Path Path::transformed(const AffineTransform& transform) const
{
    Path copy = *this;
    copy.apply(transform);
    return copy;
}

void Path::apply(const AffineTransform& transform)
{
    for (Element& e : elements_) {
        if (e.type == ElementType::Close)
            continue;
        e.points[0] = transform.apply(e.points[0]);
        if (e.type == ElementType::QuadCurveTo)
            e.points[1] = transform.apply(e.points[1]);
    }
}

} // namespace plexa
