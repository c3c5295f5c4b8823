/*
 * Draws a floor's walkway graph over a copy of a rendered picture, for checking links by eye. draw
 * copies the picture into a new image context of the same pixel size and indexes the floor's
 * control points by id. It collects the ids named by problems on this floor, then strokes every
 * link before filling the points, so dots sit on top of lines. Map coordinates become pixels only
 * through the caller's place function. scale multiplies every line width, radius and arrow size,
 * so the marks keep their size at 1x and 2x.
 */
#include "GraphPicture.h"

#include "MapData/CMControlPoint.h"
#include "MapData/CMFloor.h"
#include "MapData/MapTypes.h"
#include "Platform/Graphics/Context.h"

#include <cmath>
#include <map>
#include <set>

namespace plexa::tool {
namespace {

// Fill colour by point type; types not listed, walkway points among them, get grey.
Color colorOf(int32_t type)
{
    switch (type) {
    case MPointTypeStairs: return Color::rgba(0.45, 0.25, 0.75);
    case MPointTypeMallEntrance: return Color::rgba(0.1, 0.6, 0.25);
    case MPointTypeSubLocEntrance: return Color::rgba(0.95, 0.55, 0.1);
    default: return Color::rgba(0.35, 0.38, 0.42);
    }
}

const Color kProblem = Color::rgba(0.9, 0.1, 0.1);

} // namespace

std::shared_ptr<Image> GraphPicture::draw(const Image& picture, const CMFloor& floor,
    const std::function<Point(Point)>& place, double scale, const std::vector<MapProblem>& problems)
{
    const Size size {double(picture.pixelWidth()), double(picture.pixelHeight())};
    auto context = Context::imageContext(size, 1.0, true);
    if (!context)
        return nullptr;
    context->drawImage(picture, makeRect(0, 0, size.width, size.height));

    // Keyed by id so siblings can be looked up; a repeated id keeps the last point, and the
    // ordered map makes drawing follow id order.
    std::map<int32_t, std::shared_ptr<CMControlPoint>> points;
    for (const auto& point : floor.controlPoints())
        points[point->ident()] = point;
    std::set<int32_t> troubled;
    for (const auto& problem : problems) {
        // A problem with pointId 0 names no point, and problems on other floors are ignored here.
        if (problem.floorLevel == floor.level() && problem.pointId != 0)
            troubled.insert(problem.pointId);
    }
    const auto at = [&](const CMControlPoint& point) { return place({point.x(), point.y()}); };

    context->setLineCap(Context::LineCap::Round);
    for (const auto& [id, point] : points) {
        for (const int32_t sibling : point->siblings()) {
            const auto other = points.find(sibling);
            // Siblings that are not on this floor, or are unknown ids, draw nothing.
            if (other == points.end())
                continue;
            const auto& back = other->second->siblings();
            const bool twoWay = std::find(back.begin(), back.end(), id) != back.end();
            // A two-way link would be met from both ends, so only the end with the smaller id
            // draws it, once.
            if (twoWay && sibling < id)
                continue; // drawn from the other end
            const Point from = at(*point), to = at(*other->second);
            const bool problem = troubled.count(id) || troubled.count(sibling);
            context->setStrokeColor(problem ? kProblem : Color::rgba(0.2, 0.45, 0.85, 0.8));
            context->setLineWidth(scale * (problem ? 2 : 1));
            Path line;
            line.moveTo(from);
            line.lineTo(to);
            if (!twoWay) {
                // An arrow head at the far end: the link runs one way only.
                const double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
                // A link between two points at the same spot has no direction, so it gets no head.
                if (length > 0) {
                    // The barbs run back head units along the link and half that to each side; for
                    // a link from (0,0) to (10,0) at scale 1 they end at (4,-3) and (4,3).
                    const double ux = dx / length, uy = dy / length, head = 6 * scale;
                    line.moveTo({to.x - head * (ux - uy * 0.5), to.y - head * (uy + ux * 0.5)});
                    line.lineTo(to);
                    line.lineTo({to.x - head * (ux + uy * 0.5), to.y - head * (uy - ux * 0.5)});
                }
            }
            context->strokePath(line);
        }
    }
    for (const auto& [id, point] : points) {
        const Point p = at(*point);
        const bool problem = troubled.count(id) > 0;
        // Radius 4 for a troubled point, 2 for a walkway point and 3 for any other type, in units
        // of scale.
        const double radius = scale * (problem ? 4 : point->pointType() == MPointTypeNormal ? 2 : 3);
        context->setFillColor(problem ? kProblem : colorOf(point->pointType()));
        context->fillEllipseInRect(makeRect(p.x - radius, p.y - radius, 2 * radius, 2 * radius));
        // The ring marks points that have counterparts on other floors and is stroked in the
        // stairs colour, whatever the point's own type.
        if (!point->counterParts().empty()) {
            const double ring = radius + 2 * scale;
            context->setStrokeColor(colorOf(MPointTypeStairs));
            context->setLineWidth(scale);
            context->strokeEllipseInRect(makeRect(p.x - ring, p.y - ring, 2 * ring, 2 * ring));
        }
    }
    return context->image();
}

} // namespace plexa::tool
