/*
 * Scrolls by moving its bounds' origin within a range set by the content size and insets. Zooming
 * scales the one subview that the delegate names, then resizes the content to match. The pan
 * recognizer is always attached, but the pinch is attached only while zooming is possible. Both
 * recognizers reach the view through a shared pointer that the destructor nulls. Animated changes
 * take effect at once, and only the delegate's end callback is posted after kAnimationDuration.
 */
#include "Platform/UI/ScrollView.h"

#include "Platform/UI/PanGestureRecognizer.h"
#include "Platform/UI/PinchGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

bool isFinite(Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Only direct subviews count, not deeper descendants.
bool isSubview(const View& parent, const View* view)
{
    const auto& subviews = parent.subviews();
    return std::any_of(subviews.begin(), subviews.end(), [&](const auto& s) { return s.get() == view; });
}

bool isActive(const GestureRecognizer& recognizer)
{
    return recognizer.state() == GestureRecognizer::State::Began
        || recognizer.state() == GestureRecognizer::State::Changed;
}

// Lets the pinch take touches only when there is something to zoom, and the pan and the
// pinch share two fingers: one scrolls, the other zooms.
class ScrollRecognizerDelegate : public GestureRecognizerDelegate {
public:
    explicit ScrollRecognizerDelegate(ScrollView& view)
        : view_(view)
    {
    }

    // This is the same test updatePinchRecognizer uses, checked again for each touch.
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch&) override
    {
        if (&recognizer == view_.pinchGestureRecognizer().get())
            return view_.viewForZooming() && view_.minimumZoomScale() < view_.maximumZoomScale();
        return true;
    }

    // This is true only for the pan and pinch pair, in either order.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer& recognizer,
        GestureRecognizer& other) override
    {
        const GestureRecognizer* pan = view_.panGestureRecognizer().get();
        const GestureRecognizer* pinch = view_.pinchGestureRecognizer().get();
        return (&recognizer == pan && &other == pinch) || (&recognizer == pinch && &other == pan);
    }

private:
    ScrollView& view_;
};

} // namespace

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
    , self_(std::make_shared<ScrollView*>(this))
{
    setClipsToBounds(true);
    // The recognizer actions capture a weak copy, so they do nothing once the view is gone.
    const std::weak_ptr<ScrollView*> weak = self_;
    pan_ = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
        if (const auto self = weak.lock(); self && *self)
            (*self)->handlePan();
    });
    pinch_ = std::make_shared<PinchGestureRecognizer>([weak](GestureRecognizer&) {
        if (const auto self = weak.lock(); self && *self)
            (*self)->handlePinch();
    });
    recognizerDelegate_ = std::make_unique<ScrollRecognizerDelegate>(*this);
    pan_->setDelegate(recognizerDelegate_.get());
    pinch_->setDelegate(recognizerDelegate_.get());
    // Only the pan is attached here. The pinch is attached by updatePinchRecognizer.
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView()
{
    *self_ = nullptr;
    cancelAnimationEnd();
    pan_->setDelegate(nullptr);
    pinch_->setDelegate(nullptr);
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate)
{
    delegate_ = delegate;
    // A new delegate can name a different zoom view, so the pinch attachment is checked again.
    updatePinchRecognizer();
}

// ---- Scrolling ----

void ScrollView::setContentSize(Size size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    // Non-finite sizes are ignored and negative sides become 0.
    contentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
}

Point ScrollView::clampedOffset(Point offset) const
{
    const Size visible = bounds().size;
    const double minX = -contentInset_.left;
    const double minY = -contentInset_.top;
    // For example, with content 1000 by 500, bounds 320 by 480 and a top inset of 20, x runs from
    // 0 to 680 and y from −20 to 20. Content smaller than the bounds pins the offset to its
    // minimum.
    const double maxX = std::max(minX, contentSize_.width + contentInset_.right - visible.width);
    const double maxY = std::max(minY, contentSize_.height + contentInset_.bottom - visible.height);
    return {std::clamp(offset.x, minX, maxX), std::clamp(offset.y, minY, maxY)};
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!isFinite(offset))
        return;
    const Point clamped = clampedOffset(offset);
    // An unchanged offset neither notifies the delegate nor schedules an end.
    if (clamped == contentOffset())
        return;
    setBounds({clamped, bounds().size});
    if (animated)
        scheduleAnimationEnd(false);
    if (delegate_)
        delegate_->scrollViewDidScroll(*this);
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    if (!std::isfinite(inset.top) || !std::isfinite(inset.left) || !std::isfinite(inset.bottom)
        || !std::isfinite(inset.right))
        return;
    contentInset_ = inset;
    // The current offset is set again so that it is clamped to the new insets.
    setContentOffset(contentOffset());
}

