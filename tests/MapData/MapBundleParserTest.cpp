/*
 * Tests MapBundleParser on its two inputs: plain folders opened with initWithPath, and zip
 * archives opened with initWithPathToArchive, which extract into a caches directory named by the
 * PLEXA_CACHE_DIR environment variable. The folder tests check which root is chosen, that maps
 * with a negative store ID skip validation, and that relative paths become absolute, so a later
 * change of the current folder does not matter. The archive tests use a fixture that points the
 * variable at a fresh folder in SetUp and restores it in TearDown. They check how the extraction
 * folder is named, reused and suffixed, and that recycling deletes only the extracted root.
 */
#include "MapData/MapBundleParser.h"
#include "Platform/Graphics/Image.h"

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace plexa {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// A map the validator accepts, with `storeID`.
std::string validMap(int storeID)
{
    // Two points on floor 1, each naming the other as a sibling. The store ID is spliced in as
    // text, so -1 gives the dummy map that ValidatesEveryMapButDummies expects to skip validation.
    return test::mapXml("<storeid>" + std::to_string(storeID) + R"(</storeid>
        <floors><floor level="1"><control-points>
          <point id="1" x="0.1" y="0.1" type="normal"><siblings><sibling id="2"/></siblings></point>
          <point id="2" x="0.2" y="0.2" type="normal"><siblings><sibling id="1"/></siblings></point>
        </control-points></floor></floors>)");
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed and the range empty, so it reads as an empty string
    // and the comparison fails rather than throwing.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Zips the contents of `folder` into `archive` with the zip tool.
void zipFolder(const std::string& folder, const std::string& archive)
{
    // zip updates an existing archive in place, so without this removal, entries from an earlier
    // zip of the same name would stay in the archive.
    fs::remove(archive);
    // The cd makes entries relative to the folder, so project.xml sits at the archive's top. It
    // also means the archive path must be absolute; every caller passes a path below sources_.
    const std::string command = "cd '" + folder + "' && zip -qr '" + archive + "' .";
    // ASSERT in a void helper returns only from this helper; the calling test carries on with a
    // missing archive.
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Points the caches directory at a fresh temporary folder for one test.
class MapBundleParserArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps any value the process already had, so that TearDown can put it back for later
        // tests.
        if (const char* old = std::getenv("PLEXA_CACHE_DIR"))
            saved_ = old;
        // caches() lies inside dir_, which is fresh for each test, so the extraction folders of
        // different tests never meet.
        setenv("PLEXA_CACHE_DIR", caches().c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            setenv("PLEXA_CACHE_DIR", saved_->c_str(), 1);
        else
            unsetenv("PLEXA_CACHE_DIR");
    }

    // The caches directory sits one level down so that a test can see its parent too.
    std::string caches() const { return dir_ / "home/caches"; }

    // Holds the caches directory; it is separate from sources_ so that deleting an extracted root
    // can be checked against an archive that must survive.
    test::TempDir dir_;
    test::TempDir sources_;

private:
    // Empty when the variable was unset before the test; TearDown then unsets it instead of
    // writing an empty value.
    std::optional<std::string> saved_;
};

TEST(MapBundleParserFolder, ChoosesTheRoot)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* root; // below the folder
        // A project.xml under default/ is written with store 2 and any other with store 1 (see the
        // write below), so the parsed ID shows which file was read.
        int storeID; // of the parsed bundle; 0: no bundle
    };
    const Case cases[] = {
        {"project.xml at the top", {"project.xml"}, "", 1},
        {"project.xml only in default", {"default/project.xml"}, "/default", 2},
        {"the top wins over default", {"project.xml", "default/project.xml"}, "", 1},
        {"a default folder without project.xml", {"default/tiles/1/0_0.png"}, "/default", 0},
        {"neither", {"tiles/1/0_0.png"}, "", 0},
        {"default is a file", {"default"}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        // rfind(..., 0) == 0 is a prefix test: "default/project.xml" gets store 2, "project.xml"
        // gets store 1.
        for (const std::string& file : c.files)
            dir.write("store/" + file, validMap(file.rfind("default/", 0) == 0 ? 2 : 1));
        const std::string folder = dir / "store";

        const auto parser = MapBundleParser::initWithPath(folder);
        ASSERT_NE(parser, nullptr);
        // The root is fixed when the parser is created. In the cases where parse finds nothing, it
        // is still the top folder or default.
        EXPECT_EQ(parser->bundlePath(), folder + c.root);
        // A parser opened on a folder never owns that folder, unlike one opened on an archive.
        EXPECT_FALSE(parser->deleteOnRecycle());
        const auto bundle = parser->parse();
        if (c.storeID == 0) {
            EXPECT_EQ(bundle, nullptr);
            continue;
        }
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->getStoreID(), c.storeID);
        EXPECT_EQ(bundle->bundlePath(), folder + c.root);
    }
}

