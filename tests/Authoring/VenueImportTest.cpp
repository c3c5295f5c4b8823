#include "Authoring/ImdfFixture.h"
#include "MapController/MapView.h"
#include "MapData/CMControlPoint.h"
#include "MapData/CMPolygon.h"
#include "MapData/MapTypes.h"
#include "MapLoading.h"
#include "Platform/Graphics/Image.h"
#include "ProductFile.h"
#include "TestSupport.h"
#include "VenueDrawing.h"
#include "VenueImport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace plexa::authoring {
namespace {

using namespace imdf_fixture;
namespace fs = std::filesystem;

constexpr double kPixelsPerMetre = 20;

// The fixture venue grown into the shapes real venues have: a second building whose
// level shares ordinal 0, a storey at ordinal 3 with none at 2, a room with a hole and
// none of its doors, a restroom turned 30 degrees whose door lies 3 cm off its wall, a
// door in the middle of nowhere and a desk.
Venue realisticVenue()
{
    Venue venue;
    venue.levels.push_back(feature("L0b", "level", rectangle(50, 0, 70, 20),
        {{"ordinal", 0}, {"name", {{"en", "Annex"}}}, {"short_name", {{"en", "A"}}}}));
    venue.levels.push_back(feature("L3", "level", rectangle(0, 0, 20, 20),
        {{"ordinal", 3}, {"name", {{"en", "Roof"}}}, {"short_name", {{"en", "R"}}}}));
    venue.units.push_back(feature("annex", "unit", rectangle(50, 0, 70, 20), {{"category", "room"}, {"level_id", "L0b"}}));
    json holed = rectangle(0, 0, 20, 20);
    holed["coordinates"].push_back({at(5, 5), at(5, 8), at(8, 8), at(8, 5), at(5, 5)});
    venue.units.push_back(feature("top3", "unit", holed, {{"category", "classroom"}, {"level_id", "L3"}}));
    // A 6 m square about (20, 15), turned 30 degrees; its door on the side facing south-east.
    const double c = std::cos(std::numbers::pi / 6) * 3, s = std::sin(std::numbers::pi / 6) * 3;
    const json corners[] = {at(20 - c + s, 15 - s - c), at(20 + c + s, 15 + s - c), at(20 + c - s, 15 + s + c),
        at(20 - c - s, 15 - s + c)};
    venue.units.push_back(feature("turned", "unit",
        {{"type", "Polygon"}, {"coordinates", {{corners[0], corners[1], corners[2], corners[3], corners[0]}}}},
        {{"category", "restroom.male"}, {"level_id", "L1"}}));
    const double off = 0.03 / 3; // 3 cm outwards, as a fraction of the half side
    auto along = [&](double t) {
        // On the south-east side, from corner 0 to corner 1, pushed off the wall.
        const double x0 = 20 - c + s, y0 = 15 - s - c, x1 = 20 + c + s, y1 = 15 + s - c;
        return at(x0 + (x1 - x0) * t + s * off, y0 + (y1 - y0) * t - c * off);
    };
    venue.openings.push_back(feature("turnedDoor", "opening",
        {{"type", "LineString"}, {"coordinates", {along(0.4), along(0.6)}}}, {{"category", "pedestrian"}, {"level_id", "L1"}}));
    venue.openings.push_back(feature("nowhere", "opening",
        {{"type", "LineString"}, {"coordinates", {at(45, 18), at(46, 18)}}}, {{"category", "pedestrian"}, {"level_id", "L1"}}));
    venue.fixtures.push_back(feature("desk", "fixture", rectangle(20, 4, 24, 6), {{"category", "desk"}, {"level_id", "L0"}}));
    venue.manifest["language"] = "en";
    return venue;
}

VenueImport::Result import(const std::string& imdf, const std::string& out, VenueImport::Options options = {})
{
    if (options.pixelsPerMetre == 0)
        options.pixelsPerMetre = kPixelsPerMetre;
    return VenueImport::run(imdf, out, options, {});
}

nlohmann::json readJson(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Where a place `east` and `north` metres from the fixture's origin is drawn: the frame
// is the venue's extent (0…70 by 0…20 m) and a 2 m margin, north up. The fixture's
// metres are a sphere's, a few centimetres off the projection's over the venue.
Point planPixel(double east, double north)
{
    return {(east + 2) * kPixelsPerMetre, (20 + 2 - north) * kPixelsPerMetre};
}

TEST(VenueImport, LaysTheVenueOutAsABundleTheLibraryReads)
{
    test::TempDir dir;
    realisticVenue().write(dir, "venue");
    const auto result = import(dir / "venue", dir / "out");
    ASSERT_EQ(result.outcome, VenueImport::Outcome::Imported) << result.error;
    const auto& summary = result.summary;
    EXPECT_EQ(summary.floors, 3);
    EXPECT_EQ(summary.units, 7);
    EXPECT_EQ(summary.doors, 2);    // door0 and the turned restroom's, not the one in the middle of nowhere
    EXPECT_EQ(summary.sections, 4); // shop0, annex, top3, turned: not walkways or stairs
    EXPECT_EQ(summary.places, 4);
    std::set<std::pair<std::string, std::string>> skipped;
    for (const auto& problem : summary.skipped)
        skipped.emplace(problem.featureId, problem.message);
    const std::string noDoor = "unit has no opening; its entrance is at its display point";
    const std::string noWay = "no door of this section opens into walkable space; routes cannot reach it";
    EXPECT_EQ(skipped, (std::set<std::pair<std::string, std::string>>{{"nowhere", "opening touches no unit; left out"},
                           {"annex", noDoor}, {"top3", noDoor}, {"annex", noWay}, {"top3", noWay},
                           // The turned restroom stands apart from the walkway upstairs.
                           {"turned", noWay},
                           // The fixture has no way in.
                           {"door0", "floor 1: 1 doors with no way to an entrance, this one among them"}}));

    const tool::LoadedMap map = tool::loadMap(dir / "out");
    ASSERT_TRUE(map.metaData) << map.error;
    const auto& floors = map.metaData->floors();
    ASSERT_EQ(floors.size(), 3u);
    // A floor per ordinal (0, 1, 3), numbered from the lowest, named by short name; both
    // buildings' ground levels are one floor, and every floor has the venue's frame.
    const char* names[] = {"G", "O", "R"};
    for (size_t i = 0; i < floors.size(); ++i) {
        EXPECT_EQ(floors[i]->level(), int32_t(i + 1));
        EXPECT_EQ(floors[i]->name(), names[i]);
        EXPECT_EQ(floors[i]->mapSize(), floors[0]->mapSize());
    }

    // Sections and entrances agree with imdf-ids.json, and entrances stand at their doors.
    const auto ids = readJson(dir / "out/imdf-ids.json");
    EXPECT_EQ(ids["levels"]["L0b"]["floor"], 1);
    EXPECT_EQ(ids["levels"]["L3"]["floor"], 3);
    EXPECT_TRUE(ids["units"]["walk0"]["section"].is_null());
    std::map<int32_t, std::pair<int32_t, Point>> entrances; // point id: sublocid, pixel
    for (const auto& floor : floors) {
        for (const auto& point : floor->sublocations()) {
            ASSERT_EQ(point->subLocIDs().size(), 1u);
            EXPECT_EQ(point->locIDs(), point->subLocIDs());
            EXPECT_EQ(point->mapLocIDs(), point->subLocIDs());
            entrances[point->ident()] = {point->subLocIDs()[0],
                {point->x() * floor->mapSize().width, point->y() * floor->mapSize().height}};
        }
    }
    EXPECT_EQ(entrances.size(), 4u); // shop0 at door0, turned at its door, annex and top3 inside
    const int32_t shop = ids["units"]["shop0"]["section"]["sublocid"];
    const auto door0 = ids["openings"]["door0"]["controlPoints"];
    ASSERT_EQ(door0.size(), 1u);
    EXPECT_EQ(entrances[door0[0]].first, shop);
    EXPECT_NEAR(floors[0]->mapSize().width, 74 * kPixelsPerMetre, 0.2 * kPixelsPerMetre);
    EXPECT_NEAR(floors[0]->mapSize().height, 24 * kPixelsPerMetre, 0.2 * kPixelsPerMetre);
    EXPECT_NEAR(entrances[door0[0]].second.x, planPixel(5, 10).x, 0.05 * kPixelsPerMetre);
    EXPECT_NEAR(entrances[door0[0]].second.y, planPixel(5, 10).y, 0.05 * kPixelsPerMetre);
    const auto turnedDoor = ids["openings"]["turnedDoor"]["controlPoints"];
    ASSERT_EQ(turnedDoor.size(), 1u);
    EXPECT_EQ(entrances[turnedDoor[0]].first, ids["units"]["turned"]["section"]["sublocid"]);
    EXPECT_EQ(ids["occupants"]["o0"]["section"]["sublocid"], shop);
    EXPECT_FALSE(ids["openings"].contains("nowhere"));

    // The section outline is the unit's outer ring, turned as the unit is.
    const auto turnedSection = std::find_if(floors[1]->polygons().begin(), floors[1]->polygons().end(),
        [](const auto& polygon) { return polygon->polygonType() == MPolygonTypeSubLocation; });
    ASSERT_NE(turnedSection, floors[1]->polygons().end());
    EXPECT_EQ((*turnedSection)->pointsArray().size(), 4u);

    // A place per destination, named by its occupant, else by its kind and a number.
    std::string error;
    const auto places = tool::readProductFile(dir / "out/products.json", error);
    ASSERT_TRUE(error.empty()) << error;
    std::map<std::string, int64_t> placeSections;
    for (const auto& place : places) {
        ASSERT_EQ(place->sections().size(), 1u);
        placeSections[place->name()] = place->sections()[0]->sublocation();
    }
    EXPECT_EQ(placeSections, (std::map<std::string, int64_t>{{"Kaiser's", shop},
                                 {"Room 1", ids["units"]["annex"]["section"]["sublocid"]},
                                 {"Classroom 1", ids["units"]["top3"]["section"]["sublocid"]},
                                 {"Restroom 1", ids["units"]["turned"]["section"]["sublocid"]}}));
}

TEST(VenueImport, GeographicPositionsLandWithinHalfAMetreOfTheirPlaceOnThePlan)
{
    test::TempDir dir;
    Venue venue = realisticVenue();
    // A display point in every unit, away from its centre.
    const std::pair<double, double> places[] = {{3, 1}, {1, 19}, {39, 9}, {31, 11}, {69, 19}, {2, 2}, {21, 14}};
    ASSERT_EQ(std::size(places), venue.units.size());
    for (size_t i = 0; i < venue.units.size(); ++i)
        venue.units[i]["properties"]["display_point"] = {{"type", "Point"}, {"coordinates", at(places[i].first, places[i].second)}};
    venue.write(dir, "venue");
    ASSERT_EQ(import(dir / "venue", dir / "out").outcome, VenueImport::Outcome::Imported);
    const tool::LoadedMap map = tool::loadMap(dir / "out");
    ASSERT_TRUE(map.metaData);
    const Size size = map.metaData->floors()[0]->mapSize();
    for (const auto& [east, north] : places) {
        SCOPED_TRACE(testing::Message() << east << " m east, " << north << " m north");
        const json position = at(east, north);
        const auto relative = MapView::pointWithLatitude(position[1], position[0], map.metaData->coordinates());
        const Point expected = planPixel(east, north);
        EXPECT_NEAR(relative->x() * size.width, expected.x, 0.5 * kPixelsPerMetre);
        EXPECT_NEAR(relative->y() * size.height, expected.y, 0.5 * kPixelsPerMetre);
    }
}

TEST(VenueImport, DrawsUnitsByKindWallsAndDoorGaps)
{
    test::TempDir dir;
    realisticVenue().write(dir, "venue");
    ASSERT_EQ(import(dir / "venue", dir / "out").outcome, VenueImport::Outcome::Imported);
    struct Probe {
        const char* what;
        double east, north;
        Color expected;
        int floor = 1;
    };
    using Kind = VenueDrawing::Kind;
    const Probe probes[] = {
        {"the occupied room, a shop", 2, 18, VenueDrawing::fill(Kind::Shop)},
        {"the walkway", 12, 2, VenueDrawing::fill(Kind::Walkway)},
        {"the annex, a room", 60, 12, VenueDrawing::fill(Kind::Room)},
        {"the desk", 22, 5, VenueDrawing::fill(Kind::Fixture)},
        {"the wall between shop and walkway", 8.5, 10, VenueDrawing::kWall},
        {"the door gap in that wall", 5, 10, VenueDrawing::kDoorway},
        {"the ground outside", 45, 10, VenueDrawing::kGround},
        {"the classroom on the roof", 12, 12, VenueDrawing::fill(Kind::Room), 3},
        {"the hole in it, bare floor", 6.5, 6.5, VenueDrawing::kLevel, 3},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.what);
        const Point at = planPixel(probe.east, probe.north);
        const auto tile = Image::imageWithContentsOfFile(dir / ("out/level_" + std::to_string(probe.floor) + "/1.0/"
            + std::to_string(int(at.x) / 256) + "_" + std::to_string(int(at.y) / 256) + ".png"));
        ASSERT_TRUE(tile);
        const Color color = tile->colorAt(int(at.x) % 256, int(at.y) % 256);
        EXPECT_NEAR(color.red, probe.expected.red, 0.01);
        EXPECT_NEAR(color.green, probe.expected.green, 0.01);
        EXPECT_NEAR(color.blue, probe.expected.blue, 0.01);
    }
}

// Every file below `root` with its bytes.
std::map<std::string, std::string> files(const std::string& root)
{
    std::map<std::string, std::string> result;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        result[fs::relative(entry.path(), root).string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    return result;
}

TEST(VenueImport, TheSameVenueGivesTheSameIdsAndBytesInWhateverOrderItsFilesListIt)
{
    test::TempDir dir;
    Venue venue = realisticVenue();
    venue.write(dir, "venue");
    for (auto* features : {&venue.levels, &venue.units, &venue.openings, &venue.anchors, &venue.occupants})
        std::reverse(features->begin(), features->end());
    venue.write(dir, "reversed");
    ASSERT_EQ(import(dir / "venue", dir / "a").outcome, VenueImport::Outcome::Imported);
    ASSERT_EQ(import(dir / "reversed", dir / "b").outcome, VenueImport::Outcome::Imported);
    const auto a = files(dir / "a");
    EXPECT_GT(a.size(), 10u);
    EXPECT_TRUE(a == files(dir / "b"));
}

TEST(VenueImport, BadInputWritesNothing)
{
    test::TempDir dir;
    realisticVenue().write(dir, "venue");
    dir.write("not-imdf.txt", "hello");
    dir.write("taken/file", "kept");
    struct Case {
        std::string imdf;
        std::string out;
        VenueImport::Options options;
        VenueImport::Outcome outcome;
        const char* error;
    };
    VenueImport::Options tooFine;
    tooFine.pixelsPerMetre = 500;
    VenueImport::Options tooCoarse;
    tooCoarse.pixelsPerMetre = 0.5;
    VenueImport::Options tooSmall;
    tooSmall.maxSide = 100;
    const Case cases[] = {
        {dir / "not-imdf.txt", dir / "out", {}, VenueImport::Outcome::BadInput, "not a zip archive nor a folder"},
        {dir / "missing", dir / "out", {}, VenueImport::Outcome::BadInput, "not a zip archive nor a folder"},
        {dir / "venue", dir / "taken", {}, VenueImport::Outcome::CannotWrite, "not empty; not overwriting it"},
        {dir / "venue", dir / "no/such/folder", {}, VenueImport::Outcome::CannotWrite, "does not exist"},
        {dir / "venue", dir / "out", tooFine, VenueImport::Outcome::BadOptions, "give a smaller --pixels-per-metre"},
        {dir / "venue", dir / "out", tooCoarse, VenueImport::Outcome::BadOptions, "give a larger --pixels-per-metre"},
        {dir / "venue", dir / "out", tooSmall, VenueImport::Outcome::BadOptions, "--max-side must be from 256"},
    };
    const auto before = files(dir.path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto result = VenueImport::run(c.imdf, c.out, c.options, {});
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_TRUE(files(dir.path().string()) == before);
    }
}

} // namespace
} // namespace plexa::authoring
