/*
 * Turns an IMDF venue into a BundlePlan: one drawn floor per ordinal, a section per destination
 * unit, doors with entrance points, places for products.json, an id map for imdf-ids.json and,
 * optionally, walkway graphs linked between floors. A Builder does the work in a fixed order
 * (floors, units, doors, entrances and places, walkways, store), each step reading the per-floor
 * vectors, the floor index of each level and the running point id left by the steps before. Door
 * and Section hold pointers into the per-floor unit vectors, so those vectors must not grow once
 * units() has filled them. Anything left out or unreachable goes into the summary's skipped list
 * with the id of the feature concerned.
 */
#include "VenuePlan.h"

#include "MapData/MapTypes.h"
#include "VenueDrawing.h"
#include "WalkwayGraph.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/point_on_surface.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <nlohmann/json.hpp>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
using XY = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<XY>; // in plan pixels, y down, so clockwise
using MultiPolygon = bg::model::multi_polygon<Polygon>;
using Kind = VenueDrawing::Kind;
using Json = nlohmann::ordered_json;

// Pointers sorted by id, so output does not depend on the order of the archive; the pointers are
// only valid while `features` lives.
template <typename Feature>
std::vector<const Feature*> byId(const std::vector<Feature>& features)
{
    std::vector<const Feature*> sorted;
    for (const Feature& feature : features)
        sorted.push_back(&feature);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return sorted;
}

// Only these kinds become sections, places and routable destinations.
bool isDestination(Kind kind)
{
    return kind == Kind::Room || kind == Kind::Shop || kind == Kind::Food || kind == Kind::Restroom;
}

// "Restroom", "Conference room": what a place without a name is called, before its number.
std::string kindName(const std::string& category)
{
    // The part before the first dot is looked up, else capitalised: "restroom.female" gives
    // "Restroom", "conferenceroom" gives "Conference room", and an empty category gives "Space".
    static const std::map<std::string, std::string> names = {{"conferenceroom", "Conference room"},
        {"foodservice", "Food service"}, {"unspecified", "Space"}, {"fieldofplay", "Field of play"}};
    std::string base = category.substr(0, category.find('.'));
    if (const auto named = names.find(base); named != names.end())
        return named->second;
    if (!base.empty())
        base[0] = char(std::toupper(static_cast<unsigned char>(base[0])));
    return base.empty() ? "Space" : base;
}

// The drawing's name for an unnamed unit that a visitor looks for by what it is.
std::string kindLabel(Kind kind)
{
    // Only kinds a visitor looks for by type get a label; the empty string means no label is
    // drawn.
    switch (kind) {
    case Kind::Restroom: return "Restroom";
    case Kind::Stairs: return "Stairs";
    case Kind::Elevator: return "Elevator";
    case Kind::Escalator: return "Escalator";
    default: return {};
    }
}

// Holds a reference to the projection, which must outlive it.
class Projector {
public:
    explicit Projector(const VenueProjection& projection)
        : projection_(projection)
    {
    }

    XY xy(const ImdfVenue::LonLat& position) const
    {
        const Point p = projection_.pixels(position);
        return {p.x, p.y};
    }

    // Copies each ring point by point; correct() then closes the rings and sets their orientation
    // to what the Polygon type expects, so area and set operations work on them.
    MultiPolygon pixels(const ImdfVenue::MultiPolygon& outline) const
    {
        MultiPolygon result;
        for (const auto& polygon : outline) {
            Polygon& out = result.emplace_back();
            for (const auto& p : polygon.outer())
                out.outer().push_back(xy(p));
            for (const auto& hole : polygon.inners()) {
                out.inners().emplace_back();
                for (const auto& p : hole)
                    out.inners().back().push_back(xy(p));
            }
        }
        bg::correct(result);
        return result;
    }

    std::vector<Point> line(const ImdfVenue::Line& line) const
    {
        std::vector<Point> points;
        for (const auto& p : line)
            points.push_back(projection_.pixels(p));
        return points;
    }

private:
    const VenueProjection& projection_;
};

// Only outer rings are read, as holes lie within them; an empty shape leaves left at infinity and
// gives an empty Rect.
Rect boxOf(const MultiPolygon& shape)
{
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const Polygon& polygon : shape) {
        for (const XY& p : polygon.outer()) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    }
    return left <= right ? makeRect(left, top, right - left, bottom - top) : Rect{};
}

