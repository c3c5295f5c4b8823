// Draws every image the library names, at 1x and 2x, into OUTPUT_ROOT:
//
//     plexa_resource_generator OUTPUT_ROOT
//
// The PNGs beside this folder are its output, checked in; run it again (make resources)
// after changing a drawing. Everything is vector drawing in points, rendered once per
// scale, so the 2x files are sharp rather than enlarged. The output depends only on
// this file, cairo and the installed Liberation Sans, so a rerun gives the same bytes.

#include "Platform/Graphics/Context.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using plexa::Color;
using plexa::Point;

constexpr const char* kBundleFolder = "PlexaResources.bundle/Resources";

// One palette for everything, so the pins, marks and controls read as a family.
Color hex(uint32_t rgb, double alpha = 1)
{
    return Color::rgba(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

const Color kRed = hex(0xE5443A);
const Color kGreen = hex(0x2FA65A);
const Color kGrey = hex(0x9AA1AB);
const Color kSponsored = hex(0xF59A12);
const Color kBlue = hex(0x1F7AEB);
const Color kInk = hex(0x1E2228);
const Color kGlyph = hex(0x4A5058);
const Color kGlyphDisabled = hex(0xC3C7CD);
const Color kBorder = hex(0xC9CDD3);
const Color kWhite = Color::white();

// Towards white (amount > 0) or black (amount < 0).
Color shade(const Color& color, double amount)
{
    const double target = amount > 0 ? 1 : 0;
    const double t = std::abs(amount);
    return Color::rgba(color.red + (target - color.red) * t, color.green + (target - color.green) * t,
                       color.blue + (target - color.blue) * t, color.alpha);
}

void setColor(cairo_t* cr, const Color& color)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

void addStop(cairo_pattern_t* pattern, double offset, const Color& color)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, color.red, color.green, color.blue, color.alpha);
}

void circle(cairo_t* cr, Point centre, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    const double half = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -half, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, half);
    cairo_arc(cr, x + radius, y + height - radius, radius, half, 2 * half);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * half, 3 * half);
    cairo_close_path(cr);
}

// A soft shadow under a disc, a little below it: a radial fade instead of a blur,
// which cairo does not have.
void discShadow(cairo_t* cr, Point centre, double radius, double drop, double spread, double alpha)
{
    const Point c {centre.x, centre.y + drop};
    cairo_pattern_t* fade = cairo_pattern_create_radial(c.x, c.y, radius - 1, c.x, c.y, radius + spread);
    addStop(fade, 0, hex(0x000000, alpha));
    addStop(fade, 1, hex(0x000000, 0));
    cairo_set_source(cr, fade);
    circle(cr, c, radius + spread);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
}

// A flat disc lit softly from the upper left, with a slightly darker rim to keep its
// edge crisp on light and dark maps alike.
void shadedDisc(cairo_t* cr, Point centre, double radius, const Color& base)
{
    const Point light {centre.x - radius * 0.35, centre.y - radius * 0.45};
    cairo_pattern_t* fill = cairo_pattern_create_radial(light.x, light.y, 0, centre.x, centre.y, radius * 1.3);
    addStop(fill, 0, shade(base, 0.16));
    addStop(fill, 0.55, base);
    addStop(fill, 1, shade(base, -0.14));
    cairo_set_source(cr, fill);
    circle(cr, centre, radius);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);

    cairo_set_line_width(cr, 1);
    setColor(cr, shade(base, -0.35).withAlpha(0.55));
    circle(cr, centre, radius - 0.5);
    cairo_stroke(cr);
}

// The glossy spot on a pin's head.
void gloss(cairo_t* cr, Point centre, double radius)
{
    const Point spot {centre.x - radius * 0.32, centre.y - radius * 0.42};
    cairo_save(cr);
    cairo_translate(cr, spot.x, spot.y);
    cairo_scale(cr, 1, 0.68);
    cairo_pattern_t* fade = cairo_pattern_create_radial(0, 0, 0, 0, 0, radius * 0.48);
    addStop(fade, 0, kWhite.withAlpha(0.6));
    addStop(fade, 1, kWhite.withAlpha(0));
    cairo_set_source(cr, fade);
    circle(cr, {0, 0}, radius * 0.48);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
}

void checkMark(cairo_t* cr, Point shortEnd, Point corner, Point longEnd, double width, const Color& color)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, color);
    cairo_move_to(cr, shortEnd.x, shortEnd.y);
    cairo_line_to(cr, corner.x, corner.y);
    cairo_line_to(cr, longEnd.x, longEnd.y);
    cairo_stroke(cr);
}

