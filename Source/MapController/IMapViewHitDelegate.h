#pragma once

#include "Platform/Geometry.h"

// What the content view tells the map view of touches and taps. Points are in the
// content view's own coordinates (its bounds, which include the scroll offset).

namespace plexa {

class ContentMapView;

class IMapViewHitDelegate {
public:
    virtual ~IMapViewHitDelegate() = default;
    virtual void contentMapViewDidHitAtPoint(ContentMapView& contentView, Point point) = 0;
    virtual void contentMapViewTouchesBeganAtPoint(ContentMapView& contentView, Point point) = 0;
    virtual void contentMapViewTouchesEndedAtPoint(ContentMapView& contentView, Point point) = 0;
    // True when an overlay took the tap.
    virtual bool contentMapViewActionAtPoint(ContentMapView& contentView, Point point, bool sendTapEvent) = 0;
    // The map turned: by a gesture, by setRotation or by a compass heading.
    virtual void contentMapViewDidRotate(ContentMapView& /*contentView*/) {}
};

} // namespace plexa
