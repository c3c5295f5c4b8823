#pragma once

#include "Overlays/CalloutOverlay.h"

#include <memory>

// Icons at control points that show only within ranges of map zoom levels. It keeps
// the item list, per-floor placement, hit testing and selection of CalloutOverlay; on
// every zoom evaluation (each zoom, and before each draw when added or redrawn) it
// fades its MapIconOverlayItems in or out for the map zoom level shown. A tapped icon
// is selected and the delegate told, but no callout ever shows. Items that are not
// MapIconOverlayItems are placed and hit like pins and never faded. Make it with
// std::make_shared. Main thread only.

namespace plexa {

class MapView;
class TiledView;

class MapIconsOverlay : public CalloutOverlay {
public:
    // The map zoom level shown, not below 1; nothing while detached or without a
    // bundle or tiled view.
    void processZoom() override;

    // Icons have no callout.
    void showCalloutForItem(const std::shared_ptr<OverlayItem>& item, const std::shared_ptr<MapView>& mapView,
        const std::shared_ptr<TiledView>& tiledView, bool focusCallout = true) override;

    // The map view's follow-up to redrawing this overlay: every item's view in the
    // tiled view goes behind its siblings, item after item, so that icons lie beneath
    // pins and callouts. Nothing while detached.
    void sendIconsToBack();
};

} // namespace plexa