// The faint spot where a pin's needle meets the ground, centred on the foot.
void footShadow(cairo_t* cr, Point foot)
{
    cairo_save(cr);
    cairo_translate(cr, foot.x, foot.y);
    cairo_scale(cr, 1, 0.4);
    cairo_pattern_t* fade = cairo_pattern_create_radial(0, 0, 0, 0, 0, 4.5);
    addStop(fade, 0, hex(0x000000, 0.24));
    addStop(fade, 1, hex(0x000000, 0));
    cairo_set_source(cr, fade);
    circle(cr, {0, 0}, 4.5);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
}

// A steel needle two points wide from the head's centre down to the foot, coming to a
// point over its last point and a half, so that nothing of it reaches below the foot
// even when it slants. Lit from the left.
void needle(cairo_t* cr, Point head, Point foot)
{
    const double length = std::hypot(foot.x - head.x, foot.y - head.y);
    const Point along {(foot.x - head.x) / length, (foot.y - head.y) / length};
    const Point across {-along.y, along.x};
    auto at = [&](Point base, double forward, double side) {
        return Point {base.x + along.x * forward + across.x * side, base.y + along.y * forward + across.y * side};
    };
    const double half = 1;
    const Point corners[] = {at(head, 0, half), at(foot, -1.5, half), foot, at(foot, -1.5, -half),
                             at(head, 0, -half)};
    cairo_new_path(cr);
    for (const Point& p : corners)
        cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
    const Point lit = at(foot, 0, half);
    const Point dark = at(foot, 0, -half);
    cairo_pattern_t* steel = cairo_pattern_create_linear(lit.x, lit.y, dark.x, dark.y);
    addStop(steel, 0, hex(0xC4CAD2));
    addStop(steel, 0.5, hex(0x8E96A1));
    addStop(steel, 1, hex(0x59606A));
    cairo_set_source(cr, steel);
    cairo_fill(cr);
    cairo_pattern_destroy(steel);
}

// 28 x 100 with the foot at the centre (14, 50) and the head, radius 11, 37 points above it.
void pin(cairo_t* cr, const Color& color)
{
    const Point foot {14, 50};
    const Point head {14, 13};
    footShadow(cr, foot);
    needle(cr, head, foot);
    discShadow(cr, head, 11, 1, 1.5, 0.3);
    shadedDisc(cr, head, 11, color);
    gloss(cr, head, 11);
}

// 80 x 78 with the foot at the centre (40, 39); the head, radius 14, straight above it
// or 26 points to either side. The head's middle stays plain: a badge covers it.
void sponsoredPin(cairo_t* cr, double headX)
{
    const Point foot {40, 39};
    const Point head {headX, 15};
    footShadow(cr, foot);
    needle(cr, head, foot);
    discShadow(cr, head, 14, 1.5, 1, 0.28);
    shadedDisc(cr, head, 14, kSponsored);
}

// The badges laid over a sponsored head: a white disc, a little smaller than the head
// so that a ring of its colour shows around it.
void badgeDisc(cairo_t* cr)
{
    const Point centre {12, 12};
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 1, 0, 23);
    addStop(fill, 0, kWhite);
    addStop(fill, 1, hex(0xF1F2F4));
    cairo_set_source(cr, fill);
    circle(cr, centre, 11);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1);
    setColor(cr, hex(0x8A5200, 0.25));
    circle(cr, centre, 10.5);
    cairo_stroke(cr);
}

void starBadge(cairo_t* cr)
{
    badgeDisc(cr);
    const Point centre {12, 12.6};
    const double outer = 7;
    const double inner = outer * 0.42;
    cairo_new_path(cr);
    for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 ? inner : outer;
        const double angle = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        cairo_line_to(cr, centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1);
    setColor(cr, shade(kSponsored, -0.12));
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void couponBadge(cairo_t* cr)
{
    badgeDisc(cr);
    const Color ink = shade(kSponsored, -0.12);
    cairo_set_line_width(cr, 1.8);
    setColor(cr, ink);
    circle(cr, {8.6, 8.6}, 2.1);
    cairo_stroke(cr);
    circle(cr, {15.4, 15.4}, 2.1);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 16, 7.2);
    cairo_line_to(cr, 8, 16.8);
    cairo_stroke(cr);
}

