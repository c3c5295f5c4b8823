#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Layers/Layer.h"
#include "Platform/UI/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A rectangle of the screen in a tree of views. Its geometry lives in its layer: the
// bounds (its own coordinate space), the centre (in the superview's coordinates) and a
// transform about the centre; the frame is the bounding box of the transformed bounds.
// Views draw themselves (drawRect), lay out their subviews (layoutSubviews, and the
// autoresizing masks when their size changes), take touches (hit testing, the touch
// handlers, gesture recognisers) and convert points between any two views of a tree.
// Main thread only.

namespace plexa {

class GestureRecognizer;
class Window;

class View : public std::enable_shared_from_this<View>, public LayerDelegate {
public:
    enum Autoresizing : unsigned {
        FlexibleNone = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };

    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- Geometry ----
    Rect frame() const { return layer_->frame(); }
    // Sets the bounds' size and the centre as for an untransformed view.
    void setFrame(const Rect& frame);
    Rect bounds() const { return layer_->bounds(); }
    void setBounds(const Rect& bounds);
    Point center() const { return layer_->position(); }
    void setCenter(Point center) { layer_->setPosition(center); }
    // About the centre. The same value as the layer's affine transform.
    AffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(const AffineTransform& transform) { layer_->setAffineTransform(transform); }
    const std::shared_ptr<Layer>& layer() const { return layer_; }

    // ---- Tree ----
    // Null while the superview is still being made (a view may add subviews in its
    // constructor: they are linked to it all the same).
    std::shared_ptr<View> superview() const { return superview_ ? superview_->weak_from_this().lock() : nullptr; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant, depth first, with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    // The window at the root of the tree, if the root is one.
    Window* window() const;
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // ---- Appearance ----
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden);
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // ---- Layout ----
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    // Lays the view out before it is next shown or touched.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs layoutSubviews here and below where a layout is due.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // ---- Drawing ----
    // The view's own drawing, in bounds coordinates, over its background.
    virtual void drawRect(Context& context, const Rect& rect);
    void setNeedsDisplay();

    // ---- Touches ----
    // The deepest visible, interactive view under `point` (in bounds coordinates) whose
    // pointInside says yes; subviews are asked front to back.
    virtual std::shared_ptr<View> hitTest(Point point, const Event* event);
    virtual bool pointInside(Point point, const Event* event) const;
    // The default handlers pass the touches on to the superview.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // ---- Coordinates ----
    // Between this view's bounds coordinates and another view's of the same tree (the
    // window's, or the root's, when `view` is null).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // Bounds coordinates -> the root's coordinates.
    AffineTransform transformToRoot() const;

    // ---- Animation ----
    // The platform's view animation: `changes` take effect at once (the model value);
    // `completion` runs on the main loop once `duration` has passed (at once for 0).
    static void animateWithDuration(double duration, const std::function<void()>& changes,
        std::function<void(bool finished)> completion = {});

    // ---- Rendering ----
    // Draws the view and its subviews as they look at `time`, into `context` whose user
    // space is the superview's coordinates.
    void render(Context& context, double time);
    void drawLayer(Layer& layer, Context& context) override;

protected:
    // For views backed by a layer of their own kind.
    View(const Rect& frame, std::shared_ptr<Layer> layer);
    // Whether drawRect draws anything; views that draw say so, so that others cost nothing.
    void setDrawsContent(bool draws) { drawsContent_ = draws; }

private:
    void resizeSubviews(Size oldSize);
    void detachFromSuperview(bool notify);

    std::shared_ptr<Layer> layer_;
    View* superview_ = nullptr; // it owns this view, and unlinks it before it goes
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = FlexibleNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    bool drawsContent_ = false;
};

} // namespace plexa
