/*
 * Reads an IMDF venue from a folder or a zip archive into an ImdfVenue, collecting per-feature
 * problems as warnings and stopping the whole read with a Refusal for faults that leave no usable
 * venue. read() extracts a zip into a temporary folder, finds the folder holding manifest.json and
 * hands it to a Reading, which loads the manifest, levels and units, all required, then the
 * optional openings, fixtures, anchors, occupants and relationships. Levels come first because
 * units, openings and fixtures are kept only when their level_id names a level read. Ids are
 * checked across all files together, and a final extent check refuses coordinates that cannot be
 * one venue's longitude and latitude.
 */
#include "ImdfReader.h"

#include "MapData/ZipArchive.h"
#include "Platform/Foundation/FileSystem.h"

#include <boost/geometry.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

namespace plexa::authoring {
namespace {

namespace bg = boost::geometry;
namespace fs = std::filesystem;
using json = nlohmann::json;
using LonLat = ImdfVenue::LonLat;
using Polygon = ImdfVenue::Polygon;
using MultiPolygon = ImdfVenue::MultiPolygon;

// A unit category outside these is read as "unspecified".
const std::set<std::string> kUnitCategories {"auditorium", "brick", "classroom", "column", "concrete",
    "conferenceroom", "drywall", "elevator", "escalator", "fieldofplay", "firstaid", "fitnessroom", "foodservice",
    "footbridge", "glass", "huddleroom", "kitchen", "laboratory", "library", "lobby", "lounge", "mailroom",
    "mothersroom", "movietheater", "movingwalkway", "nonpublic", "office", "opentobelow", "parking", "phoneroom",
    "platform", "privatelounge", "ramp", "recreation", "restroom", "restroom.family", "restroom.female",
    "restroom.female.wheelchair", "restroom.male", "restroom.male.wheelchair", "restroom.transgender",
    "restroom.transgender.wheelchair", "restroom.unisex", "restroom.unisex.wheelchair", "restroom.wheelchair", "road",
    "room", "serverroom", "shower", "smokingarea", "stairs", "steps", "storage", "structure", "terrace", "theater",
    "unenclosedarea", "unspecified", "vegetation", "waitingroom", "walkway", "wood"};

// Metres per degree of latitude, and of longitude at the equator.
constexpr double kMetresPerDegree = 111320;

// What stops the whole archive; caught in read().
struct Refusal {
    // The one-line text that becomes Result::error.
    std::string reason;
};

// The folder an archive is extracted into, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp() replaces the XXXXXX in place and makes the folder; when it fails, path_ stays
        // empty and read() refuses a zip.
        std::string pattern = (fs::temp_directory_path() / "plexa-imdf-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        if (!path_.empty())
            FileSystem::removeTree(path_);
    }
    // A copy would remove the folder twice.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Empty both for a missing key and for a value that is not a string, so callers cannot tell the
// two apart.
std::string text(const json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// One pass over one archive: the Result it appends warnings to, the language labels are picked in,
// and every id seen so far.
class Reading {
public:
    Reading(ImdfReader::Result& result, std::string language) : result_(result), language_(std::move(language)) {}

    ImdfVenue venue(const std::string& root)
    {
        ImdfVenue venue;
        const json manifest = load(root, "manifest.json", true);
        if (!manifest.is_object())
            throw Refusal {"manifest.json: not a JSON object"};
        // A caller's language wins over the manifest's; language_ takes the result so label() uses
        // it.
        venue.language = language_.empty() ? text(manifest, "language") : language_;
        language_ = venue.language;

        for (const json& feature : features(root, "level.geojson", true))
            if (const auto level = readLevel(feature))
                venue.levels.push_back(*level);
        std::set<std::string> levelIds;
        for (const auto& level : venue.levels)
            levelIds.insert(level.id);
        // Warns and rejects a feature whose level_id is missing or names a level that was skipped.
        const auto onLevel = [&](const json& properties, const std::string& id) {
            const std::string level = text(properties, "level_id");
            if (levelIds.count(level) == 0) {
                warn(id, "level_id \"" + level + "\" names no level: skipped");
                return false;
            }
            return true;
        };

        for (const json& feature : features(root, "unit.geojson", true)) {
            const auto [id, properties] = identify(feature);
            if (id.empty() || !onLevel(properties, id))
                continue;
            ImdfVenue::Unit unit;
            unit.id = id;
            unit.levelId = text(properties, "level_id");
            unit.category = text(properties, "category");
            // kUnitCategories is the set of accepted unit categories.
            if (kUnitCategories.count(unit.category) == 0) {
                warn(id, "unknown category \"" + unit.category + "\": taken as unspecified");
                unit.category = "unspecified";
            }
            unit.name = label(properties, "name");
            unit.displayPoint = displayPoint(properties, id);
            // A unit without a usable outline is dropped; area() has said why.
            if (const auto outline = area(feature, id)) {
                unit.outline = *outline;
                venue.units.push_back(std::move(unit));
            }
        }
        // Checked after filtering, so units that all failed their level or outline refuse the
        // archive too.
        if (venue.units.empty())
            throw Refusal {"no unit on any level"};

        // Optional: a missing file yields an empty array and nothing is read.
        for (const json& feature : features(root, "opening.geojson", false)) {
            const auto [id, properties] = identify(feature);
            if (id.empty() || !onLevel(properties, id))
                continue;
            ImdfVenue::Opening opening {id, text(properties, "category"), label(properties, "name"),
                text(properties, "level_id"), {}};
            if (const auto line = lineString(feature, id)) {
                opening.line = *line;
                venue.openings.push_back(std::move(opening));
            }
        }
        for (const json& feature : features(root, "fixture.geojson", false)) {
            const auto [id, properties] = identify(feature);
            if (id.empty() || !onLevel(properties, id))
                continue;
            if (const auto outline = area(feature, id))
                venue.fixtures.push_back({id, text(properties, "category"), text(properties, "level_id"), *outline});
        }
        // Anchors are not checked against levels; unit_id is kept as it is, unchecked.
        for (const json& feature : features(root, "anchor.geojson", false)) {
            const auto [id, properties] = identify(feature);
            if (id.empty())
                continue;
            if (const auto point = pointOf(feature, id))
                venue.anchors.push_back({id, text(properties, "unit_id"), *point});
        }
        // No geometry is read for occupants.
        for (const json& feature : features(root, "occupant.geojson", false)) {
            const auto [id, properties] = identify(feature);
            if (!id.empty())
                venue.occupants.push_back(
                    {id, label(properties, "name"), text(properties, "category"), text(properties, "anchor_id")});
        }
        for (const json& feature : features(root, "relationship.geojson", false)) {
            const auto [id, properties] = identify(feature);
            if (!id.empty())
                venue.relationships.push_back(relationship(id, properties));
        }
        // Last, so it sees every position read.
        checkExtent(venue);
        return venue;
    }

private:
    // Problems carry the feature's id, empty for a feature that has none.
    void warn(const std::string& id, const std::string& message) { result_.problems.push_back({id, message}); }

    // The file's JSON; null for a missing file that may be missing.
    static json load(const std::string& root, const std::string& name, bool required)
    {
        const fs::path path = fs::path(root) / name;
        std::error_code error;
        // The error_code overloads do not throw; anything that is not a regular file counts as
        // missing.
        if (!fs::is_regular_file(path, error)) {
            if (required)
                throw Refusal {"no " + name};
            return nullptr;
        }
        // Checked before parsing. file_size() returns uintmax_t(-1) when it fails, which also
        // exceeds the limit and is refused.
        if (fs::file_size(path, error) > ImdfReader::kMaxFileBytes)
            throw Refusal {name + ": larger than " + std::to_string(ImdfReader::kMaxFileBytes >> 20) + " MiB"};
        std::ifstream in(path, std::ios::binary);
        // With exceptions off, bad JSON gives a discarded value instead of throwing.
        json parsed = json::parse(in, nullptr, false);
        if (parsed.is_discarded())
            throw Refusal {name + ": not JSON"};
        return parsed;
    }

    static json features(const std::string& root, const std::string& name, bool required)
    {
        const json collection = load(root, name, required);
        if (collection.is_null())
            return json::array();
        // The file must be an object with type "FeatureCollection" and an array of features.
        if (!collection.is_object() || text(collection, "type") != "FeatureCollection"
            || !collection.contains("features") || !collection["features"].is_array())
            throw Refusal {name + ": not a GeoJSON FeatureCollection"};
        return collection["features"];
    }

    // The feature's id and properties; an empty id for a feature to skip (said why).
    std::pair<std::string, json> identify(const json& feature)
    {
        if (!feature.is_object()) {
            warn("", "a feature that is not a JSON object: skipped");
            return {};
        }
        const std::string id = text(feature, "id");
        if (id.empty()) {
            warn("", "a feature without an id: skipped");
            return {};
        }
        // ids_ lives for the whole reading, so a fixture reusing a unit's id is skipped even
        // though it sits in another file.
        if (!ids_.insert(id).second) {
            warn(id, "an id read before: skipped (the first wins)");
            return {};
        }
        const auto properties = feature.find("properties");
        // Missing or non-object properties become an empty object, so later lookups simply yield
        // empty strings.
        return {id, properties != feature.end() && properties->is_object() ? *properties : json::object()};
    }

    // LABELS: the chosen language, else English, else the first; a plain string as it is.
    std::string label(const json& properties, const char* key) const
    {
        const auto found = properties.find(key);
        if (found == properties.end())
            return {};
        if (found->is_string())
            return found->get<std::string>();
        if (!found->is_object() || found->empty())
            return {};
        // With {"fr": "Hall", "en": "Lobby"} and language "de", gives "Lobby".
        for (const std::string& tag : {language_, std::string("en")})
            if (const std::string picked = text(*found, tag.c_str()); !picked.empty())
                return picked;
        // nlohmann::json keeps object members sorted by key, so "first" is the first key in that
        // order, not in the file's.
        const json& first = found->begin().value();
        return first.is_string() ? first.get<std::string>() : std::string();
    }

    static LonLat position(const json& value, const std::string& id)
    {
        // At least two numbers; a third, such as an altitude, is ignored.
        if (!value.is_array() || value.size() < 2 || !value[0].is_number() || !value[1].is_number())
            throw Refusal {"feature " + id + ": a position that is not [longitude, latitude]"};
        const double lon = value[0].get<double>();
        const double lat = value[1].get<double>();
        // [4.35, 50.85] passes; metre-like values such as [500000, 6000000] refuse the whole
        // archive.
        if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lon) > 180 || std::abs(lat) > 90)
            throw Refusal {"feature " + id + ": a position that is not a longitude and latitude ("
                + value.dump() + ")"};
        return {lon, lat};
    }

