/*
 * Keeps a layer tree in which each parent owns its sublayers through shared pointers and each
 * child points back to its parent by a raw pointer. A layer's frame is composed from its bounds,
 * anchor point, position and transform. Animations are kept as keyed entries in the order they
 * were added. At a given time, render reads presentation values from them and then draws, in
 * order, the shadow, background, contents, the layer's own drawing, sublayers, the caller's
 * drawing and the border. All of it is wrapped in a transparency group when the layer is
 * translucent or masked.
 */
#include "Platform/Layers/Layer.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/MediaTiming.h"

#include <algorithm>

namespace plexa {

Layer::~Layer()
{
    // Children may outlive this layer through other references; clearing their back pointer keeps
    // them from reaching a destroyed parent.
    for (const auto& sublayer : sublayers_)
        sublayer->superlayer_ = nullptr;
}

Rect Layer::frame() const
{
    // Uses the model transform only; the animated scale that render applies is not counted here.
    return transformToSuperlayer().apply(bounds_);
}

void Layer::setFrame(const Rect& frame)
{
    // Only size and position change, and the bounds origin and transform are kept. For example,
    // anchor (0.5, 0.5) and a frame at (10, 20) sized 100 × 50 give position (60, 45).
    bounds_.size = {frame.width(), frame.height()};
    position_ = {frame.minX() + anchorPoint_.x * frame.width(), frame.minY() + anchorPoint_.y * frame.height()};
}

AffineTransform Layer::transformToSuperlayer() const
{
    // With an identity transform this puts the anchor at position_, so bounds (0, 0, 100, 50) with
    // anchor (0.5, 0.5) and position (60, 45) start at (10, 20).
    const Point anchor {bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
        bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(transform_)
        .concat(AffineTransform::translation(position_.x, position_.y));
}

Path Layer::outline() const
{
    Path path;
    // The same outline serves as the masksToBounds clip and the background fill; a radius of 0
    // makes it a plain rect.
    path.addRoundedRect(bounds_, cornerRadius_);
    return path;
}

void Layer::addSublayer(std::shared_ptr<Layer> layer)
{
    insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // Detaching first means a layer is never listed twice, even when it is already a child of this
    // layer. In that case the index counts positions after its removal, and an index past the end
    // appends.
    layer->removeFromSuperlayer();
    layer->superlayer_ = this;
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(std::min(index, sublayers_.size())), std::move(layer));
}

void Layer::removeFromSuperlayer()
{
    Layer* parent = superlayer_;
    if (!parent)
        return;
    superlayer_ = nullptr;
    // The parent's entry may hold the last reference to this layer: keep it alive until
    // this call is done.
    const auto self = shared_from_this();
    auto& siblings = parent->sublayers_;
    // Every entry holding this layer goes, since the entries are compared by pointer.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
}

void Layer::drawInContext(Context& context)
{
    if (delegate_)
        delegate_->drawLayer(*this, context);
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, const std::string& key)
{
    if (!animation)
        return;
    // An animation runs from when it reaches the layer, not from when it was made.
    if (auto* timing = dynamic_cast<MediaTiming*>(animation.get()))
        timing->setAddedTime(MainLoop::main().now());
    // Replacing by key moves the new entry to the end, so it is asked first in presentationValue.
    removeAnimationForKey(key);
    animations_.emplace_back(key, std::move(animation));
}

void Layer::removeAnimationForKey(const std::string& key)
{
    std::erase_if(animations_, [&](const auto& entry) { return entry.first == key; });
}

void Layer::removeAllAnimations()
{
    animations_.clear();
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const
{
    for (const auto& [name, animation] : animations_)
        if (name == key)
            return animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : animations_)
        keys.push_back(entry.first);
    return keys;
}

double Layer::presentationValue(const std::string& keyPath, double modelValue, double time) const
{
    // The newest entries are asked first, so a later animation on the same key path hides an
    // earlier one.
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it)
        if (const auto value = it->second->valueForKeyPath(keyPath, time))
            return *value;
    return modelValue;
}

