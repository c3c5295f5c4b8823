/*
 * Runs the plexa tool as a child process on IMDF venues built with imdf_fixture. The tests check
 * the JSON summary of an import, check that the imported store works with validate, render and
 * shop, and check that bad input fails with a one-line message and an exit code. plexa() sends the
 * tool's standard error to a file in the test folder and stderrOf reads it back. Each run
 * overwrites that file, so stderrOf always shows the latest run only.
 */
#include "Authoring/ImdfFixture.h"
#include "Platform/Graphics/Image.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace plexa::authoring {
namespace {

using namespace imdf_fixture;

// The shell's 2> truncates the file, so each call replaces what the one before left. Standard
// output is captured in the result.
test::CommandResult plexa(const std::string& args, const test::TempDir& dir)
{
    return test::runCommand(std::string(PLEXA_TOOL_PATH) + " " + args + " 2>" + (dir / "stderr"));
}

std::string stderrOf(const test::TempDir& dir)
{
    // A missing file reads as an empty string.
    std::ifstream in(dir / "stderr");
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PlexaImport, ImportsAVenueTheOtherCommandsUse)
{
    test::TempDir dir;
    Venue venue;
    // A way in: a door in the walkway's outer wall.
    venue.openings.push_back(feature("front", "opening",
        {{"type", "LineString"}, {"coordinates", {at(18, 0), at(20, 0)}}}, {{"category", "pedestrian"}, {"level_id", "L0"}}));
    venue.write(dir, "venue");
    const std::string archive = zipped(dir, "venue", false);
    // --json puts the summary on standard output, and the whole of that output must parse as JSON.
    const auto run = plexa("import " + archive + " " + (dir / "store.zip") + " --zip --json --language en", dir);
    ASSERT_EQ(run.exitCode, 0) << stderrOf(dir);
    const auto summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["floors"], 2);
    EXPECT_EQ(summary["units"], 4);
    EXPECT_EQ(summary["doors"], 2);
    EXPECT_EQ(summary["sections"], 1);
    EXPECT_EQ(summary["places"], 1);
    EXPECT_EQ(summary["entrances"], 1);
    EXPECT_EQ(summary["shafts"], 1);
    EXPECT_EQ(summary["pixelsPerMetre"], 20);
    EXPECT_EQ(summary["skipped"], nlohmann::json::array());

    // The bundle validates, pins its places and routes to them.
    const auto validate = plexa("validate " + (dir / "store.zip"), dir);
    EXPECT_EQ(validate.exitCode, 0) << validate.out;
    // A second import from the venue folder into a plain folder, store, whose products.json the
    // render and shop steps read.
    ASSERT_EQ(plexa("import " + (dir / "venue") + " " + (dir / "store"), dir).exitCode, 0) << stderrOf(dir);
    const auto pins = plexa("render " + (dir / "store") + " --fit --products " + (dir / "store/products.json")
            + " -o " + (dir / "pins.png"),
        dir);
    EXPECT_EQ(pins.exitCode, 0) << stderrOf(dir);
    const auto shop = plexa("shop " + (dir / "store") + " --list " + (dir / "store/products.json") + " --json", dir);
    ASSERT_EQ(shop.exitCode, 0) << stderrOf(dir);
    EXPECT_EQ(nlohmann::json::parse(shop.out)["sublocations"].size(), 1u);

    // The map author's view: the graph over the floor, its entrance in green.
    ASSERT_EQ(plexa("render " + (dir / "store") + " --graph -o " + (dir / "graph.png"), dir).exitCode, 0)
        << stderrOf(dir);
    const auto graph = Image::imageWithContentsOfFile(dir / "graph.png");
    ASSERT_TRUE(graph);
    // Counts pixels within 0.02 of (0.1, 0.6, 0.25) on every channel; each comparison adds 0 or 1.
    size_t green = 0;
    for (int y = 0; y < graph->pixelHeight(); ++y) {
        for (int x = 0; x < graph->pixelWidth(); ++x) {
            const Color c = graph->colorAt(x, y);
            green += std::abs(c.red - 0.1) < 0.02 && std::abs(c.green - 0.6) < 0.02 && std::abs(c.blue - 0.25) < 0.02;
        }
    }
    EXPECT_GT(green, 20u);
    // The same render with --problems instead of --graph must end with exit code 64.
    EXPECT_EQ(plexa("render " + (dir / "store") + " --problems -o " + (dir / "graph.png"), dir).exitCode, 64);
}

TEST(PlexaImport, ImportsTheSampleStoreItWroteAsIMDF)
{
    test::TempDir dir;
    const std::string archive = dir / "sample.zip";
    // The sample is written as a zipped IMDF venue, two floors of 800x600, and then imported like
    // any other venue.
    ASSERT_EQ(plexa("make-sample " + archive + " --imdf --zip --floors 2 --size 800x600", dir).exitCode, 0)
        << stderrOf(dir);
    const auto run = plexa("import " + archive + " " + (dir / "store") + " --json", dir);
    ASSERT_EQ(run.exitCode, 0) << stderrOf(dir);
    const auto summary = nlohmann::json::parse(run.out);
    EXPECT_EQ(summary["floors"], 2);
    EXPECT_GT(summary["sections"].get<int>(), 10);
    EXPECT_EQ(summary["skipped"], nlohmann::json::array());
    // The archive is refused as a bundle, and a bundle as an archive: clear, not a crash.
    EXPECT_EQ(plexa("import " + (dir / "store") + " " + (dir / "again"), dir).exitCode, 2);
    // stderrOf reads the file from the refused import, because that was the last run.
    EXPECT_NE(stderrOf(dir).find("no manifest.json"), std::string::npos) << stderrOf(dir);
}

TEST(PlexaImport, RefusesWithOneLineAndTheExitCode)
{
    test::TempDir dir;
    Venue().write(dir, "venue");
    dir.write("text.txt", "not a venue");
    struct Case {
        std::string args;
        int exitCode;
        const char* message;
    };
    // Exit code 2 is used for input the tool refuses and 64 for a wrong command line.
    const Case cases[] = {
        {"import " + (dir / "text.txt") + " " + (dir / "out"), 2, "not a zip archive nor a folder"},
        {"import " + (dir / "venue") + " " + (dir / "venue"), 2, "not overwriting it"},
        {"import " + (dir / "venue"), 64, "takes the IMDF archive"},
        {"import " + (dir / "venue") + " " + (dir / "out") + " --max-side 10", 64, "--max-side must be from 256"},
        {"import " + (dir / "venue") + " " + (dir / "out") + " --pixels-per-metre -1", 64, "--pixels-per-metre takes"},
        {"import " + (dir / "venue") + " " + (dir / "out") + " --frobnicate", 64, "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto run = plexa(c.args, dir);
        EXPECT_EQ(run.exitCode, c.exitCode);
        const std::string err = stderrOf(dir);
        // A prefix test: rfind starting at position 0 matches only at the start.
        EXPECT_EQ(err.rfind("plexa import: ", 0), 0u) << err;
        // The message must appear in the first line of standard error.
        EXPECT_NE(err.substr(0, err.find('\n')).find(c.message), std::string::npos) << err;
        // All cases share one folder, so an out folder left by any case would also fail every case
        // after it.
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

} // namespace
} // namespace plexa::authoring
