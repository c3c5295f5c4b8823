/*
 * Draws one image within its bounds. displayedImage picks the highlighted image when highlighted
 * and one is set, and imageRect places it by the content mode. drawRect then draws the image, or
 * fills its mask with the tint colour. Each setter only asks for a redraw and never changes the
 * frame. The view starts sized to its first image, or empty when there is none, with user
 * interaction off.
 */
#include "Platform/UI/ImageView.h"

#include <algorithm>

namespace plexa {

ImageView::ImageView(std::shared_ptr<Image> image)
    : View(Rect {{0, 0}, image ? image->size() : Size {}})
    , image_(std::move(image))
{
    setDrawsContent(true);
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image)
{
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    setNeedsDisplay();
}

void ImageView::setTintColor(const Color& color)
{
    tintColor_ = color;
    setNeedsDisplay();
}

void ImageView::setTemplateRendering(bool templated)
{
    templateRendering_ = templated;
    setNeedsDisplay();
}

std::shared_ptr<Image> ImageView::displayedImage() const
{
    // Highlighted without a highlighted image still shows image_.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Rect ImageView::imageRect() const
{
    const auto image = displayedImage();
    if (!image)
        return {};
    const Rect b = bounds();
    const Size own = image->size();
    const auto centred = [&](Size size) {
        return Rect {{b.midX() - size.width / 2, b.midY() - size.height / 2}, size};
    };
    switch (contentMode_) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        // Redraw is placed like ScaleToFill: the image is stretched over the whole bounds.
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const double sx = b.width() / own.width;
        const double sy = b.height() / own.height;
        // For bounds 200×100 and a 50×50 image, sx is 4 and sy is 2. Fit takes 2, a 100×100 rect
        // at x 50. Fill takes 4, a 200×200 rect centred and spilling 50 above and below.
        const double s = contentMode_ == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return centred({own.width * s, own.height * s});
    }
    case ContentMode::Center:
        // The remaining modes keep the image's own size, so a large image extends beyond the
        // bounds.
        return centred(own);
    case ContentMode::Top:
        return {{b.midX() - own.width / 2, b.minY()}, own};
    case ContentMode::Bottom:
        return {{b.midX() - own.width / 2, b.maxY() - own.height}, own};
    case ContentMode::Left:
        return {{b.minX(), b.midY() - own.height / 2}, own};
    case ContentMode::Right:
        return {{b.maxX() - own.width, b.midY() - own.height / 2}, own};
    case ContentMode::TopLeft:
        return {{b.minX(), b.minY()}, own};
    case ContentMode::TopRight:
        return {{b.maxX() - own.width, b.minY()}, own};
    case ContentMode::BottomLeft:
        return {{b.minX(), b.maxY() - own.height}, own};
    case ContentMode::BottomRight:
        return {{b.maxX() - own.width, b.maxY() - own.height}, own};
    }
    // Reached only for a value that none of the cases names.
    return b;
}

Size ImageView::sizeThatFits(Size) const
{
    const auto image = displayedImage();
    // The proposed size is ignored: the fitting size is always the displayed image's own.
    return image ? image->size() : Size {};
}

void ImageView::drawRect(Context& context, const Rect&)
{
    const auto image = displayedImage();
    if (!image)
        return;
    const Rect rect = imageRect();
    if (templateRendering_) {
        context.setFillColor(tintColor_);
        // Only the image's shape is used as a mask, filled with the tint colour.
        context.fillImageMask(*image, rect);
    } else {
        context.drawImage(*image, rect);
    }
}

} // namespace plexa