TEST(MapBundleParserFolder, ValidatesEveryMapButDummies)
{
    struct Case {
        const char* name;
        std::string xml;
        int32_t storeID;
        bool validated;
        size_t floors;
    };
    // The last case is cut off inside a floor tag. The bundle still comes back, with the store ID
    // read before the error and no floors.
    const Case cases[] = {
        {"a routable map", validMap(7), 7, true, 1},
        {"a map that fails validation", test::mapXml("<storeid>8</storeid><floors><floor level=\"1\"/></floors>"), 8,
            false, 1},
        {"a dummy map is not validated", validMap(-1), -1, false, 1},
        {"not well-formed: what was read before the error", "<map-metadata><storeid>9</storeid><floors><floor",
            9, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("project.xml", c.xml);
        const auto parser = MapBundleParser::initWithPath(dir.path().string());

        const auto bundle = parser->parse();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->getStoreID(), c.storeID);
        EXPECT_EQ(bundle->validated(), c.validated);
        EXPECT_EQ(bundle->getFloorCount(), c.floors);
    }
}

// Each parse builds its own bundle and metadata. Recycling and dropping one of them must leave the
// user's folder alone.
TEST(MapBundleParserFolder, EachParseMakesABundleThatNeverDeletesTheFolder)
{
    test::TempDir dir;
    dir.write("project.xml", validMap(3));
    const auto parser = MapBundleParser::initWithPath(dir.path().string());
    auto first = parser->parse();
    const auto second = parser->parse();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->mapMetadata(), second->mapMetadata());

    first->recycle();
    first.reset();
    EXPECT_TRUE(fs::exists(dir / "project.xml"));
}

TEST(MapBundleParserFolder, RelativeRootsFindTheFloorImageFromAnyCurrentFolder)
{
    test::TempDir dir;
    dir.write("maps/store/project.xml", validMap(3));
    ASSERT_TRUE(Image::imageWithPixels(4, 3, std::vector<uint32_t>(12, 0xff00ff00u))
                    ->writePNG(dir / "maps/store/level_1.png"));
    // A resource of the same name must not stand in for the bundle's own.
    fs::create_directories(dir / "elsewhere");
    // The working directory is process-wide, so it is saved here and restored below for later
    // tests.
    const fs::path before = fs::current_path();
    struct Case {
        const char* from; // the current folder, below dir
        const char* path;
    };
    // Dot segments and a trailing slash must all normalise to the same absolute root, checked
    // against dir / "maps/store".
    const Case cases[] = {{"", "maps/store"}, {"elsewhere", "../maps/store"}, {"elsewhere", "./../maps/store/"}};
    std::vector<std::shared_ptr<MapBundle>> bundles;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        fs::current_path(dir.path() / c.from);
        const auto bundle = MapBundleParser::initWithPath(c.path)->parse();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->bundlePath(), dir / "maps/store");
        // Reads level_1.png, the 4 × 3 image written above.
        const auto image = bundle->imageForFloor(1);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 4);
        bundles.push_back(bundle);
    }
    // The host moves on to another folder: the bundles still find their files.
    fs::current_path(before);
    // Zoom 1 is written as the folder "1.0". The path stays absolute because the root was resolved
    // when the parser was created.
    for (const auto& bundle : bundles)
        EXPECT_EQ(bundle->fullPathForFloor(1, 1, 0, 0), dir / "maps/store/level_1/1.0/0_0.png");
}

