/*
 * Renders a venue plan into a Context. Callers first hand over level outlines, units, fixtures,
 * doors and labels through the add methods, which only append to lists. draw then paints one
 * rectangle of the plan in fixed layers: the ground, then levels, then unit fills and walls, then
 * fixture fills and walls, then doorways, then labels. Each category string maps to a Kind, and
 * each Kind selects a fill colour and a hatch pattern. Line widths scale with wallWidth(), and
 * stair treads and label sizes scale with pixelsPerMetre.
 */
#include "VenueDrawing.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace plexa::authoring {
namespace {

// Splits 0xRRGGBB into channels scaled to 0…1; for example, the red byte 0x26 of 0x263238 becomes
// 38/255 ≈ 0.149.
Color rgb(unsigned hex)
{
    return Color::rgba(((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0);
}

const Color kInk = rgb(0x263238);
const Color kHatch = rgb(0x6d5a96);

// Edges are inclusive, so rectangles that share only an edge or a corner count as touching.
bool touches(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Rings with fewer than three points are skipped; each other ring becomes its own closed subpath
// of the one path.
Path pathOf(const VenueDrawing::Shape& shape)
{
    Path path;
    for (const auto& ring : shape.rings) {
        if (ring.size() < 3)
            continue;
        path.moveTo(ring.front());
        for (size_t i = 1; i < ring.size(); ++i)
            path.lineTo(ring[i]);
        path.closeSubpath();
    }
    return path;
}

// Lines across `box` every `step` pixels, at 45 degrees or straight across.
Path hatch(const Rect& box, double step, bool diagonal)
{
    Path lines;
    // The negated test also rejects NaN, which would otherwise keep either loop from ever ending.
    if (!(step > 0))
        return lines;
    if (!diagonal) {
        // Lines start half a step in; for example, a box 10 high with step 4 gets lines at y = 2
        // and 6.
        for (double y = box.minY() + step / 2; y < box.maxY(); y += step) {
            lines.moveTo({box.minX(), y});
            lines.lineTo({box.maxX(), y});
        }
        return lines;
    }
    // d runs over width plus height so the down-left lines sweep the whole box; their ends fall
    // outside it, and the caller's clip trims them.
    for (double d = step / 2; d < box.width() + box.height(); d += step) {
        lines.moveTo({box.minX() + d, box.minY()});
        lines.lineTo({box.minX() + d - box.height(), box.maxY()});
    }
    return lines;
}

} // namespace

const Color VenueDrawing::kGround = rgb(0xe4e8df);
const Color VenueDrawing::kLevel = rgb(0xf7f5f0);
const Color VenueDrawing::kWall = rgb(0x474d55);
const Color VenueDrawing::kDoorway = rgb(0xfffdf8);

// Only restroom is matched on the part before the first dot, so any restroom.* category counts as
// a restroom; every other test uses the whole string. Occupied is tested before foodservice, so an
// occupied food unit becomes a Shop.
VenueDrawing::Kind VenueDrawing::unitKind(const std::string& category, bool occupied)
{
    const std::string_view c = category;
    const std::string_view base = c.substr(0, c.find('.'));
    static const std::set<std::string_view> walkways = {"walkway", "lobby", "ramp", "footbridge", "platform",
        "movingwalkway", "unenclosedarea", "parking", "steps"};
    static const std::set<std::string_view> structures = {"structure", "column", "shaft", "firstaid.structure",
        "wall"};
    static const std::set<std::string_view> privates = {"nonpublic", "storage", "utility", "mechanical",
        "electrical", "unspecified.nonpublic", "elevatorcontrol", "janitor"};
    static const std::set<std::string_view> outdoors = {"terrace", "vegetation", "outdoor", "opentosky"};
    if (base == "restroom")
        return Kind::Restroom;
    if (c == "stairs")
        return Kind::Stairs;
    if (c == "elevator")
        return Kind::Elevator;
    if (c == "escalator")
        return Kind::Escalator;
    if (c == "opentobelow")
        return Kind::OpenToBelow;
    if (walkways.count(c))
        return Kind::Walkway;
    if (structures.count(c))
        return Kind::Structure;
    if (privates.count(c))
        return Kind::Private;
    if (outdoors.count(c))
        return Kind::Outdoor;
    if (occupied)
        return Kind::Shop;
    if (c == "foodservice" || c == "kitchen")
        return Kind::Food;
    return Kind::Room;
}

VenueDrawing::Kind VenueDrawing::fixtureKind(const std::string& category)
{
    if (category == "wall")
        return Kind::Structure;
    if (category == "water")
        return Kind::Water;
    if (category == "vegetation")
        return Kind::Outdoor;
    return Kind::Fixture;
}

// The value after the switch covers a Kind outside the listed cases.
Color VenueDrawing::fill(Kind kind)
{
    switch (kind) {
    case Kind::Walkway: return rgb(0xf4f1ea);
    case Kind::Room: return rgb(0xe3e9f2);
    case Kind::Shop: return rgb(0xfbe3bf);
    case Kind::Food: return rgb(0xf8d6d0);
    case Kind::Restroom: return rgb(0xc9e4f6);
    case Kind::Stairs: return rgb(0xd9cdef);
    case Kind::Elevator: return rgb(0xc6e3d3);
    case Kind::Escalator: return rgb(0xe6d3f0);
    case Kind::Structure: return rgb(0x8d949c);
    case Kind::Private: return rgb(0xdcdcdc);
    case Kind::OpenToBelow: return rgb(0xffffff);
    case Kind::Outdoor: return rgb(0xcfe6bf);
    case Kind::Fixture: return rgb(0xd8cfc0);
    case Kind::Water: return rgb(0xa9d2ee);
    }
    return rgb(0xe3e9f2);
}

VenueDrawing::VenueDrawing(Size size, double pixelsPerMetre)
    : size_(size)
    , pixelsPerMetre_(pixelsPerMetre)
{
}

void VenueDrawing::addLevel(Shape shape)
{
    levels_.push_back(std::move(shape));
}

void VenueDrawing::addUnit(Area unit)
{
    units_.push_back(std::move(unit));
}

void VenueDrawing::addFixture(Area fixture)
{
    fixtures_.push_back(std::move(fixture));
}

void VenueDrawing::addDoor(Door door)
{
    doors_.push_back(std::move(door));
}

void VenueDrawing::addLabel(Label label)
{
    labels_.push_back(std::move(label));
}

void VenueDrawing::draw(Context& context, const Rect& area) const
{
    // Everything near the area's edge is drawn too: a wall or a name across a tile's
    // border must come out the same on both tiles.
    const double reach = wallWidth() * 2;
    // Items whose boxes reach up to two wall widths outside the area still count as inside it.
    const Rect near = makeRect(area.minX() - reach, area.minY() - reach, area.width() + 2 * reach,
        area.height() + 2 * reach);
    context.setFillColor(kGround);
    context.fillRect(area);

    context.setLineJoin(Context::LineJoin::Round);
    // Level outlines use a stroke one and a half wall widths wide.
    context.setLineWidth(wallWidth() * 1.5);
    for (const Shape& level : levels_) {
        if (!touches(level.box, near))
            continue;
        const Path path = pathOf(level);
        context.setFillColor(kLevel);
        context.fillPath(path);
        context.setStrokeColor(kWall);
        context.strokePath(path);
    }
    // Walls go over every fill, so a wall shared by two units keeps its whole width.
    for (const auto* areas : {&units_, &fixtures_}) {
        for (const Area& unit : *areas) {
            if (touches(unit.shape.box, near))
                fillArea(context, unit);
        }
        for (const Area& unit : *areas) {
            if (touches(unit.shape.box, near))
                drawWalls(context, unit);
        }
    }

    // A doorway: the wall cut open across the opening, with a jamb at each end.
    const double gap = wallWidth() * 2.2;
    for (const Door& door : doors_) {
        // The door's box grows from a zero-size rect at its first point. The jamb code below reads
        // line[1] and line[size()-2], so each door line needs at least two points.
        Rect box = makeRect(door.line.front().x, door.line.front().y, 0, 0);
        for (Point p : door.line)
            box = box.unionWith(makeRect(p.x, p.y, 0, 0));
        if (!touches(box, near))
            continue;
        Path line;
        line.moveTo(door.line.front());
        for (size_t i = 1; i < door.line.size(); ++i)
            line.lineTo(door.line[i]);
        // Butt caps stop the light stroke exactly at the ends of the line, where the jambs sit.
        context.setLineCap(Context::LineCap::Butt);
        context.setStrokeColor(kDoorway);
        context.setLineWidth(gap);
        context.strokePath(line);
        Path jambs;
        // Each jamb is gap long and perpendicular to the end segment. For example, end (0,0) and
        // next point (10,0) give nx = 0 and ny = gap/2, so the jamb runs from (0, gap/2) to (0,
        // −gap/2). Zero-length segments get no jamb.
        for (auto [end, next] : {std::pair{door.line.front(), door.line[1]},
                 std::pair{door.line.back(), door.line[door.line.size() - 2]}}) {
            const double dx = next.x - end.x, dy = next.y - end.y;
            const double length = std::hypot(dx, dy);
            if (!(length > 0))
                continue;
            const double nx = -dy / length * gap / 2, ny = dx / length * gap / 2;
            jambs.moveTo({end.x + nx, end.y + ny});
            jambs.lineTo({end.x - nx, end.y - ny});
        }
        context.setStrokeColor(kWall);
        context.setLineWidth(wallWidth() * 0.6);
        context.strokePath(jambs);
    }

    for (const Label& label : labels_) {
        // A label's box is its room centred on label.at.
        const Rect box = makeRect(label.at.x - label.room.width / 2, label.at.y - label.room.height / 2,
            label.room.width, label.room.height);
        if (touches(box, near))
            drawLabel(context, label);
    }
}

void VenueDrawing::fillArea(Context& context, const Area& area) const
{
    const Path path = pathOf(area.shape);
    context.setFillColor(fill(area.kind));
    context.fillPath(path);

    // Tread spacing is 0.3 m converted to pixels.
    const double tread = pixelsPerMetre_ * 0.3;
    // The save and restore pair undo the clip and stroke settings, so later fills and walls are
    // not clipped to this area.
    context.saveGState();
    context.clipToPath(path);
    context.setStrokeColor(kHatch);
    context.setLineWidth(std::max(0.5, wallWidth() * 0.25));
    context.setLineCap(Context::LineCap::Butt);
    const Rect& box = area.shape.box;
    if (area.kind == Kind::Stairs || area.kind == Kind::Escalator) {
        // Treads across the longer side, as a plan shows a flight.
        if (box.width() > box.height()) {
            Path treads;
            for (double x = box.minX() + tread / 2; x < box.maxX(); x += tread) {
                treads.moveTo({x, box.minY()});
                treads.lineTo({x, box.maxY()});
            }
            context.strokePath(treads);
        } else {
            // A tall flight gets horizontal lines for stairs and 45-degree lines for escalators.
            context.strokePath(hatch(box, tread, area.kind == Kind::Escalator));
        }
    } else if (area.kind == Kind::Elevator) {
        Path cross;
        cross.moveTo({box.minX(), box.minY()});
        cross.lineTo({box.maxX(), box.maxY()});
        cross.moveTo({box.maxX(), box.minY()});
        cross.lineTo({box.minX(), box.maxY()});
        context.strokePath(cross);
    } else if (area.kind == Kind::OpenToBelow) {
        // Open-to-below areas get sparser diagonal hatching, at three times the tread spacing.
        context.strokePath(hatch(box, tread * 3, true));
    }
    context.restoreGState();
}

void VenueDrawing::drawWalls(Context& context, const Area& area) const
{
    // Walkways are open floor: a corridor split into several units shows no wall inside.
    if (area.kind == Kind::Walkway || area.kind == Kind::OpenToBelow)
        return;
    // Fixture and water outlines are drawn thinner and lighter than room walls.
    const bool fixture = area.kind == Kind::Fixture || area.kind == Kind::Water;
    context.setLineJoin(Context::LineJoin::Round);
    context.setStrokeColor(fixture ? rgb(0x9c907c) : kWall);
    context.setLineWidth(fixture ? wallWidth() * 0.4 : wallWidth());
    context.strokePath(pathOf(area.shape));
}

void VenueDrawing::drawLabel(Context& context, const Label& label) const
{
    // A label starts at 1.2 m tall, shrinks to fit the room's width and is capped at 60% of its
    // height. For example, at 10 px/m it starts at 12; text 150 wide in a room 100 wide gives 8; a
    // room 10 high caps it at 6.
    const double fontSize = pixelsPerMetre_ * 1.2;
    const Size natural = Context::measureText(label.text, fontSize, true);
    double size = fontSize;
    if (natural.width > label.room.width)
        size = fontSize * label.room.width / natural.width;
    size = std::min(size, label.room.height * 0.6);
    // Below a few pixels text is only a smudge; coarse zoom levels leave it out.
    const AffineTransform ctm = context.ctm();
    // hypot(a, b) is the transform's scale along x. For example, size 6 at scale 0.25 is 1.5
    // device pixels, so the label is skipped; a NaN size is skipped too.
    if (!(size * std::hypot(ctm.a, ctm.b) >= 3))
        return;
    // The text box is 1.6 times the font size tall, centred vertically on the label point.
    const double height = size * 1.6;
    context.drawText(label.text,
        makeRect(label.at.x - label.room.width / 2, label.at.y - height / 2, label.room.width, height), size, kInk,
        Context::TextAlignment::Center, true);
}

} // namespace plexa::authoring