    static const json* geometry(const json& feature)
    {
        const auto found = feature.find("geometry");
        return found != feature.end() && found->is_object() ? &*found : nullptr;
    }

    std::optional<LonLat> pointOf(const json& feature, const std::string& id)
    {
        const json* shape = geometry(feature);
        if (!shape || text(*shape, "type") != "Point" || !shape->contains("coordinates")) {
            warn(id, "geometry is not a Point: skipped");
            return std::nullopt;
        }
        return position((*shape)["coordinates"], id);
    }

    std::optional<LonLat> displayPoint(const json& properties, const std::string& id)
    {
        const auto found = properties.find("display_point");
        // A missing or malformed display_point is silently none, yet one with bad coordinates
        // refuses the archive through position().
        if (found == properties.end() || !found->is_object() || text(*found, "type") != "Point")
            return std::nullopt;
        return position(found->value("coordinates", json()), id);
    }

    std::optional<ImdfVenue::Line> lineString(const json& feature, const std::string& id)
    {
        const json* shape = geometry(feature);
        // Every position is checked as it is read; one bad position refuses the whole archive, not
        // just the opening.
        if (!shape || text(*shape, "type") != "LineString" || !shape->contains("coordinates")
            || !(*shape)["coordinates"].is_array() || (*shape)["coordinates"].size() < 2) {
            warn(id, "geometry is not a LineString of two points or more: skipped");
            return std::nullopt;
        }
        ImdfVenue::Line line;
        for (const json& value : (*shape)["coordinates"])
            line.push_back(position(value, id));
        return line;
    }

