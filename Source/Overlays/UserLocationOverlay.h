#pragma once

#include "Overlays/Overlay.h"
#include "Overlays/OverlayItem.h"

#include <memory>

// The shopper's position: the pulsing user dot of an item (and the item's image view,
// when it has one) at the item's point, turned by the heading and kept at a constant
// size on screen. Each draw moves them there over 0.2 s and then, over another 0.2 s,
// turns and scales them (configureScale); every zoom scales them again at once. The
// host redraws the overlay whenever the position or the heading changes.
//
// Both views leave the map on removal and while the item's point is on another floor
// than the one shown. Main thread only; made with std::make_shared.

namespace plexa {

class UserLocationOverlay : public Overlay {
public:
    static constexpr double kMoveDuration = 0.2;

    const std::shared_ptr<OverlayItem>& item() const { return item_; }
    void setItem(std::shared_ptr<OverlayItem> item) { item_ = std::move(item); }
    // The heading in radians, clockwise on screen.
    double angle() const { return angle_; }
    void setAngle(double radians) { angle_ = radians; }
    // Kept for the host; the overlay does not use it.
    double threshold() const { return threshold_; }
    void setThreshold(double threshold) { threshold_ = threshold; }

    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;
    // Keeps the dot and the image view at their size on screen while the map zooms;
    // their turn waits for the end of a move, as in draw.
    void processZoom() override;
    void draw() override;
    // Turns the dot and the image view by the heading. The image view keeps its size on
    // screen at any zoom; the dot keeps it when zoomed in and shrinks with the map when
    // zoomed out below 1. Replaces their transforms, so it may be called any number of
    // times.
    void configureScale();

private:
    // The dot's own scale at zoom `z`: constant on screen when zoomed in, shrinking with
    // the map below 1.
    static double dotScale(double z) { return z < 1 ? 1.0 : double(float(1 / z)); }

    std::shared_ptr<OverlayItem> item_;
    double angle_ = 0;
    double threshold_ = 0;
};

} // namespace plexa
