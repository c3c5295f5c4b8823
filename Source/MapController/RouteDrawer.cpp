/*
 * Draws routes into a context: bordered route lines, rows of small direction arrows, round
 * control-point markers, an arrow shape and plain images. Every position comes in map-relative
 * units and is multiplied by size / scale on the way into the context, so one call draws the same
 * route at any tile zoom. Each public draw first checks that its shape's bounding box, grown by
 * what strokes and antialiasing add, reaches the clip, and returns early otherwise. Callers paint
 * all borders before any fill, so one piece's grey outline never covers another piece's coloured
 * body.
 */
#include "MapController/RouteDrawer.h"

#include "MapController/CMapImageGenerator.h"
#include "Platform/Graphics/ImageCache.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plexa {

const Color RouteDrawer::kBorderColor = Color::rgba(0.7, 0.7, 0.7, 1.0);
const Color RouteDrawer::kRouteColor = Color::rgba(0.2109375, 0.5090625, 0.8578125, 0.8);
const Color RouteDrawer::kCurrentRouteColor = Color::rgba(0.2109375, 0.5090625, 0.8578125, 0.8);
const Color RouteDrawer::kPassedRouteColor = Color::rgba(0.5, 0.5, 0.5, 1.0);

namespace {

// A stroke is centred on its path, so only half of this width shows outside the filled arrow:
// exactly kRouteBorderWidth.
constexpr double kArrowBorderWidth = 2 * RouteDrawer::kRouteBorderWidth;
// The grey line is drawn first and the route line on top of it, leaving kRouteBorderWidth of grey
// on each side.
constexpr double kRouteBorderLineWidth = RouteDrawer::kRouteLineWidth + 2 * RouteDrawer::kRouteBorderWidth;
constexpr double kMarkerBorderRadius = kControlPointRadius + RouteDrawer::kRouteBorderWidth;
// When the arrow cache reaches this size, the whole cache is dropped rather than evicted entry by
// entry.
constexpr size_t kMaxCachedArrows = 64;

// Maps map-relative units to context units. For example, with a size of 512×512 and a scale of 2,
// the point (0.5, 0.25) lands at (128, 64).
AffineTransform unzoomed(Size size, float scale)
{
    return AffineTransform::scale(size.width / scale, size.height / scale);
}

// The turned arrow bitmaps of this thread: a route's segments share a few directions,
// and turning the bitmap again for every arrow of every tile would cost more than the
// rest of the route. Keyed by the source image, which the entry keeps alive.
std::shared_ptr<Image> rotatedArrow(const std::shared_ptr<Image>& image, double angle)
{
    struct Entry {
        std::shared_ptr<Image> source;
        std::shared_ptr<Image> rotated;
    };
    // Keyed by the image's address and the exact angle. The entry keeps the source alive, so that
    // address cannot pass to another image while the entry exists. Being thread_local, tiles drawn
    // on different threads need no lock.
    thread_local std::map<std::pair<const Image*, double>, Entry> cache;
    const std::pair key(image.get(), angle);
    if (const auto found = cache.find(key); found != cache.end())
        return found->second.rotated;
    // Clearing everything at once keeps the cache bounded. The next tiles then rebuild only the
    // few angles they actually use.
    if (cache.size() >= kMaxCachedArrows)
        cache.clear();
    // A null result, which happens when no context could be made, is cached too, and later lookups
    // for that key return null.
    auto rotated = RouteDrawer::CGImageRotatedByAngle(*image, angle, {});
    cache.emplace(key, Entry {image, rotated});
    return rotated;
}

// Whether `box`, grown by `margin` on every side, reaches into the context's clip.
// Drawing that cannot is skipped: a tile shows a small part of a route that crosses the
// whole floor, and filling or stroking outside the clip still costs.
bool reachesClip(const Context& context, const Rect& box, double margin)
{
    return !box.insetBy(-margin, -margin).intersection(context.clipBoundingBox()).isEmpty();
}

bool onFloor(const CMControlPoint& point, int floor)
{
    return point.floorLevel() == floor;
}

} // namespace

