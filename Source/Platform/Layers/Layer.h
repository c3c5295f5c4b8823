#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Animation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A rectangle of content in a tree: its geometry (bounds, position of its anchor point in
// the superlayer, an affine transform about the anchor), what it shows (background,
// contents image, its own drawing, sublayers), how (opacity, corner radius, clipping, a
// mask, a shadow), and the animations that change what is shown for a while. Every view
// has one; layers without a view (a halo, a gradient) live in a view's layer's sublayers.
// Main thread only, except where a subclass says otherwise.

namespace plexa {

class Layer;

// Draws a layer's own content; a view is its layer's delegate.
class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    virtual void drawLayer(Layer& layer, Context& context) = 0;
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // ---- Geometry ----
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds) { bounds_ = bounds; }
    // Where the anchor point lies in the superlayer.
    Point position() const { return position_; }
    void setPosition(Point position) { position_ = position; }
    // In fractions of the bounds; (0.5, 0.5), the centre, by default.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor) { anchorPoint_ = anchor; }
    AffineTransform affineTransform() const { return transform_; }
    void setAffineTransform(const AffineTransform& transform) { transform_ = transform; }
    // The bounding box, in the superlayer, of the bounds turned by the transform. Setting
    // it sets the bounds' size and the position as for an untransformed layer.
    Rect frame() const;
    void setFrame(const Rect& frame);
    // Bounds coordinates -> superlayer coordinates.
    AffineTransform transformToSuperlayer() const;

    // ---- Appearance ----
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity) { opacity_ = opacity; }
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
    // Stretched over the bounds.
    std::shared_ptr<Image> contents() const { return contents_; }
    void setContents(std::shared_ptr<Image> image) { contents_ = std::move(image); }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(const Color& color) { borderColor_ = color; }
    // Content outside the bounds (rounded by the corner radius) is cut off.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    // Only what the mask layer draws lets this layer show, in proportion to its alpha:
    // a shape layer's filled path, a gradient's fade. The mask is placed in this layer's
    // bounds coordinates.
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask) { mask_ = std::move(mask); }
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& color) { shadowColor_ = color; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity) { shadowOpacity_ = opacity; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset) { shadowOffset_ = offset; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius) { shadowRadius_ = radius; }

    // The rounded bounds, or a subclass's own path.
    virtual Path outline() const;

    // ---- Tree ----
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void removeFromSuperlayer();
    Layer* superlayer() const { return superlayer_; }

    // ---- Drawing ----
    LayerDelegate* delegate() const { return delegate_; }
    // Virtual so that a layer drawing on other threads can wait for draws in progress.
    virtual void setDelegate(LayerDelegate* delegate) { delegate_ = delegate; }
    // The layer's own content, in bounds coordinates, drawn over its background and
    // contents: the delegate's drawing by default.
    virtual void drawInContext(Context& context);
    // Asks for the content to be drawn again; redrawn content shows in the next render.
    virtual void setNeedsDisplay() {}

    // ---- Animations ----
    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    // The value shown for a key path at `time`: the last added animation that animates
    // it then, else `modelValue`.
    double presentationValue(const std::string& keyPath, double modelValue, double time) const;

    // Draws this layer, its sublayers and mask as they look at `time`, into `context`
    // whose user space is the superlayer's coordinates. `drawContents` draws what
    // comes between the layer's own content and its sublayers (a view's subviews).
    void render(Context& context, double time, const std::function<void(Context&)>& drawContents = {});

private:
    void renderShadow(Context& context);

    Rect bounds_;
    Point position_;
    Point anchorPoint_ {0.5, 0.5};
    AffineTransform transform_;
    bool hidden_ = false;
    double opacity_ = 1;
    std::optional<Color> backgroundColor_;
    std::shared_ptr<Image> contents_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    Color borderColor_ = Color::black();
    bool masksToBounds_ = false;
    std::shared_ptr<Layer> mask_;
    Color shadowColor_ = Color::black();
    double shadowOpacity_ = 0;
    Size shadowOffset_ {0, -3};
    double shadowRadius_ = 3;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
    LayerDelegate* delegate_ = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

} // namespace plexa
