/*
 * Tests the generator that writes a sample store bundle: a project.xml, a products.json, an
 * overview PNG per floor, and a folder of tiles per floor and zoom level, written either as a
 * folder or as a zip. Most tests write a store into a fresh temporary folder, parse its
 * project.xml back and check the result through the library's own readers, MapValidator, MapAudit
 * and MapBundle, so generated data is judged the way a host would load it. The helpers hold the
 * usual options, write a store and parse it. RecordingTilesProvider captures the tiles a bundle
 * would ask a host to fetch. The last tests run the command-line tool as a child process, and a
 * python3 zipfile script lists and reads the archive.
 */
#include "SampleStore.h"

#include "MapData/CMapMetadataParser.h"
#include "MapData/MapAudit.h"
#include "MapData/MapBundle.h"
#include "MapData/MapBundleTilesProvider.h"
#include "MapData/MapTypes.h"
#include "MapData/MapValidator.h"
#include "Platform/Graphics/Image.h"
#include "TestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>

namespace plexa {
namespace {

namespace fs = std::filesystem;
using authoring::SampleStoreOptions;
using authoring::SampleStoreProgress;
using authoring::writeSampleStore;

// A file that cannot be opened reads as an empty string, so a missing file fails the comparison
// instead of throwing.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every regular file below `root`, relative to it, sorted.
std::vector<std::string> filesBelow(const fs::path& root)
{
    std::vector<std::string> files;
    // Folders are walked but only files are kept, and relative paths use '/', which the tile test
    // relies on to tell tiles from top-level files.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), root).string());
    }
    // Sorting makes two listings comparable whatever order the directory iterator returns.
    std::sort(files.begin(), files.end());
    return files;
}

// Direct entries only, folders included, sorted; used to prove nothing new appeared next to the
// output.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Defaults to 2 floors, seed 1 and a 1024x768 floor.
SampleStoreOptions smallStore(int floors = 2, uint64_t seed = 1, int width = 1024, int height = 768)
{
    SampleStoreOptions options;
    options.floors = floors;
    options.seed = seed;
    options.width = width;
    options.height = height;
    return options;
}

// Writes a store and parses its project.xml.
std::shared_ptr<CMapMetaData> makeStore(const std::string& out, const SampleStoreOptions& options)
{
    std::string error;
    // On failure this reports and returns null, so callers stop at their ASSERT_TRUE(map).
    if (!writeSampleStore(out, options, {}, &error)) {
        ADD_FAILURE() << "writeSampleStore: " << error;
        return nullptr;
    }
    const auto parser = CMapMetadataParser::create();
    EXPECT_TRUE(parser->parseFile(out + "/project.xml"));
    return parser->mapMetaData();
}

// Records what the bundle asks a host to fetch.
class RecordingTilesProvider : public MapBundleTilesProvider {
public:
    // The store id and the final flag are ignored; only the tile key is recorded, so an empty list
    // means the bundle found every tile on disk.
    void loadTileForStoreMap(int32_t, int32_t level, float zoom, int32_t x, int32_t y, bool) override
    {
        requests.push_back(MapBundle::stringForFloor(level, zoom, x, y));
    }
    std::vector<std::string> requests;
};

// `name` becomes the test's parameter name in INSTANTIATE_TEST_SUITE_P.
struct ShapeCase {
    const char* name;
    int floors;
    int width;
    int height;
};

class SampleStoreShapes : public ::testing::TestWithParam<ShapeCase> {};

// The map must be routable and clean in every shape the options allow, not just the
// default one: unusual proportions squeeze the aisles and strips the layout is made of.
TEST_P(SampleStoreShapes, MakesAValidMapWithALinkedWalkway)
{
    const ShapeCase& c = GetParam();
    test::TempDir dir;
    const auto map = makeStore(dir / "store", smallStore(c.floors, 7, c.width, c.height));
    ASSERT_TRUE(map);

    EXPECT_EQ(map->version(), 2.0f);
    EXPECT_GT(map->storeID(), 0);
    EXPECT_EQ(map->coordinates().size(), 4u);
    EXPECT_TRUE(MapValidator(map).validate());
    for (const MapProblem& problem : MapAudit(map).problems())
        ADD_FAILURE() << problem.message;

    // Floors come back in order and numbered 1, 2, … with no gaps.
    ASSERT_EQ(map->floors().size(), size_t(c.floors));
    std::set<int32_t> sublocations;
    for (size_t i = 0; i < map->floors().size(); ++i) {
        const CMFloor& floor = *map->floors()[i];
        const int32_t level = int32_t(i) + 1;
        SCOPED_TRACE("floor " + std::to_string(level));
        EXPECT_EQ(floor.level(), level);
        EXPECT_EQ(floor.background(), "level_" + std::to_string(level) + ".png");
        EXPECT_EQ(floor.mapSize(), (Size{double(c.width), double(c.height)}));
        // Only the ground floor has the store's single entrance and exit.
        EXPECT_EQ(floor.entrances().size(), level == 1 ? 1u : 0u);
        EXPECT_EQ(floor.exits().size(), level == 1 ? 1u : 0u);
        EXPECT_GE(floor.sublocations().size(), 4u);
        // Each section entrance has exactly one polygon; the loop below pairs them by sub-location
        // id.
        EXPECT_EQ(floor.polygons().size(), floor.sublocations().size());

        // Along the aisles a point every 5 metres (6.5 floor units) at most.
        const double longestStretch = 0.065 * std::min({c.width, c.height, 3072});
        for (const auto& point : floor.controlPoints()) {
            // Section entrances are only checked from the walkway's side, in the polygon loop
            // below.
            if (point->pointType() == MPointTypeSubLocEntrance)
                continue;
            // Walkway links run both ways; a section entrance is listed by the walkway only.
            for (int32_t id : point->siblings()) {
                const auto other = floor.controlPointWithId(id);
                ASSERT_TRUE(other) << point->ident() << " lists " << id;
                if (other->pointType() == MPointTypeSubLocEntrance)
                    continue;
                const auto& back = other->siblings();
                EXPECT_NE(std::find(back.begin(), back.end(), point->ident()), back.end())
                    << point->ident() << " lists " << id << " but not the other way";
                // Links that touch stairs are exempt from the length limit.
                if (point->pointType() != MPointTypeStairs && other->pointType() != MPointTypeStairs) {
                    EXPECT_LE(std::hypot((point->x() - other->x()) * c.width, (point->y() - other->y()) * c.height),
                        longestStretch + 0.5)
                        << point->ident() << " to " << id;
                }
            }
        }

        // One entrance per section polygon, beside the walkway point that lists it.
        for (const auto& polygon : floor.polygons()) {
            ASSERT_EQ(polygon->subLocIDs().size(), 1u);
            const int32_t sublocation = polygon->subLocIDs()[0];
            // The set spans all floors, so a sub-location id reused on another floor also fails.
            EXPECT_TRUE(sublocations.insert(sublocation).second) << "sub-location " << sublocation << " twice";
            std::vector<std::shared_ptr<CMControlPoint>> entrances;
            for (const auto& entrance : floor.sublocations()) {
                if (entrance->subLocIDs() == polygon->subLocIDs())
                    entrances.push_back(entrance);
            }
            ASSERT_EQ(entrances.size(), 1u) << "sub-location " << sublocation;
            const auto& entrance = *entrances[0];
            EXPECT_EQ(entrance.locIDs(), polygon->locIDs());
            EXPECT_EQ(entrance.mapLocIDs().size(), 1u);
            // The box starts inverted so the first vertex sets it; this holds because coordinates
            // lie within 0…1.
            float minX = 1, maxX = 0, minY = 1, maxY = 0;
            for (const auto& vertex : polygon->pointsArray()) {
                minX = std::min(minX, vertex->x());
                maxX = std::max(maxX, vertex->x());
                minY = std::min(minY, vertex->y());
                maxY = std::max(maxY, vertex->y());
            }
            // A bounding-box test, not point-in-polygon: enough to catch an entrance placed at the
            // wrong section.
            EXPECT_TRUE(entrance.x() >= minX && entrance.x() <= maxX && entrance.y() >= minY && entrance.y() <= maxY)
                << "entrance " << entrance.ident() << " lies outside its section";
            int listedBy = 0;
            for (const auto& point : floor.controlPoints()) {
                const auto& siblings = point->siblings();
                if (std::find(siblings.begin(), siblings.end(), entrance.ident()) == siblings.end())
                    continue;
                ++listedBy;
                const double dx = (point->x() - entrance.x()) * c.width;
                const double dy = (point->y() - entrance.y()) * c.height;
                // E.g. 768 pixels on the short side allows up to 46.08 pixels between entrance and
                // walkway point.
                EXPECT_LT(std::hypot(dx, dy), 0.06 * std::min(c.width, c.height))
                    << "walkway point " << point->ident() << " is far from entrance " << entrance.ident();
            }
            EXPECT_EQ(listedBy, 1) << "entrance " << entrance.ident();
        }

        // Stairs lead to the stairs of the floors next to this one, and only there.
        ASSERT_EQ(floor.stairs().size(), c.floors > 1 ? 1u : 0u);
        for (const auto& stairs : floor.stairs()) {
            EXPECT_FALSE(stairs->siblings().empty());
            std::vector<int32_t> expected;
            // For the first floor i - 1 wraps to the largest size_t and fails the bound, so only
            // the floor above is expected; a middle floor expects below, then above.
            for (size_t j : {i - 1, i + 1}) {
                if (j < map->floors().size())
                    expected.push_back(map->floors()[j]->stairs().at(0)->ident());
            }
            EXPECT_EQ(stairs->counterParts(), expected);
        }
    }
}

// Besides the default shape: a single floor with no stairs, a tall narrow three-floor store, the
// 256x256 minimum and a wide, shallow store.
INSTANTIATE_TEST_SUITE_P(Shapes, SampleStoreShapes,
    ::testing::Values(ShapeCase{"OneFloor", 1, 1024, 768}, ShapeCase{"ThreeFloorsTall", 3, 600, 1400},
        ShapeCase{"Smallest", 2, 256, 256}, ShapeCase{"Wide", 2, 2400, 300}),
    [](const auto& info) { return std::string(info.param.name); });

// The tiles are checked through MapBundle, the reader that will look for them: it must
// find every tile its grid needs and not a single one missing.
TEST(SampleStore, WritesEveryTileOfEveryZoomLevel)
{
    test::TempDir dir;
    const std::string out = dir / "store";
    // 1100x1030 are not multiples of 256, so the right and bottom tiles of each level are partial.
    const SampleStoreOptions options = smallStore(2, 3, 1100, 1030);
    std::vector<SampleStoreProgress> reports;
    std::string error;
    ASSERT_TRUE(writeSampleStore(out, options, [&](const SampleStoreProgress& p) { reports.push_back(p); }, &error))
        << error;
    const auto parser = CMapMetadataParser::create();
    ASSERT_TRUE(parser->parseFile(out + "/project.xml"));
    const auto map = parser->mapMetaData();
    // Height 1030 gives the levels 4, 2 and 1.
    ASSERT_EQ(map->floors()[0]->availableZoomLevels(), (std::vector<float>{4, 2, 1}));

    MapBundle bundle(map, out, false);
    const auto provider = std::make_shared<RecordingTilesProvider>();
    bundle.setTilesProvider(provider);
    bundle.requestAllMissingTiles();
    EXPECT_EQ(provider->requests, std::vector<std::string>{});

    std::set<std::string> gridFiles;
    bundle.forEachGridTile([&](int32_t level, float zoom, int32_t x, int32_t y) {
        const std::string path = bundle.fullPathForFloor(level, zoom, x, y);
        gridFiles.insert(fs::relative(path, out).string());
        // Edge tiles stop where the scaled floor does.
        const int width = int(options.width / zoom), height = int(options.height / zoom);
        const auto size = Image::pngDimensions(readFile(path));
        ASSERT_TRUE(size) << path;
        EXPECT_EQ(*size, std::make_pair(std::min(256, width - 256 * x), std::min(256, height - 256 * y))) << path;
    });
    // 1100x1030: level 1 is 5x5 tiles, level 2 (550x515) 3x3, level 4 (275x257) 2x2.
    EXPECT_EQ(gridFiles.size(), 2u * (25 + 9 + 4));

    std::set<std::string> written;
    for (const std::string& file : filesBelow(out)) {
        // Only paths with a folder in them are tiles; project.xml, products.json and level_N.png
        // sit at the top.
        if (file.find('/') != std::string::npos)
            written.insert(file);
    }
    EXPECT_EQ(written, gridFiles) << "tile files the grid does not need, or missing ones";

    for (const auto& floor : map->floors()) {
        const auto overview = bundle.imageForFloor(floor->level());
        ASSERT_TRUE(overview);
        // The overview has the coarsest level's size: 1100/4 = 275 and 1030/4 = 257.5, truncated
        // to 257.
        EXPECT_EQ(overview->pixelWidth(), 275);
        EXPECT_EQ(overview->pixelHeight(), 257);
    }

    ASSERT_FALSE(reports.empty());
    // The last report covers all 76 tiles of both floors, and written equals total.
    EXPECT_EQ(reports.back().tilesWritten, gridFiles.size());
    EXPECT_EQ(reports.back().tilesTotal, gridFiles.size());
    EXPECT_EQ(reports.front().floor, 1);
    EXPECT_EQ(reports.back().floor, 2);
    // With a strict `<` comparison, is_sorted only requires the counts never to decrease; repeated
    // counts pass.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
        [](const auto& a, const auto& b) { return a.tilesWritten < b.tilesWritten; }));
}