void RouteDrawer::drawStrokePath(const Path& path, double width, const Color& color, Context& context, Size size,
    float scale)
{
    const Path placed = path.transformed(unzoomed(size, scale));
    // Round joins and caps reach half the width beyond the path, smoothing a pixel more.
    if (!reachesClip(context, placed.boundingBox(), width / 2 + 1 / double(scale)))
        return;
    context.saveGState();
    context.setLineWidth(width);
    context.setLineJoin(Context::LineJoin::Round);
    context.setLineCap(Context::LineCap::Round);
    context.setStrokeColor(color);
    context.strokePath(placed);
    context.restoreGState();
}

void RouteDrawer::drawFillPath(const Path& path, const Color& color, Context& context, Size size, float scale)
{
    const Path placed = path.transformed(unzoomed(size, scale));
    // A fill reaches no further than its path, apart from the one-pixel antialiasing fringe.
    if (!reachesClip(context, placed.boundingBox(), 1 / double(scale)))
        return;
    context.saveGState();
    context.setLineJoin(Context::LineJoin::Round);
    context.setLineCap(Context::LineCap::Round);
    context.setFillColor(color);
    context.fillPath(placed);
    context.restoreGState();
}

void RouteDrawer::drawControlPoint(Point point, double radius, const Color& color, Context& context, Size size,
    float scale)
{
    // The centre is converted to context units, but `radius` is already in context units, so
    // markers keep the same size at every zoom.
    const Point c {point.x * size.width / scale, point.y * size.height / scale};
    const Rect square {{c.x - radius, c.y - radius}, {2 * radius, 2 * radius}};
    if (!reachesClip(context, square, 1 / double(scale)))
        return;
    context.saveGState();
    context.setFillColor(color);
    context.fillEllipseInRect(square);
    context.restoreGState();
}

std::shared_ptr<Image> RouteDrawer::CGImageRotatedByAngle(const Image& image, double angle, const Rect&)
{
    const double w = image.pixelWidth();
    const double h = image.pixelHeight();
    // The bounding box of the image turned about its origin.
    const double cs = std::abs(std::cos(angle));
    const double sn = std::abs(std::sin(angle));
    // For a w×h image turned by 90°, cs is 0 and sn is 1, giving an h×w box. At 45° both sides
    // grow by a factor of about 1.41 of (w + h) / 2.
    const Size bounds {w * cs + h * sn, w * sn + h * cs};
    // The context is truncated to whole pixels; the drawing below still centres on the untruncated
    // box.
    const auto context = Context::imageContext({std::trunc(bounds.width), std::trunc(bounds.height)});
    if (!context)
        return nullptr;
    context->translateCTM(bounds.width / 2, bounds.height / 2);
    context->rotateCTM(angle);
    context->drawImage(image, {{-w / 2, -h / 2}, {w, h}});
    return context->image();
}

void RouteDrawer::drawArrowWithRect(const Rect& rect, double rotation, Context& context)
{
    const AffineTransform ctm = context.ctm();
    // The length of the CTM's first column is its horizontal scale, so the arrow image is fetched
    // at a resolution that matches the device pixels.
    const auto image = ImageCache::shared().imageNamed(kArrowImageName, std::hypot(ctm.a, ctm.b));
    if (!image)
        return;
    if (const auto rotated = rotatedArrow(image, rotation))
        context.drawImage(*rotated, rect);
}

