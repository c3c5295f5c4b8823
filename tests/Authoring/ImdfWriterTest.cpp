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
    // Aisles at least 1.5 m wide, as real stores have: narrower ones leave no room to
    // keep off the shelves, and a stair boxed in by sections no way up.
    options.width = 2048;
    options.height = 1536;
    std::string error;
    ASSERT_TRUE(writeSampleStore(dir / "store", options, {}, &error)) << error;
    const SampleStoreLayout layout(options.floors, options.seed, Size{2048, 1536});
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

// Walking metres of a shopping route `plexa shop` finds: the lengths of its steps on
// each floor, at `pixelsPerMetre`.
double shoppingMetres(const std::string& bundle, const std::string& list, int start, int end, double pixelsPerMetre)
{
    const auto run = test::runCommand(std::string(PLEXA_TOOL_PATH) + " shop " + bundle + " --list " + list + " --start "
        + std::to_string(start) + " --end " + std::to_string(end) + " --json");
    EXPECT_EQ(run.exitCode, 0) << bundle;
    if (run.exitCode != 0)
        return 0;
    const auto map = tool::loadMap(bundle);
    const Size size = map.metaData->floors()[0]->mapSize();
    const auto route = nlohmann::json::parse(run.out)["route"];
    double metres = 0;
    for (size_t i = 1; i < route.size(); ++i) {
        if (route[i]["floor"] != route[i - 1]["floor"])
            continue;
        const double dx = (route[i]["x"].get<double>() - route[i - 1]["x"].get<double>()) * size.width;
        const double dy = (route[i]["y"].get<double>() - route[i - 1]["y"].get<double>()) * size.height;
        metres += std::hypot(dx, dy) / pixelsPerMetre;
    }
    return metres;
}

TEST(ImdfWriter, ShoppingRoutesThroughTheImportedSampleStoreAreAsShortAsItsOwn)
{
    test::TempDir dir;
    SampleStoreOptions options; // the default store
    std::string error;
    ASSERT_TRUE(writeSampleStore(dir / "store", options, {}, &error)) << error;
    const SampleStoreLayout layout(options.floors, options.seed, Size{double(options.width), double(options.height)});
    ASSERT_TRUE(BundleWriter::writeFiles(dir / "venue", ImdfWriter::sampleStore(layout), false, &error)) << error;
    const auto imported = VenueImport::run(dir / "venue", dir / "imported", {}, {});
    ASSERT_EQ(imported.outcome, VenueImport::Outcome::Imported) << imported.error;
    EXPECT_TRUE(imported.summary.skipped.empty()) << imported.summary.skipped.front().message;

    std::ifstream productsFile(dir / "store/products.json"), idsFile(dir / "imported/imdf-ids.json");
    const auto products = nlohmann::json::parse(productsFile)["products"];
    const auto ids = nlohmann::json::parse(idsFile);
    // The store's own entrance and exit, and the walkway points at the same doors.
    int entrance = 0, exit = 0;
    for (const auto& point : layout.floors()[0].controlPoints) {
        if (point.entrance)
            entrance = point.id;
        if (point.exit)
            exit = point.id;
    }
    const int venueEntrance = ids["openings"]["entrance-1"]["walkwayPoint"], venueExit = ids["openings"]["exit-1"]["walkwayPoint"];
    for (const size_t count : {size_t(10), size_t(40)}) {
        SCOPED_TRACE(count);
        // Every fourth product, the same list in each bundle's own ids.
        nlohmann::json own = nlohmann::json::array(), theirs = nlohmann::json::array();
        for (size_t i = 0; i < products.size() && own.size() < count; i += 4) {
            own.push_back(products[i]);
            nlohmann::json product = products[i];
            for (auto& section : product["sections"]) {
                const auto& numbers = ids["units"]["section-" + std::to_string(section["sublocation"].get<int>())]["section"];
                section["sublocation"] = numbers["sublocid"];
                section["location"] = numbers["locid"];
                section["maplocation"] = numbers["mapid"];
            }
            theirs.push_back(product);
        }
        dir.write("own.json", nlohmann::json{{"products", own}}.dump());
        dir.write("theirs.json", nlohmann::json{{"products", theirs}}.dump());
        const double storeMetres = shoppingMetres(dir / "store", dir / "own.json", entrance, exit, 40);
        const double venueMetres
            = shoppingMetres(dir / "imported", dir / "theirs.json", venueEntrance, venueExit, imported.pixelsPerMetre);
        // The import walks the open floor where the store's own graph keeps to the aisles'
        // middles, so its routes may be shorter, never much longer.
        EXPECT_GT(storeMetres, 100);
        EXPECT_LE(venueMetres, storeMetres * 1.1) << venueMetres << " m against the store's " << storeMetres << " m";
        EXPECT_GE(venueMetres, storeMetres * 0.75) << venueMetres << " m against the store's " << storeMetres << " m";
    }
}

} // namespace
} // namespace plexa::authoring