void ScrollView::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::scheduleAnimationEnd(bool zoom)
{
    // Only one end is ever pending, and a new request replaces the old one.
    cancelAnimationEnd();
    animationEnd_ = MainLoop::main().postDelayed(kAnimationDuration, [weak = std::weak_ptr<ScrollView*>(self_), zoom] {
        const auto self = weak.lock();
        if (!self || !*self)
            return;
        ScrollView& view = **self;
        // Cleared before the delegate runs, so its id never names a task that has already run.
        view.animationEnd_ = 0;
        if (!view.delegate_)
            return;
        if (zoom)
            view.delegate_->scrollViewDidEndZooming(view, view.viewForZooming(), view.zoomScale_);
        else
            view.delegate_->scrollViewDidEndScrollingAnimation(view);
    });
}

void ScrollView::cancelAnimationEnd()
{
    if (animationEnd_)
        MainLoop::main().cancel(animationEnd_);
    animationEnd_ = 0;
}

// ---- Zooming ----

View* ScrollView::viewForZooming()
{
    View* view = delegate_ ? delegate_->viewForZoomingInScrollView(*this) : nullptr;
    // Only a subview can be zoomed: its transform and frame are the scroll view's to set.
    return view && isSubview(*this, view) ? view : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    // The minimum and maximum are not checked against each other. If the minimum exceeds the
    // maximum, clampedScale returns the minimum, and updatePinchRecognizer detaches the pinch.
    minimumZoomScale_ = scale;
    updatePinchRecognizer();
}

void ScrollView::setMaximumZoomScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return;
    maximumZoomScale_ = scale;
    updatePinchRecognizer();
}

double ScrollView::clampedScale(double scale) const
{
    return std::max(minimumZoomScale_, std::min(scale, maximumZoomScale_));
}

