#pragma once

#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapData/CMControlPoint.h"
#include "Overlays/Overlay.h"

#include <memory>

// A route the user builds by tapping: once enabled, the first tap picks the start (the
// nearest walkable control point), every later tap the end, and the shortest route
// between them is drawn with its arrow and two marks on the tiled view's route layer.
// Taps are never taken from the host: they still reach it as map taps.

namespace plexa {

class TiledView;

class CustomPathOverlay : public Overlay {
public:
    std::shared_ptr<CMControlPoint> startRoutePoint() const { return startRoutePoint_.lock(); }
    void setStartRoutePoint(const std::shared_ptr<CMControlPoint>& point) { startRoutePoint_ = point; }
    std::shared_ptr<CMControlPoint> endRoutePoint() const { return endRoutePoint_.lock(); }
    void setEndRoutePoint(const std::shared_ptr<CMControlPoint>& point) { endRoutePoint_ = point; }
    bool enabled() const { return enabled_; }
    // Turning it off forgets both points; what is drawn stays until removal.
    void setEnabled(bool enabled);
    const std::shared_ptr<GraphContainer>& graphContainer() const { return graphContainer_; }

    void createGraphContainerForMapBundle(const std::shared_ptr<MapBundle>& bundle);
    // The control point nearest the tap (`point` in the content view's coordinates), or
    // to the pin of a callout overlay the tap reaches; section entrances are never
    // picked. Null on a floor without control points.
    std::shared_ptr<CMControlPoint> findNearestControllPointAtPoint(Point point) const;
    void drawCustomRouteOnTiledView(TiledView& tiledView, int32_t floor, Size mapSize);

    void draw() override;
    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;
    // Always false.
    bool processActionAtPoint(Point point) override;

private:
    std::shared_ptr<GraphContainer> graphContainer_;
    std::weak_ptr<CMControlPoint> startRoutePoint_;
    std::weak_ptr<CMControlPoint> endRoutePoint_;
    bool enabled_ = false;
};

} // namespace plexa
