/*
 * Each field is a plain value set and read through an accessor pair. Only setPinCircleImage does
 * more than store its argument.
 */
#pragma once

#include "MapController/GraphProcessor/FMSection.h"
#include "Overlays/FMFeaturedProduct.h"
#include "Platform/Graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

// The host's description of one sponsored pin: the section it belongs to (placed by its
// maplocation), its title, link and callout, and the products it features.

namespace plexa {

class FMSponsoredPin {
public:
    using Products = std::vector<std::shared_ptr<FMFeaturedProduct>>;
    // The image setPinCircleImage stores when given null. Until that setter is called,
    // pinCircleImage stays null.
    static constexpr const char* kDefaultCircleImageName = "PlexaResources.bundle/Resources/sponsoredPinDefaultCircle.png";

    const std::shared_ptr<FMSection>& section() const { return section_; }
    void setSection(std::shared_ptr<FMSection> section) { section_ = std::move(section); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& webViewTitle() const { return webViewTitle_; }
    void setWebViewTitle(std::string title) { webViewTitle_ = std::move(title); }
    // calloutImage stays null until set; unlike the circle image, it gets no default.
    const std::shared_ptr<Image>& calloutImage() const { return calloutImage_; }
    void setCalloutImage(std::shared_ptr<Image> image) { calloutImage_ = std::move(image); }
    const std::shared_ptr<Image>& pinCircleImage() const { return pinCircleImage_; }
    // Null stores the default circle.
    void setPinCircleImage(std::shared_ptr<Image> image);
    const Products& products() const { return products_; }
    void setProducts(Products products) { products_ = std::move(products); }
    // isCoupon is false until setCoupon changes it.
    bool isCoupon() const { return isCoupon_; }
    void setCoupon(bool coupon) { isCoupon_ = coupon; }

private:
    std::shared_ptr<FMSection> section_;
    std::string name_;
    std::string url_;
    std::string webViewTitle_;
    std::shared_ptr<Image> calloutImage_;
    std::shared_ptr<Image> pinCircleImage_;
    Products products_;
    bool isCoupon_ = false;
};

} // namespace plexa
