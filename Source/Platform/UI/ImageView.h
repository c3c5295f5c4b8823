#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/View.h"

#include <memory>

// A view that shows an image, placed in its bounds by a content mode: stretched, scaled
// to fit or to fill keeping its aspect, or at its own size against an edge or corner.
// A template image shows only its shape, filled with the tint colour. Not interactive by
// default, as the platform's image views are.

namespace plexa {

class ImageView : public View {
public:
    // In the platform's order.
    enum class ContentMode {
        ScaleToFill,
        ScaleAspectFit,
        ScaleAspectFill,
        Redraw, // drawn as ScaleToFill: the image is redrawn for every size anyway
        Center,
        Top,
        Bottom,
        Left,
        Right,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
    };

    // Framed at the origin with the image's size in points (empty without an image).
    explicit ImageView(std::shared_ptr<Image> image = nullptr);

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // Shown instead of the image while highlighted, when there is one.
    std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    // The platform's default tint, a clear blue, unless set.
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    // Whether images are drawn as templates: their alpha, filled with the tint colour.
    bool isTemplateRendering() const { return templateRendering_; }
    void setTemplateRendering(bool templated);

    // The image shown now: the highlighted one while highlighted, if any.
    std::shared_ptr<Image> displayedImage() const;
    // Where the displayed image goes in the bounds; Rect{} without one.
    Rect imageRect() const;

    // The displayed image's size, whatever `size` is; {0, 0} without one.
    Size sizeThatFits(Size size) const override;
    void drawRect(Context& context, const Rect& rect) override;

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Color tintColor_ = Color::rgba(0, 122 / 255.0, 1);
    bool templateRendering_ = false;
};

} // namespace plexa