// A plan, not a blank: walls, section colours and floor all show in a tile's pixels.
TEST(SampleStore, TilesShowTheStorePlan)
{
    test::TempDir dir;
    const std::string out = dir / "store";
    ASSERT_TRUE(makeStore(out, smallStore()));
    const auto overview = Image::imageWithContentsOfFile(out + "/level_1.png");
    ASSERT_TRUE(overview);
    std::set<uint32_t> colours(overview->pixels().begin(), overview->pixels().end());
    // More than 50 distinct pixel values rules out a flat or blank image.
    EXPECT_GT(colours.size(), 50u);
    // The wall runs round the floor 2% in from the edge, dark against the light ground.
    const Color ground = overview->colorAt(1, overview->pixelHeight() / 2);
    const Color wall = overview->colorAt(overview->pixelWidth() / 2, int(0.025 * overview->pixelHeight()));
    EXPECT_GT(ground.red + ground.green + ground.blue, 2.4);
    EXPECT_LT(wall.red + wall.green + wall.blue, 1.2);


    // Every level is drawn at its own scale and place: the top and bottom walls show at
    // the rows they should in the first and last row of tiles.
    const double unit = 768 / 100.0;
    for (const char* zoomName : {"1.0", "2.0"}) {
        SCOPED_TRACE(zoomName);
        const double zoom = std::stod(zoomName);
        // Zoom 1 has 768/256 = 3 rows, so the last is 2; zoom 2 has 384 rows of pixels, ceil(1.5)
        // = 2 rows, so the last is 1.
        const int lastRow = int(std::ceil(int(768 / zoom) / 256.0)) - 1;
        const std::string folder = out + "/level_1/" + zoomName + "/";
        // Tile names are column_row; column 1 with x = 128 samples the middle of the 1024-wide
        // floor at zoom 1.
        const auto top = Image::imageWithContentsOfFile(folder + "1_0.png");
        const auto bottom = Image::imageWithContentsOfFile(folder + "1_" + std::to_string(lastRow) + ".png");
        ASSERT_TRUE(top && bottom);
        auto brightness = [](const Image& image, double y) {
            const Color c = image.colorAt(128, int(y));
            return c.red + c.green + c.blue;
        };
        // At zoom 1 these are rows 7, 18 and 24: ground outside, the wall, then a section inside.
        EXPECT_GT(brightness(*top, 1.0 * unit / zoom), 2.4);
        EXPECT_LT(brightness(*top, 2.4 * unit / zoom), 1.2);
        EXPECT_GT(brightness(*top, 3.2 * unit / zoom), 1.5); // a section, lighter than the wall
        // At zoom 1, (768 - 18.43) - 512 gives row 237 of the last tile; at zoom 2, 374.78 - 256
        // gives row 118.
        const double bottomWall = (768 - 2.4 * unit) / zoom - 256 * lastRow;
        EXPECT_LT(brightness(*bottom, bottomWall), 1.2);
        // 1.4 units further down lies the ground outside the wall.
        EXPECT_GT(brightness(*bottom, bottomWall + 1.4 * unit / zoom), 2.4);
    }
}

