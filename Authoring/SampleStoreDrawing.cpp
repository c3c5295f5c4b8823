/*
 * Draws one floor of a sample store into a drawing context, limited to a requested area so that
 * tiles can be drawn one at a time. The draw method paints layers from back to front: ground,
 * outer wall, interior floor, doors, sections, checkouts, stairs and the cart bay. Each item is
 * skipped unless it overlaps the area widened by two floor units. Every size is a multiple of the
 * floor's unit, so a larger floor gives the same picture drawn finer. Labels shrink to fit their
 * space and are left out once they would be too small to read at the current scale.
 */
#include "SampleStoreDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plexa::authoring {
namespace {

using Section = SampleStoreLayout::Section;
using Side = SampleStoreLayout::Side;

// 0xRRGGBB, each channel multiplied by `factor`.
Color rgb(unsigned hex, double factor = 1)
{
    // Each channel is scaled and then capped at 1, so a factor above 1 saturates instead of
    // overflowing. For example, a channel of 0x80 with factor 0.5 gives about 0.25.
    auto channel = [&](int shift) { return std::min(1.0, double((hex >> shift) & 0xff) / 255 * factor); };
    return Color::rgba(channel(16), channel(8), channel(0));
}

// Fixed colours built once, when the program starts, from packed hex values.
const Color kGround = rgb(0xe4e8df);
const Color kFloor = rgb(0xfbfaf6);
const Color kWall = rgb(0x474d55);
const Color kInk = rgb(0x263238);
const Color kEntrance = rgb(0x2e9e4f);
const Color kExit = rgb(0xd0453b);

bool touches(const Rect& a, const Rect& b)
{
    // A strict overlap test: two rectangles that only share an edge do not count as touching, and
    // an empty rectangle touches nothing.
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// A shelf unit: a darker bar split into bays, as shelving shows on a store plan.
void drawShelf(Context& context, const Rect& shelf, const Color& color, const Color& edge, double bay)
{
    context.setFillColor(color);
    context.fillRect(shelf);
    Path bays;
    // The bays split the shelf along its longer side; a square shelf is treated as lying across.
    const bool upright = shelf.height() > shelf.width();
    const double length = upright ? shelf.height() : shelf.width();
    // Whole bays of at least `bay` length, and at least one bay. For example, a length of 10 with
    // a bay of 2.5 gives 4 bays and dividers at 2.5, 5 and 7.5.
    const int count = std::max(1, int(length / bay));
    for (int i = 1; i < count; ++i) {
        const double at = (upright ? shelf.minY() : shelf.minX()) + length * i / count;
        if (upright) {
            bays.moveTo({shelf.minX(), at});
            bays.lineTo({shelf.maxX(), at});
        } else {
            bays.moveTo({at, shelf.minY()});
            bays.lineTo({at, shelf.maxY()});
        }
    }
    context.setStrokeColor(edge);
    context.strokePath(bays);
    // The outline is stroked after the dividers so it stays on top of their ends.
    context.strokeRect(shelf);
}

// An arrow from `from` to `to` with a head at `to`.
void drawArrow(Context& context, Point from, Point to, double width, const Color& color)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // A zero-length arrow has no direction, so nothing is drawn rather than dividing by zero.
    if (length <= 0)
        return;
    const double ux = dx / length, uy = dy / length;
    // The head is 2.2 line widths long, so it stays in proportion to the shaft's thickness.
    const double head = width * 2.2;
    Path shaft;
    shaft.moveTo(from);
    // The shaft stops at the base of the head, so its thick end does not show past the point of
    // the tip.
    shaft.lineTo({to.x - ux * head, to.y - uy * head});
    context.setStrokeColor(color);
    context.setLineWidth(width);
    context.strokePath(shaft);
    Path tip;
    tip.moveTo(to);
    // The head's base corners sit 0.8 head lengths to either side along the perpendicular (-uy,
    // ux), which makes the head a triangle 1.6 head lengths wide.
    tip.lineTo({to.x - ux * head - uy * head * 0.8, to.y - uy * head + ux * head * 0.8});
    tip.lineTo({to.x - ux * head + uy * head * 0.8, to.y - uy * head - ux * head * 0.8});
    tip.closeSubpath();
    context.setFillColor(color);
    context.fillPath(tip);
}

} // namespace

