#pragma once

#include "Platform/Geometry.h"

#include <memory>

// Everything drawn over the map that is not a tile comes from an overlay. The host makes
// one and hands it to a map view, which calls it at fixed moments, always in this order:
// when added (didAddToMapView, processZoom, draw), when removed (didRemoveFromMapView),
// on every scroll and turn of the map (processScroll) and zoom (processZoom), on a
// redraw (processZoom,
// draw), and for every tap (processActionAtPoint, offered to every overlay in turn).
// A floor change removes and re-adds every overlay. Main thread only.

namespace plexa {

class MapView;

class Overlay : public std::enable_shared_from_this<Overlay> {
public:
    virtual ~Overlay() = default;

    // Overrides pass the call on to the base first, then do their own work.
    virtual void didAddToMapView(const std::shared_ptr<MapView>& mapView);
    virtual void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView);
    virtual void processScroll() {}
    virtual void processZoom() {}
    virtual void draw() {}
    // `point` in the content view's zoomed coordinates; true when the overlay took the tap.
    virtual bool processActionAtPoint(Point point);

    // The map view it is attached to; null while detached (or once the map view is gone).
    std::shared_ptr<MapView> mapView() const { return mapView_.lock(); }
    void setMapView(const std::shared_ptr<MapView>& mapView) { mapView_ = mapView; }

private:
    std::weak_ptr<MapView> mapView_;
};

} // namespace plexa