std::vector<RouteDrawer::ArrowPlacement> RouteDrawer::arrowsFromPoint(
    const CMPoint& from, const CMPoint& to, Size size, float scale)
{
    std::vector<ArrowPlacement> arrows;
    const float vx = to.x() - from.x();
    const float vy = to.y() - from.y();
    const double len = std::sqrt(double(vx * vx + vy * vy));
    // This also rejects NaN, which fails every comparison. A zero-length or non-finite segment
    // yields no arrows.
    if (!(len > 0) || !std::isfinite(len))
        return arrows;
    const float ux = static_cast<float>(vx / len);
    const float uy = static_cast<float>(vy / len);
    // Cosine of the angle to the upward direction (0, -1).
    const double c = std::clamp(-double(uy) / std::sqrt(double(ux) * ux + double(uy) * uy), -1.0, 1.0);
    // Steep or flat segments use square 2×2 arrows. Diagonal ones, those between about 26° and 84°
    // from vertical, get a 3-unit side along the tile's longer axis.
    const bool diagonal = (0.1 < c && c < 0.9) || (-0.9 < c && c < -0.1);
    const Size arrow = !diagonal ? Size {2, 2} : size.width > size.height ? Size {3, 2} : Size {2, 3};
    double angle = std::acos(c);
    // acos only gives 0 to π, so arrows pointing left are told apart by the sign of the angle.
    if (from.x() > to.x())
        angle = -angle;
    // Each arrow is centred on the middle of its piece, so that it sits on the line
    // whichever way the line runs.
    const Point offset {arrow.width / 2, arrow.height / 2};

    // Plan fractions keep a segment short; the cap only guards against coordinates far
    // outside the plan asking for arrows without end.
    constexpr double kMaxArrows = 100000;
    // There is one arrow per 0.07 map units, always at least one. For example, a segment of length
    // 0.3 gives 0.3 / 0.07 ≈ 4.28, so 4 pieces of 0.075 each.
    const int count = std::max(1, static_cast<int>(std::min(len / double(0.07f), kMaxArrows)));
    const double step = len / count;
    float curX = from.x();
    float curY = from.y();
    arrows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const float nextX = static_cast<float>(curX + ux * step);
        const float nextY = static_cast<float>(curY + uy * step);
        // This is the midpoint of the piece, which becomes the arrow's centre once `offset` is
        // taken off.
        const float midX = nextX + (curX - nextX) * 0.5f;
        const float midY = nextY + (curY - nextY) * 0.5f;
        arrows.push_back({{{midX * size.width / scale - offset.x, midY * size.height / scale - offset.y}, arrow}, angle});
        curX = nextX;
        curY = nextY;
    }
    return arrows;
}

void RouteDrawer::drawArrowsFromPoint(const CMPoint& from, const CMPoint& to, Context& context, Size size,
    float scale)
{
    // Arrows outside the tile change no pixel; most of a long route's are. Each lies
    // within its arrow size (3 at most) of the segment.
    const Rect segment = Rect {{from.x() * size.width / scale, from.y() * size.height / scale}, {}}.unionWith(
        {{to.x() * size.width / scale, to.y() * size.height / scale}, {}});
    // The margin of 3 is the largest arrow side, so any arrow that could touch the clip passes
    // this coarse test. Each arrow is then tested on its own.
    if (!reachesClip(context, segment, 3))
        return;
    const Rect clip = context.clipBoundingBox();
    for (const ArrowPlacement& arrow : arrowsFromPoint(from, to, size, scale))
        if (!arrow.rect.intersection(clip).isEmpty())
            drawArrowWithRect(arrow.rect, arrow.rotation, context);
}

void RouteDrawer::drawShoppingListRouteWithPoints(const std::vector<std::shared_ptr<CMControlPoint>>& points,
    int floor, const Path* routeArrow, const std::vector<std::shared_ptr<ControlPoint>>& controlPoints,
    Context& context, Size size, float scale)
{
    // Layering goes from bottom to top: the arrow border, marker borders, route line, direction
    // arrows, and finally the arrow fill.
    if (routeArrow)
        drawStrokePath(*routeArrow, kArrowBorderWidth, kBorderColor, context, size, scale);
    for (const auto& marker : controlPoints)
        if (marker)
            drawControlPoint(marker->origin(), kMarkerBorderRadius, kBorderColor, context, size, scale);

    std::vector<const CMControlPoint*> route;
    for (const auto& point : points)
        if (point)
            route.push_back(point.get());
    // The line starts at the route's first point on this floor, so that no line runs
    // in from a point of another floor.
    const auto first = std::find_if(route.begin(), route.end(), [&](auto* p) { return onFloor(*p, floor); });
    // A route with no point on this floor draws no line, though its markers and arrow shape are
    // still drawn.
    if (first != route.end()) {
        const auto place = [](const CMControlPoint* p) { return Point {p->x(), p->y()}; };
        const auto stroke = [&](const Path& path) {
            drawStrokePath(path, kRouteLineWidth, kRouteColor, context, size, scale);
        };
        const size_t start = size_t(first - route.begin());
        Path path;
        path.moveTo(place(*first));
        for (size_t i = start; i + 1 < route.size(); ++i) {
            if (i > start)
                path.lineTo(place(route[i]));
            // At a point off the floor, the open run is stroked and a new one starts at the next
            // point back on the floor. For example, with floors 1, 2, 1, 1 on floor 1, the run at
            // p0 is stroked alone, then p2–p3 is drawn. The link to p1 is never drawn.
            if (!onFloor(*route[i + 1], floor)) {
                stroke(path);
                path = Path();
                size_t next = i + 1;
                while (next + 1 < route.size() && !onFloor(*route[next], floor))
                    ++next;
                path.moveTo(place(route[next]));
                // Setting i to next-1 means the loop's ++i resumes at `next`. If `next` is the
                // last point, the loop then ends without a stroke.
                i = next - 1;
            } else if (i + 2 == route.size()) {
                path.lineTo(place(route[i + 1]));
                stroke(path);
            }
        }
    }

    // Arrows follow only segments whose two ends are both on this floor, matching the line runs
    // above.
    for (size_t i = 0; i + 1 < route.size(); ++i)
        if (onFloor(*route[i], floor) && onFloor(*route[i + 1], floor))
            drawArrowsFromPoint(*route[i], *route[i + 1], context, size, scale);
    if (routeArrow)
        drawFillPath(*routeArrow, kCurrentRouteColor, context, size, scale);
}