void SampleStoreDrawing::draw(Context& context, const Rect& area) const
{
    const double u = floor_.unit;
    // The area is widened by two units so that items lying just outside it, whose strokes or
    // labels reach into it, are still drawn and neighbouring tiles line up at their edges.
    const Rect visible = area.insetBy(-2 * u, -2 * u);
    // Every state change below is undone by the matching restore at the end, so the caller's
    // context is left as it was found.
    context.saveGState();
    context.setLineJoin(Context::LineJoin::Miter);

    context.setFillColor(kGround);
    // The ground fills the whole area and the interior is painted over the outer wall, so the wall
    // shows as a band between the two.
    context.fillRect(area);
    context.setFillColor(kWall);
    context.fillRect(floor_.outerWall);
    context.setFillColor(kFloor);
    context.fillRect(floor_.interior);

    // Both doors share one loop. An empty optional, or a door outside the widened area, is
    // skipped. Comparing the pointers then tells the entrance from the exit.
    for (const auto* door : {&floor_.entranceDoor, &floor_.exitDoor}) {
        if (!*door || !touches(**door, visible))
            continue;
        const bool entrance = door == &floor_.entranceDoor;
        const Rect& gap = **door;
        context.setFillColor(kFloor);
        // Painting floor colour over the door opening cuts a gap in the wall band that was drawn
        // earlier.
        context.fillRect(gap);
        context.setFillColor(entrance ? kEntrance : kExit);
        context.fillRect(makeRect(gap.minX(), gap.midY() - 0.2 * u, gap.width(), 0.4 * u));
        const double x = gap.midX();
        const double top = gap.minY() - 6 * u, bottom = gap.minY() - 2.5 * u;
        // The arrow points toward smaller y, into the interior, for the entrance, and away from it
        // for the exit. It sits between 2.5 and 6 units from the door, with the label above it.
        drawArrow(context, {x, entrance ? bottom : top}, {x, entrance ? top : bottom}, 0.5 * u,
            entrance ? kEntrance : kExit);
        drawLabel(context, entrance ? "ENTRANCE" : "EXIT",
            makeRect(x - 7 * u, gap.minY() - 8.6 * u, 14 * u, 2 * u), 1.2 * u);
    }

    for (const Section& section : floor_.sections) {
        if (touches(section.rect, visible))
            drawSection(context, section);
    }

    for (const auto& checkout : floor_.checkouts) {
        const Rect& c = checkout.counter;
        // The widening of the test rectangle covers the badge, which sits 2.6 units above the
        // counter and would otherwise be lost at a tile edge.
        if (!touches(c.insetBy(-2 * u, -3 * u), visible))
            continue;
        context.setLineWidth(0.12 * u);
        context.setStrokeColor(rgb(0x37474f));
        context.setFillColor(rgb(0xb0bec5));
        context.fillRect(c);
        context.strokeRect(c);
        context.setFillColor(rgb(0x455a64));
        context.fillRect(makeRect(c.minX() + c.width() * 0.55, c.minY() + 0.4 * u, c.width() * 0.3, c.height() * 0.62));
        context.setFillColor(rgb(0x607d8b));
        context.fillRect(makeRect(c.minX() + 0.3 * u, c.maxY() - 2.2 * u, c.width() * 0.42, 1.6 * u));
        const Rect badge = makeRect(c.midX() - 1.1 * u, c.minY() - 2.6 * u, 2.2 * u, 2.2 * u);
        context.setFillColor(rgb(0x1e88e5));
        context.fillEllipseInRect(badge);
        // The lane number is printed inside a round badge above each counter.
        context.drawText(std::to_string(checkout.number), badge, 1.2 * u, Color::white(),
            Context::TextAlignment::Center, true);
    }

    if (floor_.stairs && touches(*floor_.stairs, visible)) {
        const Rect s = floor_.stairs->insetBy(0.8 * u, 0.8 * u);
        context.setFillColor(rgb(0xcfd8dc));
        context.fillRect(s);
        Path steps;
        const Rect flight = s.insetBy(1.2 * u, 1.2 * u);
        // The small tolerance keeps the last step at the flight's bottom edge even when adding up
        // the unit repeatedly rounds a little past it.
        for (double y = flight.minY(); y <= flight.maxY() + 1e-9; y += u) {
            steps.moveTo({flight.minX(), y});
            steps.lineTo({flight.minX() + flight.width() * 0.45, y});
        }
        context.setStrokeColor(rgb(0x78909c));
        context.setLineWidth(0.15 * u);
        context.strokePath(steps);
        context.setLineWidth(0.3 * u);
        context.strokeRect(s);
        // The arrow runs along the middle of the steps, which take up the left 45 percent of the
        // flight; the label uses the right half.
        drawArrow(context, {flight.minX() + flight.width() * 0.225, flight.maxY()},
            {flight.minX() + flight.width() * 0.225, flight.minY() + u}, 0.35 * u, rgb(0x455a64));
        drawLabel(context, "Stairs", makeRect(flight.minX() + flight.width() * 0.5, flight.minY(),
                                         flight.width() * 0.5, flight.height()), 1.1 * u);
    }

    if (floor_.cartBay && touches(*floor_.cartBay, visible)) {
        const Rect bay = *floor_.cartBay;
        context.setFillColor(rgb(0xe6e3dc));
        context.fillRect(bay);
        Path carts;
        // The cart rows stop half a unit short of the bay's bottom so that the last line does not
        // lie on its outline.
        for (double y = bay.minY() + u; y < bay.maxY() - 0.5 * u; y += 1.2 * u) {
            carts.moveTo({bay.minX() + u, y});
            carts.lineTo({bay.maxX() - u, y});
        }
        context.setStrokeColor(rgb(0xa1887f));
        context.setLineWidth(0.25 * u);
        context.strokePath(carts);
        context.setLineWidth(0.15 * u);
        context.strokeRect(bay);
        const Rect plate = makeRect(bay.minX() + u, bay.midY() - 1.2 * u, bay.width() - 2 * u, 2.4 * u);
        context.setFillColor(kFloor);
        // A floor-coloured plate behind the label keeps the text readable over the cart lines.
        context.fillRect(plate);
        drawLabel(context, "Carts", plate, 1.1 * u);
    }
    context.restoreGState();
}