// 12 x 12, pointing up; laid along blue route lines, so a dark edge keeps it apart
// from the line on every background.
void whiteArrow(cairo_t* cr)
{
    cairo_new_path(cr);
    cairo_move_to(cr, 6, 1.5);
    cairo_line_to(cr, 10.5, 10.3);
    cairo_line_to(cr, 6, 8.3);
    cairo_line_to(cr, 1.5, 10.3);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.6);
    setColor(cr, hex(0x0B2A55, 0.7));
    cairo_stroke_preserve(cr);
    setColor(cr, kWhite);
    cairo_fill(cr);
}

// 30 x 30 check boxes on the dark callout: an 18-point box whose 2-point edge falls on
// whole pixels.
void checkBox(cairo_t* cr, bool checked)
{
    roundedRect(cr, 6, 6, 18, 18, 4);
    if (checked) {
        setColor(cr, kGreen);
        cairo_fill_preserve(cr);
    }
    cairo_set_line_width(cr, 2);
    setColor(cr, kWhite);
    cairo_stroke(cr);
    if (checked)
        checkMark(cr, {10.5, 15.2}, {13.6, 18.3}, {19.6, 11.6}, 2.4, kWhite);
}

// 22 x 22: ">" in a thin ring, for the callout's disclosure button.
void chevron(cairo_t* cr)
{
    setColor(cr, kWhite.withAlpha(0.14));
    circle(cr, {11, 11}, 10);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, kWhite.withAlpha(0.9));
    circle(cr, {11, 11}, 10);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2);
    setColor(cr, kWhite);
    cairo_move_to(cr, 9.4, 6.6);
    cairo_line_to(cr, 13.8, 11);
    cairo_line_to(cr, 9.4, 15.4);
    cairo_stroke(cr);
}

// 26 x 14: the callout's tail, the full width at the top where it meets the bubble,
// with a softened tip.
void calloutArrow(cairo_t* cr)
{
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 26, 0);
    cairo_line_to(cr, 14.6, 12.5);
    cairo_curve_to(cr, 13.8, 13.4, 12.2, 13.4, 11.4, 12.5);
    cairo_close_path(cr);
    setColor(cr, kInk);
    cairo_fill(cr);
}

// 33 x 35: a whole zoom button. The border's 1-point line is centred half a point in,
// so it covers whole pixels; the glyph's 3-point bars do too.
void zoomButton(cairo_t* cr, bool plus, bool enabled)
{
    roundedRect(cr, 0.5, 0.5, 32, 34, 6);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, 35);
    addStop(face, 0, kWhite);
    addStop(face, 1, hex(0xF2F3F5));
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    cairo_set_line_width(cr, 1);
    setColor(cr, kBorder);
    cairo_stroke(cr);

    setColor(cr, enabled ? kGlyph : kGlyphDisabled);
    cairo_rectangle(cr, 10, 16, 13, 3);
    if (plus)
        cairo_rectangle(cr, 15, 11, 3, 13);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// The small teardrop marker of the logo: a disc whose sides run down to a point, with a
// hole the map shows through.
void logoPin(cairo_t* cr, Point centre, double radius, double tipDrop)
{
    const double spread = std::acos(radius / tipDrop);
    const double down = std::numbers::pi / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, centre.x, centre.y + tipDrop);
    cairo_arc(cr, centre.x, centre.y, radius, down + spread, down - spread + 2 * std::numbers::pi);
    cairo_close_path(cr);
    circle(cr, centre, radius * 0.42);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kRed);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// About 96 x 24: the pin and "Velmora" centred as one group.
void logo(cairo_t* cr)
{
    const std::string name = "Velmora";
    const double fontSize = 15;
    const plexa::Size text = plexa::Context::measureText(name, fontSize, true);
    const double pinWidth = 11;
    const double gap = 3.5;
    const double left = std::round((96 - (pinWidth + gap + text.width)) / 2);
    logoPin(cr, {left + pinWidth / 2, 9}, pinWidth / 2, 11.5);
    plexa::Context context(cr);
    context.drawText(name, {{left + pinWidth + gap, 0}, {text.width + 1, 24}}, fontSize, hex(0x3B4250),
                     plexa::Context::TextAlignment::Left, true);
}

// 28 x 28 route ends: a coloured disc in a white ring, on a soft shadow.
void routeEnd(cairo_t* cr, const Color& color, bool target)
{
    const Point centre {14, 14};
    discShadow(cr, centre, 12, 1, 1.5, 0.3);
    setColor(cr, kWhite);
    circle(cr, centre, 12);
    cairo_fill(cr);
    shadedDisc(cr, centre, 9.5, color);
    if (target) {
        checkMark(cr, {9.6, 14.2}, {12.6, 17.2}, {18.4, 11.2}, 2.3, kWhite);
    } else {
        setColor(cr, kWhite);
        circle(cr, centre, 3.5);
        cairo_fill(cr);
    }
}

