/*
 * Shows a shopping list's products as pins and, when the map bundle is validated and the route is
 * on, a route through them. Each draw clears and drops the previous PathOverlay, then either
 * reuses the cached route or asks a Router for a new one, and builds a fresh PathOverlay for it.
 * The base class always draws the pins. calculateControlPointsForMapBundle then cuts the base
 * class's pins down to the places the route visits. The add and remove hooks pass the map view on
 * to the current PathOverlay as well.
 */
#include "Overlays/ShoppingListRouteOverlay.h"

#include "MapController/GraphProcessor/Router.h"
#include "MapController/MapView.h"
#include "Overlays/OverlaySponsoredItem.h"

#include <algorithm>
#include <map>

namespace plexa {

std::shared_ptr<ShoppingListRouteOverlay> ShoppingListRouteOverlay::create()
{
    return std::make_shared<ShoppingListRouteOverlay>(Passkey {});
}

std::shared_ptr<ShoppingListRouteOverlay> ShoppingListRouteOverlay::createWithInformationBarSupport()
{
    auto overlay = create();
    overlay->makeInformationBar();
    return overlay;
}

ShoppingListRouteOverlay::ShoppingListRouteOverlay(Passkey key)
    : ProductCalloutOverlay(key)
{
    setOptionsCheckable(true);
}

void ShoppingListRouteOverlay::setShoppingList(std::shared_ptr<FMShoppingList> list)
{
    // Compared by pointer: the same list object, even with changed items, leaves the products as
    // they are; draw notices item changes through routeInputs.
    if (list == shoppingList_)
        return;
    shoppingList_ = std::move(list);
    // A null list empties the products.
    setProducts(shoppingList_ ? shoppingList_->products() : Products {});
}

void ShoppingListRouteOverlay::draw()
{
    const auto map = mapView();
    // A route no longer shown must not stay on the map.
    if (pathOverlay_ && map && map->tiledView())
        pathOverlay_->clearRoutesOnView(*map->tiledView());
    // Dropped on every draw, even when the route is reused; a new PathOverlay is built below.
    pathOverlay_.reset();
    if (shoppingList_ && map && map->mapBundle()) {
        // Remembered for calculateControlPointsForMapBundle, which has no map view to ask.
        mapValidated_ = map->mapBundle()->validated();
        if (mapValidated_ && showRoute_) {
            std::vector<int64_t> inputs = routeInputs();
            // Reuse needs the optimal order, the same bundle object (a freed bundle locks to null,
            // which never matches a live one) and equal inputs; every other order recalculates.
            const bool kept = routeOrder_ == RouteOrder::optimal && routeBundle_.lock() == map->mapBundle()
                && inputs == routeInputs_;
            if (!kept) {
                const auto router = Router::initWithMapBundle(map->mapBundle());
                router->setShoppingList(shoppingList_);
                router->setOrder(routeOrder_);
                router->calculate();
                route_ = router->getRoute();
                routedSublocations_ = router->getRoutedSublocations();
                // The cache is refreshed after every calculation, in any order, so a later switch
                // to optimal can reuse it only once it has been calculated with the same inputs.
                routeBundle_ = map->mapBundle();
                routeInputs_ = std::move(inputs);
            }
            pathOverlay_ = std::make_shared<PathOverlay>();
            // Attached to the map before the route is set and drawn.
            pathOverlay_->didAddToMapView(map);
            pathOverlay_->setRoute(route_);
            pathOverlay_->draw();
        }
    }
    // Runs whether or not a route was drawn.
    ProductCalloutOverlay::draw();
}

// Called only from draw after shoppingList_ was checked for null.
std::vector<int64_t> ShoppingListRouteOverlay::routeInputs() const
{
    std::vector<int64_t> inputs {static_cast<int64_t>(routeOrder_)};
    for (const auto& item : shoppingList_->items()) {
        if (!item || !item->product())
            continue;
        const FMProduct& product = *item->product();
        // The section count is stored ahead of the pairs so that items with different section
        // splits never flatten to the same numbers.
        inputs.insert(inputs.end(), {product.idn(), item->checked() ? 1 : 0, int64_t(product.sections().size())});
        for (const auto& section : product.sections()) {
            if (section)
                inputs.insert(inputs.end(), {section->sublocation(), section->location()});
        }
    }
    return inputs;
}

void ShoppingListRouteOverlay::calculateControlPointsForMapBundle(const MapBundle& bundle)
{
    // The base class builds every pin first; this method only removes or places them.
    ProductCalloutOverlay::calculateControlPointsForMapBundle(bundle);
    // Without a drawn route, every pin stays.
    if (!mapValidated_ || !showRoute_ || !pathOverlay_)
        return;
    // The route names the places it visits by the ids the shopping basket ties products
    // with (sublocation ids on maps of version 1.0, location ids on all others), whatever
    // ids place the pins: a place is visited when its entrance lists one of them.
    const bool version1 = bundle.getMapMetadataVersion() == 1.0f;
    const auto visited = [&](const CMControlPoint& point) {
        const auto& ids = version1 ? point.subLocIDs() : point.locIDs();
        return std::ranges::any_of(ids, [&](int32_t id) {
            return std::ranges::find(routedSublocations_, id) != routedSublocations_.end();
        });
    };
    Items kept;
    std::map<int64_t, int32_t> sponsoredAt; // sponsored pins kept per place (first maplocation id)
    for (const auto& item : items()) {
        const auto& point = item->point();
        if (!point)
            continue;
        if (auto* sponsored = dynamic_cast<OverlaySponsoredItem*>(item.get())) {
            // A sponsored pin with no maplocation id cannot be counted per place, so it is
            // dropped.
            if (point->mapLocIDs().empty())
                continue;
            const int64_t place = point->mapLocIDs().front();
            // A visited place's own pin takes slot 0, so its sponsored pins start at 1: at a
            // visited place the first two sponsored pins get slots 1 and 2 and the third would be
            // 3 and is dropped; an unvisited place keeps slots 0, 1 and 2.
            const int32_t slot = (visited(*point) ? 1 : 0) + sponsoredAt[place];
            if (slot < 3) {
                ++sponsoredAt[place];
                sponsored->setDrawingPosition(slot);
                kept.push_back(item);
            }
        } else if (visited(*point)) {
            // Ordinary pins stay only at visited places.
            kept.push_back(item);
        }
    }
    setItems(std::move(kept));
}

void ShoppingListRouteOverlay::didAddToMapView(const std::shared_ptr<MapView>& mapView)
{
    // The path overlay follows the same map view as the pins.
    if (pathOverlay_)
        pathOverlay_->didAddToMapView(mapView);
    ProductCalloutOverlay::didAddToMapView(mapView);
}

void ShoppingListRouteOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    if (pathOverlay_)
        pathOverlay_->didRemoveFromMapView(mapView);
    ProductCalloutOverlay::didRemoveFromMapView(mapView);
}

} // namespace plexa
