#pragma once

#include "Overlays/Overlay.h"
#include "Overlays/OverlayItem.h"

#include <memory>

// The simplest overlay: one item, shown at its point whenever its floor is the one on
// the map, and taken off the map otherwise and on removal.

namespace plexa {

class CustomOverlay : public Overlay {
public:
    const std::shared_ptr<OverlayItem>& item() const { return item_; }
    void setItem(std::shared_ptr<OverlayItem> item) { item_ = std::move(item); }

    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;
    void draw() override;
    // Keeps the item's on-screen size by its own transform instead of the content
    // view's counter-rotation; each call scales the current transform again.
    void configureScale();

private:
    std::shared_ptr<OverlayItem> item_;
};

} // namespace plexa
