#include "Platform/UI/ImageView.h"

namespace plexa {

ImageView::ImageView(std::shared_ptr<Image> image)
    : View(Rect {{0, 0}, image ? image->size() : Size {}})
    , image_(std::move(image))
{
}

} // namespace plexa
