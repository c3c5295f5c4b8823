/*
 * Tests the render command, which draws a view of a store into a PNG. Each test renders with
 * different options and compares the pictures through differingPixels. Options that should change
 * the view must differ by many pixels, and equivalent ones must match exactly. All tests share one
 * generated two-floor store, built in SetUpTestSuite and deleted in TearDownTestSuite. Output
 * names such as with.png are reused, so each render replaces the previous file of that name. Bad
 * option sets are checked by exit code and by the "plexa render: " prefix in the merged output.
 */
#include "Platform/Graphics/Image.h"
#include "ProductFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

// A two-floor generated store of 1024 x 768 map pixels (largest zoom 2), made once.
class RenderCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One folder for the whole suite, so the store is generated once; the pointer is static
        // because SetUpTestSuite runs before any test object exists.
        folder = new test::TempDir;
        test::writeSampleStore(*folder / "store", 2, 1024, 768);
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
        // Every call expects exit 0; the exitCode pointer only hands the code back, so a non-zero
        // code still fails the test here.
        EXPECT_EQ(result.exitCode, 0) << result.out;
        return Image::imageWithContentsOfFile(out);
    }

    static test::TempDir* folder;
};

test::TempDir* RenderCommandTest::folder = nullptr;

// Pixels that differ by more than a rounding step.
int differingPixels(const Image& a, const Image& b)
{
    // Returning -1 for pictures of different size fails both the == 0 and the > N checks in the
    // tests.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return -1;
    int count = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const Color p = a.colorAt(x, y), q = b.colorAt(x, y);
            // Channels are fractions of 1: one channel off by 5/255 (about 0.0196) is not counted,
            // while 6/255 (about 0.0235) is.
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
    // Exactly zero: the tap must switch floors with nothing else drawn differently.
    EXPECT_EQ(differingPixels(*second, *tapped), 0);
}

TEST_F(RenderCommandTest, ZoomIsClampedAndScaleDoublesThePixels)
{
    const auto largest = render("--size 200x300 --zoom 2 --center 0.4,0.6", "largest.png");
    const auto beyond = render("--size 200x300 --zoom 50 --center 0.4,0.6", "beyond.png");
    ASSERT_TRUE(largest && beyond);
    // With no --scale, the output is twice the requested 200 pixels wide.
    EXPECT_EQ(largest->pixelWidth(), 400) << "scale 2 by default";
    // Zoom 50 is clamped to the largest zoom, 2, so both pictures are identical.
    EXPECT_EQ(differingPixels(*largest, *beyond), 0);
    const auto fitted = render("--size 200x300 --fit", "fitted.png");
    ASSERT_TRUE(fitted);
    EXPECT_GT(differingPixels(*largest, *fitted), 1000);
}

TEST_F(RenderCommandTest, ProductPinsOpenTheirCalloutOrTheBarOnATap)
{
    const std::string products = "--size 320x480 --scale 1 --zoom 2 --products " + (*folder / "store/products.json");
    const auto pins = render(products, "pins.png");
    const auto plain = render("--size 320x480 --scale 1 --zoom 2", "plain.png");
    ASSERT_TRUE(pins && plain);
    EXPECT_GT(differingPixels(*pins, *plain), 500) << "pins stand on the map";
    // Taps on a coarse grid until one meets a pin head and opens its callout: then a
    // dark bubble covers part of the picture.
    std::string tap;
    // x takes 11 values (40 to 240) and y takes 16 (80 to 380), so there are at most 176 renders.
    // The loops stop at the first tap that changes more than 3000 pixels.
    for (int y = 80; y < 400 && tap.empty(); y += 20)
        for (int x = 40; x < 260 && tap.empty(); x += 20) {
            const std::string at = " --tap " + std::to_string(x) + "," + std::to_string(y);
            const auto tapped = render(products + at, "tapped.png");
            if (tapped && differingPixels(*pins, *tapped) > 3000)
                tap = at;
        }
    ASSERT_FALSE(tap.empty());
    // The same tap with the bar: its green location header at the bottom instead.
    const auto bar = render(products + " --infobar" + tap, "bar.png");
    ASSERT_TRUE(bar);
    // The point is x 10 and y 410, 70 pixels above the bottom. Its colour must be 47, 136, 15 out
    // of 255, within 0.02 per channel.
    const Color header = bar->colorAt(10, 480 - 70); // beside the centred section name
    EXPECT_NEAR(header.red, 47 / 255.0, 0.02);
    EXPECT_NEAR(header.green, 136 / 255.0, 0.02);
    EXPECT_NEAR(header.blue, 15 / 255.0, 0.02);
}

