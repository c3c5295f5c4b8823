#pragma once

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/View.h"

#include <memory>

// A view that shows a part of larger content and moves it under the fingers: a pan
// scrolls, a pinch zooms the one subview its delegate names. The content offset is the
// bounds' origin; it stays between -contentInset.top/left and
// contentSize + contentInset.bottom/right - the bounds' size (the content never
// bounces past its edges). Zooming scales the zoomed view with its transform, keeps its
// frame's origin at (0, 0) and makes the content size its bounds' size times the zoom
// scale. Main thread only.

namespace plexa {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollView;

// Every call is optional. In the order a pan brings them: scrollViewWillBeginDragging,
// scrollViewDidScroll as the content moves, scrollViewDidEndDragging. A pinch:
// scrollViewWillBeginZooming, then for each step scrollViewDidScroll (when the offset
// moved) and scrollViewDidZoom, then scrollViewDidEndZooming.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // The content stops where the finger left it: `willDecelerate` is always false.
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    // After an animated setContentOffset, once the animation's time has passed.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The subview that zooms; none (no zooming) by default.
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    // After a pinch, and after an animated setZoomScale or zoomToRect once the
    // animation's time has passed.
    virtual void scrollViewDidEndZooming(ScrollView&, View* /*view*/, double /*scale*/) {}
};

class ScrollView : public View {
public:
    // Seconds an animated change takes before the delegate hears that it ended.
    static constexpr double kAnimationDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate);

    // ---- Scrolling ----
    Size contentSize() const { return contentSize_; }
    // The offset is left as it is until it next moves.
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Clamped to the range above. Animated: the offset is set at once and the delegate
    // hears scrollViewDidEndScrollingAnimation after kAnimationDuration.
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isDragging() const { return dragging_; }
    // Never: a pan ends where the finger lifts.
    bool isDecelerating() const { return false; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }

    // ---- Zooming ----
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale);
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale);
    double zoomScale() const { return zoomScale_; }
    // Clamped to the minimum and maximum, keeping the content at the middle of the
    // bounds in place; nothing happens without a zoomed view.
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that `rect`, in the zoomed view's coordinates, fits the bounds (at a
    // clamped scale) and lies at their middle.
    void zoomToRect(const Rect& rect, bool animated = false);
    bool isZooming() const { return zooming_; }
    // The delegate's view for zooming, when it is a subview of this one.
    View* viewForZooming();

    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
    // Attached to the scroll view only while there is a zoomed view and the minimum zoom
    // scale is below the maximum.
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

    void didAddSubview(View* subview) override;

private:
    Point clampedOffset(Point offset) const;
    double clampedScale(double scale) const;
    // Scales the zoomed view and sets the content size and offset to match, telling the
    // delegate.
    void applyZoom(View& view, double scale, Point offset);
    void scheduleAnimationEnd(bool zoom);
    void cancelAnimationEnd();
    void updatePinchRecognizer();
    void handlePan();
    void handlePinch();

    ScrollViewDelegate* delegate_ = nullptr;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    bool zooming_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    // A pinch's anchor: the zoomed view's point under the fingers, and the scale it
    // started from.
    Point pinchAnchor_;
    double pinchStartScale_ = 1;
    std::weak_ptr<View> pinchView_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    // The pan's and the pinch's delegate (a subclass may be a recogniser delegate of its
    // own).
    std::unique_ptr<GestureRecognizerDelegate> recognizerDelegate_;
    // The recognisers' actions reach the scroll view through this, which it clears when
    // it goes: a gesture may outlive it.
    std::shared_ptr<ScrollView*> self_;
    MainLoop::CallId animationEnd_ = 0;
};

} // namespace plexa
