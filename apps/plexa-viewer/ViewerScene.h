#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "MapController/MapController.h"
#include "Overlays/CustomPathOverlay.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "Platform/UI/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the viewer shows, apart from the desktop: a map controller filling a window, with
// the shopping list's pins and route when there is a list, and the shopper's modes the
// viewer's keys switch: the route shown or not, the information bar instead of
// callouts, a route built by taps, and a compass fed with simulated headings. Main
// thread only; made with create(), since the map controller holds it weakly as its delegate.

namespace plexa::viewer {

class ViewerProducts;

class ViewerScene : public MapControllerDelegate {
    struct Passkey {};

public:
    using Report = std::function<void(const std::string&)>;
    // Degrees one turn of the simulated device changes the heading by.
    static constexpr double kHeadingStep = 15;

    // `products` is the shopping list (empty without one); `report` prints a line for the user.
    static std::shared_ptr<ViewerScene> create(Size size, const std::shared_ptr<MapBundle>& bundle, int32_t floor,
        std::vector<std::shared_ptr<FMProduct>> products, Report report);
    ViewerScene(Passkey, Size size, Report report);

    Window& window() { return *window_; }
    MapController& controller() { return *controller_; }
    // Lays the map out for a new window size; the map point in the middle stays.
    void resize(Size size);

    // ---- What the keys do ----
    bool hasList() const { return !list_->products().empty(); }
    void toggleRoute();
    void toggleInformationBar();
    void toggleTapRoute();
    void toggleCompass();
    // Turns the simulated device by `degrees` clockwise; the compass hears it when on.
    void turnDevice(double degrees);
    void zoomIn() { controller_->zoomIn(); }
    void zoomOut() { controller_->zoomOut(); }
    // The whole map, north up.
    void showWholeMap();

    // ---- MapControllerDelegate ----
    void mapControllerDidFinishLoading(MapController& controller) override;
    void mapTappedAtPoint(Point point) override;
    void didFloorSelected(int32_t level) override;

private:
    // Puts a shopping overlay of the current kind (callouts or information bar) on the map.
    void showShoppingList();
    void hideShoppingList();

    Report report_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<MapController> controller_;
    std::shared_ptr<FMShoppingList> list_;
    std::shared_ptr<ViewerProducts> products_;
    std::shared_ptr<ShoppingListRouteOverlay> shopping_;
    std::shared_ptr<CustomPathOverlay> tapRoute_;
    bool showRoute_ = true;
    bool informationBar_ = false;
    bool compass_ = false;
    double heading_ = 0;
};

} // namespace plexa::viewer