VenueDrawing::Shape shapeOf(const MultiPolygon& shape)
{
    VenueDrawing::Shape result;
    for (const Polygon& polygon : shape) {
        auto ring = [](const auto& points) {
            std::vector<Point> result;
            for (const XY& p : points)
                result.push_back({p.x(), p.y()});
            return result;
        };
        result.rings.push_back(ring(polygon.outer()));
        for (const auto& hole : polygon.inners())
            result.rings.push_back(ring(hole));
    }
    result.box = boxOf(shape);
    return result;
}

// The shape must not be empty, since max_element would then return end().
const Polygon& largest(const MultiPolygon& shape)
{
    return *std::max_element(shape.begin(), shape.end(),
        [](const Polygon& a, const Polygon& b) { return bg::area(a) < bg::area(b); });
}

Point point(const XY& xy)
{
    return {xy.x(), xy.y()};
}

// The room a name has around `at` within the unit's box, kept off the walls.
Size labelRoom(const Rect& box, Point at)
{
    const double width = 2 * std::min(at.x - box.minX(), box.maxX() - at.x);
    const double height = 2 * std::min(at.y - box.minY(), box.maxY() - at.y);
    return {std::max(0.0, width * 0.9), std::max(0.0, height * 0.9)};
}

bool isConnector(const std::string& category)
{
    return category == "stairs" || category == "elevator" || category == "escalator";
}

// A strip across the wall an opening stands in, joining the spaces on both sides.
MultiPolygon bridge(const std::vector<Point>& line, double reach)
{
    const Point a = line.front(), b = line.back();
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    MultiPolygon strip;
    // A zero-length or NaN line gives an empty strip, which adds nothing to the walkable space.
    if (!(length > 0))
        return strip;
    const double nx = -(b.y - a.y) / length * reach, ny = (b.x - a.x) / length * reach;
    strip.emplace_back().outer() = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny},
        {a.x - nx, a.y - ny}, {a.x + nx, a.y + ny}};
    bg::correct(strip);
    return strip;
}

// Gaps narrower than twice this between walkable units are seams, not walls.
constexpr double kSeamMetres = 0.05;

// Miter joins keep grown corners square, so neighbouring rooms meet along straight seams.
MultiPolygon grown(const MultiPolygon& shape, double by)
{
    MultiPolygon result;
    bg::buffer(shape, result, bg::strategy::buffer::distance_symmetric<double>(by),
        bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_miter(),
        bg::strategy::buffer::end_flat(), bg::strategy::buffer::point_circle(8));
    return result;
}

// A unit in plan pixels on its floor, with its box kept for quick overlap tests.
struct PlacedUnit {
    const ImdfVenue::Unit* unit = nullptr;
    MultiPolygon shape;
    Rect box;
};

// An opening that touched at least one unit on its floor.
struct Door {
    const ImdfVenue::Opening* opening = nullptr;
    std::vector<Point> line;
    Point middle;
    std::vector<const PlacedUnit*> joined; // the units it opens into
    std::vector<int32_t> entrances;        // the sub-location entrances at it
};

// A destination unit being made a section; its index in the floor's vector matches that of its
// BundlePlan::Section.
struct Section {
    const PlacedUnit* placed = nullptr;
    std::string title;
    std::vector<const ImdfVenue::Occupant*> occupants;
    std::vector<std::pair<Point, int32_t>> entrances; // where and the point's id
};

// The plan made step by step; each step reads what the ones before left.
class Builder {
public:
    Builder(const ImdfVenue& venue, const VenueProjection& projection, BundlePlan& bundle, VenuePlan::Summary& summary)
        : venue_(venue)
        , projection_(projection)
        , projector_(projection)
        , bundle_(bundle)
        , summary_(summary)
    {
    }

