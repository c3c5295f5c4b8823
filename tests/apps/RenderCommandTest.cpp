#include "Platform/Graphics/Image.h"
#include "SampleStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

// A two-floor generated store of 1024 x 768 map pixels (largest zoom 2), made once.
class RenderCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new test::TempDir;
        tool::SampleStoreOptions options;
        options.floors = 2;
        options.width = 1024;
        options.height = 768;
        std::string error;
        if (!tool::writeSampleStore(*folder / "store", options, {}, &error))
            ADD_FAILURE() << error;
    }
    static void TearDownTestSuite() { delete folder; }

    // Renders with `args` into `name` in the temporary folder; the picture, or null.
    static std::shared_ptr<Image> render(const std::string& args, const std::string& name, int* exitCode = nullptr)
    {
        const std::string out = *folder / name;
        const auto result = test::runCommand(
            std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store") + " " + args + " -o " + out + " 2>&1");
        if (exitCode)
            *exitCode = result.exitCode;
        EXPECT_EQ(result.exitCode, 0) << result.out;
        return Image::imageWithContentsOfFile(out);
    }

    static test::TempDir* folder;
};

test::TempDir* RenderCommandTest::folder = nullptr;

// Pixels that differ by more than a rounding step.
int differingPixels(const Image& a, const Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return -1;
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Color p = a.colorAt(x, y), q = b.colorAt(x, y);
            count += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 0.02;
        }
    return count;
}

TEST_F(RenderCommandTest, TapOnTheFloorSelectorShowsTheOtherFloor)
{
    const auto first = render("--size 320x480 --scale 1", "first.png");
    const auto second = render("--size 320x480 --scale 1 --floor 2", "second.png");
    // The floor 2 button: the top one of a two-floor selector at the right edge.
    const auto tapped = render("--size 320x480 --scale 1 --tap 285,129", "tapped.png");
    ASSERT_TRUE(first && second && tapped);
    EXPECT_EQ(first->pixelWidth(), 320);
    EXPECT_EQ(first->pixelHeight(), 480);
    EXPECT_GT(differingPixels(*first, *second), 1000) << "the floors differ";
    EXPECT_EQ(differingPixels(*second, *tapped), 0);
}

TEST_F(RenderCommandTest, ZoomIsClampedAndScaleDoublesThePixels)
{
    const auto largest = render("--size 200x300 --zoom 2 --center 0.4,0.6", "largest.png");
    const auto beyond = render("--size 200x300 --zoom 50 --center 0.4,0.6", "beyond.png");
    ASSERT_TRUE(largest && beyond);
    EXPECT_EQ(largest->pixelWidth(), 400) << "scale 2 by default";
    EXPECT_EQ(differingPixels(*largest, *beyond), 0);
    const auto fitted = render("--size 200x300 --fit", "fitted.png");
    ASSERT_TRUE(fitted);
    EXPECT_GT(differingPixels(*largest, *fitted), 1000);
}

TEST_F(RenderCommandTest, BadRequestsFailClearly)
{
    struct Case {
        std::string args;
        int exitCode;
    };
    const Case cases[] = {
        {"--zoom 2 --fit", 64},
        {"--size 0x480", 64},
        {"--size 100000x100000", 64},
        {"--scale 3", 64},
        {"--center 0.5", 64},
        {"--tap nan,3", 64},
        {"--bogus", 64},
        {"--floor 9", 2},
    };
    for (const Case& c : cases) {
        const auto result = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store") + " "
            + c.args + " -o " + (*folder / "bad.png") + " 2>&1");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args << ": " << result.out;
        EXPECT_NE(result.out.find("plexa render: "), std::string::npos) << c.args;
    }
    const auto noOut = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store") + " 2>&1");
    EXPECT_EQ(noOut.exitCode, 64);
    const auto unreadable = test::runCommand(
        std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "missing") + " -o " + (*folder / "x.png") + " 2>&1");
    EXPECT_EQ(unreadable.exitCode, 2);
    const auto unwritable = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store")
        + " -o " + (*folder / "no/such/folder.png") + " 2>&1");
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.out.find("cannot write"), std::string::npos);
}

} // namespace
} // namespace plexa
