#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/UI/View.h"

#include <memory>

// A view that shows an image.

namespace plexa {

class ImageView : public View {
public:
    // Framed at the origin with the image's size in points (empty without an image).
    explicit ImageView(std::shared_ptr<Image> image = nullptr);

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }

private:
    std::shared_ptr<Image> image_;
};

} // namespace plexa
