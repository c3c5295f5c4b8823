/*
 * Implements the list's queries and check-marking over its item vector. Products are matched by
 * shared_ptr identity, and null items or items without a product are skipped. Buy and return both
 * go through the private setChecked, which marks every matching item, while isProductBought reads
 * only the first match.
 */
#include "MapController/GraphProcessor/FMShoppingList.h"

namespace plexa {

FMShoppingList::Products FMShoppingList::products() const
{
    Products result;
    // Reserves for the worst case; null items or items without a product make the result shorter.
    result.reserve(items_.size());
    for (const auto& item : items_) {
        if (item && item->product())
            result.push_back(item->product());
    }
    return result;
}

void FMShoppingList::addProduct(std::shared_ptr<FMProduct> product)
{
    if (product)
        items_.push_back(FMShoppingListItem::itemWithProduct(std::move(product), false));
}

void FMShoppingList::buyProduct(const std::shared_ptr<FMProduct>& product)
{
    setChecked(product, true);
}

void FMShoppingList::returnProduct(const std::shared_ptr<FMProduct>& product)
{
    setChecked(product, false);
}

bool FMShoppingList::isProductBought(const std::shared_ptr<FMProduct>& product) const
{
    if (!product)
        return false;
    for (const auto& item : items_) {
        // Compares pointers, so a separate product object with the same idn does not match.
        if (item && item->product() == product)
            return item->checked();
    }
    return false;
}

FMShoppingList::Products FMShoppingList::getProductsToBuy() const
{
    Products result;
    for (const auto& item : items_) {
        if (item && item->product() && !item->checked())
            result.push_back(item->product());
    }
    return result;
}

void FMShoppingList::setChecked(const std::shared_ptr<FMProduct>& product, bool checked)
{
    if (!product)
        return;
    for (const auto& item : items_) {
        // No early exit: a product added twice gets both of its lines marked.
        if (item && item->product() == product)
            item->setChecked(checked);
    }
}

} // namespace plexa