    // Storeys: levels sharing an ordinal are drawn together.
    void floors()
    {
        // A std::map keeps ordinals ascending, so floors run from the lowest up and are numbered
        // from 1: ordinals -1, 0 and 2 become floors 1, 2 and 3.
        std::map<int, std::vector<const ImdfVenue::Level*>> storeys;
        for (const ImdfVenue::Level* level : byId(venue_.levels))
            storeys[level->ordinal].push_back(level);
        const Size size{double(projection_.width()), double(projection_.height())};
        for (const auto& [ordinal, levels] : storeys) {
            BundlePlan::Floor& floor = bundle_.floors.emplace_back();
            floor.level = int32_t(bundle_.floors.size());
            floor.size = size;
            const auto drawing = std::make_shared<VenueDrawing>(size, projection_.pixelsPerMetre());
            floor.picture = drawing;
            drawings_.push_back(drawing);
            for (const ImdfVenue::Level* level : levels) {
                // Every level of the storey maps to the same floor index.
                floorOfLevel_[level->id] = bundle_.floors.size() - 1;
                ids_["levels"][level->id] = {{"floor", floor.level}};
                // The first level, in id order, that has a short name or a name names the floor.
                if (floor.name.empty())
                    floor.name = !level->shortName.empty() ? level->shortName : level->name;
                if (!level->outline.empty())
                    drawing->addLevel(shapeOf(projector_.pixels(level->outline)));
            }
            if (floor.name.empty())
                floor.name = "Level " + std::to_string(ordinal);
        }
        // Sized once per floor here, so the later steps can index these vectors by floor.
        units_.resize(bundle_.floors.size());
        sections_.resize(bundle_.floors.size());
        doors_.resize(bundle_.floors.size());
    }

    // Units: drawn, named and, where they are destinations, made sections.
    void units()
    {
        // Units are first all placed, so every PlacedUnit has its final address before any Section
        // points at it.
        const auto occupied = occupantsOfUnits();
        for (const ImdfVenue::Unit* unit : byId(venue_.units)) {
            MultiPolygon shape = projector_.pixels(unit->outline);
            const Rect box = boxOf(shape);
            // at() throws for a level id that no level has; run() reports that as a failure.
            units_[floorOfLevel_.at(unit->levelId)].push_back({unit, std::move(shape), box});
        }
        // Keyed by the generated name and shared across floors, so unnamed restrooms are numbered
        // "Restroom 1", "Restroom 2" through the whole venue.
        std::map<std::string, int> kindCounts;
        for (size_t floor = 0; floor < units_.size(); ++floor) {
            for (const PlacedUnit& placed : units_[floor]) {
                const ImdfVenue::Unit& unit = *placed.unit;
                const auto found = occupied.find(unit.id);
                const auto occupants = found == occupied.end() ? std::vector<const ImdfVenue::Occupant*>{} : found->second;
                const Kind kind = VenueDrawing::unitKind(unit.category, !occupants.empty());
                drawings_[floor]->addUnit({shapeOf(placed.shape), kind});
                ++summary_.units;
                Json& ids = ids_["units"][unit.id] = {{"floor", bundle_.floors[floor].level}, {"section", nullptr}};

                // The first occupant in id order names an occupied unit.
                std::string title = !occupants.empty() ? occupants.front()->name : unit.name;
                if (isDestination(kind)) {
                    if (title.empty())
                        title = kindName(unit.category) + " " + std::to_string(++kindCounts[kindName(unit.category)]);
                    // One number, counted from 1 over all floors, serves as location, sub-location
                    // and map location id.
                    const int32_t number = int32_t(++summary_.sections);
                    BundlePlan::Section section{{}, number, number, number};
                    // Only the largest part's outer ring is used, without its closing point.
                    const auto& outer = largest(placed.shape).outer();
                    for (size_t i = 0; i + 1 < outer.size(); ++i) // the ring without its closing point
                        section.outline.push_back(point(outer[i]));
                    bundle_.floors[floor].sections.push_back(std::move(section));
                    sections_[floor].push_back({&placed, title, occupants, {}});
                    ids["section"] = {{"locid", number}, {"sublocid", number}, {"mapid", number}};
                } else {
                    for (const auto* occupant : occupants)
                        skip(occupant->id, "occupant '" + occupant->name + "' is in a " + unit.category
                                + " unit, which is no destination; left out");
                }
                // Named or occupied units show their title; an unnamed empty restroom shows just
                // "Restroom", not its numbered title, and most other unnamed kinds show nothing.
                const std::string label = !occupants.empty() || !unit.name.empty() ? title : kindLabel(kind);
                const Point at = point(inside(unit, placed.shape));
                if (!label.empty())
                    drawings_[floor]->addLabel({label, at, labelRoom(placed.box, at)});
            }
        }
        // Fixtures are added after every unit, so they draw over them.
        for (const ImdfVenue::Fixture* fixture : byId(venue_.fixtures)) {
            drawings_[floorOfLevel_.at(fixture->levelId)]->addFixture(
                {shapeOf(projector_.pixels(fixture->outline)), VenueDrawing::fixtureKind(fixture->category)});
        }
    }

