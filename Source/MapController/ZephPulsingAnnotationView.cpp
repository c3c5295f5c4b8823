/*
 * Builds the location marker from two kinds of parts: layers drawn in code (the white disc, the
 * colour dot and the halo) and image views for the optional image and heading image. Each part is
 * made lazily by its accessor and dropped by rebuildLayers. The setters call rebuildLayers while
 * the marker has a superview, and willMoveToSuperview calls it on entering one, so the next
 * accessor call makes a fresh part with the current settings. The dot's breathing and the halo's
 * pulse are made with each new layer and attached one main-loop turn later.
 */
#include "MapController/ZephPulsingAnnotationView.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Layers/BasicAnimation.h"
#include "Platform/Layers/KeyframeAnimation.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plexa {
namespace {

// The marker's side in points: the colour dot is 22 − 6 = 16 and the halo is 22 × 5.3 ≈ 116.6 by
// default.
constexpr double kMarkerSide = 22;
// The dot and the halo always use this green; the annotation colour only tints the images.
const Color kDotGreen = Color::rgba(116 / 255.0, 190 / 255.0, 42 / 255.0, 1);
const Color kHeadingBlue = Color::rgba(0, 0, 1, 0.7);

// The platform builds these animations away from the main thread and attaches them on
// it later. Here they are attached on the next turn of the main loop, to a layer that
// may be gone by then: the marker may have been rebuilt or released in between.
void attachPulseLater(std::weak_ptr<Layer> layer, std::shared_ptr<MediaTiming> animation)
{
    MainLoop::main().post([layer = std::move(layer), animation = std::move(animation)] {
        const auto target = layer.lock();
        if (!target)
            return;
        target->addAnimation(animation, "pulse");
    });
}

std::shared_ptr<BasicAnimation> fromTo(const std::string& keyPath, double from, double to, double duration)
{
    auto animation = BasicAnimation::animationWithKeyPath(keyPath);
    animation->setFromValue(from);
    animation->setToValue(to);
    animation->setDuration(duration);
    return animation;
}

// Autoreversed and repeated without end, one cycle takes scale and opacity from 0.8 to 1 and back
// again. With the default duration that is 2 × 1.5 = 3 s. The group is not removed on completion
// and is filled at both ends.
std::shared_ptr<AnimationGroup> breathing(double duration)
{
    auto group = AnimationGroup::animation();
    group->setDuration(duration);
    group->setRepeatCount(std::numeric_limits<double>::infinity());
    group->setRemovedOnCompletion(false);
    group->setAutoreverses(true);
    group->setFillMode(MediaTiming::FillMode::Both);
    group->setAnimations({fromTo("transform.scale.xy", 0.8, 1, duration), fromTo("opacity", 0.8, 1, duration)});
    return group;
}

// The view's bounds for a template image, rounded up to whole points.
Rect imageBounds(const std::shared_ptr<Image>& image)
{
    if (!image)
        return {};
    const Size size = image->size();
    return makeRect(0, 0, std::ceil(size.width), std::ceil(size.height));
}

} // namespace

ZephPulsingAnnotationView::ZephPulsingAnnotationView()
    : View(makeRect(0, 0, kMarkerSide, kMarkerSide))
    , willMoveToSuperviewAnimationBlock_([](ZephPulsingAnnotationView& marker, View*) { marker.popIn(); })
{
    // A centred anchor makes the pop-in and other scale animations act about the marker's middle.
    layer()->setAnchorPoint({0.5, 0.5});
}

ZephPulsingAnnotationView::~ZephPulsingAnnotationView() = default;

Point ZephPulsingAnnotationView::boundsCenter() const
{
    const Rect b = bounds();
    return {b.midX(), b.midY()};
}

bool ZephPulsingAnnotationView::isPulsingOff() const
{
    return !std::isfinite(delayBetweenPulseCycles_);
}

// ---- Settings ----

void ZephPulsingAnnotationView::setAnnotationColor(const Color& color)
{
    // Colours here are always RGB, so a grey one already has the form (w, w, w, a).
    annotationColor_ = color;
    // Calling the accessors makes both image views if they are missing; rebuildLayers drops them
    // again where there is no image for them.
    imageView()->setTintColor(color);
    headingImageView()->setTintColor(color);
    if (isOnScreen())
        rebuildLayers();
}

void ZephPulsingAnnotationView::setDelayBetweenPulseCycles(double seconds)
{
    delayBetweenPulseCycles_ = seconds;
    if (isOnScreen())
        rebuildLayers();
}

