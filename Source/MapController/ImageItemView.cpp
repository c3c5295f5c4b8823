/*
 * Builds a pin's image view, passing the given image straight to ImageView.
 */
#include "MapController/ImageItemView.h"

namespace plexa {

ImageItemView::ImageItemView(std::shared_ptr<Image> image)
    : ImageView(std::move(image))
{
}

} // namespace plexa