void SampleStoreDrawing::drawSection(Context& context, const Section& section) const
{
    const double u = floor_.unit;
    const Rect& r = section.rect;
    // The 0.35-unit inset leaves a visible gap between neighbouring sections that share an edge.
    const Rect inner = r.insetBy(0.35 * u, 0.35 * u);
    context.setFillColor(rgb(section.color));
    context.fillRect(inner);
    // The outline and shelves use the section colour darkened to 70, 80 and 55 percent, so each
    // section stays within its own hue.
    context.setStrokeColor(rgb(section.color, 0.7));
    context.setLineWidth(0.15 * u);
    context.strokeRect(inner);

    const Color shelfColor = rgb(section.color, 0.8);
    const Color shelfEdge = rgb(section.color, 0.55);
    Rect labelArea = inner;
    if (section.alongWall) {
        // Shelving or a counter along the wall, the side away from the aisle.
        const bool across = section.entranceSide == Side::Top || section.entranceSide == Side::Bottom;
        // The shelf is 30 percent as deep as the section is measured away from its entrance side.
        // For example, with the entrance at the bottom and an inner height of 20 units, the shelf
        // is 6 units deep along the top.
        const double depth = (across ? inner.height() : inner.width()) * 0.3;
        Rect shelf;
        switch (section.entranceSide) {
        case Side::Bottom:
            shelf = makeRect(inner.minX() + 0.5 * u, inner.minY() + 0.5 * u, inner.width() - u, depth);
            labelArea = makeRect(inner.minX(), shelf.maxY(), inner.width(), inner.maxY() - shelf.maxY());
            break;
        case Side::Top:
            shelf = makeRect(inner.minX() + 0.5 * u, inner.maxY() - 0.5 * u - depth, inner.width() - u, depth);
            labelArea = makeRect(inner.minX(), inner.minY(), inner.width(), shelf.minY() - inner.minY());
            break;
        case Side::Right:
            shelf = makeRect(inner.minX() + 0.5 * u, inner.minY() + 0.5 * u, depth, inner.height() - u);
            labelArea = makeRect(shelf.maxX(), inner.minY(), inner.maxX() - shelf.maxX(), inner.height());
            break;
        case Side::Left:
            shelf = makeRect(inner.maxX() - 0.5 * u - depth, inner.minY() + 0.5 * u, depth, inner.height() - u);
            labelArea = makeRect(inner.minX(), inner.minY(), shelf.minX() - inner.minX(), inner.height());
            break;
        }
        context.setLineWidth(0.1 * u);
        // Wall shelving gets 2.5-unit bays, longer than the 2-unit bays of the aisle blocks.
        drawShelf(context, shelf, shelfColor, shelfEdge, 2.5 * u);
    } else {
        // A block of two shelf runs along its length with the label between them.
        const bool upright = inner.height() >= inner.width();
        const double across = upright ? inner.width() : inner.height();
        const double depth = across * 0.24;
        const double pad = 0.5 * u;
        Rect first, second;
        if (upright) {
            first = makeRect(inner.minX() + pad, inner.minY() + pad, depth, inner.height() - 2 * pad);
            second = makeRect(inner.maxX() - pad - depth, inner.minY() + pad, depth, inner.height() - 2 * pad);
            labelArea = makeRect(first.maxX(), inner.minY(), second.minX() - first.maxX(), inner.height());
        } else {
            first = makeRect(inner.minX() + pad, inner.minY() + pad, inner.width() - 2 * pad, depth);
            second = makeRect(inner.minX() + pad, inner.maxY() - pad - depth, inner.width() - 2 * pad, depth);
            labelArea = makeRect(inner.minX(), first.maxY(), inner.width(), second.minY() - first.maxY());
        }
        context.setLineWidth(0.1 * u);
        drawShelf(context, first, shelfColor, shelfEdge, 2 * u);
        drawShelf(context, second, shelfColor, shelfEdge, 2 * u);
    }
    // The label always goes in whatever space the shelving leaves, never over the shelves
    // themselves.
    drawLabel(context, section.name, labelArea, 1.1 * u);
}

