#pragma once

#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapController/GraphProcessor/RouteOrder.h"
#include "Overlays/PathOverlay.h"
#include "Overlays/ProductCalloutOverlay.h"

#include <memory>
#include <vector>

// A shopping list on the map: the pins of its products and, when the map can route, the
// route that collects them, from the entrance to the exit across floors. While the route
// shows, only the pins of places it visits stay, and sponsored pins move aside for them.
// The route is computed again on every draw (adding, redrawing, a floor change), except in
// the optimal order: that route stays while the map, the order and the list (its products,
// their sections and what is bought) stay as they were, since a search cut short by its time
// budget may end differently another time and every floor must show the same route.

namespace plexa {

class ShoppingListRouteOverlay : public ProductCalloutOverlay {
public:
    static std::shared_ptr<ShoppingListRouteOverlay> create();
    static std::shared_ptr<ShoppingListRouteOverlay> createWithInformationBarSupport();
    explicit ShoppingListRouteOverlay(Passkey);

    const std::shared_ptr<FMShoppingList>& shoppingList() const { return shoppingList_; }
    // A different list also becomes the overlay's products.
    void setShoppingList(std::shared_ptr<FMShoppingList> list);
    bool showRoute() const { return showRoute_; }
    void setShowRoute(bool shows) { showRoute_ = shows; }
    // How the route orders the places it collects from; greedy by default.
    RouteOrder routeOrder() const { return routeOrder_; }
    void setRouteOrder(RouteOrder order) { routeOrder_ = order; }
    // The location ids the route shown visits.
    const std::vector<int>& routedSublocations() const { return routedSublocations_; }
    // Null while no route is shown.
    const std::shared_ptr<PathOverlay>& pathOverlay() const { return pathOverlay_; }

    // The pins, and while a route is shown only those of places it visits.
    void calculateControlPointsForMapBundle(const MapBundle& bundle) override;
    void draw() override;
    void didAddToMapView(const std::shared_ptr<MapView>& mapView) override;
    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;

private:
    // What the route depends on besides the map (the order, the list), as numbers to compare.
    std::vector<int64_t> routeInputs() const;

    std::shared_ptr<PathOverlay> pathOverlay_;
    std::shared_ptr<FMShoppingList> shoppingList_;
    std::vector<int> routedSublocations_;
    bool mapValidated_ = false;
    bool showRoute_ = true;
    RouteOrder routeOrder_ = RouteOrder::greedy;
    // The last route calculated and what it was calculated from.
    PathOverlay::Route route_;
    std::weak_ptr<MapBundle> routeBundle_;
    std::vector<int64_t> routeInputs_;
};

} // namespace plexa
