#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <string>

// An image placed at a map point: a route's start and target marks, drawn over the
// tiles on top of the route.

namespace plexa {

class ImageItem {
public:
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    // The same picture with twice the pixels and the same size in points (the "@2x"
    // image), for tiles drawn at a zoom factor of 2 and more; none by default.
    std::shared_ptr<Image> image2x() const { return image2x_; }
    void setImage2x(std::shared_ptr<Image> image) { image2x_ = std::move(image); }
    // The image's centre, in fractions of the floor's width and height.
    Point origin() const { return origin_; }
    void setOrigin(Point origin) { origin_ = origin; }
    // Carried for the item's owner; drawing does not read it.
    bool rotatable() const { return rotatable_; }
    void setRotatable(bool rotatable) { rotatable_ = rotatable; }

    // "ImageItem 0x…"
    std::string description() const;

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> image2x_;
    Point origin_;
    bool rotatable_ = false;
};

} // namespace plexa
