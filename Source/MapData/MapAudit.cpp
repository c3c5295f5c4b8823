/*
 * Audits a map model for routing and drawing faults and returns them as MapProblem records.
 * problems() first indexes control points by id, and each id keeps the first point that used it.
 * Six independent checks then append to one shared list in a fixed order. Each check walks points
 * through forEachPoint, which visits each control point object once per floor.
 */
#include "MapData/MapAudit.h"

#include "MapData/Description.h"

#include <cmath>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace plexa {
namespace {

using Problems = std::vector<MapProblem>;
using PointsById = std::unordered_map<int32_t, const CMControlPoint*>;

// Only sub-location entrances are excluded; every other point type counts as walkway.
bool isWalkway(const CMControlPoint& point)
{
    return point.pointType() != MPointTypeSubLocEntrance;
}

bool inside(float value)
{
    // Both bounds are inclusive, and a NaN fails both comparisons, so it counts as outside.
    return value >= 0.0f && value <= 1.0f;
}

// Every control point object once, in floor and list order (stairs stand twice in a floor's list).
template <typename Visit>
void forEachPoint(const CMapMetaData& map, Visit visit)
{
    for (const auto& floor : map.floors()) {
        // The seen set is reset per floor, so a point object listed on two floors is visited once
        // on each.
        std::unordered_set<const CMControlPoint*> seen;
        for (const auto& point : floor->controlPoints()) {
            if (seen.insert(point.get()).second)
                visit(*floor, *point);
        }
    }
}

void findUnknownLinks(const CMapMetaData& map, const PointsById& byId, Problems& problems)
{
    forEachPoint(map, [&](const CMFloor& floor, const CMControlPoint& point) {
        for (int32_t id : point.siblings()) {
            // byId holds every id in use, so a link is reported only when no point on any floor
            // carries that id.
            if (!byId.count(id))
                problems.push_back({"unknown-sibling", floor.level(), point.ident(),
                    formatString("floor %d: control point %d lists sibling %d, which names no control point",
                        floor.level(), point.ident(), id)});
        }
        for (int32_t id : point.counterParts()) {
            if (!byId.count(id))
                problems.push_back({"unknown-counterpart", floor.level(), point.ident(),
                    formatString("floor %d: control point %d lists counterpart %d, which names no control point",
                        floor.level(), point.ident(), id)});
        }
    });
}

// Walks the links backwards from the exit: a point reaches the exit when some point
// it links to does. Links count as routing counts them: between walkway points with
// ids other than 0, the first point of an id standing for it.
void findPointsCutOffFromExit(const CMapMetaData& map, Problems& problems)
{
    std::shared_ptr<CMControlPoint> exit;
    // The default exit is the first exit of the first floor, in file order, whose exits list is
    // not empty.
    for (const auto& floor : map.floors()) {
        if (!exit && !floor->exits().empty())
            exit = floor->exits().front();
    }
    // Without an exit nothing can be traced, so a single no-exit problem with floor 0 and point 0
    // is reported and the check stops.
    if (!exit) {
        problems.push_back({"no-exit", 0, 0, "the map has no mall entrance marked as exit"});
        return;
    }
    PointsById vertices;
    forEachPoint(map, [&](const CMFloor&, const CMControlPoint& point) {
        // emplace keeps the first point of each id; because id 0 and entrances are left out, links
        // to them carry no route.
        if (isWalkway(point) && point.ident() != 0)
            vertices.emplace(point.ident(), &point);
    });
    // Links are reversed so that a breadth-first walk from the exit finds every point that can
    // reach it. For example, if A lists B and B lists the exit, then incoming[exit] holds B and
    // incoming[B] holds A, and the walk reaches B and then A.
    std::unordered_map<int32_t, std::vector<int32_t>> incoming;
    for (const auto& [id, point] : vertices) {
        for (const auto* links : {&point->siblings(), &point->counterParts()}) {
            for (int32_t target : *links) {
                if (vertices.count(target))
                    incoming[target].push_back(id);
            }
        }
    }
    std::unordered_set<int32_t> reaching;
    std::deque<int32_t> queue;
    // When the exit's id is not a vertex (an entrance, or id 0), reaching stays empty and every
    // vertex is reported.
    if (vertices.count(exit->ident())) {
        reaching.insert(exit->ident());
        queue.push_back(exit->ident());
    }
    while (!queue.empty()) {
        const int32_t id = queue.front();
        queue.pop_front();
        for (int32_t source : incoming[id]) {
            if (reaching.insert(source).second)
                queue.push_back(source);
        }
    }
    forEachPoint(map, [&](const CMFloor& floor, const CMControlPoint& point) {
        const auto vertex = vertices.find(point.ident());
        // Only the point object that stands for its id is judged, so repeated ids and entrances
        // are skipped here.
        if (vertex == vertices.end() || vertex->second != &point || reaching.count(point.ident()))
            return;
        problems.push_back({"cannot-reach-exit", floor.level(), point.ident(),
            formatString("floor %d: control point %d cannot reach the exit (control point %d)", floor.level(),
                point.ident(), exit->ident())});
    });
}

void findFloorNumbering(const CMapMetaData& map, Problems& problems)
{
    // Each floor is compared with its position. With levels 1, 3, 4, both 3 (at position 2) and 4
    // (at position 3) are reported.
    int32_t expected = 1;
    for (const auto& floor : map.floors()) {
        if (floor->level() != expected)
            problems.push_back({"floor-numbering", floor->level(), 0,
                formatString("floor %d (\"%s\") stands at position %d; floors must be numbered 1, 2, 3... in file order",
                    floor->level(), floor->name().c_str(), expected)});
        ++expected;
    }
}

void findRepeatedIds(const CMapMetaData& map, const PointsById& byId, Problems& problems)
{
    forEachPoint(map, [&](const CMFloor& floor, const CMControlPoint& point) {
        // byId is built from the same walk, so at() always finds the id; a different first object
        // means an earlier point took it, and its own floorLevel names where.
        const CMControlPoint* first = byId.at(point.ident());
        if (first != &point)
            problems.push_back({"repeated-id", floor.level(), point.ident(),
                formatString("floor %d: control point id %d is used again (first on floor %d)", floor.level(),
                    point.ident(), first->floorLevel())});
    });
}

void findOutsidePoints(const CMapMetaData& map, Problems& problems)
{
    forEachPoint(map, [&](const CMFloor& floor, const CMControlPoint& point) {
        if (!inside(point.x()) || !inside(point.y()))
            problems.push_back({"outside-map", floor.level(), point.ident(),
                formatString("floor %d: control point %d lies outside the map (x %g, y %g)", floor.level(),
                    point.ident(), double(point.x()), double(point.y()))});
    });
    for (const auto& floor : map.floors()) {
        // The polygon index is 1-based and counts polygons in the floor's list.
        size_t polygonIndex = 0;
        for (const auto& polygon : floor->polygons()) {
            ++polygonIndex;
            for (const auto& vertex : polygon->pointsArray()) {
                if (inside(vertex->x()) && inside(vertex->y()))
                    continue;
                problems.push_back({"outside-map", floor->level(), 0,
                    formatString("floor %d: polygon %zu has a vertex outside the map (x %g, y %g)", floor->level(),
                        polygonIndex, double(vertex->x()), double(vertex->y()))});
                // Only one problem is reported per polygon, for its first vertex outside the map.
                break;
            }
        }
    }
}

void findUnlinkedEntrances(const CMapMetaData& map, Problems& problems)
{
    std::unordered_set<int32_t> listedAsSibling;
    // Only siblings of walkway points count; an entrance listed by another entrance or only as a
    // counterpart is still reported.
    forEachPoint(map, [&](const CMFloor&, const CMControlPoint& point) {
        if (isWalkway(point))
            listedAsSibling.insert(point.siblings().begin(), point.siblings().end());
    });
    forEachPoint(map, [&](const CMFloor& floor, const CMControlPoint& point) {
        if (!isWalkway(point) && !listedAsSibling.count(point.ident()))
            problems.push_back({"unlinked-entrance", floor.level(), point.ident(),
                formatString("floor %d: sub-location entrance %d is not a sibling of any walkway point",
                    floor.level(), point.ident())});
    });
}

} // namespace

std::vector<MapProblem> MapAudit::problems() const
{
    Problems problems;
    // A null model yields an empty list.
    if (!metaData_)
        return problems;
    const CMapMetaData& map = *metaData_;
    PointsById byId;
    forEachPoint(map, [&](const CMFloor&, const CMControlPoint& point) { byId.emplace(point.ident(), &point); });

    findUnknownLinks(map, byId, problems);
    findPointsCutOffFromExit(map, problems);
    findFloorNumbering(map, problems);
    findRepeatedIds(map, byId, problems);
    findOutsidePoints(map, problems);
    findUnlinkedEntrances(map, problems);
    return problems;
}

} // namespace plexa
