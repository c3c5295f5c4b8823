/*
 * Checks that an ImageItemView built from a 4-by-2 pixel image starts rotatable and scalable, with
 * a frame at the origin sized to the image.
 */
#include "MapController/ImageItemView.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

TEST(ImageItemView, IsRotatableAndScalableAndFramedAtItsImageWhenMade)
{
    const ImageItemView view(Image::imageWithPixels(4, 2, std::vector<uint32_t>(8, 0xff000000u)));
    EXPECT_TRUE(view.rotatable());
    EXPECT_TRUE(view.scalable());
    EXPECT_EQ(view.frame(), makeRect(0, 0, 4, 2));
}

} // namespace
} // namespace plexa
