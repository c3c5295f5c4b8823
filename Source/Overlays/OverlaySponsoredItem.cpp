/*
 * Gives a sponsored pin the image for its slot and keeps a small round image on the pin's head.
 * The circle is found by tag among the pin view's subviews. setDrawingPosition and
 * setPinCircleImage both end by placing the circle again.
 */
#include "Overlays/OverlaySponsoredItem.h"

#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Screen.h"

namespace plexa {

namespace {

std::shared_ptr<Image> resource(const char* name)
{
    return ImageCache::shared().imageNamed(std::string("PlexaResources.bundle/Resources/") + name, Screen::mainScale());
}

} // namespace

OverlaySponsoredItem::OverlaySponsoredItem()
{
    setDrawingPosition(Centre);
}

void OverlaySponsoredItem::setDrawingPosition(int32_t position)
{
    drawingPosition_ = position;
    const char* names[] {"sponsoredPinCenter.png", "sponsoredPinLeft.png", "sponsoredPinRight.png"};
    // The names are indexed by slot (Centre 0, Left 1, Right 2). An out-of-range position is still
    // stored but keeps the old image.
    if (position >= Centre && position <= Right)
        setImage(resource(names[position]));
    calculateAndSetPinImagePosition();
}

void OverlaySponsoredItem::setPinCircleImage(std::shared_ptr<Image> image)
{
    const auto& pin = imageView();
    if (!pin)
        return;
    // A null image for a pin that is not a coupon keeps whatever circle image the pin had.
    if (image)
        pinCircleImage_ = std::move(image);
    else if (isCoupon_)
        pinCircleImage_ = resource("sponsoredPinCouponCircle.png");
    // An existing circle is reused: it is taken out and added back below, so each pin keeps a
    // single circle.
    auto circle = std::dynamic_pointer_cast<ImageView>(pin->viewWithTag(kCircleTag));
    if (circle) {
        circle->removeFromSuperview();
        circle->setImage(pinCircleImage_);
    } else {
        circle = std::make_shared<ImageView>(pinCircleImage_);
    }
    const Rect frame = circle->frame();
    // Oversized images shrink to a 25-point square with aspect fit; smaller ones keep their own
    // size.
    if (frame.width() > kCircleSide || frame.height() > kCircleSide) {
        circle->setFrame({frame.origin, {kCircleSide, kCircleSide}});
        circle->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    }
    circle->setTag(kCircleTag);
    pin->addSubview(circle);
    calculateAndSetPinImagePosition();
}

void OverlaySponsoredItem::calculateAndSetPinImagePosition()
{
    const auto& pin = imageView();
    const auto circle = pin ? pin->viewWithTag(kCircleTag) : nullptr;
    // There is nothing to place without a circle, or when the tag lookup yields the pin view
    // itself.
    if (!circle || circle.get() == pin.get())
        return;
    // The pin's own size: its frame shrinks with the counter-zoom once it is on the map.
    const Size size = pin->bounds().size;
    const double c = circle->frame().height();
    switch (drawingPosition_) {
    case Centre:
        // Centre: the circle's top sits 3 points below the pin's top; for c = 25 its centre y is
        // 15.5. The side slots sit 26 points left or right of the pin's middle and 24 points above
        // it.
        circle->setCenter({size.width / 2, c / 2 + 3});
        break;
    case Left:
        circle->setCenter({size.width / 2 - 26, size.height / 2 - 24});
        break;
    case Right:
        circle->setCenter({size.width / 2 + 26, size.height / 2 - 24});
        break;
    default:
        break;
    }
}

} // namespace plexa