TEST_F(MapBundleParserArchive, ExtractionFolderIsNamedAfterTheArchive)
{
    struct Case {
        std::string archive;
        std::string folder;
    };
    // The last component is taken after trailing slashes, and one ".zip" suffix is dropped. The
    // last six rows would otherwise name an empty path, the caches directory or its parent, and
    // all get "bundle".
    const Case cases[] = {
        {"/data/store12.zip", "store12"},
        {"a.b.zip", "a.b"},
        {"/data/noextension", "noextension"},
        {"/data/trailing.zip/", "trailing"},
        // Names that would make the folder the caches directory or its parent.
        {"/data/.zip", "bundle"},
        {"/data/..zip", "bundle"},
        {"/data/...", "bundle"},
        {"/data/..", "bundle"},
        {"/", "bundle"},
        {"", "bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // A pure path computation from PLEXA_CACHE_DIR; no archive needs to exist.
        EXPECT_EQ(MapBundleParser::decompressedBundlePathForArchive(c.archive), caches() + "/" + c.folder);
    }
}

TEST_F(MapBundleParserArchive, ExtractsIntoTheCachesAndDeletesOnRecycle)
{
    sources_.write("store/project.xml", validMap(12));
    sources_.write("store/tiles/1/0_0.png", "png");
    // Parallel arrays: ".zip" and "..zip" both map to "bundle". The second can reuse it only
    // because the first iteration's recycle deleted that folder.
    const std::string names[] = {"store12.zip", "a.b.zip", ".zip", "..zip"};
    const std::string expectedFolders[] = {"store12", "a.b", "bundle", "bundle"};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string archive = sources_ / names[i];
        zipFolder(sources_ / "store", archive);
        const std::string folder = caches() + "/" + expectedFolders[i];

        // Extraction happens here, not in parse: the tile is readable before parse is called.
        const auto parser = MapBundleParser::initWithPathToArchive(archive);
        ASSERT_NE(parser, nullptr);
        EXPECT_EQ(parser->bundlePath(), folder);
        EXPECT_TRUE(parser->deleteOnRecycle());
        EXPECT_EQ(contents(folder + "/tiles/1/0_0.png"), "png");

        auto bundle = parser->parse();
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->getStoreID(), 12);
        EXPECT_TRUE(bundle->validated());
        // Recycling removes the extracted folder but keeps the caches directory and the source
        // archive, as the next three checks show.
        bundle->recycle();
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::is_directory(caches()));
        EXPECT_TRUE(fs::exists(sources_ / names[i]));
    }
}

// Entry names written with backslashes must still form folders. Since readme.txt is not a
// project.xml, default/ becomes the root.
TEST_F(MapBundleParserArchive, DefaultRootWithBackslashesIsAloneRecycled)
{
    const std::string archive = sources_ / "windows.zip";
    // The C++ escapes leave a doubled backslash in the Python source, which is a single backslash
    // in each entry name.
    const std::string script = sources_.write("make.py", "import sys, zipfile\n"
                                                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                         "    z.writestr('readme.txt', 'top')\n"
                                                         "    z.writestr('default\\\\project.xml', sys.argv[2])\n"
                                                         "    z.writestr('default\\\\tiles\\\\1\\\\0_0.png', 'png')\n");
    const std::string command = "python3 '" + script + "' '" + archive + "' '" + validMap(4) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    const auto parser = MapBundleParser::initWithPathToArchive(archive);
    EXPECT_EQ(parser->bundlePath(), caches() + "/windows/default");
    auto bundle = parser->parse();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->getStoreID(), 4);
    EXPECT_EQ(contents(caches() + "/windows/default/tiles/1/0_0.png"), "png");

    // The bundle's end recycles it, as an explicit recycle() would.
    bundle.reset();
    // Only the chosen root goes; readme.txt beside it in the extracted folder stays.
    EXPECT_FALSE(fs::exists(caches() + "/windows/default"));
    EXPECT_EQ(contents(caches() + "/windows/readme.txt"), "top");
}

TEST_F(MapBundleParserArchive, OpeningAgainExtractsOverTheFolder)
{
    sources_.write("v1/project.xml", validMap(1));
    sources_.write("v1/old.txt", "old");
    zipFolder(sources_ / "v1", sources_ / "store.zip");
    // The parser is dropped without parsing. The extracted folder stays, and a user file is then
    // added to it.
    MapBundleParser::initWithPathToArchive(sources_ / "store.zip");
    const std::string folder = caches() + "/store";
    std::ofstream(folder + "/added-later.txt") << "mine";

    sources_.write("v2/project.xml", validMap(2));
    zipFolder(sources_ / "v2", sources_ / "store.zip");
    // The same archive name maps to the same folder again. Extraction writes over it, so files
    // missing from the new archive and the user's file both remain, while project.xml now carries
    // store 2.
    const auto second = MapBundleParser::initWithPathToArchive(sources_ / "store.zip");
    EXPECT_EQ(second->bundlePath(), folder);
    EXPECT_EQ(contents(folder + "/old.txt"), "old");
    EXPECT_EQ(contents(folder + "/added-later.txt"), "mine");
    const auto bundle = second->parse();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->getStoreID(), 2);
}

