/*
 * Default overlay hooks: attaching keeps the map view weakly, detaching clears it, and taps are
 * declined.
 */
#include "Overlays/Overlay.h"

namespace plexa {

void Overlay::didAddToMapView(const std::shared_ptr<MapView>& mapView)
{
    setMapView(mapView);
}

void Overlay::didRemoveFromMapView(const std::shared_ptr<MapView>&)
{
    setMapView(nullptr);
}

bool Overlay::processActionAtPoint(Point)
{
    return false;
}

} // namespace plexa