// 12 x 12 route points: a coloured disc in a white ring with a faint dark edge.
void routePoint(cairo_t* cr, const Color& color)
{
    const Point centre {6, 6};
    setColor(cr, hex(0x000000, 0.22));
    circle(cr, centre, 6);
    cairo_fill(cr);
    setColor(cr, kWhite);
    circle(cr, centre, 5.2);
    cairo_fill(cr);
    shadedDisc(cr, centre, 3.6, color);
}

struct Drawing {
    std::string name; // relative to the output root, without ".png"
    double width;
    double height;
    std::function<void(cairo_t*)> draw;
};

std::vector<Drawing> drawings()
{
    auto bundled = [](const char* name) { return std::string(kBundleFolder) + "/" + name; };
    return {
        {bundled("redPin"), 28, 100, [](cairo_t* cr) { pin(cr, kRed); }},
        {bundled("checkedPin"), 28, 100,
         [](cairo_t* cr) {
             pin(cr, kGreen);
             // Below the centre, which stays green: the head's colour is what tells a
             // bought product from the others.
             checkMark(cr, {8.8, 15.4}, {12, 18.6}, {19.4, 11.6}, 2.3, kWhite);
         }},
        {bundled("grayPin"), 28, 100, [](cairo_t* cr) { pin(cr, kGrey); }},
        {bundled("sponsoredPinCenter"), 80, 78, [](cairo_t* cr) { sponsoredPin(cr, 40); }},
        {bundled("sponsoredPinLeft"), 80, 78, [](cairo_t* cr) { sponsoredPin(cr, 14); }},
        {bundled("sponsoredPinRight"), 80, 78, [](cairo_t* cr) { sponsoredPin(cr, 66); }},
        {bundled("sponsoredPinDefaultCircle"), 24, 24, starBadge},
        {bundled("sponsoredPinCouponCircle"), 24, 24, couponBadge},
        {bundled("white_arrow"), 12, 12, whiteArrow},
        {bundled("checkmark-off"), 30, 30, [](cairo_t* cr) { checkBox(cr, false); }},
        {bundled("checkmark-on"), 30, 30, [](cairo_t* cr) { checkBox(cr, true); }},
        {bundled("chevron"), 22, 22, chevron},
        {bundled("callout-arrow"), 26, 14, calloutArrow},
        {bundled("Plus-Icon"), 33, 35, [](cairo_t* cr) { zoomButton(cr, true, true); }},
        {bundled("Minus-Icon"), 33, 35, [](cairo_t* cr) { zoomButton(cr, false, true); }},
        {bundled("Plus-Icon-disabled"), 33, 35, [](cairo_t* cr) { zoomButton(cr, true, false); }},
        {bundled("Minus-Icon-disabled"), 33, 35, [](cairo_t* cr) { zoomButton(cr, false, false); }},
        {bundled("VelmoraMapLogo"), 96, 24, logo},
        {bundled("locationMark"), 28, 28, [](cairo_t* cr) { routeEnd(cr, kGreen, false); }},
        {bundled("targetCheckmark"), 28, 28, [](cairo_t* cr) { routeEnd(cr, kRed, true); }},
        {"point", 12, 12, [](cairo_t* cr) { routePoint(cr, kBlue); }},
        {"passedPoint", 12, 12, [](cairo_t* cr) { routePoint(cr, kGrey); }},
        {"currentPoint", 12, 12, [](cairo_t* cr) { routePoint(cr, kRed); }},
    };
}

// Renders `drawing` at `scale` and writes it; false (with a message) when it could not.
bool render(const Drawing& drawing, int scale, const std::filesystem::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(drawing.width) * scale,
                                                          int(drawing.height) * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    drawing.draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "plexa_resource_generator: %s: %s\n", file.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !*argv[1]) {
        std::fprintf(stderr, "usage: plexa_resource_generator OUTPUT_ROOT\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(root / kBundleFolder, error);
    if (error) {
        std::fprintf(stderr, "plexa_resource_generator: cannot make %s: %s\n", (root / kBundleFolder).c_str(),
                     error.message().c_str());
        return 1;
    }
    bool ok = true;
    for (const Drawing& drawing : drawings()) {
        ok = render(drawing, 1, root / (drawing.name + ".png")) && ok;
        ok = render(drawing, 2, root / (drawing.name + "@2x.png")) && ok;
    }
    return ok ? 0 : 1;
}
