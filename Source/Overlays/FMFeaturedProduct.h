#pragma once

#include "MapController/GraphProcessor/FMProduct.h"

#include <string>

// A product a sponsored pin features, with what its callout can tell of it.

namespace plexa {

class FMFeaturedProduct : public FMProduct {
public:
    using FMProduct::FMProduct;

    const std::string& upc() const { return upc_; }
    void setUpc(std::string upc) { upc_ = std::move(upc); }
    const std::string& description() const { return description_; }
    void setDescription(std::string description) { description_ = std::move(description); }
    const std::string& brandName() const { return brandName_; }
    void setBrandName(std::string name) { brandName_ = std::move(name); }

private:
    std::string upc_;
    std::string description_;
    std::string brandName_;
};

} // namespace plexa