namespace {

void drawMarkers(const std::vector<std::shared_ptr<ControlPoint>>& controlPoints, bool borders, Context& context,
    Size size, float scale)
{
    for (const auto& marker : controlPoints) {
        if (!marker)
            continue;
        // The border pass rings every marker. The fill pass colours only the Current and Passed
        // styles, so any other style shows as a grey disc.
        if (borders)
            RouteDrawer::drawControlPoint(
                marker->origin(), kMarkerBorderRadius, RouteDrawer::kBorderColor, context, size, scale);
        else if (marker->style() == ControlPoint::StyleCurrent)
            RouteDrawer::drawControlPoint(
                marker->origin(), kControlPointRadius, RouteDrawer::kCurrentRouteColor, context, size, scale);
        else if (marker->style() == ControlPoint::StylePassed)
            RouteDrawer::drawControlPoint(
                marker->origin(), kControlPointRadius, RouteDrawer::kPassedRouteColor, context, size, scale);
    }
}

} // namespace

void RouteDrawer::drawUserRouteWithPath(const Path* path, const Path* routeArrow,
    const std::vector<std::shared_ptr<ControlPoint>>& controlPoints, Context& context, Size size, float scale)
{
    // Every border is drawn before any fill, so the arrow's outline cannot cut across the blue
    // route line or the markers.
    if (path)
        drawStrokePath(*path, kRouteBorderLineWidth, kBorderColor, context, size, scale);
    if (routeArrow)
        drawStrokePath(*routeArrow, kArrowBorderWidth, kBorderColor, context, size, scale);
    drawMarkers(controlPoints, true, context, size, scale);
    if (path)
        drawStrokePath(*path, kRouteLineWidth, kCurrentRouteColor, context, size, scale);
    if (routeArrow)
        drawFillPath(*routeArrow, kCurrentRouteColor, context, size, scale);
    drawMarkers(controlPoints, false, context, size, scale);
}

void RouteDrawer::drawOnlyControlPoints(const std::vector<std::shared_ptr<ControlPoint>>& controlPoints,
    Context& context, Size size, float scale)
{
    drawMarkers(controlPoints, true, context, size, scale);
    drawMarkers(controlPoints, false, context, size, scale);
}

void RouteDrawer::drawObjects(const std::vector<std::shared_ptr<ImageItem>>& objects, Context& context, Size size,
    const AffineTransform&, float scale, float maxScale)
{
    for (const auto& object : objects) {
        if (!object || !object->image())
            continue;
        // The @2x bitmap is used from scale 2 up when one exists. Dividing by maxScale keeps every
        // object the same size in map terms whatever the tile's scale.
        const Image& image = scale >= 2 && object->image2x() ? *object->image2x() : *object->image();
        const Size shown {static_cast<float>(image.size().width / maxScale),
            static_cast<float>(image.size().height / maxScale)};
        const Point c {object->origin().x * size.width / scale, object->origin().y * size.height / scale};
        // The object is centred on its origin. It is not tested against the clip, unlike the
        // shapes above.
        context.drawImage(image, {{c.x - shown.width / 2, c.y - shown.height / 2}, shown});
    }
}

} // namespace plexa
