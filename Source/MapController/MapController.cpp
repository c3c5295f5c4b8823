/*
 * A view controller that owns one MapView, lays it over its own view, and sends the map view's
 * events on to a delegate that the host holds only weakly. It lets MapView call back into it by
 * making itself the map view's delegate as soon as create() has built it.
 */
#include "MapController/MapController.h"

namespace plexa {

// Only here can shared_from_this work, since the object must already be owned by a shared_ptr. So
// the map view gets its delegate in create() and not in the constructor.
std::shared_ptr<MapController> MapController::create()
{
    auto controller = std::make_shared<MapController>(Passkey {});
    controller->mapView_->setDelegate(std::static_pointer_cast<MapController>(controller->shared_from_this()));
    return controller;
}

// The map view exists from construction, so the forwarding members never meet a null mapView_,
// even before viewDidLoad.
MapController::MapController(Passkey)
    : mapView_(MapView::create())
{
}

void MapController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Sizing the map view to the bounds and letting it stretch both ways keeps it filling the
    // controller's view through later resizes.
    mapView_->setFrame(view()->bounds());
    mapView_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    view()->addSubview(mapView_);
}

void MapController::setPosition(const CMPoint& point, bool)
{
    // The animated flag is not used. The CMPoint's fractions go to the content view as a plain
    // Point, in the same relative terms in which MapView sets {0.5, 0.5} on joining a superview.
    mapView_->contentMapView()->setPosition({point.x(), point.y()}, true);
}

void MapController::mapViewDidFinishLoading(MapView&)
{
    // Each forwarder locks the weak delegate afresh, so an event that comes after the host has
    // gone does nothing.
    if (const auto delegate = mapControllerDelegate())
        delegate->mapControllerDidFinishLoading(*this);
}

void MapController::mapTappedAtPoint(Point point)
{
    if (const auto delegate = mapControllerDelegate())
        delegate->mapTappedAtPoint(point);
}

void MapController::userInteractedWithScrollView()
{
    if (const auto delegate = mapControllerDelegate())
        delegate->userInteractedWithScrollView();
}

void MapController::mapDidZoom()
{
    if (const auto delegate = mapControllerDelegate())
        delegate->mapDidZoom();
}

void MapController::didFloorSelected(int32_t level)
{
    if (const auto delegate = mapControllerDelegate())
        delegate->didFloorSelected(level);
}

} // namespace plexa