    // Openings: a door of every unit whose outline they lie on, an entrance of every
    // section among those.
    void doors()
    {
        const double reach = VenuePlan::kDoorReachMetres * projection_.pixelsPerMetre();
        for (const ImdfVenue::Opening* opening : byId(venue_.openings)) {
            const size_t floor = floorOfLevel_.at(opening->levelId);
            const std::vector<Point> line = projector_.line(opening->line);
            // The midpoint of the two ends, even for lines with more points.
            const Point door{(line.front().x + line.back().x) / 2, (line.front().y + line.back().y) / 2};
            // Both ends on the unit's outline (or in it): a door beside a room's corner is
            // not one of that room's.
            const XY ends[] = {{line.front().x, line.front().y}, {line.back().x, line.back().y}};
            std::vector<const PlacedUnit*> joined;
            for (const PlacedUnit& placed : units_[floor]) {
                // The box test, widened by `reach`, cheaply rejects far units before the two
                // distance tests.
                if (placed.box.insetBy(-reach, -reach).contains(door) && bg::distance(ends[0], placed.shape) <= reach
                    && bg::distance(ends[1], placed.shape) <= reach)
                    joined.push_back(&placed);
            }
            if (joined.empty()) {
                skip(opening->id, "opening touches no unit; left out");
                continue;
            }
            drawings_[floor]->addDoor({line});
            ++summary_.doors;
            // Stored per floor; walkways() later keeps pointers to these records.
            Door& record = doors_[floor].emplace_back(Door{opening, line, door, joined, {}});
            // Each joined section gets its own entrance point at the door's middle, with an id
            // taken from the shared counter.
            for (Section& section : sections_[floor]) {
                if (std::find(joined.begin(), joined.end(), section.placed) != joined.end()) {
                    section.entrances.emplace_back(door, nextPoint_);
                    record.entrances.push_back(nextPoint_++);
                }
            }
            ids_["openings"][opening->id] = {{"floor", bundle_.floors[floor].level}, {"controlPoints", record.entrances}};
        }
    }

    // Entrances, in section order, and a place per destination.
    void entrancesAndPlaces()
    {
        // sections_[floor][i] and out.sections[i] were pushed together in units(), so i addresses
        // both.
        for (size_t floor = 0; floor < bundle_.floors.size(); ++floor) {
            BundlePlan::Floor& out = bundle_.floors[floor];
            for (size_t i = 0; i < sections_[floor].size(); ++i) {
                Section& section = sections_[floor][i];
                const ImdfVenue::Unit& unit = *section.placed->unit;
                // A section reached by no door still gets one entrance, at its label point, so it
                // can be routed to once walkways reach it.
                if (section.entrances.empty()) {
                    skip(unit.id, "unit has no opening; its entrance is at its display point");
                    section.entrances.emplace_back(point(inside(unit, section.placed->shape)), nextPoint_++);
                }
                for (const auto& [position, pointId] : section.entrances) {
                    BundlePlan::ControlPoint entrance;
                    entrance.id = pointId;
                    entrance.position = position;
                    entrance.type = MPointTypeSubLocEntrance;
                    entrance.section = int(i);
                    out.controlPoints.push_back(std::move(entrance));
                }
                const BundlePlan::Section& numbers = out.sections[i];
                const Json where = {{"sublocation", numbers.subLocationId}, {"location", numbers.locationId},
                    {"maplocation", numbers.mapLocationId}, {"title", section.title}};
                // An unoccupied section is one place; an occupied one is a place per occupant, all
                // pointing at the same section.
                if (section.occupants.empty())
                    addPlace(section.title, where);
                for (const auto* occupant : section.occupants) {
                    addPlace(occupant->name.empty() ? section.title : occupant->name, where);
                    ids_["occupants"][occupant->id] = {{"floor", out.level}, {"unit", unit.id},
                        {"section", ids_["units"][unit.id]["section"]}};
                }
            }
            // Entrance ids were given in door order, not section order, so the points are sorted
            // by id.
            std::sort(out.controlPoints.begin(), out.controlPoints.end(),
                [](const auto& a, const auto& b) { return a.id < b.id; });
        }
        summary_.places = int(places_.size());
    }

