#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/AnimationGroup.h"
#include "Platform/Layers/Layer.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The user's location on the map: a white disc with a soft shadow, a green dot that
// breathes on it, and a green halo that grows from the centre and fades out, over and
// over. An image (drawn as a template in the marker colour) may take the dot's place,
// and a heading image may sit on the marker's top edge. Putting the marker into a
// superview builds its layers afresh and runs the animation block, a short pop-in by
// default.
//
// The breathing and the halo pulse are attached on a later turn of the main loop, never
// while the layers are being built; a layer gone by then is left alone. The drawn layers
// and the image views are made on first use. Main thread only.

namespace plexa {

class ZephPulsingAnnotationView : public View {
public:
    using AnimationBlock = std::function<void(ZephPulsingAnnotationView&, View* newSuperview)>;

    // 22 × 22 points, anchored at the centre, with the pop-in as the animation block.
    ZephPulsingAnnotationView();
    ~ZephPulsingAnnotationView() override;

    // ---- What it shows ----
    // Green at 80 % unless set. Setting it tints the image view and the heading image
    // view (a heading image set afterwards turns the latter blue again) and, on screen,
    // rebuilds the layers. The dot and the halo keep their own green.
    Color annotationColor() const { return annotationColor_; }
    void setAnnotationColor(const Color& color);
    // The annotation colour while none is set.
    Color pulseColor() const { return pulseColor_.value_or(annotationColor_); }
    void setPulseColor(std::optional<Color> color) { pulseColor_ = color; }
    // Shown as a template, in the annotation colour, centred on the marker in place of
    // the colour dot; null for the dot. Setting it on screen rebuilds the layers.
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    // Shown as a blue template centred on the marker's top edge; null for none. Setting
    // it on screen rebuilds the layers.
    std::shared_ptr<Image> headingImage() const { return headingImage_; }
    void setHeadingImage(std::shared_ptr<Image> image);
    void hideHeadingImage(bool hide);

    // ---- How it pulses ----
    // The halo's side as a multiple of the marker's width (5.3). Takes effect when the
    // halo is next built: see redrawHalo.
    float pulseScaleFactor() const { return pulseScaleFactor_; }
    void setPulseScaleFactor(float factor) { pulseScaleFactor_ = factor; }
    // One breath of the dot, in seconds (1.5); it breathes in and out again in twice
    // that. Setting it on screen rebuilds the layers.
    double pulseAnimationDuration() const { return pulseAnimationDuration_; }
    void setPulseAnimationDuration(double seconds);
    // One halo pulse, in seconds (3). Takes effect when the halo animation is next built.
    double outerPulseAnimationDuration() const { return outerPulseAnimationDuration_; }
    void setOuterPulseAnimationDuration(double seconds) { outerPulseAnimationDuration_ = seconds; }
    // The rest after each halo pulse, in seconds (0). A delay that is not finite
    // (infinity) switches the breathing and the halo off. Setting it on screen rebuilds
    // the layers.
    double delayBetweenPulseCycles() const { return delayBetweenPulseCycles_; }
    void setDelayBetweenPulseCycles(double seconds);

    // Run with the marker and its new superview whenever it is about to move: after the
    // layers are rebuilt when it goes into a superview, and with null when it leaves
    // one. Null runs nothing.
    const AnimationBlock& willMoveToSuperviewAnimationBlock() const { return willMoveToSuperviewAnimationBlock_; }
    void setWillMoveToSuperviewAnimationBlock(AnimationBlock block) { willMoveToSuperviewAnimationBlock_ = std::move(block); }

    // ---- Parts, made on first use ----
    std::shared_ptr<ImageView> imageView();
    std::shared_ptr<ImageView> headingImageView();
    // The white disc under the dot, the size of the marker.
    std::shared_ptr<Layer> whiteDotLayer();
    // The green dot, 6 points narrower than the marker; schedules its breathing under
    // the key "pulse" unless the pulsing is off.
    std::shared_ptr<Layer> colorDotLayer();
    // The green halo, pulseScaleFactor times the marker's width and transparent but for
    // its pulse, which it schedules under the key "pulse" unless the pulsing is off.
    std::shared_ptr<Layer> colorHaloLayer();
    // The halo's pulse: grows from nothing to full size over outerPulseAnimationDuration
    // while it holds 45 % opacity for the first fifth and then fades out, then rests for
    // delayBetweenPulseCycles, for ever.
    std::shared_ptr<AnimationGroup> pulseAnimationGroup();
    // Held for hosts; the marker does not draw them.
    std::shared_ptr<Layer> shinyDotLayer() const { return shinyDotLayer_; }
    void setShinyDotLayer(std::shared_ptr<Layer> layer) { shinyDotLayer_ = std::move(layer); }
    std::shared_ptr<Layer> glowingHaloLayer() const { return glowingHaloLayer_; }
    void setGlowingHaloLayer(std::shared_ptr<Layer> layer) { glowingHaloLayer_ = std::move(layer); }

    // ---- Operations ----
    void willMoveToSuperview(View* newSuperview) override;
    // A 0.3 s bounce of the marker's scale, under the key "popIn".
    void popIn();
    // Drops the halo so that it is built again with the current pulseScaleFactor; one
    // that was showing is replaced at once, in the same place among the layers.
    void redrawHalo();
    // Drops the drawn layers and the halo animation and puts fresh ones in: the halo,
    // the white disc, then the image view or the colour dot; the heading image view
    // when there is a heading image.
    void rebuildLayers();

    // An h × h image at the screen's scale, transparent but for a filled circle of the
    // colour; null when no such image can be made (h not positive, or too large).
    static std::shared_ptr<Image> circleImageWithColor(const Color& color, float height);
    // A process-wide dictionary, made once; nothing stores in it.
    static const std::map<std::string, std::shared_ptr<Image>>& cachedRingImages();

private:
    bool isOnScreen() const { return superview() != nullptr; }
    bool isPulsingOff() const;
    Point boundsCenter() const;

    Color annotationColor_ = Color::rgba(0, 1, 0, 0.8);
    std::optional<Color> pulseColor_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> headingImage_;
    float pulseScaleFactor_ = 5.3f;
    double pulseAnimationDuration_ = 1.5;
    double outerPulseAnimationDuration_ = 3.0;
    double delayBetweenPulseCycles_ = 0.0;
    AnimationBlock willMoveToSuperviewAnimationBlock_;

    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<ImageView> headingImageView_;
    std::shared_ptr<Layer> whiteDotLayer_;
    std::shared_ptr<Layer> colorDotLayer_;
    std::shared_ptr<Layer> colorHaloLayer_;
    std::shared_ptr<AnimationGroup> pulseAnimationGroup_;
    std::shared_ptr<Layer> shinyDotLayer_;
    std::shared_ptr<Layer> glowingHaloLayer_;
};

} // namespace plexa