    // The faults drawing tools leave that have one plain reading: spikes, repeated
    // points, and parts of a MultiPolygon that overlap (merged). None when a part stays
    // invalid, as a ring crossing itself does.
    static std::optional<MultiPolygon> repaired(const MultiPolygon& outline)
    {
        // Each part loses repeated points and spikes and is corrected before it is merged, so
        // overlapping parts come out as one polygon; the first part still invalid ends the repair.
        MultiPolygon result;
        for (Polygon part : outline) {
            bg::unique(part);
            bg::remove_spikes(part);
            bg::correct(part);
            if (!bg::is_valid(part))
                return std::nullopt;
            MultiPolygon merged;
            // union_ writes to a separate output, hence merged.
            bg::union_(result, part, merged);
            result = std::move(merged);
        }
        if (!bg::is_valid(result))
            return std::nullopt;
        return result;
    }

    // A Polygon or MultiPolygon, mended where rings are open or wound the wrong way;
    // none (said why, ending with `left`: what becomes of the feature) for another
    // geometry or an outline that stays invalid.
    std::optional<MultiPolygon> area(const json& feature, const std::string& id, const std::string& left = "skipped")
    {
        const json* shape = geometry(feature);
        // "none" names a missing geometry in the warning.
        const std::string type = shape ? text(*shape, "type") : "none";
        const json coordinates = shape ? shape->value("coordinates", json()) : json();
        if ((type != "Polygon" && type != "MultiPolygon") || !coordinates.is_array()) {
            warn(id, "geometry is " + type + ", not a Polygon or MultiPolygon: " + left);
            return std::nullopt;
        }
        MultiPolygon outline;
        bool mended = false;
        // An empty polygon for rings that are not a non-empty array; the validity check below then
        // rejects it.
        const auto polygonOf = [&](const json& rings) {
            Polygon polygon;
            if (!rings.is_array() || rings.empty())
                return polygon;
            for (size_t r = 0; r < rings.size(); ++r) {
                // The first ring is the outer one, every later one a hole.
                auto& ring = r == 0 ? polygon.outer() : polygon.inners().emplace_back();
                if (rings[r].is_array())
                    for (const json& value : rings[r])
                        ring.push_back(position(value, id));
                // An open ring is closed: [[0,0],[1,0],[1,1]] gets [0,0] appended.
                if (ring.size() > 1 && !bg::equals(ring.front(), ring.back())) {
                    ring.push_back(ring.front());
                    mended = true;
                }
                // Outer rings turn counter-clockwise (positive area), holes clockwise.
                if (r == 0 ? bg::area(ring) < 0 : bg::area(ring) > 0)
                    mended = true;
            }
            return polygon;
        };
        if (type == "Polygon")
            outline.push_back(polygonOf(coordinates));
        else
            for (const json& rings : coordinates)
                outline.push_back(polygonOf(rings));
        // Closes and reorients every ring of every part, so only faults it cannot fix reach the
        // validity check.
        bg::correct(outline);
        std::string why;
        // why holds boost's reason, quoted in the warning.
        if (!bg::is_valid(outline, why)) {
            if (auto mendedOutline = repaired(outline)) {
                warn(id, "an outline that is not valid (" + why + "): repaired");
                outline = std::move(*mendedOutline);
            } else {
                warn(id, "an outline that is not valid (" + why + "): " + left);
                return std::nullopt;
            }
        }
        // Written as a negation so a NaN area is refused too; points all on one line give zero.
        if (!(bg::area(outline) > 0)) {
            warn(id, "an outline without area: " + left);
            return std::nullopt;
        }
        // Said once per feature, and only when the outline is kept.
        if (mended)
            warn(id, "a ring not closed or wound the wrong way: mended");
        return outline;
    }

