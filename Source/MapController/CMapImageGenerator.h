#pragma once

#include "MapController/GraphProcessor/GraphProcessor.h"
#include "MapData/CMControlPoint.h"
#include "MapData/CMPolygon.h"
#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Path.h"
#include "Platform/UI/ImageView.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

// Routes and polygons as 2-D paths and small images. Route and polygon points are in
// fractions of the floor plan's width and height.

namespace plexa {

// Route geometry shared with the route drawing (single-precision values, widened).
inline constexpr double kRouteRoundsRadius = double(0.005f); // corner rounding, in plan widths
inline constexpr double kControlPointRadius = double(1.8f);  // gap before a route's end point
inline constexpr double kArrowLength = double(2.3f);
inline constexpr double kArrowWidth = double(2.8f); // half-width

class CMapImageGenerator {
public:
    // Which part of a route an image shows.
    enum DrawRouteOption { DrawRoutePassed = 0, DrawRouteRoute = 1, DrawRouteCurrent = 2 };

    // This module's own colours (the route drawing has others of the same names).
    static const Color kRouteColor;
    static const Color kPassedRouteColor;
    static const Color kCurrentRouteColor;
    static const Color kHighlightColor;
    static const Color kPolygonFillColor;

    // The plain polyline of the route's points on `floor`, stretches on the floor
    // joined by straight lines; none when no point lies on the floor.
    static std::optional<Path> getCGPathForRoute(const std::vector<std::shared_ptr<CMControlPoint>>& route, int floor);

    // The drawable line of the route on `floor` for a content `size` at zoom `scale`:
    // rounded corners, stretches broken where the route visits other floors, and, when
    // `arrow` is given, an arrow head per stretch added to it whose tip stops short of
    // the stretch's last point. Empty for a `size` without area.
    static Path getCGPathForRoute(const std::vector<_CVertex>& route, int floor, Size size, float scale, Path* arrow);

    // A polyline through the processor's records of the ids (ids without a record are
    // left out); `size` and `edge` play no part.
    static Path getCGPathForRoute(const std::vector<_CPPoint>& route, const CGraphProcessor& processor, Size size,
        Size edge);

    // An image of the route through the vertices of `ids`, framed where it lies in a
    // map of `size`, moved by `edge`.
    static std::shared_ptr<ImageView> drawRoute(const std::vector<int>& ids, const CGraphProcessor& processor,
        Size size, Size edge);
    // The same with markers at `controlPoints`, coloured by `option` (DrawRouteOption).
    static std::shared_ptr<ImageView> drawRoute(const std::vector<int>& routeIds, const CGraphProcessor& processor,
        const std::vector<int>& controlPoints, Size size, Size edge, int option);

    // The route's polyline, placed as drawRoute places it in an image whose frame is
    // `realRectangle`; options other than the three draw nothing.
    static void drawPathWithContext(Context& context, const std::vector<Point>& points, const Rect& realRectangle,
        Size visibleSize, int shift, int option);
    // The marker image of `option` centred on each point.
    static void drawControlPoints(Context& context, const std::vector<Point>& points, const Rect& realRectangle,
        Size visibleSize, int shift, int option);

    // Fills the polygon, in a map of `mapSize` moved by `edge`, into the current context.
    static void drawPolygon(const CMPolygon* polygon, Size mapSize, Size edge);
    static std::shared_ptr<ImageView> getHighlightedImageViewForPolygon(const CMPolygon* polygon, Size size,
        Size edge);
    static Path getPolygon(const std::vector<std::shared_ptr<CMPoint>>& points, Size size, Size edge);
    // Through the raw fractions; the sizes play no part.
    static Path getCGPathForPolygon(const std::vector<std::shared_ptr<CMPoint>>& points, Size size, Size edge);
};

// The bounding box of the points, grown from a minimum of (1, 1) and a maximum of
// (0, 0): no points give origin (1, 1) and size (-1, -1).
Rect getRectForPoints(std::span<const Point> points);

} // namespace plexa