void ScrollView::applyZoom(View& view, double scale, Point offset)
{
    const bool changed = scale != zoomScale_;
    zoomScale_ = scale;
    const Size size = view.bounds().size;
    view.setTransform(AffineTransform::scale(scale, scale));
    // This puts the scaled view at the content's origin. For example, a view 200 by 100 at scale 2
    // gets centre (200, 100) and content 400 by 200.
    view.setCenter({size.width * scale / 2, size.height * scale / 2});
    setContentSize({size.width * scale, size.height * scale});
    // The offset is clamped to the new content size, and didScroll may come before didZoom.
    setContentOffset(offset);
    // Last, so that the delegate sees the offset that goes with the scale.
    if (changed && delegate_)
        delegate_->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    View* view = viewForZooming();
    if (!view || !std::isfinite(scale))
        return;
    const double target = clampedScale(scale);
    // The target is compared after clamping, so a request beyond a limit already reached does
    // nothing.
    if (target == zoomScale_)
        return;
    // The content at the middle of the bounds stays there.
    const Point offset = contentOffset();
    const Size visible = bounds().size;
    // For example, with offset (0, 0), bounds 320 by 480 and scale 1, the middle is (160, 240). At
    // scale 2 the new offset is (160, 240) before clamping.
    const Point middle {(offset.x + visible.width / 2) / zoomScale_, (offset.y + visible.height / 2) / zoomScale_};
    applyZoom(*view, target, {middle.x * target - visible.width / 2, middle.y * target - visible.height / 2});
    if (animated)
        scheduleAnimationEnd(true);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    View* view = viewForZooming();
    if (!view || !isFinite(rect.origin) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return;
    const Size visible = bounds().size;
    const double w = rect.width();
    const double h = rect.height();
    double scale = maximumZoomScale_; // a point or a line fits at any scale: the closest
    // The smaller ratio lets the whole rect fit. For example, a 160 by 120 rect in 320 by 480
    // bounds gives min(2, 4) = 2.
    if (w > 0 && h > 0)
        scale = std::min(visible.width / w, visible.height / h);
    else if (w > 0)
        scale = visible.width / w;
    else if (h > 0)
        scale = visible.height / h;
    scale = clampedScale(scale);
    // The rect is in the zoomed view's unscaled coordinates, so its middle is multiplied by the
    // scale.
    const Point middle {(rect.minX() + rect.maxX()) / 2, (rect.minY() + rect.maxY()) / 2};
    applyZoom(*view, scale, {middle.x * scale - visible.width / 2, middle.y * scale - visible.height / 2});
    if (animated)
        scheduleAnimationEnd(true);
}

void ScrollView::updatePinchRecognizer()
{
    // Called from the delegate and zoom-scale setters and from didAddSubview, since each of these
    // can change the outcome.
    const bool wanted = viewForZooming() && minimumZoomScale_ < maximumZoomScale_;
    const bool attached = pinch_->view() == this;
    if (wanted && !attached)
        addGestureRecognizer(pinch_);
    else if (!wanted && attached)
        removeGestureRecognizer(pinch_.get());
}

void ScrollView::didAddSubview(View* subview)
{
    // A newly added subview can become the delegate's zoom view.
    View::didAddSubview(subview);
    updatePinchRecognizer();
}

// ---- Gestures ----

void ScrollView::handlePan()
{
    PanGestureRecognizer& pan = *pan_;
    switch (pan.state()) {
    case GestureRecognizer::State::Began:
        // A pan that begins drops any pending end callback from an animated change.
        cancelAnimationEnd();
        dragging_ = true;
        if (delegate_)
            delegate_->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        const Point moved = pan.translationInView(this);
        // Zeroing the translation after each read makes every call see only the movement since the
        // last one. For example, a move of (0, −30) raises the offset's y by 30.
        pan.setTranslation({}, this);
        // While a pinch goes on it keeps the content under the fingers itself.
        if (isActive(*pinch_))
            return;
        const Point offset = contentOffset();
        setContentOffset({offset.x - moved.x, offset.y - moved.y});
        return;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled:
        dragging_ = false;
        // The second argument is always false.
        if (delegate_)
            delegate_->scrollViewDidEndDragging(*this, false);
        return;
    default:
        return;
    }
}

void ScrollView::handlePinch()
{
    PinchGestureRecognizer& pinch = *pinch_;
    switch (pinch.state()) {
    case GestureRecognizer::State::Began: {
        View* view = viewForZooming();
        // Without a zoom view, zooming_ stays false, so the later end is ignored.
        if (!view)
            return;
        cancelAnimationEnd();
        zooming_ = true;
        pinchView_ = view->weak_from_this();
        pinchStartScale_ = zoomScale_;
        // The anchor is taken in the zoomed view's unscaled coordinates.
        pinchAnchor_ = pinch.locationInView(view);
        if (delegate_)
            delegate_->scrollViewWillBeginZooming(*this, view);
        [[fallthrough]];
    }
    case GestureRecognizer::State::Changed: {
        const auto view = pinchView_.lock();
        // The view may have been removed during the pinch, and then the zoom is left alone.
        if (!view || !isSubview(*this, view.get()))
            return;
        // The zoomed view's point that was under the fingers when the pinch began stays
        // under their centroid, wherever it has moved.
        const double scale = clampedScale(pinchStartScale_ * pinch.scale());
        const Point fingers = pinch.locationInView(this);
        const Point offset = contentOffset();
        const Point inVisible {fingers.x - offset.x, fingers.y - offset.y};
        // For example, with a start scale of 1.5 and a pinch scale of 2, the scale becomes 3. An
        // anchor of (50, 40) becomes content point (150, 120). With fingers at (100, 200) and
        // offset (0, 0), the new offset is (50, −80) before clamping.
        applyZoom(*view, scale, {pinchAnchor_.x * scale - inVisible.x, pinchAnchor_.y * scale - inVisible.y});
        return;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        // Only a pinch that began with a zoom view reports its end.
        if (!zooming_)
            return;
        zooming_ = false;
        const auto view = pinchView_.lock();
        pinchView_.reset();
        if (delegate_)
            delegate_->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
        return;
    }
    default:
        return;
    }
}

} // namespace plexa
