#include "VenuePlan.h"

#include "MapData/MapTypes.h"
#include "VenueDrawing.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/point_on_surface.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
using XY = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<XY>; // in plan pixels, y down, so clockwise
using MultiPolygon = bg::model::multi_polygon<Polygon>;
using Kind = VenueDrawing::Kind;
using Json = nlohmann::ordered_json;

template <typename Feature>
std::vector<const Feature*> byId(const std::vector<Feature>& features)
{
    std::vector<const Feature*> sorted;
    for (const Feature& feature : features)
        sorted.push_back(&feature);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return sorted;
}

bool isDestination(Kind kind)
{
    return kind == Kind::Room || kind == Kind::Shop || kind == Kind::Food || kind == Kind::Restroom;
}

// "Restroom", "Conference room": what a place without a name is called, before its number.
std::string kindName(const std::string& category)
{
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
    switch (kind) {
    case Kind::Restroom: return "Restroom";
    case Kind::Stairs: return "Stairs";
    case Kind::Elevator: return "Elevator";
    case Kind::Escalator: return "Escalator";
    default: return {};
    }
}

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

const Polygon& largest(const MultiPolygon& shape)
{
    return *std::max_element(shape.begin(), shape.end(),
        [](const Polygon& a, const Polygon& b) { return bg::area(a) < bg::area(b); });
}

Point point(const XY& xy)
{
    return {xy.x(), xy.y()};
}

// Where a unit's name and entrance-of-last-resort go: its display point when that lies
// in it, else a point surely inside its largest part.
XY inside(const ImdfVenue::Unit& unit, const MultiPolygon& shape, const Projector& projector)
{
    if (unit.displayPoint) {
        const XY at = projector.xy(*unit.displayPoint);
        if (bg::covered_by(at, shape))
            return at;
    }
    return bg::return_point_on_surface(largest(shape));
}

// The room a name has around `at` within the unit's box, kept off the walls.
Size labelRoom(const Rect& box, Point at)
{
    const double width = 2 * std::min(at.x - box.minX(), box.maxX() - at.x);
    const double height = 2 * std::min(at.y - box.minY(), box.maxY() - at.y);
    return {std::max(0.0, width * 0.9), std::max(0.0, height * 0.9)};
}

struct PlacedUnit {
    const ImdfVenue::Unit* unit = nullptr;
    MultiPolygon shape;
    Rect box;
};

struct Section {
    const PlacedUnit* placed = nullptr;
    std::string title;
    std::vector<const ImdfVenue::Occupant*> occupants;
    std::vector<std::pair<Point, int32_t>> entrances; // where and the point's id
};

} // namespace