TEST(SampleStore, SameSeedSameBytesOtherSeedOtherStore)
{
    test::TempDir dir;
    ASSERT_TRUE(makeStore(dir / "a", smallStore(2, 42)));
    ASSERT_TRUE(makeStore(dir / "b", smallStore(2, 42)));
    ASSERT_TRUE(makeStore(dir / "c", smallStore(2, 43)));

    const auto files = filesBelow(dir.path() / "a");
    ASSERT_EQ(files, filesBelow(dir.path() / "b"));
    for (const std::string& file : files)
        EXPECT_EQ(readFile(dir.path() / "a" / file), readFile(dir.path() / "b" / file)) << file;

    // Another seed gives the same file names, since the tile grid depends only on size and floors,
    // but different plans and products.
    EXPECT_EQ(filesBelow(dir.path() / "c"), files);
    EXPECT_NE(readFile(dir.path() / "c/project.xml"), readFile(dir.path() / "a/project.xml"));
    EXPECT_NE(readFile(dir.path() / "c/products.json"), readFile(dir.path() / "a/products.json"));
    EXPECT_NE(readFile(dir.path() / "c/level_1.png"), readFile(dir.path() / "a/level_1.png"));
}

TEST(SampleStore, ProductsNameRealSectionEntrances)
{
    test::TempDir dir;
    const std::string out = dir / "store";
    const auto map = makeStore(out, smallStore());
    ASSERT_TRUE(map);
    MapBundle bundle(map, out, false);

    // The file is an object holding only a "products" array.
    const auto json = nlohmann::json::parse(readFile(out + "/products.json"));
    ASSERT_TRUE(json.is_object());
    ASSERT_EQ(json.size(), 1u);
    const auto& products = json.at("products");
    ASSERT_TRUE(products.is_array());
    EXPECT_GE(products.size(), 180u);
    EXPECT_LE(products.size(), 250u);

    std::set<std::string> names;
    std::map<int, std::string> titles;
    int inTwoSections = 0;
    int expectedId = 1;
    for (const auto& product : products) {
        SCOPED_TRACE(product.dump());
        ASSERT_EQ(product.size(), 4u);
        // Ids run 1, 2, 3, … in list order.
        EXPECT_EQ(product.at("id"), expectedId++);
        ASSERT_TRUE(product.at("name").is_string());
        EXPECT_FALSE(product["name"].get<std::string>().empty());
        // Product names are unique across the whole list.
        EXPECT_TRUE(names.insert(product["name"]).second) << "name used twice";
        EXPECT_EQ(product.at("checked"), false);
        const auto& sections = product.at("sections");
        ASSERT_TRUE(sections.is_array());
        ASSERT_GE(sections.size(), 1u);
        ASSERT_LE(sections.size(), 2u);
        if (sections.size() == 2) {
            ++inTwoSections;
            EXPECT_NE(sections[0]["sublocation"], sections[1]["sublocation"]);
        }
        for (const auto& section : sections) {
            ASSERT_EQ(section.size(), 4u);
            const int sublocation = section.at("sublocation");
            const int location = section.at("location");
            const int maplocation = section.at("maplocation");
            const std::string title = section.at("title");
            const auto entrance = bundle.entranceControlPointForSubLocationId(sublocation);
            ASSERT_TRUE(entrance) << "no entrance for sub-location " << sublocation;
            EXPECT_EQ(entrance->pointType(), MPointTypeSubLocEntrance);
            EXPECT_EQ(entrance->locIDs(), std::vector<int32_t>{location});
            EXPECT_EQ(entrance->mapLocIDs(), std::vector<int32_t>{maplocation});
            EXPECT_FALSE(title.empty());
            // emplace keeps the first title seen for a sub-location, so a later different title
            // shows as a mismatch.
            const auto [known, fresh] = titles.emplace(sublocation, title);
            EXPECT_EQ(known->second, title) << "sub-location " << sublocation << " has two titles";
        }
    }
    EXPECT_TRUE(names.count("Whole Milk"));
    EXPECT_GT(inTwoSections, 5);
    // Between 6 and just under half of the products sit in two sections.
    EXPECT_LT(inTwoSections, int(products.size()) / 2);
}

