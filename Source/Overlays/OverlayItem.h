#pragma once

#include "MapController/ImageItemView.h"
#include "MapController/ZephPulsingAnnotationView.h"
#include "MapData/CMControlPoint.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A pin standing at a control point of the map: what overlays show. Its floor decides on
// which floor it shows, its x and y (fractions of the map) where. Its image view exists
// from the first setImage and is in the tiled view while an overlay shows it; the item
// takes it out of the view when it goes. Main thread only.

namespace plexa {

class MapView;

class OverlayItem {
public:
    OverlayItem();
    virtual ~OverlayItem();
    OverlayItem(const OverlayItem&) = delete;
    OverlayItem& operator=(const OverlayItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // Null until the first setImage.
    const std::shared_ptr<ImageItemView>& imageView() const { return imageView_; }
    // Also hides the user dot, even for the image already shown.
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<CMControlPoint>& point() const { return point_; }
    void setPoint(std::shared_ptr<CMControlPoint> point) { point_ = std::move(point); }
    // A disabled item is never selected by a tap.
    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled) { disabled_ = disabled; }
    // Store location ids of the section the item stands for.
    int64_t sublocation() const { return sublocation_; }
    void setSublocation(int64_t id) { sublocation_ = id; }
    int64_t location() const { return location_; }
    void setLocation(int64_t id) { location_ = id; }
    int64_t maplocation() const { return maplocation_; }
    void setMaplocation(int64_t id) { maplocation_ = id; }
    const std::shared_ptr<ZephPulsingAnnotationView>& userDot() const { return userDot_; }
    void setUserDot(std::shared_ptr<ZephPulsingAnnotationView> dot) { userDot_ = std::move(dot); }

    // Where the item stands in the scroll view's zoomed content coordinates, in which one
    // unit is one screen point and taps are tested; nothing without a point or a floor.
    std::optional<Point> contentPosition(const MapView& mapView) const;
    // The centre for its image view in the tiled view's own coordinates.
    std::optional<Point> tiledViewPosition(const MapView& mapView) const;

private:
    std::string title_;
    std::shared_ptr<ImageItemView> imageView_;
    std::shared_ptr<CMControlPoint> point_;
    bool disabled_ = false;
    int64_t sublocation_ = 0;
    int64_t location_ = 0;
    int64_t maplocation_ = 0;
    std::shared_ptr<ZephPulsingAnnotationView> userDot_;
};

} // namespace plexa
