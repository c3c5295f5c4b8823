#pragma once

#include "MapController/GraphProcessor/BasketEssence.h"
#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapController/GraphProcessor/IRouterHelper.h"
#include "MapData/CMapMetaData.h"

#include <memory>
#include <vector>

namespace plexa {

// Steers the multi-stop ordering through a shopping list: the candidate points are
// those where a product of the list can be picked up, and a point reached by the
// walk is kept only while it still has something to collect, which it then collects.
// Made for one route calculation; the list is read once, at construction.
class ShoppingListRouterHelper : public IRouterHelper {
public:
    // Builds a basket only when the map has a floor and the list has a product;
    // otherwise the helper has none and steers nothing.
    ShoppingListRouterHelper(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list);
    ~ShoppingListRouterHelper() override;
    ShoppingListRouterHelper(const ShoppingListRouterHelper&) = delete;
    ShoppingListRouterHelper& operator=(const ShoppingListRouterHelper&) = delete;

    // Points still offering an uncollected product, ascending; empty without a basket.
    std::vector<int> getRoutePointIDs() override;
    // True without a basket. Otherwise false when the point has nothing left to
    // collect, else collects everything it offers and answers true.
    bool includeToRoutePointWithID(int id) override;
    // The sections collected from, in visiting order (see
    // CBasketManager::GetRoutedSublocations); empty without a basket.
    std::vector<int> getRoutedSublocations();

    // The basket, or null when the helper has none.
    const CBasketManager* basket() const { return basket_.get(); }

private:
    std::unique_ptr<CBasketManager> basket_;
};

} // namespace plexa
