#include "Authoring/ImdfFixture.h"
#include "TestSupport.h"
#include "VenueImport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace plexa::authoring {
namespace {

using namespace imdf_fixture;

constexpr double kPixelsPerMetre = 20;

json unit(const std::string& id, const std::string& category, const std::string& level, json geometry)
{
    return feature(id, "unit", std::move(geometry), {{"category", category}, {"level_id", level}});
}

json door(const std::string& id, const std::string& level, double x0, double y0, double x1, double y1)
{
    return feature(id, "opening", {{"type", "LineString"}, {"coordinates", {at(x0, y0), at(x1, y1)}}},
        {{"category", "pedestrian"}, {"level_id", level}});
}

json level(const std::string& id, int ordinal, json geometry)
{
    return feature(id, "level", std::move(geometry),
        {{"ordinal", ordinal}, {"name", {{"en", id}}}, {"short_name", {{"en", id}}}});
}

struct Route {
    double metres = 0;
    std::vector<std::pair<int, Point>> points; // floor and metres east, north of the origin
};

class Imported {
public:
    explicit Imported(Venue venue)
    {
        venue.anchors.clear();
        venue.occupants.clear();
        venue.write(dir_, "venue");
        VenueImport::Options options;
        options.pixelsPerMetre = kPixelsPerMetre;
        result_ = VenueImport::run(dir_ / "venue", dir_ / "store", options, {});
        EXPECT_EQ(result_.outcome, VenueImport::Outcome::Imported) << result_.error;
        std::ifstream in(dir_ / "store/imdf-ids.json");
        ids_ = json::parse(in);
    }

    const VenueImport::Result& result() const { return result_; }

    // The walkway point at an opening.
    int doorPoint(const std::string& opening) const { return ids_["openings"][opening]["walkwayPoint"]; }

    // The route the library finds between two points.
    Route route(int from, int to) const
    {
        const auto run = test::runCommand(std::string(PLEXA_TOOL_PATH) + " route " + (dir_ / "store") + " --from "
            + std::to_string(from) + " --to " + std::to_string(to) + " --json");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        Route route;
        if (run.exitCode != 0)
            return route;
        const auto steps = json::parse(run.out)["route"];
        for (const auto& step : steps) {
            // Plan pixels to metres from the fixture's origin: the frame starts 2 m west
            // of the venue's westmost outline and ends 2 m north of its northmost.
            const double x = step["x"].get<double>() * result_.size.width / kPixelsPerMetre - 2 + west_;
            const double y = north_ + 2 - step["y"].get<double>() * result_.size.height / kPixelsPerMetre;
            if (!route.points.empty() && route.points.back().first == step["floor"].get<int>())
                route.metres += std::hypot(x - route.points.back().second.x, y - route.points.back().second.y);
            route.points.push_back({step["floor"].get<int>(), {x, y}});
        }
        return route;
    }

