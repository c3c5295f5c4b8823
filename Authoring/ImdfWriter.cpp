/*
 * Turns a SampleStoreLayout into the text of an IMDF archive. Each floor's rectangles are first
 * built as Boost polygons in plan pixels, where sections and stairs are unioned and cut from the
 * interior to leave the walkway. Globe then maps every pixel point onto longitude and latitude as
 * GeoJSON geometry. The per-kind feature arrays are each dumped at the end as one
 * FeatureCollection file, and relationships find stair units again by rebuilding their level-based
 * ids.
 */
#include "ImdfWriter.h"

#include "ImdfVenue.h"

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/difference.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <nlohmann/json.hpp>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
using Json = nlohmann::ordered_json;
using Side = SampleStoreLayout::Side;
using XY = bg::model::d2::point_xy<double>;
using PixelPolygon = bg::model::polygon<XY>;
using PixelShape = bg::model::multi_polygon<PixelPolygon>;

// Builds a closed five-point rectangle ring in plan pixels; correct reorders it to the winding the
// polygon type declares, which the union and difference below rely on.
PixelPolygon pixelRect(const Rect& r)
{
    PixelPolygon polygon;
    polygon.outer() = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()},
        {r.minX(), r.minY()}};
    bg::correct(polygon);
    return polygon;
}

// Pixels of the plan onto the globe, through the corners the bundle's geolocation gives.
class Globe {
public:
    // Only the corners tagged lt, rt and lb are read. The layout needs at least one floor, and
    // every floor is mapped with the first floor's size.
    explicit Globe(const SampleStoreLayout& layout)
        : size_(layout.floors().front().size)
    {
        for (const auto& corner : layout.corners()) {
            const ImdfVenue::LonLat at{corner.longitude, corner.latitude};
            const std::string position = corner.position;
            if (position == "lt")
                topLeft_ = at;
            else if (position == "rt")
                topRight_ = at;
            else if (position == "lb")
                bottomLeft_ = at;
        }
    }

    // Affine map through three corners: the fraction across moves along the top edge and the
    // fraction down along the left edge, both from top-left. A point at half the width and full
    // height lands at topLeft + 0.5·(topRight − topLeft) + (bottomLeft − topLeft), the middle of
    // the bottom edge.
    ImdfVenue::LonLat at(Point p) const
    {
        const double across = p.x / size_.width, down = p.y / size_.height;
        return {topLeft_.x() + across * (topRight_.x() - topLeft_.x()) + down * (bottomLeft_.x() - topLeft_.x()),
            topLeft_.y() + across * (topRight_.y() - topLeft_.y()) + down * (bottomLeft_.y() - topLeft_.y())};
    }

    // Maps every ring point by point, then lets correct close and rewind it, since plan y points
    // down while latitude grows north. One polygon is written as a Polygon; any other count, even
    // none, is written as a MultiPolygon.
    Json polygons(const PixelShape& shape) const
    {
        const auto ringJson = [](const auto& points) {
            Json out = Json::array();
            for (const auto& p : points)
                out.push_back({p.x(), p.y()});
            return out;
        };
        Json polygons = Json::array();
        for (const PixelPolygon& polygon : shape) {
            // Wound as GeoJSON wants it on the globe, whichever way the plan turns.
            ImdfVenue::Polygon globe;
            for (const XY& p : polygon.outer())
                globe.outer().push_back(at({p.x(), p.y()}));
            for (const auto& hole : polygon.inners()) {
                auto& ring = globe.inners().emplace_back();
                for (const XY& p : hole)
                    ring.push_back(at({p.x(), p.y()}));
            }
            bg::correct(globe);
            Json rings = Json::array({ringJson(globe.outer())});
            for (const auto& hole : globe.inners())
                rings.push_back(ringJson(hole));
            polygons.push_back(rings);
        }
        if (polygons.size() == 1)
            return {{"type", "Polygon"}, {"coordinates", polygons[0]}};
        return {{"type", "MultiPolygon"}, {"coordinates", polygons}};
    }

    Json polygon(const Rect& rect) const { return polygons({pixelRect(rect)}); }

    Json line(Point a, Point b) const
    {
        const ImdfVenue::LonLat from = at(a), to = at(b);
        return {{"type", "LineString"},
            {"coordinates", Json::array({Json::array({from.x(), from.y()}), Json::array({to.x(), to.y()})})}};
    }

private:
    Size size_;
    ImdfVenue::LonLat topLeft_, topRight_, bottomLeft_;
};

