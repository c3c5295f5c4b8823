#include "Platform/Graphics/Image.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

// The main job end to end: every picture written and of the screen's size, the route in
// words collecting the whole list across both floors.
TEST(PlexaDemo, WritesThePicturesAndTheRouteInWords)
{
    test::TempDir dir;
    const auto run = test::runCommand(std::string(PLEXA_TOOL_PATH) + " demo " + (dir / "out") + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    for (const char* name : {"floor-1.png", "floor-2.png", "callout.png", "tap-route.png"}) {
        const auto picture = Image::imageWithContentsOfFile(dir / ("out/" + std::string(name)));
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->pixelWidth(), 2048) << name;
        EXPECT_EQ(picture->pixelHeight(), 1536) << name;
        EXPECT_NE(run.out.find(name), std::string::npos) << "the job says where " << name << " is";
    }
    std::ifstream in(dir / "out/route.txt");
    const std::string words((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(words.find("12 of 12 products collected"), std::string::npos) << words;
    EXPECT_NE(words.find("take the stairs to floor 2"), std::string::npos) << words;
    EXPECT_NE(words.find("  12. "), std::string::npos) << words;

    const auto usage = test::runCommand(std::string(PLEXA_TOOL_PATH) + " demo a b 2>&1");
    EXPECT_EQ(usage.exitCode, 64);
}

} // namespace
} // namespace plexa
