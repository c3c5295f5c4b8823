/*
 * Renders the view tree into an image, tells a host when a redraw is due, and says whether visible
 * layers still animate. snapshot lays the tree out, clears the redraw flag, then renders at the
 * main loop's time into an image context shifted by the window's frame origin.
 * hasRunningAnimations walks the views and, for each, its layer's animations, mask and sublayers,
 * skipping hidden branches. Finger events go to the TouchDispatcher; touchDown lays out first so
 * that hit testing sees current geometry.
 */
#include "Platform/UI/Window.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/MediaTiming.h"
#include "Platform/Layers/TiledLayer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TouchDispatcher.h"

#include <cmath>

namespace plexa {
namespace {

bool animationRunning(const Animation& animation, double time)
{
    const auto* timing = dynamic_cast<const MediaTiming*>(&animation);
    if (!timing)
        return true; // no timing to tell its end by
    // A zero beginTime means the animation starts when it was added; for example, added at 10 with
    // an active duration of 2, it counts as running for any time before 12, including times before
    // it starts.
    const double begin = timing->beginTime() != 0 ? timing->beginTime() : timing->addedTime();
    return time < begin + timing->activeDuration();
}

bool layerAnimating(const Layer& layer, double time)
{
    // A hidden layer hides its mask and sublayers too, so the whole branch is skipped.
    if (layer.isHidden())
        return false;
    for (const std::string& key : layer.animationKeys())
        if (const auto animation = layer.animationForKey(key); animation && animationRunning(*animation, time))
            return true;
    if (layer.mask() && layerAnimating(*layer.mask(), time))
        return true;
    for (const auto& sublayer : layer.sublayers())
        if (layerAnimating(*sublayer, time))
            return true;
    return false;
}

bool viewAnimating(const View& view, double time)
{
    // A hidden view is skipped together with all its subviews.
    if (view.isHidden())
        return false;
    if (layerAnimating(*view.layer(), time))
        return true;
    for (const auto& subview : view.subviews())
        if (viewAnimating(*subview, time))
            return true;
    return false;
}

} // namespace

Window::Window(const Rect& frame)
    : View(frame)
    , dispatcher_(std::make_unique<TouchDispatcher>(*this))
{
}

Window::~Window() = default;

std::shared_ptr<Image> Window::snapshot(double scale)
{
    if (scale <= 0)
        scale = Screen::mainScale();
    layoutIfNeeded();
    // Cleared after layout, so changes made by layoutIfNeeded leave no pending redraw, while a
    // setNeedsRedraw during render flags again and fires the hook.
    needsRedraw_ = false;
    const Size size = bounds().size;
    const auto context = Context::imageContext(size, scale);
    if (!context)
        return nullptr;
    // The window's own placement is not part of what it shows.
    const Rect frame = this->frame();
    context->translateCTM(-frame.minX(), -frame.minY());
    // Kept alive for the whole render call so that tiled layers draw complete content.
    const TiledLayer::WaitForTiles complete;
    render(*context, MainLoop::main().now());
    return context->takeImage();
}

void Window::setNeedsRedraw()
{
    // The hook fires only when the flag goes from false to true, so at most once between
    // snapshots.
    if (needsRedraw_)
        return;
    needsRedraw_ = true;
    if (onNeedsRedraw)
        onNeedsRedraw();
}

bool Window::hasRunningAnimations(double time) const
{
    return viewAnimating(*this, time);
}

void Window::touchDown(int finger, Point location)
{
    layoutIfNeeded();
    dispatcher_->touchDown(finger, location);
}

void Window::touchMove(int finger, Point location)
{
    dispatcher_->touchMove(finger, location);
}

void Window::touchUp(int finger)
{
    dispatcher_->touchUp(finger);
}

void Window::touchCancel(int finger)
{
    dispatcher_->touchCancel(finger);
}

} // namespace plexa