    std::optional<ImdfVenue::Level> readLevel(const json& feature)
    {
        const auto [id, properties] = identify(feature);
        if (id.empty())
            return std::nullopt;
        const auto ordinal = properties.find("ordinal");
        // The ordinal must be a whole number within ±1000: 1.5 and "1" are refused, which also
        // keeps the int conversion in range.
        if (ordinal == properties.end() || !ordinal->is_number()
            || std::trunc(ordinal->get<double>()) != ordinal->get<double>() || std::abs(ordinal->get<double>()) > 1000) {
            warn(id, "a level without a whole ordinal: skipped");
            return std::nullopt;
        }
        ImdfVenue::Level level;
        level.id = id;
        level.ordinal = int(ordinal->get<double>());
        level.name = label(properties, "name");
        level.shortName = label(properties, "short_name");
        const auto outdoor = properties.find("outdoor");
        // Only a JSON true makes a level outdoor.
        level.outdoor = outdoor != properties.end() && outdoor->is_boolean() && outdoor->get<bool>();
        // The level stays without its outline: its units still make the floor.
        if (const auto outline = area(feature, id, "the level kept without it"))
            level.outline = *outline;
        return level;
    }

    static ImdfVenue::Relationship relationship(const std::string& id, const json& properties)
    {
        // A reference needs an object with a non-empty id; feature_type may be empty.
        const auto reference = [](const json& value) -> std::optional<ImdfVenue::Reference> {
            if (!value.is_object() || text(value, "id").empty())
                return std::nullopt;
            return ImdfVenue::Reference {text(value, "id"), text(value, "feature_type")};
        };
        ImdfVenue::Relationship relationship;
        relationship.id = id;
        relationship.category = text(properties, "category");
        // Any direction but "directed", missing included, reads as undirected.
        relationship.directed = text(properties, "direction") == "directed";
        relationship.origin = reference(properties.value("origin", json()));
        relationship.destination = reference(properties.value("destination", json()));
        // Intermediary entries that are not references are dropped without a warning.
        if (const auto between = properties.find("intermediary"); between != properties.end() && between->is_array())
            for (const json& value : *between)
                if (const auto step = reference(value))
                    relationship.intermediary.push_back(*step);
        return relationship;
    }

