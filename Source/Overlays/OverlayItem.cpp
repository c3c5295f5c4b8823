/*
 * Manages an item's image view and user dot, and turns its control point into map coordinates.
 * contentPosition projects the point through the tiled view's projection; tiledViewPosition
 * divides that result by the zoom scale.
 */
#include "Overlays/OverlayItem.h"

#include "MapController/MapProjection.h"
#include "MapController/MapView.h"

namespace plexa {

OverlayItem::OverlayItem()
    : userDot_(std::make_shared<ZephPulsingAnnotationView>())
{
}

OverlayItem::~OverlayItem()
{
    // The item removes its view from whatever holds it, so dropping the item leaves no image on
    // the map.
    if (imageView_)
        imageView_->removeFromSuperview();
}

void OverlayItem::setImage(std::shared_ptr<Image> image)
{
    if (userDot_)
        userDot_->setHidden(true);
    if (!imageView_)
        imageView_ = std::make_shared<ImageItemView>(std::move(image));
    else
        imageView_->setImage(std::move(image));
}

std::optional<Point> OverlayItem::contentPosition(const MapView& mapView) const
{
    if (!point_ || !mapView.tiledView())
        return std::nullopt;
    return MapProjection::projectionWithTiledView(mapView.tiledView())->unscaledPoint(*point_);
}

std::optional<Point> OverlayItem::tiledViewPosition(const MapView& mapView) const
{
    const auto position = contentPosition(mapView);
    if (!position)
        return std::nullopt;
    // Undoes the zoom: content (200, 100) at zoom scale 2 is (100, 50) in the tiled view.
    const double zoom = mapView.contentMapView()->zoomScale();
    return Point {position->x / zoom, position->y / zoom};
}

} // namespace plexa
