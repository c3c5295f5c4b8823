#pragma once

#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapData/CMapMetaData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace plexa {

// One product as the basket tracks it. Ids are the 64-bit product and section ids
// cut to their low 32 bits (two's complement), so ids that differ only above bit 31
// share a record.
struct CBProduct {
    int32_t productId = 0;
    // The section through which the product was tied to a point; in the product
    // state table -1 until the product is bought, then the section it was bought at.
    int32_t sectionId = -1;
    bool bought = false;

    friend bool operator==(const CBProduct&, const CBProduct&) = default;
};

// Ties each product of a shopping list to the control points where it can be picked
// up, and tracks which products have been collected while a route is ordered.
//
// A product reaches a point this way: each of its sections has an id (`sublocation`
// in maps of version exactly 1.0, `location` otherwise); a section entrance (a point
// of type MPointTypeSubLocEntrance) serves the ids in its `subLocIDs` (version 1.0)
// or `locIDs`; the route points of an entrance are the points listing it among their
// siblings. Floors are walked in file order and each floor's entrances before its
// route points, so a point sees the entrances of its own and earlier floors only.
//
// The basket keeps the metadata alive while it lives and only reads it; it never
// writes the shopping list, which it reads only while filling. Not thread-safe: one
// route calculation uses it on one thread.
class CBasketManager {
public:
    // Key → entries in insertion order for equal keys.
    using Products = std::multimap<int32_t, CBProduct>;
    using ProductStates = std::map<int32_t, CBProduct>;

    // Empty, then filled from the list when it is not null.
    CBasketManager(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list);
    ~CBasketManager();

    // Empties the point tables and the product states, sets the bought count to 0 and
    // fills them again. The routed sections are left as they were. A product's bought
    // state starts from the list's `isProductBought`; a product standing in the list
    // twice (or two products whose ids agree in 32 bits) keeps the state of the last.
    // Null metadata, a null list, null products and null sections tie nothing.
    void fillData(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list);
    // Empties every table and the routed sections; the bought count stays.
    void clearData();
    // Bought count 0, clearData, fillData.
    void UpdateShoppingList(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list);

    // Every point that still offers a product not yet bought, ascending, once each.
    std::vector<int> GetRoutePointIds() const;
    // Marks bought every product the point offers that is not bought yet, recording
    // the section it was tied through (the first of the point's entries for it), and
    // returns how many were newly bought; 0 for a point that offers nothing.
    int BuyProductsForPoint(int pointId);
    // True when the point offers nothing or every product it offers is bought.
    bool BoughtProductsForPoint(int pointId) const;
    // Copies of the point's entries, in order; empty when it offers nothing.
    std::vector<CBProduct> GetProductsForPoint(int pointId) const;
    // The sections products were bought at, in buying order, with each run of equal
    // neighbours cut to one. The record itself is compacted, not only the copy.
    std::vector<int> GetRoutedSublocations();
    // True when every product is bought; true for an empty basket.
    bool BoughtAllProducts() const;
    // Marks every product not bought; always true.
    bool UncheckAllProducts();

    const std::shared_ptr<const CMapMetaData>& metadata() const { return metadata_; }
    // Section id → one entry per product stocked there.
    const Products& sectionProducts() const { return sectionProducts_; }
    // Entrance point id → the entries of the sections it serves.
    const Products& entranceProducts() const { return entranceProducts_; }
    // Route point id → the entries available at that point.
    const Products& pointProducts() const { return pointProducts_; }
    // Product id → the product's state.
    const ProductStates& productStates() const { return productStates_; }
    // Products bought by BuyProductsForPoint since the last fill.
    int boughtCount() const { return boughtCount_; }
    // The routed sections as recorded, before or after compaction.
    const std::vector<int>& routedSublocations() const { return routedSublocations_; }

private:
    std::shared_ptr<const CMapMetaData> metadata_;
    Products sectionProducts_;
    Products entranceProducts_;
    Products pointProducts_;
    ProductStates productStates_;
    int boughtCount_ = 0;
    std::vector<int> routedSublocations_;
};

} // namespace plexa
