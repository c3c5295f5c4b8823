#include "Platform/UI/Window.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Layers/TiledLayer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TouchDispatcher.h"

#include <cmath>

namespace plexa {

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
    needsRedraw_ = false;
    const Size size = bounds().size;
    const auto context = Context::imageContext(size, scale);
    if (!context)
        return nullptr;
    // The window's own placement is not part of what it shows.
    const Rect frame = this->frame();
    context->translateCTM(-frame.minX(), -frame.minY());
    const TiledLayer::WaitForTiles complete;
    render(*context, MainLoop::main().now());
    return context->takeImage();
}

void Window::setNeedsRedraw()
{
    if (needsRedraw_)
        return;
    needsRedraw_ = true;
    if (onNeedsRedraw)
        onNeedsRedraw();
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
