#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

// Small IMDF venues written by the tests, laid out in metres.

namespace plexa::authoring::imdf_fixture {

using json = nlohmann::json;

// Metres east and north of a corner near Berlin, as [longitude, latitude].
inline json at(double east, double north)
{
    constexpr double lat0 = 52.5, lon0 = 13.4, metres = 111320;
    return json::array({lon0 + east / (metres * std::cos(lat0 * std::numbers::pi / 180)), lat0 + north / metres});
}

// A rectangle in metres, wound counter-clockwise as GeoJSON writes outer rings.
inline json rectangle(double x0, double y0, double x1, double y1)
{
    return {{"type", "Polygon"}, {"coordinates", {{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1), at(x0, y0)}}}};
}

inline json feature(const std::string& id, const std::string& type, json geometry, json properties)
{
    return {{"id", id}, {"type", "Feature"}, {"feature_type", type}, {"geometry", std::move(geometry)},
        {"properties", std::move(properties)}};
}

inline json collection(std::vector<json> features)
{
    return {{"type", "FeatureCollection"}, {"features", std::move(features)}};
}

// Two storeys: on each a 40 x 10 m walkway with a 10 x 10 m shop north of it and a door
// between; the shop downstairs is occupied, stairs join the floors.
struct Venue {
    json manifest = {{"version", "1.0.0"}, {"language", "ru"}};
    std::vector<json> levels {
        feature("L0", "level", rectangle(0, 0, 40, 20),
            {{"ordinal", 0}, {"name", {{"en", "Ground"}, {"ru", "Первый этаж"}}}, {"short_name", {{"en", "G"}, {"ru", "1"}}}}),
        feature("L1", "level", rectangle(0, 0, 40, 20),
            {{"ordinal", 1}, {"name", {{"de", "Oben"}}}, {"short_name", {{"de", "O"}}}, {"outdoor", "no"}}),
    };
    std::vector<json> units {
        feature("walk0", "unit", rectangle(0, 0, 40, 10), {{"category", "walkway"}, {"level_id", "L0"}}),
        feature("shop0", "unit", rectangle(0, 10, 10, 20),
            {{"category", "room"}, {"level_id", "L0"}, {"name", {{"en", "Bakery"}, {"ru", "Пекарня"}}},
                {"display_point", {{"type", "Point"}, {"coordinates", at(5, 15)}}}}),
        feature("walk1", "unit", rectangle(0, 0, 40, 10), {{"category", "walkway"}, {"level_id", "L1"}}),
        feature("stairs0", "unit", rectangle(30, 10, 40, 20), {{"category", "stairs"}, {"level_id", "L0"}}),
    };
    std::vector<json> openings {feature("door0", "opening",
        {{"type", "LineString"}, {"coordinates", {at(4, 10), at(6, 10)}}},
        {{"category", "pedestrian"}, {"level_id", "L0"}})};
    std::vector<json> anchors {
        feature("a0", "anchor", {{"type", "Point"}, {"coordinates", at(5, 15)}}, {{"unit_id", "shop0"}})};
    std::vector<json> occupants {feature("o0", "occupant", nullptr,
        {{"name", {{"en", "Kaiser's"}}}, {"category", "bakery"}, {"anchor_id", "a0"}})};
    std::vector<json> fixtures;
    std::vector<json> relationships {feature("r0", "relationship", nullptr,
        {{"category", "stairs"}, {"direction", "undirected"}, {"origin", {{"id", "stairs0"}, {"feature_type", "unit"}}},
            {"destination", {{"id", "walk1"}, {"feature_type", "unit"}}}})};

    // The archive's files in `folder`.
    void write(const test::TempDir& dir, const std::string& folder) const
    {
        dir.write(folder + "/manifest.json", manifest.dump());
        dir.write(folder + "/level.geojson", collection(levels).dump());
        dir.write(folder + "/unit.geojson", collection(units).dump());
        dir.write(folder + "/opening.geojson", collection(openings).dump());
        dir.write(folder + "/anchor.geojson", collection(anchors).dump());
        dir.write(folder + "/occupant.geojson", collection(occupants).dump());
        dir.write(folder + "/relationship.geojson", collection(relationships).dump());
        dir.write(folder + "/fixture.geojson", collection(fixtures).dump());
    }
};

// The archive zipped: its files at the top, or inside one folder.
inline std::string zipped(const test::TempDir& dir, const std::string& folder, bool inFolder)
{
    const std::string archive = dir / (folder + (inFolder ? "-nested.zip" : ".zip"));
    const std::string command = inFolder ? "cd '" + dir.path().string() + "' && zip -qr '" + archive + "' '" + folder + "'"
                                         : "cd '" + (dir / folder) + "' && zip -qr '" + archive + "' .";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return archive;
}

} // namespace plexa::authoring::imdf_fixture