// Runs `command`, returning its exit code and standard output.
std::pair<int, std::string> run(const std::string& command)
{
    const test::CommandResult result = test::runCommand(command);
    return {result.exitCode, result.out};
}

TEST(SampleStore, ZipHoldsTheBundleFiles)
{
    test::TempDir dir;
    SampleStoreOptions options = smallStore();
    // The folder, written with the same options, is what the archive is compared with.
    ASSERT_TRUE(makeStore(dir / "folder", options));
    options.zip = true;
    std::string error;
    ASSERT_TRUE(writeSampleStore(dir / "store.zip", options, {}, &error)) << error;
    // Only the folder and the archive remain, so no temporary files were left beside it.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder", "store.zip"})) << "left something behind";

    // testzip returns None when every member's CRC matches; the names are printed sorted, one per
    // line, ending in a newline like `expected` below.
    const auto [code, listing] = run("python3 -c 'import sys, zipfile\n"
                                     "z = zipfile.ZipFile(sys.argv[1])\n"
                                     "assert z.testzip() is None\n"
                                     "print(\"\\n\".join(sorted(z.namelist())))' "
        + dir / "store.zip");
    ASSERT_EQ(code, 0);
    std::string expected;
    for (const std::string& file : filesBelow(dir.path() / "folder"))
        expected += file + "\n";
    EXPECT_EQ(listing, expected);

    // The archive's project.xml is the one the folder has.
    const auto [readCode, xml] = run("python3 -c 'import sys, zipfile\n"
                                     "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(\"project.xml\").decode())' "
        + dir / "store.zip");
    ASSERT_EQ(readCode, 0);
    EXPECT_EQ(xml, readFile(dir.path() / "folder/project.xml"));
}