    // The walkway graph of every floor, the shafts between floors and the entrances.
    void walkways(const VenuePlan::Options& options)
    {
        const double ppm = projection_.pixelsPerMetre();
        const std::set<std::string> walkable(options.walkable.begin(), options.walkable.end());
        // Connectors are always walkable, whatever the options list.
        const auto inSpace = [&](const PlacedUnit* placed) {
            return walkable.count(placed->unit->category) > 0 || isConnector(placed->unit->category);
        };
        // Units named in any relationship get their own graph point, so relationships can link
        // them.
        std::set<std::string> referenced; // units relationships name
        for (const auto& relationship : venue_.relationships) {
            for (const auto* reference : references(relationship))
                referenced.insert(reference->id);
        }
        // Principal openings are the entrances when one of them opens into walkable space.
        bool anyPrincipal = false;
        // Decides for all floors at once whether principal openings stand for the entrances.
        for (const auto& doors : doors_) {
            for (const Door& door : doors)
                anyPrincipal = anyPrincipal
                    || (door.opening->category == "pedestrian.principal"
                        && std::any_of(door.joined.begin(), door.joined.end(), inSpace));
        }
        const std::set<std::string> chosen(options.entrances.begin(), options.entrances.end());
        const size_t ground = groundFloor();

        for (size_t floor = 0; floor < bundle_.floors.size(); ++floor) {
            MultiPolygon space;
            // Unions one shape at a time into the floor's walkable space.
            const auto add = [&](const MultiPolygon& shape) {
                MultiPolygon grown;
                bg::union_(space, shape, grown);
                space = std::move(grown);
            };
            // Each unit a little larger: units drawn side by side meet across the hairline
            // gaps their coordinates leave, as the walls between them are not there.
            for (const PlacedUnit& placed : units_[floor]) {
                if (inSpace(&placed))
                    add(grown(placed.shape, kSeamMetres * ppm));
            }
            for (const Door& door : doors_[floor]) {
                // Only a door between two walkable units needs a strip; a door onto one walkable
                // unit is reached through its node alone.
                if (std::count_if(door.joined.begin(), door.joined.end(), inSpace) >= 2)
                    add(bridge(door.line, VenuePlan::kDoorReachMetres * ppm));
            }
            // A floor with nothing walkable gets no walkway points.
            if (space.empty())
                continue;
            // Door and anchor points are added before build(), which must run before points and
            // links are read.
            WalkwayGraph graph(space, VenuePlan::kClearanceMetres * ppm);
            std::vector<std::pair<size_t, const Door*>> doorNodes;
            for (const Door& door : doors_[floor]) {
                if (std::any_of(door.joined.begin(), door.joined.end(), inSpace))
                    doorNodes.emplace_back(graph.addPoint({door.middle.x, door.middle.y}), &door);
            }
            std::vector<std::pair<size_t, const PlacedUnit*>> anchorNodes;
            for (const PlacedUnit& placed : units_[floor]) {
                if (isConnector(placed.unit->category) || (referenced.count(placed.unit->id) && inSpace(&placed)))
                    anchorNodes.emplace_back(graph.addPoint(inside(*placed.unit, placed.shape)), &placed);
            }
            graph.build();

            BundlePlan::Floor& out = bundle_.floors[floor];
            // Graph node n becomes the point at index first + n with id firstId + n, as the ids
            // below are given consecutively from nextPoint_.
            const size_t first = out.controlPoints.size();
            const int32_t firstId = nextPoint_;
            for (const XY& at : graph.points()) {
                BundlePlan::ControlPoint& walkway = out.controlPoints.emplace_back();
                walkway.id = nextPoint_++;
                walkway.position = point(at);
                walkway.type = MPointTypeNormal;
            }
            for (const auto& [a, b] : graph.links()) {
                out.controlPoints[first + a].siblings.push_back(firstId + int32_t(b));
                out.controlPoints[first + b].siblings.push_back(firstId + int32_t(a));
            }
            for (const auto& [node, door] : doorNodes) {
                BundlePlan::ControlPoint& walkway = out.controlPoints[first + node];
                // The door's node lists its entrance points as siblings; entrance points do not
                // list it back, and unreachable() relies on this direction.
                walkway.siblings.insert(walkway.siblings.end(), door->entrances.begin(), door->entrances.end());
                anchors_[door->opening->id] = {floor, first + node};
                ids_["openings"][door->opening->id]["walkwayPoint"] = walkway.id;
                const std::string& category = door->opening->category;
                // An explicit list wins; else, if any principal opening opens into walkable space,
                // all principal ones count; else, on the ground floor, doors joining only one unit
                // count.
                const bool entrance = !chosen.empty() ? chosen.count(door->opening->id) > 0
                    : anyPrincipal                    ? category == "pedestrian.principal"
                                                      : floor == ground && door->joined.size() == 1;
                if (entrance) {
                    walkway.type = MPointTypeMallEntrance;
                    walkway.entrance = walkway.exit = true;
                    ++summary_.entrances;
                }
            }
            for (const auto& [node, placed] : anchorNodes)
                anchors_[placed->unit->id] = {floor, first + node};
            summary_.walkwayPoints += int(graph.points().size());
            summary_.links += int(graph.links().size());
        }
        // A requested id with no graph point is reported and ignored.
        for (const std::string& id : chosen) {
            if (!anchors_.count(id))
                skip(id, "asked for as an entrance, but no opening into walkable space has this id");
        }
        // Shafts come first because unreachable() walks their counterparts.
        shafts();
        unreachable();
    }