void ZephPulsingAnnotationView::setPulseAnimationDuration(double seconds)
{
    pulseAnimationDuration_ = seconds;
    if (isOnScreen())
        rebuildLayers();
}

void ZephPulsingAnnotationView::setImage(std::shared_ptr<Image> image)
{
    image_ = std::move(image);
    const auto view = imageView();
    view->setImage(image_);
    view->setTemplateRendering(true);
    view->setBounds(imageBounds(image_));
    view->setCenter(boundsCenter());
    view->setTintColor(annotationColor_);
    if (isOnScreen())
        rebuildLayers();
}

void ZephPulsingAnnotationView::setHeadingImage(std::shared_ptr<Image> image)
{
    headingImage_ = std::move(image);
    const auto view = headingImageView();
    view->setImage(headingImage_);
    view->setTemplateRendering(true);
    view->setBounds(imageBounds(headingImage_));
    // Centred on the top edge, at (11, 0) on the 22-point marker, so half the heading image sits
    // above the marker.
    view->setCenter({bounds().width() * 0.5, 0});
    view->setTintColor(kHeadingBlue);
    if (isOnScreen())
        rebuildLayers();
}

void ZephPulsingAnnotationView::hideHeadingImage(bool hide)
{
    // Makes the view if needed. The hidden flag lives on that view, so it holds until
    // rebuildLayers drops the view for lack of a heading image.
    headingImageView()->setHidden(hide);
}

// ---- Parts ----

std::shared_ptr<ImageView> ZephPulsingAnnotationView::imageView()
{
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setFrame(bounds());
        imageView_->setContentMode(ImageView::ContentMode::TopLeft);
    }
    return imageView_;
}

std::shared_ptr<ImageView> ZephPulsingAnnotationView::headingImageView()
{
    if (!headingImageView_) {
        headingImageView_ = std::make_shared<ImageView>();
        headingImageView_->setFrame(bounds());
        headingImageView_->setContentMode(ImageView::ContentMode::TopLeft);
    }
    return headingImageView_;
}

std::shared_ptr<Layer> ZephPulsingAnnotationView::whiteDotLayer()
{
    if (!whiteDotLayer_) {
        auto layer = std::make_shared<Layer>();
        layer->setBounds(bounds());
        // The disc image is the size of the bounds, so stretching it over them leaves it
        // centred.
        layer->setContents(circleImageWithColor(Color::white(), float(bounds().height())));
        layer->setPosition(boundsCenter());
        // Shadows here follow the layer's rounded bounds rather than the contents' alpha;
        // round bounds make it fall like the disc's.
        layer->setCornerRadius(bounds().height() * 0.5);
        layer->setShadowColor(Color::black());
        layer->setShadowOffset({0, 2});
        layer->setShadowRadius(3);
        layer->setShadowOpacity(0.3);
        whiteDotLayer_ = std::move(layer);
    }
    return whiteDotLayer_;
}

std::shared_ptr<Layer> ZephPulsingAnnotationView::colorDotLayer()
{
    if (!colorDotLayer_) {
        // Inset 3 points on each side: 16 × 16 on the 22-point marker, made round by a corner
        // radius of 8.
        const double side = bounds().width() - 6;
        auto layer = std::make_shared<Layer>();
        layer->setBounds(makeRect(0, 0, side, side));
        layer->setBackgroundColor(kDotGreen);
        layer->setCornerRadius(side * 0.5);
        layer->setPosition(boundsCenter());
        colorDotLayer_ = std::move(layer);
        // The breathing is scheduled only here, when the layer is made, with the duration current
        // at that moment; a new duration needs a fresh layer.
        if (!isPulsingOff())
            attachPulseLater(colorDotLayer_, breathing(pulseAnimationDuration_));
    }
    return colorDotLayer_;
}

std::shared_ptr<Layer> ZephPulsingAnnotationView::colorHaloLayer()
{
    if (!colorHaloLayer_) {
        // The side is read when the halo is made: 22 × 5.3 ≈ 116.6, centred on the marker, so the
        // halo spreads well beyond the marker's bounds.
        const double side = bounds().width() * double(pulseScaleFactor_);
        auto layer = std::make_shared<Layer>();
        layer->setBounds(makeRect(0, 0, side, side));
        layer->setPosition(boundsCenter());
        layer->setBackgroundColor(kDotGreen);
        layer->setCornerRadius(side * 0.5);
        layer->setOpacity(0);
        colorHaloLayer_ = std::move(layer);
        if (!isPulsingOff())
            attachPulseLater(colorHaloLayer_, pulseAnimationGroup());
    }
    return colorHaloLayer_;
}

