#include "Platform/Graphics/ImageCache.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace plexa {
namespace {

constexpr const char* kEnvironment = "PLEXA_RESOURCES_DIR";
const std::string kBundle = "PlexaResources.bundle/Resources/";

// Each test starts as on a machine where nobody set PLEXA_RESOURCES_DIR, with a fresh
// cache, and puts the environment back as it found it.
class Resources : public ::testing::Test {
protected:
    Resources()
    {
        if (const char* value = std::getenv(kEnvironment))
            saved_ = value;
        unsetenv(kEnvironment);
    }
    ~Resources() override
    {
        if (saved_)
            setenv(kEnvironment, saved_->c_str(), 1);
        else
            unsetenv(kEnvironment);
    }

    // The image as the library asks for it, at 1x or 2x.
    std::shared_ptr<Image> image(const std::string& name, int scale)
    {
        auto found = cache_.imageNamed(name, scale);
        EXPECT_TRUE(found) << name;
        EXPECT_TRUE(!found || found->scale() == scale) << name;
        return found;
    }

    ImageCache cache_;

private:
    std::optional<std::string> saved_;
};

bool opaque(const Color& color)
{
    return color.alpha >= 0.5;
}

// The middle, in points, of the pixels with at least `minAlpha` in the rows above `belowY`.
Point blobCentre(const Image& image, double belowY, double minAlpha)
{
    double sumX = 0, sumY = 0, count = 0;
    for (int y = 0; y < int(belowY * image.scale()); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.colorAt(x, y).alpha >= minAlpha) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
    return {sumX / count / image.scale(), sumY / count / image.scale()};
}

TEST_F(Resources, EveryNamedImageResolvesFromTheSourceTreeAtBothScales)
{
    // As the library names them; the route ends are asked for without an extension.
    const struct {
        std::string name;
        Size points;
    } images[] = {
        {kBundle + "redPin.png", {28, 100}},
        {kBundle + "checkedPin.png", {28, 100}},
        {kBundle + "grayPin.png", {28, 100}},
        {kBundle + "sponsoredPinCenter.png", {80, 78}},
        {kBundle + "sponsoredPinLeft.png", {80, 78}},
        {kBundle + "sponsoredPinRight.png", {80, 78}},
        {kBundle + "sponsoredPinDefaultCircle.png", {24, 24}},
        {kBundle + "sponsoredPinCouponCircle.png", {24, 24}},
        {kBundle + "white_arrow.png", {12, 12}},
        {kBundle + "checkmark-off.png", {30, 30}},
        {kBundle + "checkmark-on.png", {30, 30}},
        {kBundle + "chevron.png", {22, 22}},
        {kBundle + "callout-arrow.png", {26, 14}},
        {kBundle + "Plus-Icon.png", {33, 35}},
        {kBundle + "Minus-Icon.png", {33, 35}},
        {kBundle + "Plus-Icon-disabled.png", {33, 35}},
        {kBundle + "Minus-Icon-disabled.png", {33, 35}},
        {kBundle + "VelmoraMapLogo.png", {96, 24}},
        {kBundle + "locationMark", {28, 28}},
        {kBundle + "targetCheckmark", {28, 28}},
        {"point.png", {12, 12}},
        {"passedPoint.png", {12, 12}},
        {"currentPoint.png", {12, 12}},
    };
    for (const auto& [name, points] : images) {
        SCOPED_TRACE(name);
        const auto single = image(name, 1);
        const auto twice = image(name, 2);
        ASSERT_TRUE(single && twice);
        EXPECT_EQ(single->size(), points);
        EXPECT_EQ(twice->size(), points);
        EXPECT_EQ(twice->pixelWidth(), 2 * single->pixelWidth());
        EXPECT_EQ(twice->pixelHeight(), 2 * single->pixelHeight());
        // One object per file and scale.
        EXPECT_EQ(cache_.imageNamed(name, 2), twice);
        EXPECT_EQ(cache_.imageNamed(name), single);
    }
    EXPECT_EQ(cache_.count(), std::size(images) * 2);
}

// A pin's view is centred on its map point, so the needle's tip must be the image's
// centre, with nothing but a faint shadow below it.
TEST_F(Resources, PinFeetSitAtTheImageCentre)
{
    const std::string pins[] = {"redPin", "checkedPin", "grayPin", "sponsoredPinCenter", "sponsoredPinLeft",
                                "sponsoredPinRight"};
    for (const std::string& pin : pins) {
        for (int scale : {1, 2}) {
            SCOPED_TRACE(pin + " at " + std::to_string(scale) + "x");
            const auto image = this->image(kBundle + pin, scale);
            ASSERT_TRUE(image);
            const int centreY = image->pixelHeight() / 2;
            const int centreX = image->pixelWidth() / 2;
            int lowest = -1;
            double lowestX = 0;
            for (int y = 0; y < image->pixelHeight(); ++y) {
                double sumX = 0;
                int count = 0;
                for (int x = 0; x < image->pixelWidth(); ++x) {
                    const Color color = image->colorAt(x, y);
                    if (opaque(color)) {
                        sumX += x + 0.5;
                        ++count;
                    }
                    if (y >= centreY + 2 * scale) {
                        ASSERT_EQ(color.alpha, 0) << x << ", " << y;
                    } else if (y >= centreY && color.alpha > 0) {
                        ASSERT_TRUE(color.alpha < 0.3 && color.red < 0.2 && color.green < 0.2 && color.blue < 0.2)
                            << "not a shadow at " << x << ", " << y;
                    }
                }
                if (count) {
                    lowest = y;
                    lowestX = sumX / count;
                }
            }
            EXPECT_GE(lowest + 1, centreY - scale);
            EXPECT_NEAR(lowestX, centreX, 1.5 * scale);
        }
    }
}

// The library aims its hit test 37 points above the foot, at the head's centre.
TEST_F(Resources, PinHeadsAreCentred37PointsAboveTheFootInTheirColour)
{
    auto red = [](const Color& c) { return c.red > c.green + 0.3 && c.red > c.blue + 0.3; };
    auto green = [](const Color& c) { return c.green > c.red + 0.2 && c.green > c.blue + 0.2; };
    auto grey = [](const Color& c) {
        return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 0.12 && c.green > 0.3 &&
               c.green < 0.85;
    };
    const struct {
        std::string name;
        std::function<bool(const Color&)> headColour;
    } pins[] = {{"redPin", red}, {"checkedPin", green}, {"grayPin", grey}};
    for (const auto& [name, headColour] : pins) {
        for (int scale : {1, 2}) {
            SCOPED_TRACE(name + " at " + std::to_string(scale) + "x");
            const auto image = this->image(kBundle + name, scale);
            ASSERT_TRUE(image);
            const Color head = image->colorAt(14 * scale, (50 - 37) * scale);
            EXPECT_GT(head.alpha, 0.95);
            EXPECT_TRUE(headColour(head)) << head.red << " " << head.green << " " << head.blue;
            // Above the head's lowest point, where no needle shows.
            const Point middle = blobCentre(*image, 24, 0.9);
            EXPECT_NEAR(middle.x, 14, 1);
            EXPECT_NEAR(middle.y, 13, 1);
        }
    }
}

// The library lays a badge on the head at (40, 15), or 26 points to either side.
TEST_F(Resources, SponsoredHeadsSitTwentySixPointsBesideTheCentreOne)
{
    const struct {
        std::string name;
        double offset;
    } pins[] = {{"sponsoredPinCenter", 0}, {"sponsoredPinLeft", -26}, {"sponsoredPinRight", 26}};
    for (int scale : {1, 2}) {
        const auto centre = image(kBundle + "sponsoredPinCenter", scale);
        ASSERT_TRUE(centre);
        // Above the head's lowest point, where only a short stretch of needle shows.
        const Point middle = blobCentre(*centre, 29, 0.9);
        EXPECT_NEAR(middle.x, 40, 1);
        EXPECT_NEAR(middle.y, 15, 1);
        for (const auto& [name, offset] : pins) {
            SCOPED_TRACE(name + " at " + std::to_string(scale) + "x");
            const auto image = this->image(kBundle + name, scale);
            ASSERT_TRUE(image);
            const Point head = blobCentre(*image, 29, 0.9);
            EXPECT_NEAR(head.x - middle.x, offset, 1);
            EXPECT_NEAR(head.y - middle.y, 0, 1);
        }
    }
}

// Laid along a route in its direction of travel, so unrotated it must point up: the
// tip alone in the top row, in the middle, and the arrow widest below the middle.
TEST_F(Resources, WhiteArrowPointsUp)
{
    for (int scale : {1, 2}) {
        SCOPED_TRACE(std::to_string(scale) + "x");
        const auto arrow = image(kBundle + "white_arrow", scale);
        ASSERT_TRUE(arrow);
        int top = -1;
        int widestRow = -1;
        int widest = 0;
        double topMiddle = 0;
        int topWidth = 0;
        for (int y = 0; y < arrow->pixelHeight(); ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < arrow->pixelWidth(); ++x) {
                const Color c = arrow->colorAt(x, y);
                if (opaque(c) && c.red > 0.9 && c.green > 0.9 && c.blue > 0.9) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            if (first < 0)
                continue;
            const int width = last - first + 1;
            if (top < 0) {
                top = y;
                topMiddle = (first + last + 1) / 2.0;
                topWidth = width;
            }
            if (width > widest) {
                widest = width;
                widestRow = y;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_NEAR(topMiddle, arrow->pixelWidth() / 2.0, 0.5 * scale);
        EXPECT_LE(topWidth * 3, widest);
        EXPECT_GE(widestRow, arrow->pixelHeight() / 2);
    }
}

TEST_F(Resources, EnvironmentFolderComesFirstAndBareNamesGetPng)
{
    test::TempDir dir;
    ASSERT_TRUE(Image::imageWithPixels(3, 2, std::vector<uint32_t>(6, 0xff112233u))->writePNG(dir / "marker.png"));

    // A folder that does not exist is passed over, for the source tree.
    setenv(kEnvironment, (dir / "missing").c_str(), 1);
    EXPECT_TRUE(cache_.imageNamed(kBundle + "redPin"));
    EXPECT_FALSE(cache_.imageNamed("marker"));

    setenv(kEnvironment, dir.path().c_str(), 1);
    EXPECT_EQ(cache_.resourceRoot(), dir.path().string());
    const auto marker = cache_.imageNamed("marker");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker, cache_.imageNamed("marker.png"));
    EXPECT_EQ(marker->pixels()[0], 0xff112233u);
    EXPECT_FALSE(cache_.imageNamed(kBundle + "redPin"));

    // Without an @2x file, 2x asks get the 1x image; one that turns up later is found.
    EXPECT_EQ(cache_.imageNamed("marker", 2), marker);
    ASSERT_TRUE(Image::imageWithPixels(6, 4, std::vector<uint32_t>(24, 0xff445566u))->writePNG(dir / "marker@2x.png"));
    const auto sharp = cache_.imageNamed("marker", 3);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->scale(), 2);
    EXPECT_EQ(sharp->size(), marker->size());
    EXPECT_EQ(sharp->pixels()[0], 0xff445566u);
    EXPECT_EQ(cache_.imageNamed("marker", 1.5), marker);

    // A root the host sets wins over the environment.
    cache_.setResourceRoot(dir / "elsewhere");
    EXPECT_FALSE(cache_.imageNamed("marker"));
}

} // namespace
} // namespace plexa
