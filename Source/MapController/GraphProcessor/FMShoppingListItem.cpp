/*
 * Builds shopping list items, either directly or as a shared_ptr through itemWithProduct, which
 * the list uses when a product is added.
 */
#include "MapController/GraphProcessor/FMShoppingListItem.h"

namespace plexa {

FMShoppingListItem::FMShoppingListItem(std::shared_ptr<FMProduct> product, bool checked)
    : product_(std::move(product)), checked_(checked)
{
}

std::shared_ptr<FMShoppingListItem> FMShoppingListItem::itemWithProduct(std::shared_ptr<FMProduct> product, bool checked)
{
    return std::make_shared<FMShoppingListItem>(std::move(product), checked);
}

} // namespace plexa
