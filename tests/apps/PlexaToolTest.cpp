/*
 * Black-box tests of the plexa command-line tool. Each test builds its inputs in a temporary
 * folder and runs the built executable through a shell via plexa(). It then checks the exit code,
 * the standard output (mostly parsed as JSON) and the standard error. The dump, validate, tiles
 * and make-sample commands are covered, along with exit codes 0, 2, 3 and 64, zipped bundles read
 * through the folder named by PLEXA_CACHE_DIR, and declared XML encodings. The tiles and archive
 * tests first assert that make-sample succeeded, because everything after it reads what
 * make-sample wrote.
 */
#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace plexa {
namespace {

// Outcome of one tool run: the exit code, and standard output and standard error as separate
// strings.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the plexa tool with `args`, capturing both streams.
ToolRun plexa(const std::string& args, const std::string& environment = "")
{
    // A fresh temporary folder for each call holds the stderr file, so one run's messages are not
    // read by another.
    test::TempDir dir;
    const std::string errFile = dir / "stderr";
    // `environment` is pasted in front as shell variable assignments, so it must end with a space,
    // as the env string in the archive test does. Stderr goes to a file so it stays apart from the
    // output that runCommand returns.
    const std::string command = environment + std::string(PLEXA_TOOL_PATH) + " " + args + " 2>" + errFile;
    const test::CommandResult result = test::runCommand(command);
    ToolRun run {result.exitCode, result.out, ""};
    std::ifstream err(errFile);
    // Reads the whole file, newlines included; a run that wrote nothing leaves err empty, which
    // the dump test checks.
    run.err.assign(std::istreambuf_iterator<char>(err), {});
    return run;
}

// Counts newline characters only, so a last line without a trailing newline is not counted: "a",
// newline, "b" gives 1.
size_t lineCount(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST(PlexaDump, PrintsTheModelOfTheExampleBundle)
{
    const ToolRun run = plexa(std::string("dump ") + PLEXA_EXAMPLES_DIR + "/small-store");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["storeID"], 12);
    EXPECT_EQ(json["version"], 2.0);
    EXPECT_EQ(json["dummy"], false);
    EXPECT_EQ(json["validated"], true);
    EXPECT_EQ(json["coordinates"].size(), 4u);
    const auto& floor = json["floors"][0];
    EXPECT_EQ(floor["name"], "Ground floor");
    EXPECT_EQ(floor["mapSize"], nlohmann::json({2048.0, 1536.0}));
    EXPECT_EQ(floor["availableZoomLevels"], nlohmann::json({4.0, 2.0, 1.0}));
    EXPECT_EQ(floor["maxZoomLevel"], 4.0);
    EXPECT_EQ(floor["northOrientation"], 12.5);
    EXPECT_EQ(floor["entrances"], nlohmann::json({1}));
    EXPECT_EQ(floor["exits"], nlohmann::json({4}));
    EXPECT_EQ(floor["stairs"], nlohmann::json({5}));
    EXPECT_EQ(floor["sublocations"], nlohmann::json({10, 11}));
    EXPECT_EQ(floor["polygons"].size(), 2u);
    EXPECT_EQ(floor["polygons"][0]["locIDs"], nlohmann::json({3}));
    EXPECT_EQ(floor["controlPoints"].size(), 9u); // the stairs point stands twice
    const auto& stairs = floor["controlPoints"][4];
    EXPECT_EQ(stairs["id"], 5);
    EXPECT_EQ(stairs["type"], 4);
    EXPECT_EQ(stairs["counterParts"], nlohmann::json({105}));
    // 0.9 stored as a float widens to about 0.8999999762 as a double; the dump must still print it
    // as 0.9.
    EXPECT_EQ(floor["controlPoints"][0]["y"].dump(), "0.9"); // shortest text of the float
}

// Each coordinate the dump prints, narrowed back to float, must equal the float the in-process
// parser reads from the same XML, so the JSON text loses no precision.
TEST(PlexaDump, FloatsReadBackAsTheSameFloat32)
{
    test::TempDir dir;
    const float values[] = {0.1f, 0.3333333f, 1e-7f, 123456.79f, 0.70710677f};
    std::string points;
    for (int i = 0; i < 5; ++i)
        points += "<point id=\"" + std::to_string(i + 1) + "\" x=\"" + std::to_string(values[i]) + "9\" y=\"0."
            + std::to_string(i) + "7\" type=\"normal\"/>";
    const std::string file = dir.write("project.xml",
        test::mapXml("<floors><floor level=\"1\"><control-points>" + points + "</control-points></floor></floors>"));
    const ToolRun run = plexa("dump " + file);
    const auto json = nlohmann::json::parse(run.out);
    const auto parsed = test::parseMap(test::mapXml(
        "<floors><floor level=\"1\"><control-points>" + points + "</control-points></floor></floors>"));
    for (int i = 0; i < 5; ++i) {
        // The reference is test::parseMap on the identical XML rather than the literals, since the
        // parsed floats are what the dump must round-trip.
        const auto& point = *parsed->floors()[0]->controlPoints()[size_t(i)];
        EXPECT_EQ(static_cast<float>(json["floors"][0]["controlPoints"][i]["x"].get<double>()), point.x());
        EXPECT_EQ(static_cast<float>(json["floors"][0]["controlPoints"][i]["y"].get<double>()), point.y());
    }
}

TEST(PlexaTool, ExitCodesAndMessages)
{
    test::TempDir dir;
    const std::string folderWithoutProject = (dir.path() / "empty").string();
    std::filesystem::create_directories(folderWithoutProject);
    const std::string defaultRoot = dir.write("nested/default/project.xml", test::mapXml("<storeid>5</storeid>"));
    // Keeping only the first 60 characters cuts the document off, which must give exit 3 and a
    // "not well-formed" message.
    const std::string broken = dir.write("broken/project.xml", test::mapXml("<storeid>5</storeid>").substr(0, 60));
    std::string deep = "<map-metadata>";
    // Forty nested control-points elements with no closing tags; the tooDeep case expects exit 3.
    for (int i = 0; i < 40; ++i)
        deep += "<control-points>";
    const std::string tooDeep = dir.write("deep.xml", deep);

    struct Case {
        std::string args;
        int exitCode;
        // Lines of stderr expected before any usage text; 0 skips the stderr checks entirely.
        size_t stderrLines;
    };
    // Codes expected: 2 when the path or its project.xml is missing, 3 when the XML cannot be
    // read, 64 for bad command lines, and 0 for the nested folder, whose project lies in
    // nested/default.
    const Case cases[] = {
        {"dump " + (dir / "missing"), 2, 1},
        {"dump " + folderWithoutProject, 2, 1},
        {"validate " + folderWithoutProject, 2, 1},
        {"dump " + (dir / "nested"), 0, 0},
        {"dump " + broken, 3, 1},
        {"dump " + tooDeep, 3, 1},
        {"validate " + broken, 3, 1},
        {"", 64, 0},
        {"frobnicate x", 64, 1},
        {"dump", 64, 1},
        {"dump --json x", 64, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun run = plexa(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.stderrLines > 0) {
            // Only text before "usage:" is counted, so an error followed by a usage block still
            // counts as one line.
            EXPECT_EQ(lineCount(run.err.substr(0, run.err.find("usage:"))), c.stderrLines) << run.err;
            // rfind at position 0 only checks whether err starts with "plexa: ".
            EXPECT_EQ(run.err.rfind("plexa: ", 0), 0u) << run.err;
        }
    }
    // A file that is not well-formed still prints what was read.
    const ToolRun partial = plexa("dump " + broken);
    // Although the run exits with 3, the output still holds the part read before the cut,
    // including store id 5.
    EXPECT_EQ(nlohmann::json::parse(partial.out)["storeID"], 5);
    EXPECT_NE(partial.err.find("not well-formed"), std::string::npos);
}

TEST(PlexaValidate, VerdictAndProblems)
{
    test::TempDir dir;
    // Points 1 and 2 name each other, but point 2 also lists 99, which no point has; that is the
    // one problem expected.
    const std::string dangling = dir.write("dangling/project.xml",
        test::mapXml(R"(<floors><floor level="1"><control-points>
            <point id="1" x="0.5" y="0.5" type="mall-entrance" entrance="true" exit="true"><siblings><sibling id="2"/></siblings></point>
            <point id="2" x="0.5" y="0.5" type="normal"><siblings><sibling id="1"/><sibling id="99"/></siblings></point>
            </control-points></floor></floors>)"));
    // A store id of -1 is reported as placeholder-map by validate and as validated false by dump.
    const std::string dummy = dir.write("dummy/project.xml", test::mapXml("<storeid>-1</storeid>"));

    const ToolRun good = plexa(std::string("validate --json ") + PLEXA_EXAMPLES_DIR + "/small-store");
    EXPECT_EQ(good.exitCode, 0);
    auto json = nlohmann::json::parse(good.out);
    EXPECT_EQ(json["valid"], true);
    EXPECT_EQ(json["problems"], nlohmann::json::array());

    // The validator passes this map; the dangling sibling is still something to fix.
    const ToolRun bad = plexa("validate " + (dir / "dangling") + " --json");
    EXPECT_EQ(bad.exitCode, 1);
    json = nlohmann::json::parse(bad.out);
    EXPECT_EQ(json["valid"], false);
    // validated is read from the map and stays true, while valid reflects the problems found; one
    // problem is enough for exit 1.
    EXPECT_EQ(json["validated"], true);
    ASSERT_EQ(json["problems"].size(), 1u);
    EXPECT_EQ(json["problems"][0]["kind"], "unknown-sibling");
    EXPECT_EQ(json["problems"][0]["id"], 2);

    // Without --json, the same verdict is printed as sentences naming the point and the missing
    // sibling.
    const ToolRun text = plexa("validate " + (dir / "dangling"));
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.out.find("not valid"), std::string::npos);
    EXPECT_NE(text.out.find("control point 2 lists sibling 99"), std::string::npos);

    const ToolRun placeholder = plexa("validate --json " + (dir / "dummy"));
    EXPECT_EQ(placeholder.exitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(placeholder.out)["problems"][0]["kind"], "placeholder-map");
    EXPECT_EQ(nlohmann::json::parse(plexa("dump " + (dir / "dummy")).out)["validated"], false);
}

TEST(PlexaTiles, CountsTheGridAndNamesMissingTiles)
{
    test::TempDir dir;
    const std::string store = dir / "store";
    // Builds a one-floor store of 1024 × 700 map pixels, then deletes one tile of the 2.0 zoom
    // folder so exactly one is missing.
    ASSERT_EQ(plexa("make-sample " + store + " --floors 1 --size 1024x700").exitCode, 0);
    std::filesystem::remove(store + "/level_1/2.0/1_0.png");

    const ToolRun run = plexa("tiles --json " + store);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    // 1024 × 700: level 1 is 4 × 3 tiles, level 2 2 × 2 (350 rows round up).
    const auto& levels = json["floors"][0]["zoomLevels"];
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0]["zoom"], 1.0);
    // needed is columns × rows: 4 × 3 = 12 at zoom 1. Adding 2 × 2 = 4 at zoom 2 gives 16, and the
    // deleted tile leaves 3 present there and 1 missing overall.
    EXPECT_EQ(levels[0]["needed"], 12);
    EXPECT_EQ(levels[0]["missing"], 0);
    EXPECT_EQ(levels[1]["columns"], 2);
    EXPECT_EQ(levels[1]["rows"], 2);
    EXPECT_EQ(levels[1]["present"], 3);
    EXPECT_EQ(levels[1]["missingTiles"], nlohmann::json({"1/2.0/1_0"}));
    EXPECT_EQ(json["needed"], 16);
    EXPECT_EQ(json["missing"], 1);
}