    // The store's id and corners, and the files beside project.xml.
    void store()
    {
        // A four-digit store id, as the sample stores have, that stays with the venue.
        uint32_t hash = 2166136261u;
        for (const auto& [id, floor] : floorOfLevel_) {
            for (unsigned char c : id)
                hash = (hash ^ c) * 16777619u;
        }
        bundle_.storeId = int32_t(1000 + hash % 9000);
        bundle_.northOrientation = 0;
        const auto corners = projection_.corners();
        const char* names[] = {"lt", "rt", "lb", "rb"};
        for (size_t i = 0; i < corners.size(); ++i)
            bundle_.corners.push_back({names[i], corners[i].latitude, corners[i].longitude});

        // Indented by two, with invalid UTF-8 replaced instead of throwing.
        auto dump = [](const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; };
        bundle_.files.emplace_back("products.json", dump(Json{{"products", places_}}));
        bundle_.files.emplace_back("imdf-ids.json", dump(ids_));
        summary_.floors = int(bundle_.floors.size());
    }

private:
    void skip(const std::string& id, const std::string& message) { summary_.skipped.push_back({id, message}); }

    // Origin, intermediaries, then destination; a missing end is left out, so a chain may hold
    // fewer than two references.
    static std::vector<const ImdfVenue::Reference*> references(const ImdfVenue::Relationship& relationship)
    {
        std::vector<const ImdfVenue::Reference*> chain;
        if (relationship.origin)
            chain.push_back(&*relationship.origin);
        for (const auto& step : relationship.intermediary)
            chain.push_back(&step);
        if (relationship.destination)
            chain.push_back(&*relationship.destination);
        return chain;
    }

    // The floor of ordinal 0, else the lowest: where a venue is entered.
    size_t groundFloor() const
    {
        for (const auto& level : venue_.levels) {
            if (level.ordinal == 0)
                return floorOfLevel_.at(level.id);
        }
        return 0;
    }

    // The reference is valid only until that floor's controlPoints grows.
    BundlePlan::ControlPoint& anchorPoint(const std::pair<size_t, size_t>& at)
    {
        return bundle_.floors[at.first].controlPoints[at.second];
    }

