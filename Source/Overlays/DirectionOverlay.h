#pragma once

#include "MapData/CMControlPoint.h"
#include "Overlays/Overlay.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"

#include <memory>

// An arrow on the map view that points from the middle of the visible map toward a
// target control point. While the target is off screen the arrow rides on the edge of
// the map view, on the line from its middle to the target as the map shows it, turned
// or not; once the target is visible the arrow sits on it. The arrow image points down
// when unturned.
//
// The arrow shows only with a target on the shown floor; it leaves the map view on
// removal and on a floor without the target. It follows every scroll, zoom and turn; after
// setPoint or setImage the host redraws the overlay. Main thread only; made with
// std::make_shared.

namespace plexa {

class DirectionOverlay : public Overlay {
public:
    DirectionOverlay();

    // Sizes the arrow to the image (at the origin) and lets touches pass through it.
    // Null empties the arrow.
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> image() const { return arrowView_->image(); }
    // The target; null for none, which leaves the arrow where it was.
    const std::shared_ptr<CMControlPoint>& point() const { return point_; }
    void setPoint(std::shared_ptr<CMControlPoint> point) { point_ = std::move(point); }
    // The arrow's view, a subview of the map view while shown.
    const std::shared_ptr<ImageView>& arrowView() const { return arrowView_; }

    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;
    void processScroll() override { updateArrow(); }
    void processZoom() override { updateArrow(); }
    void draw() override;

    // Points the arrow at the target's place on the map at the current zoom.
    void updateArrow();
    // `target` in the content view's zoomed coordinates, sized as the arrow; nothing
    // while the arrow is not on the map view.
    void rotateAndShiftArrowToRect(const Rect& target);

private:
    std::shared_ptr<ImageView> arrowView_;
    std::shared_ptr<CMControlPoint> point_;
};

} // namespace plexa