TEST_F(MapBundleParserArchive, ArchivesOfOneNameOpenAtOnceKeepTheirOwnFiles)
{
    // Two different archives share the name store.zip, so both want the folder caches/store.
    for (const std::string from : {"a", "b"}) {
        sources_.write(from + "/store/project.xml", validMap(from == "a" ? 1 : 2));
        sources_.write(from + "/store/tiles/mark.txt", from);
        zipFolder(sources_ / (from + "/store"), sources_ / (from + "/store.zip"));
    }
    auto first = MapBundleParser::initWithPathToArchive(sources_ / "a/store.zip")->parse();
    auto second = MapBundleParser::initWithPathToArchive(sources_ / "b/store.zip")->parse();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->bundlePath(), caches() + "/store");
    // The name is in use by a live bundle, so the second extraction gets a "-2" suffix instead of
    // overwriting the first bundle's files.
    EXPECT_EQ(second->bundlePath(), caches() + "/store-2");
    EXPECT_EQ(first->getStoreID(), 1);
    EXPECT_EQ(second->getStoreID(), 2);
    EXPECT_EQ(contents(caches() + "/store/tiles/mark.txt"), "a");

    // Dropping the only reference recycles the first bundle, which frees "store" for the third
    // parser.
    first.reset();
    EXPECT_FALSE(fs::exists(caches() + "/store"));
    EXPECT_EQ(contents(caches() + "/store-2/tiles/mark.txt"), "b");
    // The first name is free again.
    const auto third = MapBundleParser::initWithPathToArchive(sources_ / "a/store.zip");
    EXPECT_EQ(third->bundlePath(), caches() + "/store");
}

TEST_F(MapBundleParserArchive, BundlesParsedFromOneArchiveShareTheFolderUntilTheLastGoes)
{
    sources_.write("store/project.xml", validMap(6));
    sources_.write("store/tiles/1/0_0.png", "png");
    zipFolder(sources_ / "store", sources_ / "store.zip");
    const auto parser = MapBundleParser::initWithPathToArchive(sources_ / "store.zip");
    // Both bundles come from one extraction and share its folder. The folder is deleted only when
    // the last of them recycles.
    auto first = parser->parse();
    auto second = parser->parse();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    first->recycle();
    first.reset();
    EXPECT_EQ(contents(caches() + "/store/tiles/1/0_0.png"), "png") << "the second bundle still shows it";
    second->recycle();
    EXPECT_FALSE(fs::exists(caches() + "/store"));
    second->recycle(); // nothing left to do
    // The folder and its project.xml are gone, so the parser can no longer produce a bundle.
    EXPECT_EQ(parser->parse(), nullptr);
}

TEST_F(MapBundleParserArchive, BrokenArchivesLeaveAnEmptyFolderAndNoBundle)
{
    sources_.write("store/project.xml", validMap(5));
    zipFolder(sources_ / "store", sources_ / "good.zip");
    const std::string good = contents(sources_ / "good.zip");
    // Keeping only the first half drops the end of the zip, where the format keeps its central
    // directory.
    sources_.write("truncated.zip", good.substr(0, good.size() / 2));
    sources_.write("text.zip", "not an archive");

    // A missing archive, a truncated archive and plain text all still yield a parser whose root
    // exists and is empty, but whose parse returns null.
    for (const std::string name : {"missing", "truncated", "text"}) {
        SCOPED_TRACE(name);
        const auto parser = MapBundleParser::initWithPathToArchive(sources_ / (name + ".zip"));
        ASSERT_NE(parser, nullptr);
        EXPECT_EQ(parser->bundlePath(), caches() + "/" + name);
        EXPECT_TRUE(fs::is_directory(parser->bundlePath()));
        EXPECT_TRUE(fs::is_empty(parser->bundlePath()));
        EXPECT_EQ(parser->parse(), nullptr);
    }
}

} // namespace
} // namespace plexa
