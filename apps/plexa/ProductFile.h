#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "MapController/GraphProcessor/FMShoppingList.h"

#include <memory>
#include <string>
#include <vector>

namespace plexa::tool {

// The products of a products file (a sample store's products.json):
//
//   {"products": [{"id": 1, "name": "Whole Milk", "checked": false, "sections":
//       [{"sublocation": 10007, "location": 7, "maplocation": 20007, "title": "Dairy"}]}]}
//
// Each product carries its "checked" flag. Empty, with `error` saying why, when the file
// cannot be read or is not of that shape; a product without an integer id, or a field of
// the wrong type, makes the whole file unusable rather than silently partial.
std::vector<std::shared_ptr<FMProduct>> readProductFile(const std::string& file, std::string& error);

// A shopping list of the products, those checked already bought.
std::shared_ptr<FMShoppingList> shoppingListOf(const std::vector<std::shared_ptr<FMProduct>>& products);

} // namespace plexa::tool
