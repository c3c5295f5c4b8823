/*
 * Turns routes and polygons given in plan coordinates, which a Size multiplies into pixels, into
 * paths and image views for the map. Route vertices come either as points or as ids looked up
 * through a CGraphProcessor. polyline builds every straight path, and imageViewOf wraps a drawing
 * into a bitmap-backed view framed on the map. Both drawRoute overloads size that bitmap to the
 * route's bounding box from getRectForPoints plus a margin, and draw relative to its corner. The
 * second hands the line and the markers to drawPathWithContext and drawControlPoints, which share
 * placeInFrame so the markers sit on the line, and which pick colour and marker image by option.
 */
#include "MapController/CMapImageGenerator.h"

#include "Platform/Graphics/ImageCache.h"

#include <cmath>

namespace plexa {

// Route colours are chosen by option through routeColor below. kHighlightColor fills a highlighted
// polygon's view, and the half-transparent kPolygonFillColor fills drawPolygon's shape.
const Color CMapImageGenerator::kRouteColor = Color::rgba(0.1, 0.1, 1.0, 1.0);
const Color CMapImageGenerator::kPassedRouteColor = Color::rgba(0.5, 0.5, 0.5, 1.0);
const Color CMapImageGenerator::kCurrentRouteColor = Color::rgba(1.0, 0.0, 0.0, 1.0);
const Color CMapImageGenerator::kHighlightColor = Color::rgba(0.0, 1.0, 0.0, 1.0);
const Color CMapImageGenerator::kPolygonFillColor = Color::rgba(1.0, 0.0, 0.0, 0.5);

namespace {

Point pointOf(const CMPoint& point)
{
    return {double(point.x()), double(point.y())};
}

// The (x, y) of each id's record; an id without one stands at (0, 0).
std::vector<Point> vertexPoints(const std::vector<int>& ids, const CGraphProcessor& processor)
{
    std::vector<Point> points;
    points.reserve(ids.size());
    for (const int id : ids) {
        const _CVertex vertex = processor.GetVertexForID(id);
        points.push_back({double(vertex.x), double(vertex.y)});
    }
    return points;
}

// A null polygon or null entries give no points, so the path built from them is empty.
std::vector<Point> polygonPoints(const CMPolygon* polygon)
{
    std::vector<Point> points;
    if (polygon)
        for (const auto& point : polygon->pointsArray())
            if (point)
                points.push_back(pointOf(*point));
    return points;
}

// A polyline through `points`, each mapped by `place`.
template <class Place>
Path polyline(const std::vector<Point>& points, Place place)
{
    Path path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.moveTo(place(points[i]));
        else
            path.lineTo(place(points[i]));
    }
    return path;
}

// An image view showing what `draw` draws into a fresh bitmap of `size`, framed at
// `origin` moved by `edge`. A size no bitmap can have leaves the view without an image.
template <class Draw>
std::shared_ptr<ImageView> imageViewOf(Point origin, Size size, Size edge, Draw draw)
{
    auto view = std::make_shared<ImageView>();
    if (const auto context = Context::imageContext(size)) {
        draw(*context);
        view->setImage(context->image());
    }
    // The frame is set even when no bitmap could be made, so the view still takes its place on the
    // map.
    view->setFrame({{origin.x + edge.width, origin.y + edge.height}, size});
    return view;
}

} // namespace

