#pragma once

#include "MapController/GraphProcessor/FMShoppingListItem.h"

#include <memory>
#include <vector>

namespace plexa {

// What the shopper wants, in the order added; the same product may stand in it more
// than once. Products are told apart by object identity (the same shared_ptr target),
// never by FMProduct::isEqual: two objects with one idn are two different lines.
class FMShoppingList {
public:
    using Items = std::vector<std::shared_ptr<FMShoppingListItem>>;
    using Products = std::vector<std::shared_ptr<FMProduct>>;

    FMShoppingList() = default;

    // The list itself, for hosts that edit it directly. Null items, and items without
    // a product, are allowed here and passed over by every operation below.
    Items& items() { return items_; }
    const Items& items() const { return items_; }

    // A new vector of the items' products, in item order.
    Products products() const;
    // Appends an unchecked item; a null product is ignored.
    void addProduct(std::shared_ptr<FMProduct> product);
    // Sets `checked` to true (false) on every item holding this very object.
    void buyProduct(const std::shared_ptr<FMProduct>& product);
    void returnProduct(const std::shared_ptr<FMProduct>& product);
    // `checked` of the first item holding this very object; false when none does.
    bool isProductBought(const std::shared_ptr<FMProduct>& product) const;
    // A new vector of the products of the unchecked items, in item order.
    Products getProductsToBuy() const;

private:
    void setChecked(const std::shared_ptr<FMProduct>& product, bool checked);

    Items items_;
};

} // namespace plexa