void Layer::renderShadow(Context& context)
{
    // A soft edge from a few widening passes: cheap, and enough for the small rounded
    // shapes that carry shadows here.
    constexpr int kPasses = 4;
    context.saveGState();
    context.translateCTM(shadowOffset_.width, shadowOffset_.height);
    // The alpha is split over the passes, so the core, which all passes cover, is darkest and the
    // outer rim is faintest.
    context.setFillColor(shadowColor_.withAlpha(shadowColor_.alpha * shadowOpacity_ / kPasses));
    for (int i = 0; i < kPasses; ++i) {
        // The growth runs from −radius/4 to +radius/2: a radius of 8 gives −2, 0, 2 and 4.
        const double grow = shadowRadius_ * (i + 1) / kPasses - shadowRadius_ / 2;
        Path pass;
        pass.addRoundedRect(bounds_.insetBy(-grow, -grow), cornerRadius_ + std::max(grow, 0.0));
        context.fillPath(pass);
    }
    context.restoreGState();
}

void Layer::render(Context& context, double time, const std::function<void(Context&)>& drawContents)
{
    if (hidden_)
        return;
    // The clamp keeps an overshooting animation in range; at zero opacity nothing draws, sublayers
    // included.
    const double opacity = std::clamp(presentationValue("opacity", opacity_, time), 0.0, 1.0);
    if (opacity <= 0)
        return;
    // An animated scale stands in for the transform's own (unit) scale.
    const double scale = presentationValue("transform.scale", 1, time) * presentationValue("transform.scale.xy", 1, time);
    context.saveGState();
    AffineTransform toSuperlayer = transformToSuperlayer();
    if (scale != 1) {
        const Point anchor {bounds_.origin.x + anchorPoint_.x * bounds_.size.width,
            bounds_.origin.y + anchorPoint_.y * bounds_.size.height};
        toSuperlayer = AffineTransform::translation(-anchor.x, -anchor.y)
                           .concat(AffineTransform::scale(scale, scale))
                           .concat(AffineTransform::translation(anchor.x, anchor.y))
                           .concat(toSuperlayer);
    }
    context.concatCTM(toSuperlayer);
    const bool group = opacity < 1 || mask_;
    if (group) {
        // A group is a surface as large as the clip: keep it to what can show. Nothing
        // shows outside the mask; a layer with nothing beyond its own drawing and no
        // shadow draws within its bounds.
        if (mask_)
            context.clipToRect(mask_->frame());
        else if (sublayers_.empty() && !drawContents && shadowOpacity_ <= 0)
            context.clipToRect(bounds_);
        context.beginTransparencyLayer();
    }
    // Only a layer with a background or contents casts a shadow. It is drawn before the
    // masksToBounds clip, so it can fall outside the outline.
    if (shadowOpacity_ > 0 && (backgroundColor_ || contents_))
        renderShadow(context);
    if (masksToBounds_)
        context.clipToPath(outline());
    if (backgroundColor_) {
        context.setFillColor(*backgroundColor_);
        context.fillPath(outline());
    }
    if (contents_)
        context.drawImage(*contents_, bounds_);
    drawInContext(context);
    // The loop runs over a copy, so a sublayer that changes this layer's sublayers while rendering
    // cannot invalidate it.
    for (const auto& sublayer : std::vector(sublayers_))
        sublayer->render(context, time);
    // The caller's drawing lies over the sublayers and under only the border.
    if (drawContents)
        drawContents(context);
    if (borderWidth_ > 0) {
        Path border;
        // A stroke is centred on its path, so insetting by half the width keeps the border inside
        // the bounds, and the radius shrinks by the same amount to follow the outline.
        border.addRoundedRect(bounds_.insetBy(borderWidth_ / 2, borderWidth_ / 2), std::max(cornerRadius_ - borderWidth_ / 2, 0.0));
        context.setLineWidth(borderWidth_);
        context.setStrokeColor(borderColor_);
        context.strokePath(border);
    }
    // The mask is rendered into the context that endTransparencyLayer hands over, at the same time
    // as the group's opacity is applied.
    if (mask_)
        context.endTransparencyLayer(opacity, [&](Context& maskContext) { mask_->render(maskContext, time); });
    else if (group)
        context.endTransparencyLayer(opacity);
    // Restores the clip and CTM so that siblings drawn next start from the parent's state.
    context.restoreGState();
}

} // namespace plexa