Rect getRectForPoints(std::span<const Point> points)
{
    // Because the bounds start at min 1 and max 0, any one point in 0..1 replaces both. An empty
    // list yields origin (1, 1) and size (-1, -1).
    double minX = 1, minY = 1, maxX = 0, maxY = 0;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

std::optional<Path> CMapImageGenerator::getCGPathForRoute(
    const std::vector<std::shared_ptr<CMControlPoint>>& route, int floor)
{
    // Stays empty (nullopt) when no point lies on the floor. The floor's points are joined by
    // straight lines even across stretches spent on other floors, unlike the _CVertex overload.
    std::optional<Path> path;
    for (const auto& point : route) {
        if (!point || point->floorLevel() != floor)
            continue;
        if (!path) {
            path.emplace();
            path->moveTo(pointOf(*point));
        } else {
            path->lineTo(pointOf(*point));
        }
    }
    return path;
}

Path CMapImageGenerator::getCGPathForRoute(
    const std::vector<_CVertex>& route, int floor, Size size, float scale, Path* arrow)
{
    Path path;
    // A plan without area (a floor of height 0) has no proportions to draw by: every
    // offset below would be infinite or not a number.
    const bool hasArea = size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height);
    if (route.empty() || !hasArea)
        return path;
    // Lengths are in plan widths; a y offset is a length times the aspect.
    const float aspect = static_cast<float>(size.width / size.height);
    const double a = aspect;
    const double r = kRouteRoundsRadius;
    // gap, headLength and halfWidth are pixel sizes, times scale, turned into plan widths. back is
    // how far before the last vertex the arrow's base stands.
    const double gap = kControlPointRadius * scale / size.width;
    const double headLength = kArrowLength * scale / size.width;
    const double halfWidth = kArrowWidth * scale / size.width;
    const double back = gap + headLength;

    // Each run of consecutive vertices on this floor opens with a moveTo, so leaving the floor
    // breaks the line.
    bool startsStretch = true;
    const _CVertex* prev = nullptr;
    for (size_t i = 0; i < route.size(); ++i) {
        const _CVertex& vertex = route[i];
        const Point cur {double(vertex.x), double(vertex.y)};
        if (vertex.floorLevel != floor) {
            startsStretch = true;
            continue;
        }
        if (startsStretch) {
            path.moveTo(cur);
            startsStretch = false;
            prev = &vertex;
            continue;
        }
        const float dx = vertex.x - prev->x;
        // Example: a 1000 x 500 plan has aspect 2. A step from (0.1, 0.1) to (0.3, 0.2) gives dx
        // 0.2 and dy 0.05, so len is about 0.206 plan widths, the 206 pixels it spans. Offsets
        // along it multiply dy by a again to return to y fractions.
        const float dy = (vertex.y - prev->y) / aspect;
        const float len = std::sqrt(dx * dx + dy * dy);
        const Point p {double(prev->x), double(prev->y)};
        prev = &vertex;
        // A repeated vertex is skipped, but prev has already moved to it, so the next step is
        // measured from the duplicate.
        if (!(len > 0))
            continue;
        // The previous step ended r short of p; this curve, with p as control point, rounds the
        // corner to r past p. A step shorter than r gets no curve and starts straight from
        // wherever the path stands.
        if (std::abs(r / len) <= 1)
            path.quadCurveTo(p, {p.x + dx * r / len, p.y + dy * a * r / len});
        // The next vertex is on this floor, so stop r short of it and let the next step's curve
        // round it. Only a step of at least 2r leaves room for both shortenings; a shorter one
        // runs to the vertex.
        const bool corner = i + 1 < route.size() && route[i + 1].floorLevel == floor;
        if (corner) {
            if (std::abs(2 * r / len) <= 1)
                path.lineTo({cur.x - dx * r / len, cur.y - dy * a * r / len});
            else
                path.lineTo(cur);
        } else if (arrow) {
            // At a stretch's last vertex the line stops at base, back before the vertex. The
            // triangle's tip stops gap short of the vertex, and its two corners stand halfWidth to
            // either side along (-dy, dx).
            const Point base {cur.x - dx * back / len, cur.y - dy * a * back / len};
            // A step no longer than the head adds no line, only the arrow.
            if (len > headLength)
                path.lineTo(base);
            arrow->moveTo(base);
            arrow->lineTo({base.x - dy * halfWidth / len, base.y + dx * a * halfWidth / len});
            arrow->lineTo({cur.x - dx * gap / len, cur.y - dy * a * gap / len});
            arrow->lineTo({base.x + dy * halfWidth / len, base.y - dx * a * halfWidth / len});
            arrow->lineTo(base);
        } else {
            path.lineTo(cur);
        }
    }
    return path;
}

