/*
 * Implements the view tree. Each view owns a layer whose delegate it is, keeps its subviews in
 * back-to-front order with a raw pointer to its superview, and holds the gesture recognisers
 * attached to it. Geometry lives in the layer: a frame is stored as a bounds size plus a centre
 * position, and size changes resize subviews by their autoresizing masks and mark layout. Drawing
 * and redraw requests reach the Window found at the root. Hit testing tries subviews front first,
 * unhandled touches bubble up to the superview, and points convert through the root's coordinates.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plexa {

View::View(const Rect& frame)
    : View(frame, std::make_shared<Layer>())
{
}

// A null layer is replaced by a fresh one, so layer_ is never null.
View::View(const Rect& frame, std::shared_ptr<Layer> layer)
    : layer_(layer ? std::move(layer) : std::make_shared<Layer>())
{
    layer_->setDelegate(this);
    layer_->setFrame(frame);
}

View::~View()
{
    // The shared layer may outlive the view, so its back pointer is cleared.
    layer_->setDelegate(nullptr);
    for (const auto& recognizer : recognizers_)
        recognizer->attachToView(nullptr);
    // Subviews kept alive by other owners are left without a parent rather than pointing at this
    // view once it is freed.
    for (const auto& subview : subviews_) {
        subview->superview_ = nullptr;
        subview->layer_->removeFromSuperlayer();
    }
}

void View::setFrame(const Rect& frame)
{
    // Only a size change resizes subviews; moving the frame does not.
    const Size old = bounds().size;
    layer_->setBounds({bounds().origin, {frame.width(), frame.height()}});
    layer_->setPosition({frame.midX(), frame.midY()});
    if (old != bounds().size)
        resizeSubviews(old);
}

void View::setBounds(const Rect& bounds)
{
    const Size old = this->bounds().size;
    layer_->setBounds(bounds);
    if (old != bounds.size)
        resizeSubviews(old);
}

// ---- Tree ----

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    // Refuses null, the view itself, and any ancestor of this view, which would make a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get()))
        return;
    // Reordering within the same parent skips the move notifications, but the view is still
    // detached and reinserted.
    const bool moving = view->superview_ != this;
    if (moving)
        view->willMoveToSuperview(this);
    view->detachFromSuperview(moving);
    // Clamped after detaching, since removing a view from this same parent shortens the list.
    // Example: moving the first of three subviews to index 3 leaves two after detaching, so it
    // lands at index 2, the end.
    index = std::min(index, subviews_.size());
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), view);
    // The view's layer is drawn by the view tree, not as a sublayer; it still knows its
    // parent layer for hosts that walk layers.
    if (moving) {
        didAddSubview(view.get());
        view->didMoveToSuperview();
    }
    setNeedsDisplay();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == sibling; });
    // A sibling that is not a subview puts the view on top.
    if (it == subviews_.end())
        addSubview(std::move(view));
    else
        insertSubview(std::move(view), size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == sibling; });
    // A sibling that is not a subview puts the view on top.
    if (it == subviews_.end())
        addSubview(std::move(view));
    else
        insertSubview(std::move(view), size_t(it - subviews_.begin()) + 1);
}

void View::detachFromSuperview(bool notify)
{
    View* const parent = superview_;
    if (!parent)
        return;
    if (notify)
        parent->willRemoveSubview(this);
    const auto self = shared_from_this(); // the parent's entry may be the last owner
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    superview_ = nullptr;
    parent->setNeedsDisplay();
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    // Keeps the view alive while the superview drops its entry and didMoveToSuperview runs.
    const auto self = shared_from_this();
    willMoveToSuperview(nullptr);
    detachFromSuperview(true);
    didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view)
{
    const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == view; });
    if (it != subviews_.end())
        std::rotate(it, it + 1, subviews_.end());
    setNeedsDisplay();
}

void View::sendSubviewToBack(const View* view)
{
    const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == view; });
    if (it != subviews_.end())
        std::rotate(subviews_.begin(), it, it + 1);
    setNeedsDisplay();
}

bool View::isDescendantOfView(const View* view) const
{
    if (!view)
        return false;
    for (const View* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Depth-first, this view before its subviews in order; the first match wins.
    if (tag_ == tag)
        return shared_from_this();
    for (const auto& subview : subviews_)
        if (auto found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

Window* View::window() const
{
    const View* root = this;
    while (root->superview_)
        root = root->superview_;
    // Null when the root is not a Window, such as a view not yet placed in a window.
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::didAddSubview(View*) {}
void View::willRemoveSubview(View*) {}

// ---- Appearance ----

void View::setHidden(bool hidden)
{
    layer_->setHidden(hidden);
    setNeedsDisplay();
}

void View::setAlpha(double alpha)
{
    // Alpha is clamped to [0, 1] before it reaches the layer.
    layer_->setOpacity(std::clamp(alpha, 0.0, 1.0));
    setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color)
{
    layer_->setBackgroundColor(color);
    setNeedsDisplay();
}

// ---- Layout ----

void View::setNeedsLayout()
{
    needsLayout_ = true;
    // Layout does not run here: layoutIfNeeded acts on the flag, and only a redraw is requested.
    if (Window* w = window())
        w->setNeedsRedraw();
}

void View::layoutIfNeeded()
{
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // A copy keeps the walk valid if layout adds or removes subviews.
    for (const auto& subview : std::vector(subviews_))
        subview->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const
{
    return bounds().size;
}

void View::sizeToFit()
{
    // Only the size changes; the frame keeps its origin.
    const Size size = sizeThatFits(bounds().size);
    const Rect old = frame();
    setFrame({old.origin, size});
}

namespace {

// How one axis of a subview follows its superview's change by `delta`: the flexible
// parts (margins and size) share it in proportion to their lengths.
void resizeAxis(double& before, double& length, double after, bool flexBefore, bool flexLength, bool flexAfter,
    double delta)
{
    // Example: the width grows by 30 with a flexible left margin of 10 and a flexible width of 50:
    // parts is 60, so the margin gains 5 and the width 25. When every flexible part has zero
    // length, each gets delta / count.
    const double parts = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    const int count = int(flexBefore) + int(flexLength) + int(flexAfter);
    if (count == 0)
        return;
    const auto share = [&](bool flexible, double size) {
        if (!flexible)
            return 0.0;
        return parts > 0 ? delta * size / parts : delta / count;
    };
    const double beforeShare = share(flexBefore, before);
    const double lengthShare = share(flexLength, length);
    before += beforeShare;
    // The length never goes below zero; after is only an input, since the trailing margin follows
    // from the new position and length.
    length = std::max(0.0, length + lengthShare);
}

} // namespace

void View::resizeSubviews(Size oldSize)
{
    // Layout is marked even when autoresizing is off.
    setNeedsLayout();
    if (!autoresizesSubviews_)
        return;
    const Size newSize = bounds().size;
    for (const auto& subview : subviews_) {
        const unsigned mask = subview->autoresizingMask_;
        if (mask == FlexibleNone)
            continue;
        Rect f = subview->frame();
        double x = f.minX(), w = f.width(), y = f.minY(), h = f.height();
        // Trailing margins are measured against the old size.
        double right = oldSize.width - x - w, bottom = oldSize.height - y - h;
        resizeAxis(x, w, right, mask & FlexibleLeftMargin, mask & FlexibleWidth, mask & FlexibleRightMargin,
            newSize.width - oldSize.width);
        resizeAxis(y, h, bottom, mask & FlexibleTopMargin, mask & FlexibleHeight, mask & FlexibleBottomMargin,
            newSize.height - oldSize.height);
        subview->setFrame({{x, y}, {w, h}});
    }
}

// ---- Drawing ----

void View::drawRect(Context&, const Rect&) {}

void View::setNeedsDisplay()
{
    if (Window* w = window())
        w->setNeedsRedraw();
}

void View::drawLayer(Layer&, Context& context)
{
    if (!drawsContent_)
        return;
    // The graphics state is saved around drawRect so a subclass's changes do not leak into the
    // rest of the layer's drawing.
    context.saveGState();
    drawRect(context, bounds());
    context.restoreGState();
}

void View::render(Context& context, double time)
{
    // A leaf renders only its layer; otherwise the subviews render inside the layer's callback,
    // each after the ones before it.
    if (subviews_.empty()) {
        layer_->render(context, time);
        return;
    }
    layer_->render(context, time, [&](Context& inner) {
        for (const auto& subview : std::vector(subviews_))
            subview->render(inner, time);
    });
}

// ---- Touches ----

std::shared_ptr<View> View::hitTest(Point point, const Event* event)
{
    // A hidden, non-interactive or nearly transparent view (alpha below 0.01), or a point outside
    // its bounds, hides the whole subtree, even subviews that extend beyond it.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01 || !pointInside(point, event))
        return nullptr;
    // Subviews are tried front first with the point converted into each one's bounds; if none is
    // hit, this view is.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& subview = *it;
        if (auto hit = subview->hitTest(convertPointToView(point, subview.get()), event))
            return hit;
    }
    return shared_from_this();
}

bool View::pointInside(Point point, const Event*) const
{
    return bounds().contains(point);
}

void View::touchesBegan(const TouchSet& touches, const Event& event)
{
    // Unhandled touches travel up the superview chain; an override that does not call the base
    // stops them there.
    if (superview_)
        superview_->touchesBegan(touches, event);
}

void View::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (superview_)
        superview_->touchesMoved(touches, event);
}

void View::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (superview_)
        superview_->touchesEnded(touches, event);
}

void View::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (superview_)
        superview_->touchesCancelled(touches, event);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    // Adding the same recogniser twice does nothing; one attached to another view is moved here.
    if (!recognizer || std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end())
        return;
    if (View* previous = recognizer->view())
        previous->removeGestureRecognizer(recognizer.get());
    recognizer->attachToView(this);
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer)
{
    const auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    (*it)->attachToView(nullptr);
    recognizers_.erase(it);
}

// ---- Coordinates ----

AffineTransform View::transformToRoot() const
{
    // Starts with this view's placement in its superview, then composes each ancestor's placement
    // below the root.
    AffineTransform result = layer_->transformToSuperlayer();
    for (const View* parent = superview_; parent; parent = parent->superview_) {
        if (!parent->superview_)
            break; // the root's own placement is not part of its coordinates
        result = result.concat(parent->layer_->transformToSuperlayer());
    }
    return result;
}

Point View::convertPointToView(Point point, const View* view) const
{
    // Through the root: this view's bounds -> root, then root -> the other's bounds.
    const Point inRoot = superview_ ? transformToRoot().apply(point) : point;
    // A null or root target means the root's coordinates.
    if (!view || !view->superview_)
        return inRoot;
    return view->transformToRoot().inverted().apply(inRoot);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    // With no view, converts from root coordinates into this view's bounds.
    if (!view)
        return superview_ ? transformToRoot().inverted().apply(point) : point;
    return view->convertPointToView(point, this);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    // The result is the bounding box of the four converted corners, so a rotated rectangle grows
    // to enclose them.
    const Point corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()},
        {rect.maxX(), rect.maxY()}};
    Rect result;
    for (int i = 0; i < 4; ++i) {
        const Point p = convertPointToView(corners[i], view);
        result = i == 0 ? Rect {p, {}} : result.unionWith({p, {}});
    }
    return result;
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    if (view)
        return view->convertRectToView(rect, this);
    // Same corner-box approach, converting from root coordinates into this view.
    const Point corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.minX(), rect.maxY()},
        {rect.maxX(), rect.maxY()}};
    Rect result;
    for (int i = 0; i < 4; ++i) {
        const Point p = convertPointFromView(corners[i], nullptr);
        result = i == 0 ? Rect {p, {}} : result.unionWith({p, {}});
    }
    return result;
}

// ---- Animation ----

void View::animateWithDuration(double duration, const std::function<void()>& changes,
    std::function<void(bool)> completion)
{
    // Changes apply at once, without animating; the completion runs on the main loop after the
    // duration (a negative one counts as zero) and always receives true.
    if (changes)
        changes();
    if (!completion)
        return;
    MainLoop::main().postDelayed(std::max(duration, 0.0), [completion = std::move(completion)] { completion(true); });
}

} // namespace plexa
