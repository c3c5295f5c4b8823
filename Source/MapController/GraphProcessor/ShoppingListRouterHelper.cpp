/*
 * Every call defers to the basket built in the constructor and falls back to a neutral answer when
 * none was built, so a route without a usable map or list goes unsteered.
 */
#include "MapController/GraphProcessor/ShoppingListRouterHelper.h"

namespace plexa {

ShoppingListRouterHelper::ShoppingListRouterHelper(std::shared_ptr<const CMapMetaData> metadata,
                                                   std::shared_ptr<const FMShoppingList> list)
{
    if (metadata && !metadata->floors().empty() && list && !list->products().empty())
        basket_ = std::make_unique<CBasketManager>(std::move(metadata), std::move(list));
}

ShoppingListRouterHelper::~ShoppingListRouterHelper() = default;

std::vector<int> ShoppingListRouterHelper::getRoutePointIDs()
{
    return basket_ ? basket_->GetRoutePointIds() : std::vector<int>{};
}

bool ShoppingListRouterHelper::includeToRoutePointWithID(int id)
{
    if (!basket_)
        return true;
    // Checking before buying means a point with nothing left to collect answers false and leaves
    // the basket unchanged; only the first useful visit collects.
    if (basket_->BoughtProductsForPoint(id))
        return false;
    basket_->BuyProductsForPoint(id);
    return true;
}

std::vector<int> ShoppingListRouterHelper::getRoutedSublocations()
{
    return basket_ ? basket_->GetRoutedSublocations() : std::vector<int>{};
}

} // namespace plexa
