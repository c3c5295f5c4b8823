/*
 * Builds the basket's tables in a chain: products by section, sections copied to the entrances
 * serving them, entrances copied to the route points listing them as siblings, while
 * productStates_ holds one bought flag per product. The query and buy methods then read
 * pointProducts_ and update productStates_, boughtCount_ and routedSublocations_. Nothing is tied
 * until fillData has run with a list, and the tables change only through fillData, clearData or
 * UpdateShoppingList.
 */
#include "MapController/GraphProcessor/BasketEssence.h"

#include "MapData/MapTypes.h"

#include <algorithm>

namespace plexa {

namespace {

// Ids wider than the basket's records keep their low 32 bits (modular since C++20).
int32_t cut(int64_t id)
{
    // 2^32 + 5 becomes 5.
    return static_cast<int32_t>(id);
}

// Appends under `key` a copy of every entry `from` holds for `fromKey`, in order
// (a multimap inserts after the entries already under that key).
void copyEntries(const CBasketManager::Products& from, int32_t fromKey, CBasketManager::Products& to, int32_t key)
{
    const auto [first, last] = from.equal_range(fromKey);
    for (auto it = first; it != last; ++it)
        to.emplace(key, it->second);
}

} // namespace

CBasketManager::CBasketManager(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list)
    : metadata_(metadata)
{
    if (list)
        fillData(std::move(metadata), std::move(list));
}

CBasketManager::~CBasketManager()
{
    clearData();
}

void CBasketManager::fillData(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list)
{
    metadata_ = std::move(metadata);
    boughtCount_ = 0;
    sectionProducts_.clear();
    entranceProducts_.clear();
    pointProducts_.clear();
    productStates_.clear();

    // Exactly 1.0 selects the old tie; anything else (NaN included) the newer one.
    const bool version1 = metadata_ && metadata_->version() == 1.0f;

    if (list) {
        for (const auto& product : list->products()) {
            const int32_t productId = cut(product->idn());
            // Every listed product gets a state, with section -1, even when no section ties it to
            // any point, so BoughtAllProducts still waits for it.
            productStates_[productId] = CBProduct{productId, -1, list->isProductBought(product)};
            for (const auto& section : product->sections()) {
                if (!section)
                    continue;
                // Each section adds one entry keyed by its cut id, so the entry's section id
                // always equals its key.
                const int32_t key = cut(version1 ? section->sublocation() : section->location());
                sectionProducts_.emplace(key, CBProduct{productId, key, false});
            }
        }
    }

    if (!metadata_)
        return;
    // Entrances and route points are joined floor by floor, so a sibling link to an
    // entrance on a later floor ties nothing.
    for (const auto& floor : metadata_->floors()) {
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() != MPointTypeSubLocEntrance)
                continue;
            // An entrance copies every product of each section it serves, in the order of its id
            // list.
            for (const int32_t sectionId : version1 ? point->subLocIDs() : point->locIDs())
                copyEntries(sectionProducts_, sectionId, entranceProducts_, point->ident());
        }
        // A second pass over the same floor, after all its entrances are filled, so a sibling
        // entrance anywhere on this floor is seen.
        for (const auto& point : floor->controlPoints()) {
            for (const int32_t sibling : point->siblings())
                copyEntries(entranceProducts_, sibling, pointProducts_, point->ident());
        }
    }
}

void CBasketManager::clearData()
{
    sectionProducts_.clear();
    entranceProducts_.clear();
    pointProducts_.clear();
    productStates_.clear();
    routedSublocations_.clear();
}

void CBasketManager::UpdateShoppingList(std::shared_ptr<const CMapMetaData> metadata, std::shared_ptr<const FMShoppingList> list)
{
    boughtCount_ = 0;
    clearData();
    fillData(std::move(metadata), std::move(list));
}

std::vector<int> CBasketManager::GetRoutePointIds() const
{
    std::vector<int> result;
    // upper_bound jumps to the next distinct key, so each point is visited once, in ascending
    // order.
    for (auto it = pointProducts_.begin(); it != pointProducts_.end(); it = pointProducts_.upper_bound(it->first)) {
        if (!BoughtProductsForPoint(it->first))
            result.push_back(it->first);
    }
    return result;
}

int CBasketManager::BuyProductsForPoint(int pointId)
{
    int count = 0;
    const auto [first, last] = pointProducts_.equal_range(pointId);
    for (auto it = first; it != last; ++it) {
        const auto state = productStates_.find(it->second.productId);
        // Every entry comes from a listed product, so its state is always there.
        if (state == productStates_.end() || state->second.bought)
            continue;
        // A product offered through several entries takes the section of the first one; later
        // entries find it bought and are skipped.
        state->second.sectionId = it->second.sectionId;
        state->second.bought = true;
        ++boughtCount_;
        ++count;
        // One record per product, so buying three products of one section appends that section
        // three times.
        routedSublocations_.push_back(it->second.sectionId);
    }
    return count;
}

bool CBasketManager::BoughtProductsForPoint(int pointId) const
{
    const auto [first, last] = pointProducts_.equal_range(pointId);
    return std::all_of(first, last, [this](const auto& entry) {
        const auto state = productStates_.find(entry.second.productId);
        // A product without a state counts as bought.
        return state == productStates_.end() || state->second.bought;
    });
}

std::vector<CBProduct> CBasketManager::GetProductsForPoint(int pointId) const
{
    std::vector<CBProduct> result;
    const auto [first, last] = pointProducts_.equal_range(pointId);
    for (auto it = first; it != last; ++it)
        result.push_back(it->second);
    return result;
}

std::vector<int> CBasketManager::GetRoutedSublocations()
{
    // std::unique drops only adjacent repeats: [4, 4, 7, 4] becomes [4, 7, 4].
    routedSublocations_.erase(std::unique(routedSublocations_.begin(), routedSublocations_.end()), routedSublocations_.end());
    return routedSublocations_;
}

bool CBasketManager::BoughtAllProducts() const
{
    return std::all_of(productStates_.begin(), productStates_.end(), [](const auto& entry) { return entry.second.bought; });
}

bool CBasketManager::UncheckAllProducts()
{
    for (auto& entry : productStates_)
        entry.second.bought = false;
    return true;
}

} // namespace plexa
