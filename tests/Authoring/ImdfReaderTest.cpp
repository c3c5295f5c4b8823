/*
 * Tests of ImdfReader::read on the fixture venue: it reads the venue from a folder, from a zip
 * with its files at the top and from a zip with one folder inside. It refuses broken inputs with a
 * one-line error and no venue. It keeps, mends or skips faulty features with one reported problem
 * each. Each test writes a fresh Venue into its own TempDir, sometimes changed before writing or
 * spoiled after. It then checks the result's venue, error and problems.
 */
#include "Authoring/ImdfFixture.h"
#include "ImdfReader.h"
#include "TestSupport.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

namespace plexa::authoring {
namespace {

using namespace imdf_fixture;

TEST(ImdfReader, ReadsAVenueFromAFolderOrAZipArchive)
{
    test::TempDir dir;
    Venue().write(dir, "venue");
    // The folder itself, then a zip with the files at its top, then a zip holding the "venue"
    // folder, so the reader has to find the files at either depth.
    const std::string paths[] = {dir / "venue", zipped(dir, "venue", false), zipped(dir, "venue", true)};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto result = ImdfReader::read(path);
        ASSERT_TRUE(result.venue) << result.error;
        // gtest streams the message only when the check fails, so front() is never reached on an
        // empty list.
        EXPECT_TRUE(result.problems.empty()) << result.problems.front().message;
        const ImdfVenue& venue = *result.venue;
        // The fixture's manifest names "ru", and the labels below follow it.
        EXPECT_EQ(venue.language, "ru");
        ASSERT_EQ(venue.levels.size(), 2u);
        // LABELS: the manifest's language, else English, else the first.
        EXPECT_EQ(venue.levels[0].name, "Первый этаж");
        EXPECT_EQ(venue.levels[0].shortName, "1");
        // Level 1 has only "de" labels, neither Russian nor English, so the first one, "O", is
        // taken.
        EXPECT_EQ(venue.levels[1].shortName, "O");
        EXPECT_EQ(venue.levels[1].ordinal, 1);
        // The property "outdoor": "no" reads as false.
        EXPECT_FALSE(venue.levels[1].outdoor);
        ASSERT_EQ(venue.units.size(), 4u);
        EXPECT_EQ(venue.units[1].name, "Пекарня");
        EXPECT_EQ(venue.units[1].category, "room");
        ASSERT_TRUE(venue.units[1].displayPoint);
        // The 10 x 10 m shop against the 40 x 10 m walkway gives a quarter of its area, which
        // shows the outlines keep their coordinates and shape.
        EXPECT_NEAR(boost::geometry::area(venue.units[1].outline), boost::geometry::area(venue.units[0].outline) / 4,
            1e-15);
        ASSERT_EQ(venue.openings.size(), 1u);
        EXPECT_EQ(venue.openings[0].line.size(), 2u);
        ASSERT_EQ(venue.occupants.size(), 1u);
        EXPECT_EQ(venue.occupants[0].name, "Kaiser's");
        ASSERT_EQ(venue.anchors.size(), 1u);
        EXPECT_EQ(venue.anchors[0].unitId, "shop0");
        ASSERT_EQ(venue.relationships.size(), 1u);
        // The relationship's "direction": "undirected" reads as not directed.
        EXPECT_FALSE(venue.relationships[0].directed);
        EXPECT_EQ(venue.relationships[0].destination->id, "walk1");
    }
    // Another language asked for: English where there is one.
    const auto english = ImdfReader::read(dir / "venue", "en");
    ASSERT_TRUE(english.venue);
    EXPECT_EQ(english.venue->levels[0].shortName, "G");
    EXPECT_EQ(english.venue->units[1].name, "Bakery");
}

TEST(ImdfReader, RefusesWhatItCannotReadWithOneLine)
{
    // change edits the Venue before its files are written; spoil edits the written files. Either
    // may be empty.
    struct Case {
        const char* name;
        std::function<void(Venue&)> change;
        std::function<void(const test::TempDir&)> spoil; // after the files are written
        const char* error;
    };
    const Case cases[] = {
        {"no manifest", {}, [](const test::TempDir& d) { std::filesystem::remove(d / "venue/manifest.json"); },
            "no manifest.json"},
        {"no levels", {}, [](const test::TempDir& d) { std::filesystem::remove(d / "venue/level.geojson"); },
            "no level.geojson"},
        {"units not JSON", {}, [](const test::TempDir& d) { d.write("venue/unit.geojson", "{\"type\": "); },
            "unit.geojson: not JSON"},
        {"openings not a FeatureCollection", {},
            [](const test::TempDir& d) { d.write("venue/opening.geojson", "[1, 2]"); },
            "opening.geojson: not a GeoJSON FeatureCollection"},
        {"a latitude beyond the pole", [](Venue& v) { v.units[0]["geometry"]["coordinates"][0][1] = {13.4, 95}; }, {},
            "feature walk0: a position that is not a longitude and latitude"},
        {"a position that is text", [](Venue& v) { v.units[0]["geometry"]["coordinates"][0][1] = "13.4 52.5"; }, {},
            "feature walk0: a position that is not [longitude, latitude]"},
        {"metres taken for degrees", [](Venue& v) { v.units[3]["geometry"] = rectangle(30, 10, 40000, 20); }, {},
            "the venue spans 39 km"},
        {"no unit on any level",
            [](Venue& v) {
                // Every unit points at a level that does not exist, so nothing is left to place.
                for (json& unit : v.units)
                    unit["properties"]["level_id"] = "elsewhere";
            },
            {}, "no unit on any level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        Venue venue;
        if (c.change)
            c.change(venue);
        venue.write(dir, "venue");
        if (c.spoil)
            c.spoil(dir);
        const auto result = ImdfReader::read(dir / "venue");
        // Each case must fail with its own text and an error that stays on one line.
        EXPECT_FALSE(result.venue);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
    test::TempDir dir;
    // A path that does not exist and a .zip file that is plain text both get the same refusal.
    for (const std::string& path : {dir / "missing", dir.write("text.zip", "not an archive")}) {
        const auto result = ImdfReader::read(path);
        EXPECT_FALSE(result.venue);
        EXPECT_NE(result.error.find("not a zip archive nor a folder"), std::string::npos) << result.error;
    }
}

TEST(ImdfReader, SkipsOrMendsWhatItCanAndSaysSo)
{
    // The faulty features are added to the valid fixture, so the read as a whole still succeeds.
    Venue venue;
    const auto unit = [](const std::string& id, json geometry, const std::string& category = "room",
                          const std::string& level = "L0") {
        return feature(id, "unit", std::move(geometry), {{"category", category}, {"level_id", level}});
    };
    json clockwise = rectangle(10, 10, 20, 20);
    auto& ring = clockwise["coordinates"][0];
    // Reversing the counter-clockwise ring winds it clockwise.
    std::reverse(ring.begin(), ring.end());
    json open = rectangle(20, 10, 30, 20);
    // Dropping the closing point leaves the ring open.
    open["coordinates"][0].erase(open["coordinates"][0].size() - 1);
    // Edges (0,30)-(10,40) and (10,30)-(0,40) cross, so the ring intersects itself.
    const json bowTie = {{"type", "Polygon"}, {"coordinates", {{at(0, 30), at(10, 40), at(10, 30), at(0, 40), at(0, 30)}}}};
    // The ring runs from (50,40) up to (50,45) and back again, a spike of no width on a 10 x 10 m
    // square.
    const json spike = {{"type", "Polygon"},
        {"coordinates", {{at(40, 30), at(50, 30), at(50, 40), at(50, 45), at(50, 40), at(40, 40), at(40, 30)}}}};
    const json overlapping = {{"type", "MultiPolygon"},
        {"coordinates", {rectangle(60, 30, 70, 40)["coordinates"], rectangle(65, 30, 75, 40)["coordinates"]}}};
    // L9 names no level in the fixture.
    venue.units.push_back(unit("lost", rectangle(0, 30, 5, 35), "room", "L9"));
    venue.units.push_back(unit("point", {{"type", "Point"}, {"coordinates", at(1, 1)}}));
    venue.units.push_back(unit("odd", rectangle(0, 30, 5, 35), "ballroom"));
    venue.units.push_back(unit("cw", clockwise));
    venue.units.push_back(unit("open", open));
    venue.units.push_back(unit("bowtie", bowTie));
    venue.units.push_back(unit("spike", spike));
    venue.units.push_back(unit("overlapping", overlapping));
    venue.units.push_back(unit("shop0", rectangle(0, 30, 5, 35), "kitchen"));
    // An opening given as a Point rather than a line.
    venue.openings.push_back(feature("door9", "opening", {{"type", "Point"}, {"coordinates", at(1, 1)}}, {{"level_id", "L0"}}));

    test::TempDir dir;
    venue.write(dir, "venue");
    const auto result = ImdfReader::read(dir / "venue");
    ASSERT_TRUE(result.venue) << result.error;
    struct Expected {
        const char* id;
        const char* message;
        bool kept;
    };
    // For each feature: a piece of its problem message, and whether it is still in the venue
    // afterwards.
    const Expected expected[] = {
        {"lost", "level_id \"L9\" names no level: skipped", false},
        {"point", "geometry is Point, not a Polygon or MultiPolygon: skipped", false},
        {"odd", "unknown category \"ballroom\": taken as unspecified", true},
        {"cw", "a ring not closed or wound the wrong way: mended", true},
        {"open", "a ring not closed or wound the wrong way: mended", true},
        {"bowtie", "an outline that is not valid", false},
        {"spike", "Geometry has spikes", true},
        {"overlapping", "): repaired", true},
        {"shop0", "an id read before: skipped (the first wins)", true},
        {"door9", "geometry is not a LineString of two points or more: skipped", false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const auto problem = std::find_if(result.problems.begin(), result.problems.end(),
            [&](const ImdfReader::Problem& p) { return p.featureId == e.id; });
        ASSERT_NE(problem, result.problems.end());
        EXPECT_NE(problem->message.find(e.message), std::string::npos) << problem->message;
        const auto& units = result.venue->units;
        // Openings never appear among units, so door9 counts as kept only if the openings grew
        // from the fixture's one to two. shop0 counts as kept because the first shop0 is still
        // there.
        const bool kept = std::any_of(units.begin(), units.end(), [&](const auto& u) { return u.id == e.id; })
            || (std::string(e.id) == "door9" && result.venue->openings.size() == 2);
        EXPECT_EQ(kept, e.kept);
    }
    // Exactly one problem per faulty feature; the fixture's own features report none.
    EXPECT_EQ(result.problems.size(), std::size(expected));
    // The first shop0 stayed a room; the mended rings have their area, wound as GeoJSON's.
    const auto& units = result.venue->units;
    const auto find = [&](const char* id) { return *std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.id == id; }); };
    EXPECT_EQ(find("shop0").category, "room");
    EXPECT_EQ(find("odd").category, "unspecified");
    EXPECT_GT(boost::geometry::area(find("cw").outline), 0);
    // The open ring, once closed, covers the same 10 x 10 m as the clockwise one.
    EXPECT_NEAR(boost::geometry::area(find("open").outline), boost::geometry::area(find("cw").outline), 1e-15);
    // Repaired outlines cover what was drawn: the spike gone, the overlapping parts one.
    EXPECT_NEAR(boost::geometry::area(find("spike").outline), boost::geometry::area(find("cw").outline), 1e-15);
    // The overlapping squares come back as a single polygon.
    EXPECT_EQ(find("overlapping").outline.size(), 1u);
    EXPECT_NEAR(boost::geometry::area(find("overlapping").outline), 1.5 * boost::geometry::area(find("cw").outline), 1e-15);
}

} // namespace
} // namespace plexa::authoring