std::shared_ptr<AnimationGroup> ZephPulsingAnnotationView::pulseAnimationGroup()
{
    if (!pulseAnimationGroup_) {
        const double pulse = outerPulseAnimationDuration_;
        auto group = AnimationGroup::animation();
        // One cycle is the pulse plus the rest. With a 3 s pulse and a 2 s delay the group repeats
        // every 5 s, and its children run only during the first 3.
        group->setDuration(pulse + delayBetweenPulseCycles_);
        group->setRepeatCount(std::numeric_limits<double>::infinity());
        group->setRemovedOnCompletion(false);

        auto opacity = KeyframeAnimation::animationWithKeyPath("opacity");
        opacity->setValues({0.45, 0.45, 0});
        // Opacity holds 0.45 until 0.2 of the pulse (0.6 s of 3), then falls to 0 by its end,
        // while the scale grows from 0 to 1 over the same time.
        opacity->setKeyTimes({0, 0.2, 1});
        opacity->setDuration(pulse);
        opacity->setRemovedOnCompletion(false);

        group->setAnimations({fromTo("transform.scale.xy", 0.0, 1.0, pulse), opacity});
        // Cached: a halo rebuilt by redrawHalo reuses this group, and only rebuildLayers drops it,
        // so the durations are read again.
        pulseAnimationGroup_ = std::move(group);
    }
    return pulseAnimationGroup_;
}

// ---- Operations ----

void ZephPulsingAnnotationView::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    // Only entering a superview rebuilds; leaving one keeps the layers as they are.
    if (newSuperview)
        rebuildLayers();
    // A copy: the block may replace itself while it runs.
    if (const AnimationBlock block = willMoveToSuperviewAnimationBlock_)
        block(*this, newSuperview);
}

void ZephPulsingAnnotationView::popIn()
{
    auto bounce = KeyframeAnimation::animationWithKeyPath("transform.scale");
    bounce->setValues({0.05, 1.25, 0.8, 1.1, 0.9, 1.0});
    // Six keyframe values leave five intervals, with one easing curve for each; the bounce ends at
    // scale 1.
    bounce->setTimingFunctions(std::vector(5, MediaTiming::TimingFunction::EaseInEaseOut));
    bounce->setDuration(0.3);
    layer()->addAnimation(bounce, "popIn");
}

void ZephPulsingAnnotationView::redrawHalo()
{
    if (!colorHaloLayer_)
        return;
    const auto& siblings = layer()->sublayers();
    // The halo's slot among the sublayers is found before it is removed, and the new halo goes
    // back into that slot, above and below the same layers as before.
    const auto shown = std::find(siblings.begin(), siblings.end(), colorHaloLayer_);
    const bool wasShown = shown != siblings.end();
    const size_t index = size_t(shown - siblings.begin());
    colorHaloLayer_->removeFromSuperlayer();
    colorHaloLayer_.reset();
    if (wasShown)
        layer()->insertSublayer(colorHaloLayer(), index);
}

void ZephPulsingAnnotationView::rebuildLayers()
{
    // Each drawn layer is taken out of the layer tree and released, so the accessors below build
    // new ones with the current settings and schedule their animations afresh.
    for (auto* part : {&whiteDotLayer_, &colorDotLayer_, &colorHaloLayer_}) {
        if (*part)
            (*part)->removeFromSuperlayer();
        part->reset();
    }
    pulseAnimationGroup_.reset();

    if (!image_ && imageView_) {
        imageView_->removeFromSuperview();
        imageView_.reset();
    }
    if (headingImage_) {
        addSubview(headingImageView());
    } else if (headingImageView_) {
        headingImageView_->removeFromSuperview();
        headingImageView_.reset();
    }

    // Each added sublayer goes on top of those before it: the halo at the bottom, then the white
    // disc, then the dot.
    layer()->addSublayer(colorHaloLayer());
    layer()->addSublayer(whiteDotLayer());
    if (image_)
        addSubview(imageView());
    else
        layer()->addSublayer(colorDotLayer());
}

std::shared_ptr<Image> ZephPulsingAnnotationView::circleImageWithColor(const Color& color, float height)
{
    const double side = height;
    const auto context = Context::imageContext({side, side}, Screen::mainScale());
    if (!context)
        return nullptr;
    context->setFillColor(color);
    // The ellipse fills the whole square, so it is a circle touching all four edges.
    context->fillEllipseInRect(makeRect(0, 0, side, side));
    return context->takeImage();
}

const std::map<std::string, std::shared_ptr<Image>>& ZephPulsingAnnotationView::cachedRingImages()
{
    static const std::map<std::string, std::shared_ptr<Image>> images;
    return images;
}

} // namespace plexa
