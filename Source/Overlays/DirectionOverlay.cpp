#include "Overlays/DirectionOverlay.h"

#include "MapController/MapProjection.h"
#include "MapController/MapView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plexa {

DirectionOverlay::DirectionOverlay()
    : arrowView_(std::make_shared<ImageView>())
{
}

void DirectionOverlay::setImage(std::shared_ptr<Image> image)
{
    const Size size = image ? image->size() : Size {};
    arrowView_->setImage(std::move(image));
    arrowView_->setFrame({{0, 0}, size});
    arrowView_->setUserInteractionEnabled(false);
}

void DirectionOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didRemoveFromMapView(mapView);
    arrowView_->removeFromSuperview();
}

void DirectionOverlay::draw()
{
    const auto map = mapView();
    if (!map)
        return;
    // An arrow toward a place on another floor, or toward nothing, would mislead.
    if (!point_ || !map->tiledView() || point_->floorLevel() != map->shownFloorLevel()) {
        if (arrowView_->superview().get() == map.get())
            arrowView_->removeFromSuperview();
        return;
    }
    if (arrowView_->superview().get() != map.get())
        map->addSubview(arrowView_);
    updateArrow();
}

void DirectionOverlay::updateArrow()
{
    const auto map = mapView();
    if (!map || !point_ || !map->tiledView())
        return;
    const Point p = MapProjection::projectionWithTiledView(map->tiledView())->unscaledPoint(*point_);
    const auto image = arrowView_->image();
    const Size s = image ? image->size() : Size {};
    rotateAndShiftArrowToRect({{p.x - s.width / 2, p.y - s.height / 2}, s});
}

void DirectionOverlay::rotateAndShiftArrowToRect(const Rect& target)
{
    const auto map = mapView();
    if (!map || !arrowView_->superview())
        return;
    // Worked out on screen: the map may be turned, and the part of it in sight is then
    // the map view's bounds, not the scroll view's turned ones.
    const Rect visible = map->bounds();
    const double rx = visible.minX(), ry = visible.minY(), rw = visible.width(), rh = visible.height();
    const Point c {visible.midX(), visible.midY()};
    const Point p = map->contentMapView()->convertPointToView({target.midX(), target.midY()}, map.get());
    const double tw = target.width(), th = target.height();

    const double d = std::hypot(p.x - c.x, p.y - c.y);
    // On the middle itself there is no direction: the arrow keeps pointing down.
    const double ux = d > 0 ? (p.x - c.x) / d : 0;
    const double uy = d > 0 ? (p.y - c.y) / d : 1;
    const double toward = std::acos(std::clamp(ux, -1.0, 1.0)) - std::numbers::pi / 2;
    const double theta = uy >= 0 ? toward : std::numbers::pi - toward;

    // The arrow's reach from its centre, as it lies turned on the map.
    const Rect turned = AffineTransform::rotation(theta).apply(arrowView_->bounds());
    const double r = std::max(turned.width(), turned.height()) / 2;

    const auto onLineAtX = [&](double x) { return Point {x, c.y + (x - c.x) * (p.y - c.y) / (p.x - c.x)}; };
    const auto onLineAtY = [&](double y) { return Point {c.x + (y - c.y) * (p.x - c.x) / (p.y - c.y), y}; };
    Point at;
    if (rx > p.x + tw / 2 && !(rh / rw <= (p.y - ry) / (rx + rw - p.x))
        && !(rh / rw <= (rh + ry - p.y) / (rx + rw - p.x)))
        at = onLineAtX(rx + std::abs(ux * r));
    else if (ry > p.y + th / 2 && rw / rh > (p.x - rx) / (ry + rh - p.y))
        at = onLineAtY(ry + std::abs(uy * r));
    else if (rx + rw < p.x - tw / 2 && (p.y - ry) / (p.x - rx) < rh / rw)
        at = onLineAtX(rx + rw - std::abs(ux * r));
    else if (p.y - th / 2 <= ry + rh)
        at = p;
    else
        at = onLineAtY(ry + rh - std::abs(uy * r));

    arrowView_->setTransform({});
    arrowView_->setTransform(AffineTransform::rotation(theta));
    arrowView_->setCenter(at);
}

} // namespace plexa
