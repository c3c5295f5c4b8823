/*
 * Renders a window of the floor scaled to 1/zoom by mapping floor pixels onto an image of the
 * window's size and letting draw() fill it.
 */
#include "FloorPicture.h"

namespace plexa::authoring {

std::shared_ptr<Image> FloorPicture::render(double zoom, const Rect& pixels) const
{
    if (pixels.isEmpty() || !(zoom > 0))
        return nullptr;
    auto context = Context::imageContext(pixels.size, 1.0, true);
    if (!context)
        return nullptr;
    context->translateCTM(-pixels.minX(), -pixels.minY());
    context->scaleCTM(1 / zoom, 1 / zoom);
    // The area is the window scaled back up: zoom 2 and pixels (256, 0, 256, 256) give floor area
    // (512, 0, 512, 512).
    draw(*context, makeRect(pixels.minX() * zoom, pixels.minY() * zoom, pixels.width() * zoom, pixels.height() * zoom));
    return context->image();
}

} // namespace plexa::authoring