TEST(PlexaTool, ReadsBundleArchivesThroughTheCachesFolder)
{
    test::TempDir dir;
    const std::string archive = dir / "shop.zip";
    // --zip writes the sample store as one archive instead of a folder.
    ASSERT_EQ(plexa("make-sample " + archive + " --floors 1 --size 600x400 --zip").exitCode, 0);
    const std::string cache = dir / "cache";
    const std::string env = "PLEXA_CACHE_DIR=" + cache + " ";

    const ToolRun validate = plexa("validate " + archive + " --json", env);
    EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;
    const ToolRun tiles = plexa("tiles " + archive, env);
    EXPECT_NE(tiles.out.find("0 missing"), std::string::npos) << tiles.out;

    // A 22-byte file given a .zip name; reading it must give exit 2 and say the archive holds no
    // project.xml.
    std::ofstream(dir / "empty.zip", std::ios::binary) << std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const ToolRun empty = plexa("dump " + (dir / "empty.zip"), env);
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_NE(empty.err.find("holds no project.xml"), std::string::npos) << empty.err;
    // Whatever was extracted is gone once the command ends.
    EXPECT_TRUE(!std::filesystem::exists(cache) || std::filesystem::is_empty(cache));

    // A host showing an archive of the same name keeps its files while the tool reads one.
    const std::string hosts = dir.write("cache/shop/level_1/1.0/0_0.png", "the host's tile");
    EXPECT_EQ(plexa("dump " + archive, env).exitCode, 0);
    EXPECT_EQ(test::runCommand("cat " + hosts).out, "the host's tile");
    // One entry left: the tool's own extraction was removed, and the existing shop folder kept its
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 1) << "only the host's folder is left";
}

TEST(PlexaTool, SaysWhichEncodingItCannotRead)
{
    test::TempDir dir;
    const std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><map-metadata><storeid>5</storeid>"
                            "<floors><floor level=\"1\" name=\"Caf\xe9\"/></floors></map-metadata>";
    const ToolRun read = plexa("dump " + dir.write("latin/project.xml", xml));
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(nlohmann::json::parse(read.out)["floors"][0]["name"], "Caf\u00e9");

    std::string gb = xml;
    // 12 is the length of "windows-1252", so only the declared name changes and every byte after
    // it stays the same.
    gb.replace(gb.find("windows-1252"), 12, "GB18030");
    const ToolRun refused = plexa("dump " + dir.write("gb/project.xml", gb));
    // Exit 3 as for other unreadable XML, with stderr quoting the encoding name.
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("the encoding \"GB18030\" is not supported"), std::string::npos) << refused.err;
}

} // namespace
} // namespace plexa