VenuePlan::VenuePlan(const ImdfVenue& venue, const VenueProjection& projection)
{
    const Projector projector(projection);
    const double ppm = projection.pixelsPerMetre();
    const Size size{double(projection.width()), double(projection.height())};
    auto skip = [&](const std::string& id, const std::string& message) { summary_.skipped.push_back({id, message}); };

    // Storeys: levels sharing an ordinal are drawn together.
    std::map<int, std::vector<const ImdfVenue::Level*>> storeys;
    for (const ImdfVenue::Level* level : byId(venue.levels))
        storeys[level->ordinal].push_back(level);
    std::map<std::string, size_t> floorOfLevel;
    for (const auto& [ordinal, levels] : storeys) {
        BundlePlan::Floor& floor = bundle_.floors.emplace_back();
        floor.level = int32_t(bundle_.floors.size());
        floor.size = size;
        for (const ImdfVenue::Level* level : levels) {
            floorOfLevel[level->id] = bundle_.floors.size() - 1;
            if (floor.name.empty())
                floor.name = !level->shortName.empty() ? level->shortName : level->name;
        }
        if (floor.name.empty())
            floor.name = "Level " + std::to_string(ordinal);
    }

    std::map<std::string, const ImdfVenue::Unit*> unitOfAnchor;
    std::map<std::string, const ImdfVenue::Unit*> units;
    for (const auto& unit : venue.units)
        units[unit.id] = &unit;
    for (const auto& anchor : venue.anchors) {
        if (const auto unit = units.find(anchor.unitId); unit != units.end())
            unitOfAnchor[anchor.id] = unit->second;
    }
    std::map<std::string, std::vector<const ImdfVenue::Occupant*>> occupantsOfUnit;
    for (const ImdfVenue::Occupant* occupant : byId(venue.occupants)) {
        const auto unit = unitOfAnchor.find(occupant->anchorId);
        if (unit == unitOfAnchor.end())
            skip(occupant->id, "occupant '" + occupant->name + "' has no anchor in a unit; left out");
        else
            occupantsOfUnit[unit->second->id].push_back(occupant);
    }

    Json ids = {{"levels", Json::object()}, {"units", Json::object()}, {"openings", Json::object()},
        {"occupants", Json::object()}};
    for (const auto& [id, floor] : floorOfLevel)
        ids["levels"][id] = {{"floor", bundle_.floors[floor].level}};

    std::vector<std::shared_ptr<VenueDrawing>> drawings;
    // Filled before anything points into it.
    std::vector<std::vector<PlacedUnit>> floorUnits(bundle_.floors.size());
    for (const ImdfVenue::Unit* unit : byId(venue.units))
        floorUnits[floorOfLevel.at(unit->levelId)].push_back({unit, projector.pixels(unit->outline), {}});
    for (size_t i = 0; i < bundle_.floors.size(); ++i)
        drawings.push_back(std::make_shared<VenueDrawing>(size, ppm));
    for (const ImdfVenue::Level* level : byId(venue.levels)) {
        if (!level->outline.empty())
            drawings[floorOfLevel[level->id]]->addLevel(shapeOf(projector.pixels(level->outline)));
    }

    // Units: drawn, named and, where they are destinations, made sections.
    std::vector<std::vector<Section>> sections(bundle_.floors.size());
    std::map<std::string, int> kindCounts;
    int32_t nextSection = 1;
    for (size_t floor = 0; floor < floorUnits.size(); ++floor) {
      for (PlacedUnit& placed : floorUnits[floor]) {
        const ImdfVenue::Unit* unit = placed.unit;
        const MultiPolygon& shape = placed.shape;
        placed.box = boxOf(shape);
        const auto& occupants = occupantsOfUnit[unit->id];
        const Kind kind = VenueDrawing::unitKind(unit->category, !occupants.empty());
        drawings[floor]->addUnit({shapeOf(shape), kind});
        ++summary_.units;
        Json& unitIds = ids["units"][unit->id] = {{"floor", bundle_.floors[floor].level}, {"section", nullptr}};

        std::string title = !occupants.empty() ? occupants.front()->name : unit->name;
        if (isDestination(kind)) {
            if (title.empty())
                title = kindName(unit->category) + " " + std::to_string(++kindCounts[kindName(unit->category)]);
            const int32_t number = nextSection++;
            BundlePlan::Section section{{}, number, number, number};
            const auto& outer = largest(shape).outer();
            for (size_t i = 0; i + 1 < outer.size(); ++i) // the ring without its closing point
                section.outline.push_back(point(outer[i]));
            bundle_.floors[floor].sections.push_back(std::move(section));
            sections[floor].push_back({&placed, title, occupants, {}});
            unitIds["section"] = {{"locid", number}, {"sublocid", number}, {"mapid", number}};
        } else if (!occupants.empty()) {
            for (const auto* occupant : occupants)
                skip(occupant->id, "occupant '" + occupant->name + "' is in a " + unit->category
                        + " unit, which is no destination; left out");
        }
        const std::string label = !occupants.empty() || !unit->name.empty() ? title : kindLabel(kind);
        const XY at = inside(*unit, shape, projector);
        if (!label.empty())
            drawings[floor]->addLabel({label, point(at), labelRoom(placed.box, point(at))});
      }
    }
    for (const ImdfVenue::Fixture* fixture : byId(venue.fixtures)) {
        drawings[floorOfLevel.at(fixture->levelId)]->addFixture(
            {shapeOf(projector.pixels(fixture->outline)), VenueDrawing::fixtureKind(fixture->category)});
    }

    // Openings: a door of every unit whose outline they lie on, an entrance of every
    // section among those.
    int32_t nextPoint = 1;
    const double reach = kDoorReachMetres * ppm;
    for (const ImdfVenue::Opening* opening : byId(venue.openings)) {
        const size_t floor = floorOfLevel.at(opening->levelId);
        const std::vector<Point> line = projector.line(opening->line);
        const Point door{(line.front().x + line.back().x) / 2, (line.front().y + line.back().y) / 2};
        const XY middle{door.x, door.y};
        std::vector<const PlacedUnit*> joined;
        for (const PlacedUnit& placed : floorUnits[floor]) {
            if (placed.box.insetBy(-reach, -reach).contains(door) && bg::distance(middle, placed.shape) <= reach)
                joined.push_back(&placed);
        }
        if (joined.empty()) {
            skip(opening->id, "opening touches no unit; left out");
            continue;
        }
        drawings[floor]->addDoor({line});
        ++summary_.doors;
        Json points = Json::array();
        for (size_t i = 0; i < sections[floor].size(); ++i) {
            Section& section = sections[floor][i];
            if (std::find(joined.begin(), joined.end(), section.placed) == joined.end())
                continue;
            section.entrances.emplace_back(door, nextPoint);
            points.push_back(nextPoint++);
        }
        ids["openings"][opening->id] = {{"floor", bundle_.floors[floor].level}, {"controlPoints", points}};
    }

    // Entrances, in section order, and places.
    Json places = Json::array();
    for (size_t floor = 0; floor < bundle_.floors.size(); ++floor) {
        auto& out = bundle_.floors[floor];
        for (size_t i = 0; i < sections[floor].size(); ++i) {
            Section& section = sections[floor][i];
            const BundlePlan::Section& numbers = out.sections[i];
            const ImdfVenue::Unit& unit = *section.placed->unit;
            if (section.entrances.empty()) {
                skip(unit.id, "unit has no opening; its entrance is at its display point");
                section.entrances.emplace_back(point(inside(unit, section.placed->shape, projector)), nextPoint++);
            }
            for (const auto& [position, pointId] : section.entrances) {
                BundlePlan::ControlPoint entrance;
                entrance.id = pointId;
                entrance.position = position;
                entrance.type = MPointTypeSubLocEntrance;
                entrance.section = int(i);
                out.controlPoints.push_back(std::move(entrance));
            }
            const Json where = {{"sublocation", numbers.subLocationId}, {"location", numbers.locationId},
                {"maplocation", numbers.mapLocationId}, {"title", section.title}};
            auto addPlace = [&](const std::string& name) {
                places.push_back({{"id", int(places.size()) + 1}, {"name", name}, {"checked", false},
                    {"sections", Json::array({where})}});
            };
            if (section.occupants.empty())
                addPlace(section.title);
            for (const auto* occupant : section.occupants) {
                addPlace(occupant->name.empty() ? section.title : occupant->name);
                ids["occupants"][occupant->id] = {{"floor", out.level}, {"unit", unit.id},
                    {"section", ids["units"][unit.id]["section"]}};
            }
        }
        std::sort(out.controlPoints.begin(), out.controlPoints.end(),
            [](const auto& a, const auto& b) { return a.id < b.id; });
        out.picture = drawings[floor];
    }

    // A four-digit store id, as the sample stores have, that stays with the venue.
    uint32_t hash = 2166136261u;
    for (const auto& [id, floor] : floorOfLevel) {
        for (unsigned char c : id)
            hash = (hash ^ c) * 16777619u;
    }
    bundle_.storeId = int32_t(1000 + hash % 9000);
    bundle_.northOrientation = 0;
    const auto corners = projection.corners();
    const char* names[] = {"lt", "rt", "lb", "rb"};
    for (size_t i = 0; i < corners.size(); ++i)
        bundle_.corners.push_back({names[i], corners[i].latitude, corners[i].longitude});

    auto dump = [](const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; };
    bundle_.files.emplace_back("products.json", dump(Json{{"products", places}}));
    bundle_.files.emplace_back("imdf-ids.json", dump(ids));

    summary_.floors = int(bundle_.floors.size());
    summary_.sections = nextSection - 1;
    summary_.places = int(places.size());
}

} // namespace plexa::authoring