    // A venue of another coordinate system (metres taken for degrees, say) spans the
    // globe; one venue fits in a few kilometres.
    static void checkExtent(const ImdfVenue& venue)
    {
        // No bounds, nothing to check.
        const auto box = venue.bounds();
        if (!box)
            return;
        // East-west degrees shrink with latitude: 0.01° at latitude 60 is 0.01 × 111320 × 0.5 ≈
        // 557 m.
        const double wide = (box->east - box->west) * kMetresPerDegree
            * std::cos((box->south + box->north) / 2 * std::numbers::pi / 180);
        // The larger of the width and the height counts.
        const double span = std::max(wide, (box->north - box->south) * kMetresPerDegree);
        if (span > ImdfReader::kMaxVenueMetres)
            throw Refusal {"the venue spans " + std::to_string(int(span / 1000)) + " km, more than "
                + std::to_string(int(ImdfReader::kMaxVenueMetres / 1000)) + " km: not longitude and latitude of one venue"};
    }

    ImdfReader::Result& result_;
    std::string language_;
    std::set<std::string> ids_;
};

// The folder holding manifest.json: `folder` itself, or its only sub-folder when the
// archive was made of a folder.
std::string archiveRoot(const std::string& folder)
{
    // An archive made of a folder "venue" extracts to tmp/venue/manifest.json, and tmp/venue is
    // returned.
    if (fs::exists(fs::path(folder) / "manifest.json"))
        return folder;
    std::error_code error;
    std::vector<fs::path> folders;
    // If the folder cannot be listed, the loop sees no entries.
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory())
            folders.push_back(entry.path());
    if (folders.size() == 1 && fs::exists(folders[0] / "manifest.json"))
        return folders[0].string();
    // With neither, load() later refuses for the missing manifest.json.
    return folder;
}

} // namespace

ImdfReader::Result ImdfReader::read(const std::string& path, const std::string& language)
{
    Result result;
    // Made even when reading a folder; its destructor removes it on every return.
    TemporaryFolder extracted;
    try {
        std::string root;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            root = archiveRoot(path);
        } else if (fs::is_regular_file(path, error) && ZipArchive::isZipArchive(path)) {
            ZipArchive archive;
            // An empty path means mkdtemp() failed.
            if (extracted.path().empty() || !archive.UnzipOpenFile(path) || !archive.UnzipFileTo(extracted.path(), true))
                throw Refusal {path + ": a zip archive that cannot be read"};
            archive.UnzipCloseFile();
            root = archiveRoot(extracted.path());
        } else {
            throw Refusal {path + ": not a zip archive nor a folder"};
        }
        // Warnings land in result while reading; venue is set only when no Refusal is thrown.
        result.venue = Reading(result, language).venue(root);
    } catch (const Refusal& refusal) {
        // The venue is dropped, but the problems gathered so far stay in the result.
        result.venue.reset();
        result.error = refusal.reason;
    } catch (const std::exception& exception) {
        // nlohmann's type errors on shapes no check above foresaw.
        result.venue.reset();
        result.error = std::string("not IMDF as expected: ") + exception.what();
    }
    return result;
}

} // namespace plexa::authoring