Path CMapImageGenerator::getCGPathForRoute(
    const std::vector<_CPPoint>& route, const CGraphProcessor& processor, Size, Size)
{
    // Unlike vertexPoints, ids whose looked-up vertex has id 0 are dropped here. Coordinates stay
    // unscaled, and the two sizes are unused.
    std::vector<Point> points;
    for (const _CPPoint& point : route) {
        const _CVertex vertex = processor.GetVertexForID(point.id);
        if (vertex.id != 0)
            points.push_back({double(vertex.x), double(vertex.y)});
    }
    return polyline(points, [](Point p) { return p; });
}

std::shared_ptr<ImageView> CMapImageGenerator::drawRoute(
    const std::vector<int>& ids, const CGraphProcessor& processor, Size size, Size edge)
{
    const std::vector<Point> points = vertexPoints(ids, processor);
    const Rect box = getRectForPoints(points);
    // The point at the box's low corner lands 4 pixels into the bitmap, and the high corner 2
    // pixels before its edge. Example: box width 0.1 on a 1000-pixel plan gives a 106-pixel image,
    // with the line from x 4 to x 104.
    const Point origin {box.origin.x * size.width - 2, box.origin.y * size.height - 2};
    const Size imageSize {box.size.width * size.width + 6, box.size.height * size.height + 6};
    return imageViewOf(origin, imageSize, edge, [&](Context& context) {
        context.setLineWidth(2.2);
        context.setStrokeColor(kRouteColor);
        context.strokePath(polyline(points, [&](Point p) {
            return Point {p.x * size.width - origin.x + 2, p.y * size.height - origin.y + 2};
        }));
    });
}

std::shared_ptr<ImageView> CMapImageGenerator::drawRoute(const std::vector<int>& routeIds,
    const CGraphProcessor& processor, const std::vector<int>& controlPoints, Size size, Size edge, int option)
{
    const std::vector<Point> routePoints = vertexPoints(routeIds, processor);
    const std::vector<Point> markerPoints = vertexPoints(controlPoints, processor);
    Rect box = getRectForPoints(routePoints);
    // A route of one point, or one running straight along an axis, has a zero side; widening it to
    // 0.02 plan units keeps the bitmap large enough for the markers.
    if (box.size.width < 0.00001)
        box.size.width = 0.02;
    if (box.size.height < 0.00001)
        box.size.height = 0.02;
    // With shift 5, the box's low corner lands 10 pixels in and its high corner 5 pixels before
    // the edge. The markers are placed by the same mapping but do not widen the box.
    const Point origin {box.origin.x * size.width - 5, box.origin.y * size.height - 5};
    const Size imageSize {box.size.width * size.width + 15, box.size.height * size.height + 15};
    return imageViewOf(origin, imageSize, edge, [&](Context& context) {
        const Rect frame {origin, imageSize};
        drawPathWithContext(context, routePoints, frame, size, 5, option);
        drawControlPoints(context, markerPoints, frame, size, 5, option);
    });
}

namespace {

std::optional<Color> routeColor(int option)
{
    // Only the three DrawRoute options draw. Any other option gives no colour and no marker name,
    // so the bitmap stays blank.
    switch (option) {
    case CMapImageGenerator::DrawRoutePassed:
        return CMapImageGenerator::kPassedRouteColor;
    case CMapImageGenerator::DrawRouteRoute:
        return CMapImageGenerator::kRouteColor;
    case CMapImageGenerator::DrawRouteCurrent:
        return CMapImageGenerator::kCurrentRouteColor;
    default:
        return std::nullopt;
    }
}

const char* markerImageName(int option)
{
    switch (option) {
    case CMapImageGenerator::DrawRoutePassed:
        return "passedPoint.png";
    case CMapImageGenerator::DrawRouteRoute:
        return "point.png";
    case CMapImageGenerator::DrawRouteCurrent:
        return "currentPoint.png";
    default:
        return nullptr;
    }
}

// Scales a plan point to pixels, then makes it relative to the frame's corner and moves it in by
// shift.
Point placeInFrame(Point p, const Rect& frame, Size visible, int shift)
{
    return {p.x * visible.width - frame.origin.x + shift, p.y * visible.height - frame.origin.y + shift};
}

} // namespace

