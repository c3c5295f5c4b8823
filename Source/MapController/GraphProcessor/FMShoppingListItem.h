#pragma once

#include "MapController/GraphProcessor/FMProduct.h"

#include <memory>

namespace plexa {

// One line of a shopping list: a product and whether the shopper has bought it.
class FMShoppingListItem {
public:
    FMShoppingListItem() = default;
    FMShoppingListItem(std::shared_ptr<FMProduct> product, bool checked);

    // A new item that the caller shares.
    static std::shared_ptr<FMShoppingListItem> itemWithProduct(std::shared_ptr<FMProduct> product, bool checked);

    const std::shared_ptr<FMProduct>& product() const { return product_; }
    void setProduct(std::shared_ptr<FMProduct> product) { product_ = std::move(product); }
    bool checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }

private:
    std::shared_ptr<FMProduct> product_;
    bool checked_ = false;
};

} // namespace plexa