// The name, along the longer side of its area, shrunk to fit when it would not.
void SampleStoreDrawing::drawLabel(Context& context, const std::string& text, const Rect& rect, double fontSize) const
{
    // The text turns only when the area is clearly tall, more than 1.2 times as high as it is
    // wide, so near-square areas keep horizontal text.
    const bool turned = rect.height() > rect.width() * 1.2;
    // One unit of the length is kept free so the text never runs right up to the area's ends.
    const double length = (turned ? rect.height() : rect.width()) - floor_.unit;
    const double thickness = turned ? rect.width() : rect.height();
    if (length <= 0 || thickness <= 0)
        return;
    const Size natural = Context::measureText(text, fontSize, true);
    double size = fontSize;
    // The size is scaled down in proportion to fit the length. For example, a natural width of 200
    // in a length of 100 halves the font size.
    if (natural.width > length)
        size = fontSize * length / natural.width;
    // The text is also capped at 60 percent of the area's thickness so it fits across the area as
    // well as along it.
    size = std::min(size, thickness * 0.6);
    // Below a few pixels text is only a smudge; coarse zoom levels leave it out.
    const AffineTransform ctm = context.ctm();
    // hypot(a, b) is the context's scale along x, which turns the size into device pixels. The
    // negated test also drops the label when the size is not a number.
    if (!(size * std::hypot(ctm.a, ctm.b) >= 3))
        return;
    context.saveGState();
    context.translateCTM(rect.midX(), rect.midY());
    // A quarter turn lays the text along a tall area. The rectangle below is then centred on the
    // origin with its length along the turned x axis.
    if (turned)
        context.rotateCTM(-std::numbers::pi / 2);
    context.drawText(text, makeRect(-length / 2, -thickness / 2, length, thickness), size, kInk,
        Context::TextAlignment::Center, true);
    context.restoreGState();
}

} // namespace plexa::authoring