    // What routes cannot reach: sections none of whose doors opens into walkable space,
    // and parts of the walkways with no way to an entrance.
    void unreachable()
    {
        // All points of all floors, so ids from relationships and siblings can be looked up.
        std::map<int32_t, std::pair<size_t, size_t>> where; // point id: floor, index
        for (size_t floor = 0; floor < bundle_.floors.size(); ++floor) {
            for (size_t i = 0; i < bundle_.floors[floor].controlPoints.size(); ++i)
                where[bundle_.floors[floor].controlPoints[i].id] = {floor, i};
        }
        // Ids that walkway points list as siblings: the entrances linked to a door node.
        std::set<int32_t> linkedEntrances;
        for (const auto& floor : bundle_.floors) {
            for (const auto& point : floor.controlPoints) {
                if (point.type != MPointTypeSubLocEntrance)
                    linkedEntrances.insert(point.siblings.begin(), point.siblings.end());
            }
        }
        for (const auto& sections : sections_) {
            for (const Section& section : sections) {
                const bool linked = std::any_of(section.entrances.begin(), section.entrances.end(),
                    [&](const auto& entrance) { return linkedEntrances.count(entrance.second) > 0; });
                if (!linked)
                    skip(section.placed->unit->id, "no door of this section opens into walkable space; routes cannot reach it");
            }
        }
        // Walkway points each way from the entrances, over links and counterparts.
        std::map<int32_t, std::vector<int32_t>> ways;
        std::vector<int32_t> reached;
        for (const auto& [id, at] : where) {
            const auto& point = anchorPoint(at);
            if (point.type == MPointTypeSubLocEntrance)
                continue;
            for (const auto* links : {&point.siblings, &point.counterparts}) {
                for (int32_t other : *links) {
                    ways[id].push_back(other);
                    ways[other].push_back(id);
                }
            }
            // Mall entrances and exits are the starting points of the search.
            if (point.entrance || point.exit)
                reached.push_back(id);
        }
        std::set<int32_t> seen(reached.begin(), reached.end());
        // Depth-first over a stack; `seen` keeps each point from being queued twice.
        while (!reached.empty()) {
            const int32_t at = reached.back();
            reached.pop_back();
            for (int32_t other : ways[at]) {
                if (seen.insert(other).second)
                    reached.push_back(other);
            }
        }
        // One line a floor: how many doors and stairs cannot be reached, and one of them.
        for (size_t floor = 0; floor < doors_.size(); ++floor) {
            std::vector<std::string> cutOff;
            for (const Door& door : doors_[floor]) {
                const auto walkway = anchors_.find(door.opening->id);
                // Only doors that got a walkway point are judged; a door with no walkable side is
                // not counted as cut off.
                if (walkway != anchors_.end() && !seen.count(anchorPoint(walkway->second).id))
                    cutOff.push_back(door.opening->id);
            }
            if (!cutOff.empty())
                skip(cutOff.front(), "floor " + std::to_string(bundle_.floors[floor].level) + ": "
                        + std::to_string(cutOff.size()) + " doors with no way to an entrance, this one among them");
        }
    }

