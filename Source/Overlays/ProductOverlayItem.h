#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "Overlays/OverlayItem.h"

#include <memory>
#include <vector>

// A pin at a section's entrance, serving the products stocked there.

namespace plexa {

class ProductOverlayItem : public OverlayItem {
public:
    using Products = std::vector<std::shared_ptr<FMProduct>>;

    const Products& products() const { return products_; }
    Products& products() { return products_; }
    void setProducts(Products products) { products_ = std::move(products); }
    // 1 while the pin is highlighted, else 0.
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }

private:
    Products products_;
    int32_t state_ = 0;
};

} // namespace plexa
