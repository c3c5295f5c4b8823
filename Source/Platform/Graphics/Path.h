#pragma once

#include "Platform/Geometry.h"

#include <vector>

// A mutable outline made of straight and quadratic segments, in user space. A value:
// copying a Path copies its elements. Not thread-safe for concurrent mutation.

namespace plexa {

class Path {
public:
    enum class ElementType { MoveTo, LineTo, QuadCurveTo, Close };
    // MoveTo and LineTo use points[0]; QuadCurveTo has its control point in points[0]
    // and its end in points[1]; Close uses none.
    struct Element {
        ElementType type;
        Point points[2];
    };

    // Starts a new subpath at `p`.
    void moveTo(Point p);
    // Without a current point, these start a subpath at the point given first instead
    // (`p`, or `control` for the curve), as the drawing layer would.
    void lineTo(Point p);
    void quadCurveTo(Point control, Point end);
    // A closed subpath: top-left, top-right, bottom-right, bottom-left.
    void addRect(const Rect& rect);
    // A closed subpath approximating the ellipse inscribed in `rect` with 16 quadratic
    // arcs (off by less than 0.02% of the radius), starting at the right-hand end.
    // Nothing is added for an empty rect.
    void addEllipseInRect(const Rect& rect);
    // A closed subpath around `rect` whose corners are rounded with `radius` (clamped
    // to half the shorter side); `corners` picks which (bit 0 top left, 1 top right,
    // 2 bottom right, 3 bottom left).
    static constexpr unsigned kAllCorners = 0xf;
    void addRoundedRect(const Rect& rect, double radius, unsigned corners = kAllCorners);
    // Appends the other path's elements as they are.
    void addPath(const Path& other);
    // Closes the current subpath; the current point goes back to its start. Does
    // nothing when there is no open subpath.
    void closeSubpath();

    bool isEmpty() const { return elements_.empty(); }
    // The end of the last element (the subpath's start after a close); (0, 0) when empty.
    Point currentPoint() const;
    // The smallest rect holding every point the path passes through, with curves
    // counted by their real extent rather than their control points. Rect{} when empty.
    Rect boundingBox() const;

    Path transformed(const AffineTransform& transform) const;
    void apply(const AffineTransform& transform);

    const std::vector<Element>& elements() const { return elements_; }

private:
    bool hasCurrentPoint() const;

    std::vector<Element> elements_;
};

} // namespace plexa
