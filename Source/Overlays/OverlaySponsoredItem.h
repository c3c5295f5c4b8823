#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "Overlays/OverlayItem.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

// A sponsored pin: up to three stand at one entrance, side by side (centre, left, right),
// each with a small round image on its head and a callout with an image and products.

namespace plexa {

class OverlaySponsoredItem : public OverlayItem {
public:
    using Products = std::vector<std::shared_ptr<FMProduct>>;
    enum DrawingPosition : int32_t { Centre = 0, Left = 1, Right = 2 };
    // The circle view among the pin view's subviews.
    static constexpr int kCircleTag = 0x6372636C; // "crcl"
    static constexpr double kCircleSide = 25;

    // The centre pin.
    OverlaySponsoredItem();

    const Products& products() const { return products_; }
    void setProducts(Products products) { products_ = std::move(products); }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::shared_ptr<Image>& calloutImage() const { return calloutImage_; }
    void setCalloutImage(std::shared_ptr<Image> image) { calloutImage_ = std::move(image); }
    const std::string& webViewTitle() const { return webViewTitle_; }
    void setWebViewTitle(std::string title) { webViewTitle_ = std::move(title); }
    // A plain value for the host.
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    bool isCoupon() const { return isCoupon_; }
    void setCoupon(bool coupon) { isCoupon_ = coupon; }
    // The level of its control point's floor.
    int32_t floor() const { return floor_; }
    void setFloor(int32_t level) { floor_ = level; }

    int32_t drawingPosition() const { return drawingPosition_; }
    // Gives the pin the image of its slot and places the circle on its head.
    void setDrawingPosition(int32_t position);
    const std::shared_ptr<Image>& pinCircleImage() const { return pinCircleImage_; }
    // Only once the pin has its image view. Null: the coupon circle for a coupon, else
    // the circle it had.
    void setPinCircleImage(std::shared_ptr<Image> image);
    void calculateAndSetPinImagePosition();

private:
    Products products_;
    std::string url_;
    std::shared_ptr<Image> calloutImage_;
    std::shared_ptr<Image> pinCircleImage_;
    std::string webViewTitle_;
    int32_t type_ = 0;
    int32_t drawingPosition_ = Centre;
    bool isCoupon_ = false;
    int32_t floor_ = 0;
};

} // namespace plexa
