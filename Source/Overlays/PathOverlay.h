#pragma once

#include "MapData/CMControlPoint.h"
#include "Overlays/Overlay.h"

#include <memory>
#include <vector>

// A route computed elsewhere (the shopping list's, say), shown on the tiled view's route
// layer with a start mark where it begins and a target mark where it ends, each on its
// own floor. It places no views of its own.

namespace plexa {

class TiledView;

class PathOverlay : public Overlay {
public:
    using Route = std::vector<std::shared_ptr<CMControlPoint>>;
    static constexpr const char* kStartMarkImage = "PlexaResources.bundle/Resources/locationMark";
    static constexpr const char* kTargetMarkImage = "PlexaResources.bundle/Resources/targetCheckmark";

    const Route& route() const { return route_; }
    void setRoute(Route route) { route_ = std::move(route); }

    // Hands the route's line on `floor` and its marks to the tiled view; an empty route
    // leaves the tiled view as it is.
    void drawRouteOnTiledView(TiledView& tiledView, int32_t floor);
    // Takes the route and its marks off the tiled view.
    void clearRoutesOnView(TiledView& tiledView);

    void draw() override;
    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;

private:
    Route route_;
};

} // namespace plexa
