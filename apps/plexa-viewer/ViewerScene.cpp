/*
 * Builds the viewer's map and keeps the shopper's modes behind its keys. create makes the scene
 * its controller's delegate, loads the bundle on the chosen floor and, with a non-empty list, puts
 * a shopping overlay on it. The flags showRoute_, informationBar_, compass_ and heading_ live
 * here, so a shopping overlay rebuilt by showShoppingList takes the modes as they stand. The
 * shopping overlay and the tap-built route are never on the map together: turning the tap route on
 * hides the list, and turning it off brings the list back. Every change is told to the user
 * through report_.
 */
#include "ViewerScene.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Location/HeadingSource.h"
#include "Platform/Location/LocationManager.h"
#include "ProductFile.h"
#include "ViewerProducts.h"

#include <cmath>

namespace plexa::viewer {

std::shared_ptr<ViewerScene> ViewerScene::create(Size size, const std::shared_ptr<MapBundle>& bundle, int32_t floor,
    std::vector<std::shared_ptr<FMProduct>> products, Report report)
{
    // The Passkey keeps construction inside create, which holds the shared_ptr that
    // setMapControllerDelegate needs.
    auto scene = std::make_shared<ViewerScene>(Passkey {}, size, std::move(report));
    scene->controller_->setMapControllerDelegate(scene);
    scene->controller_->setMapBundle(bundle);
    scene->controller_->setFloor(floor);
    scene->controller_->changeSelectedFloor(floor);
    scene->window_->layoutIfNeeded();
    scene->list_ = tool::shoppingListOf(products);
    if (scene->hasList())
        scene->showShoppingList();
    return scene;
}

ViewerScene::ViewerScene(Passkey, Size size, Report report)
    : report_(std::move(report))
    , window_(std::make_shared<Window>(Rect {{0, 0}, size}))
    , controller_(MapController::create())
{
    // What shows where nothing is drawn: the desktop gets opaque pixels.
    window_->setBackgroundColor(Color::white());
    controller_->view()->setFrame(window_->bounds());
    window_->addSubview(controller_->view());
    controller_->enableMapRotation(true);
    // Messages from the pins' check boxes and chevrons go out through the scene's own report_.
    products_ = std::make_shared<ViewerProducts>([this](const std::string& line) { report_(line); });
}

void ViewerScene::resize(Size size)
{
    window_->setFrame({{0, 0}, size});
    controller_->view()->setFrame(window_->bounds());
    window_->layoutIfNeeded();
}

// ---- Shopping list ----

void ViewerScene::showShoppingList()
{
    // Hiding first makes a second call replace the overlay rather than add one more, which
    // toggleInformationBar relies on.
    hideShoppingList();
    // The kind of overlay is chosen when it is made, so switching between callouts and the
    // information bar means making a new one.
    shopping_ = informationBar_ ? ShoppingListRouteOverlay::createWithInformationBarSupport()
                                : ShoppingListRouteOverlay::create();
    shopping_->setProductCalloutDelegate(products_);
    // Only the information-bar kind has a bar to feed, so the plain overlay skips this step.
    if (shopping_->informationBar())
        shopping_->informationBar()->setDataSource(products_);
    shopping_->setShowRoute(showRoute_);
    shopping_->setShoppingList(list_);
    controller_->addOverlay(shopping_);
}

void ViewerScene::hideShoppingList()
{
    if (!shopping_)
        return;
    controller_->removeOverlay(shopping_);
    shopping_.reset();
}

void ViewerScene::toggleRoute()
{
    if (!hasList()) {
        report_("the route is the shopping list's: open the viewer with --list");
        return;
    }
    // The flag flips even while the tap-built route hides the list, and showShoppingList reads it
    // later.
    showRoute_ = !showRoute_;
    report_(showRoute_ ? "route shown" : "route hidden");
    if (!shopping_)
        return; // the tap-built route has the map for now
    shopping_->setShowRoute(showRoute_);
    controller_->redrawOverlay(shopping_);
}

void ViewerScene::toggleInformationBar()
{
    if (!hasList()) {
        report_("the information bar shows the shopping list's pins: open the viewer with --list");
        return;
    }
    informationBar_ = !informationBar_;
    report_(informationBar_ ? "pins open the information bar" : "pins open callouts");
    // With no overlay on the map, only the flag changes, and the next showShoppingList uses it.
    if (shopping_)
        showShoppingList();
}

void ViewerScene::toggleTapRoute()
{
    if (tapRoute_) {
        controller_->removeOverlay(tapRoute_);
        tapRoute_.reset();
        report_("tap-built route off");
        // When the tap route goes off, the list comes back with any modes switched in the
        // meantime.
        if (hasList())
            showShoppingList();
        return;
    }
    // The list's overlay leaves the map while taps build a route.
    hideShoppingList();
    tapRoute_ = std::make_shared<CustomPathOverlay>();
    tapRoute_->setEnabled(true);
    controller_->addOverlay(tapRoute_);
    report_("tap-built route on: the first tap picks the start, every later tap the end");
}

// ---- Compass ----

void ViewerScene::toggleCompass()
{
    compass_ = !compass_;
    auto& content = *controller_->mapView()->contentMapView();
    if (!compass_) {
        content.disableCompass();
        report_("compass off");
        return;
    }
    // As a handset with a compass: the map turns with every heading it reports.
    HeadingSource::shared().setHeadingAvailable(true);
    auto& manager = content.locationManager();
    // No filter, so no heading is held back from the map.
    manager.setHeadingFilter(LocationManager::kHeadingFilterNone);
    manager.startUpdatingHeading();
    content.enableCompass();
    // int() drops the fraction, so a heading of 345.0 reads "345".
    report_("compass on, heading " + std::to_string(int(heading_)));
    // The current heading is delivered at once, so the map turns to it without waiting for a
    // turnDevice.
    HeadingSource::shared().deliverHeading(heading_);
}

void ViewerScene::turnDevice(double degrees)
{
    // The two fmods keep the heading in [0, 360): 0 turned by -15 gives -15, then 345; 350 turned
    // by +15 gives 365, then 5.
    heading_ = std::fmod(std::fmod(heading_ + degrees, 360) + 360, 360);
    // With the compass off, the heading still changes, so turning the compass on starts from it.
    if (!compass_) {
        report_("heading " + std::to_string(int(heading_)) + " (the compass is off)");
        return;
    }
    report_("heading " + std::to_string(int(heading_)));
    HeadingSource::shared().deliverHeading(heading_);
}

void ViewerScene::showWholeMap()
{
    // The rotation is reset first, so the whole map shows north up.
    controller_->resetMapRotation();
    controller_->scaleToInitialRectAnimated(true);
}

// ---- MapControllerDelegate ----

void ViewerScene::mapControllerDidFinishLoading(MapController&)
{
    report_("map loaded");
}

void ViewerScene::mapTappedAtPoint(Point)
{
    // Taps matter only to the tap-built route. The report says what the route holds: both ends, or
    // just a start after the first tap.
    if (!tapRoute_)
        return;
    const auto start = tapRoute_->startRoutePoint();
    const auto end = tapRoute_->endRoutePoint();
    if (start && end)
        report_("route from point " + std::to_string(start->ident()) + " to point " + std::to_string(end->ident()));
    else if (start)
        report_("route starts at point " + std::to_string(start->ident()));
}

void ViewerScene::didFloorSelected(int32_t level)
{
    report_("floor " + std::to_string(level));
}

} // namespace plexa::viewer