TEST_F(RenderCommandTest, AdsAddSponsoredPinsBesideTheProductPin)
{
    std::string error;
    const auto products = tool::readProductFile(*folder / "store/products.json", error);
    ASSERT_FALSE(products.empty()) << error;
    // Both ads use the map location of the first product's first section, so they belong beside
    // that product's pin.
    const int64_t maplocation = products[0]->sections()[0]->maplocation();
    const std::string ads = folder->write("ads.json", R"({"ads": [{"maplocation": )" + std::to_string(maplocation)
        + R"(, "name": "Week", "products": [{"id": 1, "name": "Fusilli"}]}, {"maplocation": )"
        + std::to_string(maplocation) + R"(, "name": "Deal", "coupon": true}]})");
    int differing = 0;
    // Both floors are rendered and their differences summed, since the test does not look up which
    // floor the section is on.
    for (const char* floor : {"1", "2"}) {
        const std::string args = std::string("--size 320x480 --scale 1 --floor ") + floor + " --products "
            + (*folder / "store/products.json");
        const auto without = render(args, "without.png");
        const auto with = render(args + " --ads " + ads, "with.png");
        ASSERT_TRUE(without && with);
        differing += differingPixels(*without, *with);
    }
    EXPECT_GT(differing, 100) << "two sponsored pins on the floor of the section";
}

TEST_F(RenderCommandTest, RoutesUserAndIconsChangeThePicture)
{
    const std::string base = "--size 320x480 --scale 1";
    const auto plain = render(base, "plain.png");
    ASSERT_TRUE(plain);
    test::TempDir icons;
    // A 12 × 12 icon of one solid colour, saved as icon.png for icons.json to name.
    const auto magenta = Image::imageWithPixels(12, 12, std::vector<uint32_t>(144, 0xffff00ff));
    ASSERT_TRUE(magenta && magenta->writePNG(icons / "icon.png"));
    // Control point 1 stands on floor 1 of every generated store.
    const std::string icon = icons.write("icons.json", R"({"icons": [{"point": 1, "image": "icon.png"}]})");
    const std::string list = *folder / "store/products.json";
    // Each option is tried alone against the plain picture; more than 20 differing pixels counts
    // as a change.
    for (const std::string& args :
        std::vector<std::string> {" --list " + list, " --route 1,2", " --user 0.5,0.5,90", " --icons " + icon}) {
        const auto picture = render(base + args, "with.png");
        ASSERT_TRUE(picture) << args;
        EXPECT_GT(differingPixels(*plain, *picture), 20) << args;
    }
}

TEST_F(RenderCommandTest, BadRequestsFailClearly)
{
    struct Case {
        std::string args;
        int exitCode;
    };
    // 64 for malformed or conflicting options. 2 for well-formed options that name something the
    // store or files lack, such as floor 9, point 999999, or a file that is missing or of the
    // wrong kind.
    const Case cases[] = {
        {"--zoom 2 --fit", 64},
        {"--size 0x480", 64},
        {"--size 100000x100000", 64},
        {"--scale 3", 64},
        {"--center 0.5", 64},
        {"--tap nan,3", 64},
        {"--bogus", 64},
        {"--floor 9", 2},
        {"--select 1,2", 64},
        {"--products " + (*folder / "missing.json"), 2},
        {"--products " + (*folder / "store/project.xml"), 2},
        {"--products " + (*folder / "store/products.json") + " --ads " + (*folder / "store/products.json"), 2},
        {"--products " + (*folder / "store/products.json") + " --select 1,x", 64},
        {"--list " + (*folder / "store/products.json") + " --products " + (*folder / "store/products.json"), 64},
        {"--route 1", 64},
        {"--route 1,999999", 2},
        {"--direction 999999", 2},
        {"--user 0.5,0.5,north", 64},
        {"--icons " + (*folder / "store/products.json"), 2},
    };
    for (const Case& c : cases) {
        const auto result = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store") + " "
            + c.args + " -o " + (*folder / "bad.png") + " 2>&1");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args << ": " << result.out;
        EXPECT_NE(result.out.find("plexa render: "), std::string::npos) << c.args;
    }
    // Without -o there is no output path, which is a usage error.
    const auto noOut = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store") + " 2>&1");
    EXPECT_EQ(noOut.exitCode, 64);
    const auto unreadable = test::runCommand(
        std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "missing") + " -o " + (*folder / "x.png") + " 2>&1");
    EXPECT_EQ(unreadable.exitCode, 2);
    const auto unwritable = test::runCommand(std::string(PLEXA_TOOL_PATH) + " render " + (*folder / "store")
        + " -o " + (*folder / "no/such/folder.png") + " 2>&1");
    // An output path inside a folder that does not exist gives 2 and a "cannot write" message.
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_NE(unwritable.out.find("cannot write"), std::string::npos);
}

} // namespace
} // namespace plexa
