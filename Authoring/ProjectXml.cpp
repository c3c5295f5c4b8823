/*
 * Builds project.xml as one string, appended element by element with fixed indentation. decimal
 * formats every number, and a Writer per floor turns plan pixels into fractions of that floor's
 * size. A control point is self-closed unless it has siblings or counterparts, which become nested
 * child lists.
 */
#include "ProjectXml.h"

#include "MapData/CMapMetadataParser.h"
#include "MapData/MapTypes.h"

#include <charconv>

namespace plexa::authoring {
namespace {

// Fixed-point text without trailing zeros, the same in every locale.
std::string decimal(double value, int precision)
{
    // to_chars writes a '.' whatever the locale, unlike stream output.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision).ptr;
    std::string result(text, end);
    // Zeros are stripped only when there is a decimal point, so a width of 1000 keeps its zeros;
    // 2.500000 becomes 2.5 and 3.000000 becomes 3.
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0')
            result.pop_back();
        if (result.back() == '.')
            result.pop_back();
    }
    // A small negative such as -0.0000001 at six decimals rounds to -0.000000, which strips to -0
    // and is written as 0.
    return result == "-0" ? "0" : result;
}

// Replaces the characters that would end a double-quoted attribute or start markup; the floor name
// is the only text passed through it.
std::string escaped(const std::string& text)
{
    std::string result;
    for (char c : text) {
        switch (c) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c;
        }
    }
    return result;
}

// Maps the three special control point types to their names in the file; any other type is written
// as normal.
const char* typeName(int32_t type)
{
    switch (type) {
    case MPointTypeMallEntrance: return kControlPointTypeMallEntranse;
    case MPointTypeStairs: return kControlPointTypeStairs;
    case MPointTypeSubLocEntrance: return kControlPointTypeSubLocEntrance;
    default: return "normal";
    }
}

class Writer {
public:
    explicit Writer(const BundlePlan::Floor& floor)
        : floor_(floor)
    {
    }

    // x 512 on a floor 1024 pixels wide is written as 0.5, with at most six decimals.
    std::string position(Point p) const
    {
        return "x=\"" + decimal(p.x / floor_.size.width, 6) + "\" y=\"" + decimal(p.y / floor_.size.height, 6)
            + "\"";
    }

    std::string points(const std::vector<Point>& outline) const
    {
        std::string out;
        for (Point p : outline)
            out += "        <point " + position(p) + "/>\n";
        return out;
    }

private:
    // Held by reference, so a Writer must not outlive its floor; here each one lives for one loop
    // pass.
    const BundlePlan::Floor& floor_;
};

} // namespace

std::string ProjectXml::xml(const BundlePlan& plan)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += std::string("<") + kMapEntryMetadata + " version=\"2.0\">\n";
    out += "  <storeid>" + std::to_string(plan.storeId) + "</storeid>\n";
    out += "  <geolocation>\n";
    for (const auto& corner : plan.corners) {
        out += std::string("    <coordinate position=\"") + corner.position + "\" lat=\""
            + decimal(corner.latitude, 7) + "\" lng=\"" + decimal(corner.longitude, 7) + "\"/>\n";
    }
    out += "  </geolocation>\n";
    out += "  <floors>\n";
    for (const auto& floor : plan.floors) {
        const Writer writer(floor);
        const std::string level = std::to_string(floor.level);
        out += "    <floor level=\"" + level + "\" name=\"" + escaped(floor.name) + "\">\n";
        // The background image is named after the level, level_2.png for level 2, with its size in
        // whole pixels.
        out += "      <background-image width=\"" + decimal(floor.size.width, 0) + "\" height=\""
            + decimal(floor.size.height, 0) + "\">level_" + level + ".png</background-image>\n";
        out += "      <north-orientation>" + decimal(plan.northOrientation, 1) + "</north-orientation>\n";
        // A floor without a wall outline gets no generic-wall polygon at all.
        if (!floor.wall.empty())
            out += "      <polygon type=\"generic-wall\">\n" + writer.points(floor.wall) + "      </polygon>\n";
        for (const auto& section : floor.sections) {
            out += "      <polygon type=\"sub-location\">\n";
            out += "        <locid>" + std::to_string(section.locationId) + "</locid>\n";
            out += "        <sublocid>" + std::to_string(section.subLocationId) + "</sublocid>\n";
            out += writer.points(section.outline);
            out += "      </polygon>\n";
        }
        out += "      <control-points>\n";
        for (const auto& point : floor.controlPoints) {
            out += "        <point id=\"" + std::to_string(point.id) + "\" " + writer.position(point.position)
                + " type=\"" + typeName(point.type) + "\"";
            if (point.entrance)
                out += " entrance=\"true\"";
            if (point.exit)
                out += " exit=\"true\"";
            // Only sub-location entrances carry their section's ids, found through the point's
            // section index, which must then be valid.
            if (point.type == MPointTypeSubLocEntrance) {
                const auto& section = floor.sections[size_t(point.section)];
                out += " locid=\"" + std::to_string(section.locationId) + "\" sublocid=\""
                    + std::to_string(section.subLocationId) + "\" mapid=\"" + std::to_string(section.mapLocationId)
                    + "\"";
            }
            // A point with neither siblings nor counterparts is closed in place; otherwise it is
            // opened and each non-empty list is written on one line.
            if (point.siblings.empty() && point.counterparts.empty()) {
                out += "/>\n";
                continue;
            }
            out += ">\n";
            if (!point.siblings.empty()) {
                out += "          <siblings>";
                for (int32_t id : point.siblings)
                    out += "<sibling id=\"" + std::to_string(id) + "\"/>";
                out += "</siblings>\n";
            }
            if (!point.counterparts.empty()) {
                out += "          <counterparts>";
                for (int32_t id : point.counterparts)
                    out += "<counterpart id=\"" + std::to_string(id) + "\"/>";
                out += "</counterparts>\n";
            }
            out += "        </point>\n";
        }
        out += "      </control-points>\n";
        out += "    </floor>\n";
    }
    out += "  </floors>\n";
    out += "</map-metadata>\n";
    return out;
}

} // namespace plexa::authoring