    // The venue's extent in metres, as the fixture drew it.
    void setExtent(double west, double north)
    {
        west_ = west;
        north_ = north;
    }

private:
    test::TempDir dir_;
    VenueImport::Result result_;
    json ids_;
    double west_ = 0, north_ = 0;
};

// A room between two corridors, with a door into each; the corridors meet round its
// west end, and a shop off each corridor at the east.
Venue roomBetweenCorridors()
{
    Venue venue;
    venue.levels = {level("G", 0, rectangle(-3, -6, 30, 16))};
    venue.units = {
        unit("north", "walkway", "G", rectangle(0, 10, 30, 13)),
        unit("south", "walkway", "G", rectangle(0, -3, 30, 0)),
        unit("west", "walkway", "G", rectangle(-3, -3, 0, 13)),
        unit("hall", "room", "G", rectangle(0, 0, 30, 10)),
        unit("shopN", "room", "G", rectangle(22, 13, 28, 16)),
        unit("shopS", "room", "G", rectangle(22, -6, 28, -3)),
    };
    venue.openings = {door("hallN", "G", 14, 10, 16, 10), door("hallS", "G", 14, 0, 16, 0),
        door("doorN", "G", 24, 13, 26, 13), door("doorS", "G", 24, -3, 26, -3), door("front", "G", -3, 4, -3, 6)};
    venue.relationships.clear();
    return venue;
}

TEST(VenueWalkways, RoutesGoRoundARoomTheyMayNotCrossAndStayInTheCorridors)
{
    Imported store(roomBetweenCorridors());
    store.setExtent(-3, 16);
    EXPECT_EQ(store.result().summary.entrances, 1);
    const Route route = store.route(store.doorPoint("doorN"), store.doorPoint("doorS"));
    // Round the west end: 25 m along each corridor and 13 m down the third, less the
    // corners cut, against 16 m straight through the hall.
    EXPECT_GT(route.metres, 55);
    EXPECT_LT(route.metres, 70);
    for (const auto& [floor, at] : route.points) {
        const bool inHall = at.x > 0.05 && at.x < 29.95 && at.y > 0.05 && at.y < 9.95;
        EXPECT_FALSE(inHall) << at.x << ", " << at.y;
    }
}

TEST(VenueWalkways, ADoorJoinsTwoCorridorsAcrossTheWallBetweenThem)
{
    // Two corridors with a 20 cm wall between them: joined only where a door stands.
    Venue venue;
    venue.levels = {level("G", 0, rectangle(0, 0, 30, 6.2))};
    venue.units = {unit("lower", "walkway", "G", rectangle(0, 0, 30, 3)),
        unit("upper", "walkway", "G", rectangle(0, 3.2, 30, 6.2)),
        unit("shopL", "room", "G", rectangle(30, 0, 34, 3)), unit("shopU", "room", "G", rectangle(30, 3.2, 34, 6.2))};
    venue.openings = {door("between", "G", 4, 3.1, 6, 3.1), door("front", "G", 0, 1, 0, 2),
        door("doorL", "G", 30, 1, 30, 2), door("doorU", "G", 30, 4.2, 30, 5.2)};
    venue.relationships.clear();
    Imported store(venue);
    store.setExtent(0, 6.2);
    EXPECT_TRUE(store.result().summary.skipped.empty()) << store.result().summary.skipped.front().message;
    // From one shop to the other: back to the door near the west end and out again.
    const Route route = store.route(store.doorPoint("doorL"), store.doorPoint("doorU"));
    EXPECT_GT(route.metres, 45);
    EXPECT_LT(route.metres, 55);
    EXPECT_TRUE(std::any_of(route.points.begin(), route.points.end(),
        [](const auto& p) { return p.second.x > 3.5 && p.second.x < 6.5; }));
}

// Two floors, each a corridor with a stair at its west end and an escalator at its east
// end, and a shop by the escalator; the escalator runs up only.
Venue twoFloors(bool stairsRelationship)
{
    Venue venue;
    venue.levels = {level("F0", 0, rectangle(-4, 0, 44, 8)), level("F1", 1, rectangle(-4, 0, 44, 8))};
    venue.units.clear();
    venue.openings.clear();
    for (const std::string floor : {"0", "1"}) {
        const std::string l = "F" + floor;
        venue.units.push_back(unit("walk" + floor, "walkway", l, rectangle(0, 0, 40, 4)));
        venue.units.push_back(unit("stairs" + floor, "stairs", l, rectangle(-4, 0, 0, 4)));
        venue.units.push_back(unit("esc" + floor, "escalator", l, rectangle(40, 0, 44, 4)));
        venue.units.push_back(unit("shop" + floor, "room", l, rectangle(34, 4, 40, 8)));
        venue.openings.push_back(door("door" + floor, l, 36, 4, 38, 4));
    }
    venue.openings.push_back(door("front", "F0", 10, 0, 12, 0));
    const auto joined = [](const std::string& id, const std::string& from, const std::string& to, bool directed) {
        return feature(id, "relationship", nullptr,
            {{"category", from.substr(0, 3) == "esc" ? "escalator" : "stairs"},
                {"direction", directed ? "directed" : "undirected"},
                {"origin", {{"id", from}, {"feature_type", "unit"}}},
                {"destination", {{"id", to}, {"feature_type", "unit"}}}});
    };
    venue.relationships = {joined("up", "esc0", "esc1", true)};
    if (stairsRelationship)
        venue.relationships.push_back(joined("flight", "stairs0", "stairs1", false));
    return venue;
}

TEST(VenueWalkways, FloorsJoinByStairsBothWaysAndByAnEscalatorOneWay)
{
    for (const bool relationship : {true, false}) {
        SCOPED_TRACE(relationship ? "stairs named by a relationship" : "stairs found by their overlap");
        Imported store(twoFloors(relationship));
        store.setExtent(-4, 8);
        EXPECT_EQ(store.result().summary.shafts, 2);
        EXPECT_TRUE(store.result().summary.skipped.empty()) << store.result().summary.skipped.front().message;
        const Route up = store.route(store.doorPoint("door0"), store.doorPoint("door1"));
        const Route down = store.route(store.doorPoint("door1"), store.doorPoint("door0"));
        // Up by the escalator next to the shops; down by the stairs at the far end.
        const auto reachesX = [](const Route& route, double x0, double x1) {
            return std::any_of(route.points.begin(), route.points.end(),
                [&](const auto& p) { return p.second.x > x0 && p.second.x < x1; });
        };
        EXPECT_TRUE(reachesX(up, 40, 44));
        EXPECT_FALSE(reachesX(up, -4, 0));
        EXPECT_TRUE(reachesX(down, -4, 0));
        EXPECT_GT(down.metres, up.metres + 60);
    }
}

} // namespace
} // namespace plexa::authoring