    // Counterparts between floors: as relationships say (one way where directed), else
    // between connectors of one kind on consecutive floors that overlap by half the
    // smaller one, a shaft.
    void shafts()
    {
        std::set<std::string> named;
        // Fails when either end has no graph point or both lie on one floor. A directed join lists
        // only the destination at the origin; both ends become stairs points unless already typed.
        const auto join = [&](const std::string& from, const std::string& to, bool directed) {
            const auto a = anchors_.find(from), b = anchors_.find(to);
            if (a == anchors_.end() || b == anchors_.end() || a->second.first == b->second.first)
                return false;
            BundlePlan::ControlPoint& origin = anchorPoint(a->second);
            BundlePlan::ControlPoint& destination = anchorPoint(b->second);
            origin.counterparts.push_back(destination.id);
            if (!directed)
                destination.counterparts.push_back(origin.id);
            for (auto* end : {&origin, &destination}) {
                if (end->type == MPointTypeNormal)
                    end->type = MPointTypeStairs;
            }
            ++summary_.shafts;
            return true;
        };
        // Relationships of other categories are not routes between floors.
        static const std::set<std::string> moving = {"stairs", "elevator", "escalator", "ramp", "movingwalkway",
            "traversal", "traversal.path"};
        for (const ImdfVenue::Relationship* relationship : byId(venue_.relationships)) {
            if (!moving.count(relationship->category))
                continue;
            const auto chain = references(*relationship);
            // Each consecutive pair of the chain is joined, so origin, intermediary, destination
            // gives two joins.
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                named.insert(chain[i]->id);
                named.insert(chain[i + 1]->id);
                if (!join(chain[i]->id, chain[i + 1]->id, relationship->directed))
                    skip(relationship->id, "relationship: no way from " + chain[i]->id + " to " + chain[i + 1]->id
                            + " on another floor; left out");
            }
        }
        // The overlap fallback looks only at units no relationship named, on the floor directly
        // above. Lower 10 m², upper 8 m² and 4 m² in common: 4 ≥ 0.5 × 8, so they join.
        for (size_t floor = 0; floor + 1 < units_.size(); ++floor) {
            for (const PlacedUnit& lower : units_[floor]) {
                if (!isConnector(lower.unit->category) || named.count(lower.unit->id))
                    continue;
                for (const PlacedUnit& upper : units_[floor + 1]) {
                    if (upper.unit->category != lower.unit->category || named.count(upper.unit->id)
                        || lower.box.intersection(upper.box).isEmpty())
                        continue;
                    MultiPolygon common;
                    bg::intersection(lower.shape, upper.shape, common);
                    if (bg::area(common) >= 0.5 * std::min(bg::area(lower.shape), bg::area(upper.shape)))
                        join(lower.unit->id, upper.unit->id, false);
                }
            }
        }
        // The stairs-type test spares a directed join's destination, which gets no counterpart of
        // its own.
        for (size_t floor = 0; floor < units_.size(); ++floor) {
            for (const PlacedUnit& placed : units_[floor]) {
                const auto anchor = anchors_.find(placed.unit->id);
                if (isConnector(placed.unit->category) && anchor != anchors_.end()
                    && anchorPoint(anchor->second).counterparts.empty()
                    && anchorPoint(anchor->second).type != MPointTypeStairs)
                    skip(placed.unit->id, placed.unit->category + " unit joins no other floor");
            }
        }
    }

    // Occupant to anchor to unit; occupants are listed per unit in id order, and an occupant whose
    // anchor or unit is missing is reported instead.
    std::map<std::string, std::vector<const ImdfVenue::Occupant*>> occupantsOfUnits()
    {
        std::map<std::string, std::string> unitOfAnchor;
        for (const auto& anchor : venue_.anchors)
            unitOfAnchor[anchor.id] = anchor.unitId;
        std::map<std::string, const ImdfVenue::Unit*> units;
        for (const auto& unit : venue_.units)
            units[unit.id] = &unit;
        std::map<std::string, std::vector<const ImdfVenue::Occupant*>> occupied;
        for (const ImdfVenue::Occupant* occupant : byId(venue_.occupants)) {
            const auto anchor = unitOfAnchor.find(occupant->anchorId);
            if (anchor == unitOfAnchor.end() || !units.count(anchor->second))
                skip(occupant->id, "occupant '" + occupant->name + "' has no anchor in a unit; left out");
            else
                occupied[anchor->second].push_back(occupant);
        }
        return occupied;
    }

    // Where a unit's name and entrance-of-last-resort go: its display point when that
    // lies in it, else a point surely inside its largest part.
    XY inside(const ImdfVenue::Unit& unit, const MultiPolygon& shape) const
    {
        // A display point outside the shape is ignored.
        if (unit.displayPoint) {
            const XY at = projector_.xy(*unit.displayPoint);
            if (bg::covered_by(at, shape))
                return at;
        }
        return bg::return_point_on_surface(largest(shape));
    }

    // Place ids count from 1 in the order places are added.
    void addPlace(const std::string& name, const Json& where)
    {
        places_.push_back({{"id", int(places_.size()) + 1}, {"name", name}, {"checked", false},
            {"sections", Json::array({where})}});
    }

    const ImdfVenue& venue_;
    const VenueProjection& projection_;
    const Projector projector_;
    BundlePlan& bundle_;
    VenuePlan::Summary& summary_;
    std::map<std::string, size_t> floorOfLevel_;
    std::vector<std::shared_ptr<VenueDrawing>> drawings_;
    std::vector<std::vector<PlacedUnit>> units_;  // per floor; filled before anything points into it
    std::vector<std::vector<Section>> sections_; // per floor
    std::vector<std::vector<Door>> doors_;       // per floor
    int32_t nextPoint_ = 1;
    // Filled by walkways() only; shafts() and unreachable() look points up here.
    std::map<std::string, std::pair<size_t, size_t>> anchors_; // unit or opening id: floor, index of its point
    Json ids_ = {{"levels", Json::object()}, {"units", Json::object()}, {"openings", Json::object()},
        {"occupants", Json::object()}};
    Json places_ = Json::array();
};

} // namespace

// The steps must run in this order, as each reads what the ones before left; store() runs even
// without walkways.
VenuePlan::VenuePlan(const ImdfVenue& venue, const VenueProjection& projection, const Options& options)
{
    Builder builder(venue, projection, bundle_, summary_);
    builder.floors();
    builder.units();
    builder.doors();
    builder.entrancesAndPlaces();
    if (options.walkways)
        builder.walkways(options);
    builder.store();
}

} // namespace plexa::authoring