void CMapImageGenerator::drawPathWithContext(Context& context, const std::vector<Point>& points,
    const Rect& realRectangle, Size visibleSize, int shift, int option)
{
    const auto color = routeColor(option);
    if (!color)
        return;
    context.setLineWidth(2.2);
    context.setAlpha(1.0);
    context.setStrokeColor(*color);
    context.strokePath(
        polyline(points, [&](Point p) { return placeInFrame(p, realRectangle, visibleSize, shift); }));
}

void CMapImageGenerator::drawControlPoints(Context& context, const std::vector<Point>& points,
    const Rect& realRectangle, Size visibleSize, int shift, int option)
{
    const char* name = markerImageName(option);
    // With no name, or no image under it in the cache, no marker is drawn. Otherwise each marker
    // is centred on its point at the image's own size.
    const auto image = name ? ImageCache::shared().imageNamed(name) : nullptr;
    if (!image)
        return;
    const Size size = image->size();
    for (const Point& point : points) {
        const Point c = placeInFrame(point, realRectangle, visibleSize, shift);
        context.drawImage(*image, {{c.x - size.width / 2, c.y - size.height / 2}, size});
    }
}

void CMapImageGenerator::drawPolygon(const CMPolygon* polygon, Size mapSize, Size edge)
{
    // Draws into the caller's current context; without one, nothing happens.
    Context* context = Context::current();
    if (!context)
        return;
    const std::vector<Point> points = polygonPoints(polygon);
    Path path = polyline(points, [&](Point p) { return Point {p.x * mapSize.width, p.y * mapSize.height}; });
    // Repeating the first point closes the outline before the fill.
    if (!points.empty())
        path.lineTo({points.front().x * mapSize.width, points.front().y * mapSize.height});
    // The offset is this polygon's alone: the caller's context is left as it was.
    context->saveGState();
    context->translateCTM(edge.width, edge.height);
    context->setLineWidth(2.0);
    context->setFillColor(kPolygonFillColor);
    context->fillPath(path);
    context->restoreGState();
}

std::shared_ptr<ImageView> CMapImageGenerator::getHighlightedImageViewForPolygon(
    const CMPolygon* polygon, Size size, Size edge)
{
    const std::vector<Point> points = polygonPoints(polygon);
    // A null polygon gives an empty rectangle and no points.
    const Rect box = polygon ? getRectForPoints(points) : Rect {};
    const Point origin {box.origin.x * size.width, box.origin.y * size.height};
    const Size imageSize {box.size.width * size.width, box.size.height * size.height};
    return imageViewOf(origin, imageSize, edge, [&](Context& context) {
        context.setFillColor(kHighlightColor);
        context.fillPath(polyline(points, [&](Point p) {
            return Point {p.x * size.width - origin.x, p.y * size.height - origin.y};
        }));
    });
}

Path CMapImageGenerator::getPolygon(const std::vector<std::shared_ptr<CMPoint>>& points, Size size, Size edge)
{
    std::vector<Point> raw;
    for (const auto& point : points)
        if (point)
            raw.push_back(pointOf(*point));
    // Null points are skipped and the outline is left open. Each point is scaled first, then moved
    // by edge.
    return polyline(raw, [&](Point p) { return Point {p.x * size.width + edge.width, p.y * size.height + edge.height}; });
}

Path CMapImageGenerator::getCGPathForPolygon(const std::vector<std::shared_ptr<CMPoint>>& points, Size, Size)
{
    // Keeps the raw plan coordinates: scale 1 and no offset, whatever sizes are passed.
    return getPolygon(points, {1, 1}, {0, 0});
}

} // namespace plexa
