#include "BundleWriter.h"
#include "ImdfWriter.h"
#include "MapData/CMControlPoint.h"
#include "MapData/MapTypes.h"
#include "MapLoading.h"
#include "SampleStore.h"
#include "SampleStoreLayout.h"
#include "TestSupport.h"
#include "VenueImport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <numbers>

namespace plexa::authoring {
namespace {

// Degrees of a point given as fractions of the floor, through the corners a bundle's
// geolocation gives (linear in both directions, as the map view takes them).
struct Globe {
    double lat[4] = {};
    double lng[4] = {};

    explicit Globe(const CMapMetaData& map)
    {
        for (const auto& corner : map.coordinates()) {
            lat[corner->position()] = corner->latitude();
            lng[corner->position()] = corner->longitude();
        }
    }

    // Latitude and longitude.
    std::pair<double, double> degrees(double x, double y) const
    {
        return {lat[0] + x * (lat[1] - lat[0]) + y * (lat[2] - lat[0]), lng[0] + x * (lng[1] - lng[0]) + y * (lng[2] - lng[0])};
    }
};

// Metres between two nearby places.
double metresBetween(std::pair<double, double> a, std::pair<double, double> b)
{
    const double north = (a.first - b.first) * 111320;
    const double east = (a.second - b.second) * 111320 * std::cos(a.first * std::numbers::pi / 180);
    return std::hypot(north, east);
}

TEST(ImdfWriter, TheSampleStoreComesBackFromItsImdfArchiveWithItsFloorsSectionsAndPins)
{
    test::TempDir dir;
    SampleStoreOptions options;
    options.floors = 3;
    options.seed = 11;
    options.width = 1200;
    options.height = 900;
    std::string error;
    ASSERT_TRUE(writeSampleStore(dir / "store", options, {}, &error)) << error;
    const SampleStoreLayout layout(options.floors, options.seed, Size{1200, 900});
    ASSERT_TRUE(BundleWriter::writeFiles(dir / "venue", ImdfWriter::sampleStore(layout), false, &error)) << error;
    const auto imported = VenueImport::run(dir / "venue", dir / "imported", {}, {});
    ASSERT_EQ(imported.outcome, VenueImport::Outcome::Imported) << imported.error;
    EXPECT_TRUE(imported.summary.skipped.empty()) << imported.summary.skipped.front().message;

    const auto store = tool::loadMap(dir / "store");
    const auto venue = tool::loadMap(dir / "imported");
    ASSERT_TRUE(store.metaData && venue.metaData);
    const auto& storeFloors = store.metaData->floors();
    const auto& venueFloors = venue.metaData->floors();
    ASSERT_EQ(venueFloors.size(), storeFloors.size());
    std::ifstream idsFile(dir / "imported/imdf-ids.json");
    const auto ids = nlohmann::json::parse(idsFile);
    const Globe storeGlobe(*store.metaData), venueGlobe(*venue.metaData);
    for (size_t i = 0; i < storeFloors.size(); ++i) {
        SCOPED_TRACE(storeFloors[i]->name());
        EXPECT_EQ(venueFloors[i]->name(), storeFloors[i]->name());
        ASSERT_EQ(venueFloors[i]->sublocations().size(), storeFloors[i]->sublocations().size());
        // Each section's entrance, where its pin stands, is where the store has it.
        for (const auto& entrance : storeFloors[i]->sublocations()) {
            const auto& points = ids["openings"]["door-" + std::to_string(entrance->ident())]["controlPoints"];
            ASSERT_EQ(points.size(), 1u) << entrance->ident();
            const auto twin = std::find_if(venueFloors[i]->sublocations().begin(), venueFloors[i]->sublocations().end(),
                [&](const auto& p) { return p->ident() == points[0].get<int32_t>(); });
            ASSERT_NE(twin, venueFloors[i]->sublocations().end());
            EXPECT_LT(metresBetween(storeGlobe.degrees(entrance->x(), entrance->y()),
                          venueGlobe.degrees((*twin)->x(), (*twin)->y())),
                1.0)
                << "entrance " << entrance->ident();
        }
    }
}

} // namespace
} // namespace plexa::authoring