// ordered_json keeps these keys in this order in the written file.
Json feature(const std::string& id, const char* type, Json geometry, Json properties)
{
    return {{"id", id}, {"type", "Feature"}, {"feature_type", type}, {"geometry", std::move(geometry)},
        {"properties", std::move(properties)}};
}

Json labels(const std::string& text)
{
    return {{"en", text}};
}

// A door across the middle of a gap in the wall: along its longer side.
std::pair<Point, Point> across(const Rect& gap)
{
    // A square gap takes the horizontal line. A gap 40 wide and 10 high gives a line from minX to
    // maxX at midY.
    if (gap.width() >= gap.height())
        return {{gap.minX(), gap.midY()}, {gap.maxX(), gap.midY()}};
    return {{gap.midX(), gap.minY()}, {gap.midX(), gap.maxY()}};
}

// A door in the section's wall facing the aisle, where its entrance stands or, where a
// neighbour stands against that stretch of the wall, in the nearest stretch left open.
std::pair<Point, Point> doorOf(const SampleStoreLayout::Floor& floor, const SampleStoreLayout::Section& section,
    Point entrance, double width)
{
    const Rect& r = section.rect;
    const bool vertical = section.entranceSide == Side::Left || section.entranceSide == Side::Right;
    const double wall = section.entranceSide == Side::Left ? r.minX()
        : section.entranceSide == Side::Right             ? r.maxX()
        : section.entranceSide == Side::Top               ? r.minY()
                                                          : r.maxY();
    const double from = vertical ? r.minY() : r.minX(), to = vertical ? r.maxY() : r.maxX();
    // The stretches of the wall that neighbours cover, in order along it.
    std::vector<std::pair<double, double>> covered;
    std::vector<Rect> others;
    for (const auto& other : floor.sections) {
        if (&other != &section)
            others.push_back(other.rect);
    }
    if (floor.stairs)
        others.push_back(*floor.stairs);
    // A neighbour counts as standing on the wall if its extent across the wall comes within a
    // hundredth of floor.unit of it, which absorbs rounding where rectangles abut.
    const double touch = floor.unit / 100;
    for (const Rect& other : others) {
        const double near = vertical ? other.minX() : other.minY(), far = vertical ? other.maxX() : other.maxY();
        if (near > wall + touch || far < wall - touch)
            continue;
        const double lo = std::max(from, vertical ? other.minY() : other.minX());
        const double hi = std::min(to, vertical ? other.maxY() : other.maxX());
        if (hi > lo)
            covered.emplace_back(lo, hi);
    }
    // Sorted by start, the covered stretches are swept once: each gap between the reach so far and
    // the next start is open, and the reach only grows, so overlapping neighbours merge. With a
    // wall from 0 to 100 covered at [10,30] and [20,50], the open stretches are [0,10] and
    // [50,100].
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<double, double>> open;
    double at = from;
    for (const auto& [lo, hi] : covered) {
        if (lo > at)
            open.emplace_back(at, lo);
        at = std::max(at, hi);
    }
    if (to > at)
        open.emplace_back(at, to);
    // A wall covered end to end still gets a door somewhere along its full length.
    if (open.empty())
        open.emplace_back(from, to);
    const double wanted = vertical ? entrance.y : entrance.x;
    // Zero when the entrance lies inside the stretch; on a tie min_element keeps the stretch lower
    // along the wall.
    const auto distance = [&](const std::pair<double, double>& stretch) {
        return wanted < stretch.first ? stretch.first - wanted : wanted > stretch.second ? wanted - stretch.second : 0;
    };
    const auto stretch = *std::min_element(open.begin(), open.end(),
        [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    // The door is at most 80% of its stretch and is slid inward until both ends lie in it. With
    // stretch [100,200], entrance at 190 and width 64: length 64, middle clamped from 190 to 168,
    // door from 136 to 200.
    const double length = std::min(width, (stretch.second - stretch.first) * 0.8);
    const double middle = std::clamp(wanted, stretch.first + length / 2, stretch.second - length / 2);
    if (vertical)
        return {{wall, middle - length / 2}, {wall, middle + length / 2}};
    return {{middle - length / 2, wall}, {middle + length / 2, wall}};
}

} // namespace

std::vector<std::pair<std::string, std::string>> ImdfWriter::sampleStore(const SampleStoreLayout& layout)
{
    const Globe globe(layout);
    Json levels = Json::array(), units = Json::array(), openings = Json::array(), fixtures = Json::array(),
         relationships = Json::array();
    for (const auto& floor : layout.floors()) {
        const std::string level = "level-" + std::to_string(floor.level);
        // Level 1 gets ordinal 0, so level n gets n − 1; the floor name serves as both name and
        // short name.
        levels.push_back(feature(level, "level", globe.polygon(floor.outerWall),
            {{"category", "unspecified"}, {"ordinal", floor.level - 1}, {"outdoor", false}, {"name", labels(floor.name)},
                {"short_name", labels(floor.name)}}));

        // Every section and the stairs are unioned into taken, so the walkway is the interior with
        // each occupied rectangle cut out, overlapping or not.
        PixelShape taken;
        auto take = [&](const Rect& rect) {
            PixelShape grown;
            bg::union_(taken, pixelRect(rect), grown);
            taken = std::move(grown);
        };
        for (const auto& section : floor.sections) {
            const std::string id = "section-" + std::to_string(section.subLocationId);
            units.push_back(feature(id, "unit", globe.polygon(section.rect),
                {{"category", "room"}, {"name", labels(section.name)}, {"level_id", level}}));
            take(section.rect);
        }
        if (floor.stairs) {
            units.push_back(feature("stairs-" + std::to_string(floor.level), "unit", globe.polygon(*floor.stairs),
                {{"category", "stairs"}, {"name", nullptr}, {"level_id", level}}));
            take(*floor.stairs);
        }
        PixelShape walkway;
        // The difference can leave several separate aisles or none.
        bg::difference(pixelRect(floor.interior), taken, walkway);
        units.push_back(feature("walkway-" + std::to_string(floor.level), "unit", globe.polygons(walkway),
            {{"category", "walkway"}, {"name", nullptr}, {"level_id", level}}));

        for (const auto& point : floor.controlPoints) {
            if (point.section < 0)
                continue;
            const auto& section = floor.sections[size_t(point.section)];
            // The plan is drawn at 2.5 cm a pixel: a door is 1.6 m wide, or narrower than
            // the aisle in front of it.
            const auto [a, b] = doorOf(floor, section, point.position, std::min(1.6 / 0.025, 3 * floor.unit));
            openings.push_back(feature("door-" + std::to_string(point.id), "opening", globe.line(a, b),
                {{"category", "pedestrian"}, {"level_id", level}}));
        }
        // Each store door that is present becomes a principal opening across the middle of its
        // gap, with ids like entrance-1 and exit-1.
        for (const auto& [door, name] : {std::pair{floor.entranceDoor, "entrance"}, std::pair{floor.exitDoor, "exit"}}) {
            if (!door)
                continue;
            const auto [a, b] = across(*door);
            openings.push_back(feature(std::string(name) + "-" + std::to_string(floor.level), "opening", globe.line(a, b),
                {{"category", "pedestrian.principal"}, {"name", labels(name == std::string("entrance") ? "Entrance" : "Exit")},
                    {"level_id", level}}));
        }
        for (const auto& checkout : floor.checkouts) {
            fixtures.push_back(feature("checkout-" + std::to_string(floor.level) + "-" + std::to_string(checkout.number),
                "fixture", globe.polygon(checkout.counter), {{"category", "furniture"}, {"level_id", level}}));
        }
        // Each floor above the first that has stairs links its stair unit to the one on the floor
        // below by rebuilt ids, so the floor below is expected to have stairs too.
        if (floor.stairs && floor.level > 1) {
            const std::string from = "stairs-" + std::to_string(floor.level - 1), to = "stairs-" + std::to_string(floor.level);
            relationships.push_back(feature("flight-" + std::to_string(floor.level - 1), "relationship", nullptr,
                {{"category", "stairs"}, {"direction", "undirected"}, {"origin", {{"id", from}, {"feature_type", "unit"}}},
                    {"destination", {{"id", to}, {"feature_type", "unit"}}}}));
        }
    }

    auto collection = [](Json features) {
        return Json{{"type", "FeatureCollection"}, {"features", std::move(features)}}.dump() + "\n";
    };
    const Json manifest = {{"version", "1.0.0"}, {"created", "2026-01-01T00:00:00Z"}, {"language", "en"},
        {"generated_by", "plexa make-sample"}};
    return {{"manifest.json", manifest.dump(2) + "\n"}, {"level.geojson", collection(levels)},
        {"unit.geojson", collection(units)}, {"opening.geojson", collection(openings)},
        {"fixture.geojson", collection(fixtures)}, {"relationship.geojson", collection(relationships)}};
}

} // namespace plexa::authoring