TEST(SampleStore, NeverOverwritesAndLeavesNothingBehindOnFailure)
{
    struct Case {
        const char* name;
        const char* out;
        bool zip;
        bool written;
    };
    // Only an empty folder and a new name with a trailing slash may be written; "dot" names
    // full/., a folder that is not empty.
    const Case cases[] = {
        {"non-empty folder", "full", false, false},
        {"file", "file.txt", false, false},
        {"file as archive", "file.txt", true, false},
        {"empty folder as archive", "empty", true, false},
        {"missing parent", "missing/store", false, false},
        {"dot", ".", false, false},
        {"empty folder", "empty", false, true},
        {"new name with a slash", "new/", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // Every case starts from a fresh folder with a non-empty folder, a file and an empty
        // folder in it.
        dir.write("full/keep.txt", "mine");
        dir.write("file.txt", "also mine");
        fs::create_directory(dir.path() / "empty");
        const auto before = namesIn(dir.path());

        SampleStoreOptions options = smallStore(1, 1, 256, 256);
        options.zip = c.zip;
        std::string error;
        const std::string out = c.out == std::string(".") ? dir / "full/." : dir / c.out;
        EXPECT_EQ(writeSampleStore(out, options, {}, &error), c.written);
        EXPECT_EQ(readFile(dir.path() / "full/keep.txt"), "mine");
        EXPECT_EQ(readFile(dir.path() / "file.txt"), "also mine");
        if (c.written) {
            EXPECT_TRUE(fs::exists(dir.path() / c.out / "project.xml"));
            continue;
        }
        EXPECT_FALSE(error.empty());
        // The error must be a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // A refused write neither creates, removes nor changes anything at the top level, in full/
        // or in empty/.
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_EQ(namesIn(dir.path() / "full"), std::vector<std::string>{"keep.txt"});
        EXPECT_TRUE(fs::is_empty(dir.path() / "empty"));
    }
}

TEST(SampleStore, RefusesOptionsOutsideTheLimits)
{
    // Zero floors, one floor too many, width 255 (256 is accepted by the Smallest shape), a side
    // one over the maximum, and a negative width.
    const SampleStoreOptions bad[] = {smallStore(0), smallStore(SampleStoreOptions::kMaxFloors + 1),
        smallStore(1, 1, 255, 768), smallStore(1, 1, 1024, SampleStoreOptions::kMaxSide + 1),
        smallStore(1, 1, -1024, 768)};
    for (const SampleStoreOptions& options : bad) {
        SCOPED_TRACE(std::to_string(options.floors) + " floors of " + std::to_string(options.width) + "x"
            + std::to_string(options.height));
        test::TempDir dir;
        std::string error;
        // Each option set is refused both by the standalone check and by the writer, and the
        // writer touches nothing on disk.
        EXPECT_FALSE(authoring::sampleStoreOptionsProblem(options).empty());
        EXPECT_FALSE(writeSampleStore(dir / "store", options, {}, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

struct ToolRun {
    // -1 stays only if no exit code was set.
    int exitCode = -1;
    std::string err;
};

ToolRun makeSample(const std::string& args)
{
    test::TempDir logs;
    // In a sanitizer build the tool inherits the suppressions the tests run with; the
    // list of those used would otherwise end up on its quiet stderr.
    const std::string quietSuppressions = "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" ";
    const auto [code, out]
        = run(quietSuppressions + PLEXA_TOOL_PATH + " make-sample " + args + " 2>" + logs / "err");
    return {code, readFile(logs.path() / "err")};
}

TEST(PlexaMakeSample, WritesTheBundleQuietlyWhenNotOnATerminal)
{
    test::TempDir dir;
    // --size takes WIDTHxHEIGHT.
    const ToolRun run = makeSample(dir / "store" + " --floors 3 --seed 9 --size 512x600");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Nothing at all may reach stderr on success.
    EXPECT_EQ(run.err, "");
    const auto map = test::parseMap(readFile(dir.path() / "store/project.xml"));
    ASSERT_EQ(map->floors().size(), 3u);
    EXPECT_EQ(map->floors()[2]->mapSize(), (Size{512, 600}));

    // The library call with the same options writes the same files.
    SampleStoreOptions options = smallStore(3, 9, 512, 600);
    ASSERT_TRUE(makeStore(dir / "direct", options));
    EXPECT_EQ(readFile(dir.path() / "store/project.xml"), readFile(dir.path() / "direct/project.xml"));
    EXPECT_EQ(readFile(dir.path() / "store/level_3.png"), readFile(dir.path() / "direct/level_3.png"));
}

TEST(PlexaMakeSample, ExplainsBadArgumentsAndUnwritableOutput)
{
    test::TempDir dir;
    dir.write("taken/file", "x");
    const std::string out = dir / "store";
    // 64 is the usual usage-error code, for bad or missing arguments; 2 is for an output that
    // cannot be written.
    const struct {
        std::string args;
        int exitCode;
    } cases[] = {
        {"", 64},
        {out + " --floors", 64},
        {out + " --floors 0", 64},
        {out + " --floors two", 64},
        {out + " --seed -1", 64},
        {out + " --size 4096", 64},
        {out + " --size 100x100", 64},
        {out + " --size 4096x3072x2", 64},
        {out + " --colour red", 64},
        {out + " " + out + "2", 64},
        {dir / "taken", 2},
        {dir / "missing/store", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = makeSample(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // rfind at position 0 returns 0 only when the message starts with the tool's prefix.
        EXPECT_EQ(run.err.rfind("plexa make-sample: ", 0), 0u) << run.err;
    }
    // No case may create the output, and the taken folder keeps its file.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
}

} // namespace
} // namespace plexa
