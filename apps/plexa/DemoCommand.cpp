/*
 * Runs plexa demo on a virtual clock. A sample store is written as a zip and parsed back, and a
 * list is picked from its products.json. One Scene, a window filled by a map controller, is then
 * driven by taps and snapshots to write the pictures, and summary walks the shopping overlay's
 * route for route.txt. The order matters: the route text is taken while the shopping overlay is
 * still on the map, before it makes way for the tap-built route. Every failure ends the command
 * with kExitUnreadable and a message, and written gathers the files for the closing listing.
 */
#include "DemoCommand.h"

#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapBundleParser.h"
#include "MapLoading.h"
#include "Overlays/CustomPathOverlay.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "ProductFile.h"
#include "RenderProducts.h"
#include "SampleStore.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

namespace plexa::tool {
namespace {

// A tablet held sideways: the whole floor fits with room to spare.
constexpr Size kScreen {1024, 768};
// Used both as the screen's main scale and as the snapshot's scale.
constexpr double kScale = 2;
constexpr size_t kListLength = 12;
// Longer than any animation of the map, and than the wait for a second tap.
constexpr double kSettleSeconds = 1.0;

int fail(const std::string& message)
{
    std::cerr << "plexa demo: " << message << "\n";
    return kExitUnreadable;
}

// A shopper's list: products spread over the whole catalogue, so over both floors.
std::shared_ptr<FMShoppingList> pickList(const std::vector<std::shared_ptr<FMProduct>>& catalogue)
{
    auto list = std::make_shared<FMShoppingList>();
    // The catalogue is sampled evenly from step/2 on. With 50 products, step is 4 and i runs 2, 6,
    // ... 46, giving 12 products. With 30, step is 2 and the cap stops the loop at i 23. With 5,
    // step is 1 and all five are taken.
    const size_t step = std::max<size_t>(1, catalogue.size() / kListLength);
    for (size_t i = step / 2; i < catalogue.size() && list->products().size() < kListLength; i += step)
        list->addProduct(catalogue[i]);
    return list;
}

class Scene {
public:
    explicit Scene(const std::shared_ptr<MapBundle>& bundle)
        : window_(std::make_shared<Window>(Rect {{0, 0}, kScreen}))
        , controller_(MapController::create())
    {
        controller_->view()->setFrame(window_->bounds());
        window_->addSubview(controller_->view());
        controller_->setMapBundle(bundle);
        // The scene starts on the bundle's first valid floor.
        controller_->setFloor(bundle->firstValidFloorLevel());
        window_->layoutIfNeeded();
    }
    MapController& controller() { return *controller_; }
    void tap(Point point)
    {
        // A short press and release, then a settle, so the tap is taken and the double-tap wait is
        // over before any next tap.
        window_->touchDown(0, point);
        MainLoop::main().advance(0.05);
        window_->touchUp(0);
        MainLoop::main().advance(kSettleSeconds);
    }
    // The window point where a map point (fractions of the floor) shows.
    Point onScreen(Point relative) const
    {
        // Fractions of the floor are scaled by the tiled view's size at the current zoom into
        // content coordinates, then converted out of the content view.
        const auto& tiled = controller_->tiledView();
        const Size size = tiled->sizeForCurrentScale();
        return controller_->mapView()->contentMapView()->convertPointToView(
            {relative.x * size.width, relative.y * size.height}, nullptr);
    }
    std::string write(const std::filesystem::path& file)
    {
        // The clock runs past any animation before the picture is taken.
        MainLoop::main().advance(kSettleSeconds);
        const auto picture = window_->snapshot(kScale);
        // An empty name means the snapshot or the PNG write failed, which keep treats as failure.
        return picture && picture->writePNG(file.string()) ? file.string() : std::string();
    }

private:
    std::shared_ptr<Window> window_;
    std::shared_ptr<MapController> controller_;
};

// The route in words: products in the order they are picked up (at the section
// entrances beside the route, as the router tied them), the floor changes and the length.
std::string summary(const ShoppingListRouteOverlay& overlay, const std::shared_ptr<MapBundle>& bundle)
{
    const auto& route = overlay.pathOverlay()->route();
    const auto& routed = overlay.routedSublocations();
    // Version 1 metadata ties sections to entrances by sublocation and subLocIDs; other versions
    // use location and locIDs.
    const bool version1 = bundle->getMapMetadataVersion() == 1.0f;
    std::string text = "Shopping route through " + std::to_string(bundle->getFloorCount()) + " floors for "
        + std::to_string(overlay.products().size()) + " products\n\n";
    std::set<const FMProduct*> collected;
    int step = 0;
    // Products are listed in the order their section entrances, the siblings of route points,
    // first appear along the route.
    for (size_t i = 0; i < route.size(); ++i) {
        const auto& point = *route[i];
        if (i > 0 && point.floorLevel() != route[i - 1]->floorLevel())
            text += "      take the stairs to floor " + std::to_string(point.floorLevel()) + "\n";
        for (const int32_t sibling : point.siblings()) {
            const auto entrance = bundle->controlPointWithId(sibling);
            if (!entrance || entrance->pointType() != MPointTypeSubLocEntrance)
                continue;
            for (const int32_t id : version1 ? entrance->subLocIDs() : entrance->locIDs()) {
                if (std::ranges::find(routed, id) == routed.end())
                    continue;
                for (const auto& product : overlay.products())
                    for (const auto& section : product->sections()) {
                        if ((version1 ? section->sublocation() : section->location()) != id
                            || !collected.insert(product.get()).second)
                            continue;
                        // snprintf cuts a line longer than 255 characters rather than overflowing.
                        char line[256];
                        std::snprintf(line, sizeof line, "%4d. %-28s %-22s floor %d\n", ++step,
                            product->name().c_str(), section->title().c_str(), point.floorLevel());
                        text += line;
                    }
            }
        }
    }
    // The length is summed leg by leg over consecutive route points, and stays 0 when the bundle
    // gives no graph processor.
    double length = 0;
    const auto container = GraphContainer::initWithMapBundle(bundle);
    if (CGraphProcessor* processor = container ? container->graphProcessor() : nullptr) {
        std::vector<_CVertex> scratch;
        for (size_t i = 1; i < route.size(); ++i)
            length += processor->GetRoute(route[i - 1]->ident(), route[i]->ident(), scratch);
    }
    char line[200];
    // front() and back() need a non-empty route, which demoCommand checks before it calls summary.
    std::snprintf(line, sizeof line,
        "\n%zu of %zu products collected; %zu route points from the entrance (point %d) to the exit (point %d); "
        "length %.1f\n",
        collected.size(), overlay.products().size(), route.size(), route.front()->ident(), route.back()->ident(),
        length);
    return text + line;
}

} // namespace

int demoCommand(const std::vector<std::string>& args)
{
    // At most one argument is allowed, and it may not look like an option.
    if (args.size() > 1 || (!args.empty() && args[0].starts_with("-"))) {
        std::cerr << "usage: plexa demo [OUT_FOLDER]\n";
        return kExitUsage;
    }
    const std::filesystem::path out = args.empty() ? "demo" : args[0];
    std::error_code error;
    // With an error_code, create_directories reports instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(out, error);
    if (error)
        return fail("cannot make " + out.string() + ": " + error.message());

    // The store, as a bundle archive a host would download.
    const std::filesystem::path archive = out / "store.zip";
    std::cout << "making a sample store: " << archive.string() << "\n";
    authoring::SampleStoreOptions options;
    options.zip = true;
    std::string problem;
    if (!authoring::writeSampleStore(archive.string(), options, {}, &problem))
        return fail(problem);

    // Opened as a host would, with its catalogue and a shopping list.
    const auto bundle = MapBundleParser::initWithPathToArchive(archive.string())->parse();
    // The parse may give no bundle at all, or one that did not validate.
    if (!bundle || !bundle->validated())
        return fail("cannot open " + archive.string() + " as a valid store");
    const auto catalogue = readProductFile(bundle->bundlePath() + "/products.json", problem);
    // An empty catalogue fails, with the reader's own text when it gave one.
    if (catalogue.empty())
        return fail(problem.empty() ? "the store has no products" : problem);
    const auto list = pickList(catalogue);

    // From here the advance calls step time forward rather than waiting on it.
    MainLoop::main().useVirtualClock();
    Screen::setMainScale(kScale);
    std::vector<std::string> written;
    // keep returns false for an empty name, so each write's failure ends the command.
    const auto keep = [&](const std::string& file) {
        if (file.empty())
            return false;
        written.push_back(file);
        return true;
    };

    // Each floor with the list's pins and the route that collects them.
    Scene scene(bundle);
    const auto host = std::make_shared<RenderProducts>();
    const auto shopping = ShoppingListRouteOverlay::create();
    shopping->setProductCalloutDelegate(host);
    shopping->setShoppingList(list);
    scene.controller().addOverlay(shopping);
    // The overlay builds its route when added; with no route there is nothing for summary or the
    // pictures.
    if (!shopping->pathOverlay() || shopping->pathOverlay()->route().empty())
        return fail("no route through the store for the list");
    // Each floor is both shown and selected before its snapshot.
    for (const auto& floor : bundle->mapMetadata()->floors()) {
        scene.controller().setFloor(floor->level());
        scene.controller().changeSelectedFloor(floor->level());
        if (!keep(scene.write(out / ("floor-" + std::to_string(floor->level()) + ".png"))))
            return fail("cannot write the picture of floor " + std::to_string(floor->level()));
    }

    // A pin's callout after a tap on its head, at a closer zoom.
    scene.controller().setFloor(bundle->firstValidFloorLevel());
    auto& content = *scene.controller().mapView()->contentMapView();
    // A closer zoom, half the maximum, gives the callout room to read.
    content.setZoomScale(content.maximumZoomScale() / 2);
    // The pin nearest the middle of the floor, brought a little below the middle of the
    // screen so that its callout has room above it.
    std::shared_ptr<OverlayItem> pin;
    for (const auto& item : shopping->items()) {
        const auto& point = item->point();
        // Distance from the floor's middle, in fractions of the floor.
        const auto distance = [](const CMControlPoint& p) { return std::hypot(p.x() - 0.5, p.y() - 0.5); };
        if (point && point->floorLevel() == bundle->firstValidFloorLevel()
            && (!pin || distance(*point) < distance(*pin->point())))
            pin = item;
    }
    if (pin) {
        // The view is centred 0.03 above the pin, so the pin sits a little below the middle of the
        // screen.
        content.setPosition({pin->point()->x(), pin->point()->y() - 0.03});
        const Point foot = scene.onScreen({pin->point()->x(), pin->point()->y()});
        // The tap lands 37 points above the pin's foot, on its head, which opens the callout.
        scene.tap({foot.x, foot.y - 37});
    }
    // With no pin found there is no callout either, and the command fails.
    if (!shopping->callout() || !keep(scene.write(out / "callout.png")))
        return fail("cannot show a pin's callout");

    // The words are taken now, while the shopping overlay and its route are still on the map.
    const std::string words = summary(*shopping, bundle);

    // A route built by two taps: from near the entrance to the far side of the floor.
    scene.controller().removeOverlay(shopping);
    // The whole floor is shown again before the taps.
    scene.controller().scaleToInitialRectAnimated(true);
    const auto tapped = std::make_shared<CustomPathOverlay>();
    tapped->setEnabled(true);
    scene.controller().addOverlay(tapped);
    const auto entrance = bundle->getFloor(bundle->firstValidFloorLevel())->controlPointWithId(
        bundle->getFloor(bundle->firstValidFloorLevel())->entrance());
    // The start is 0.05 above the floor's entrance, or a fixed point near the lower left when the
    // floor names no entrance point.
    const Point from = entrance ? Point {entrance->x(), entrance->y() - 0.05} : Point {0.1, 0.8};
    scene.tap(scene.onScreen(from));
    // Each tap settles past the double-tap wait, so this second tap sets the end rather than
    // zooming.
    scene.tap(scene.onScreen({0.7, 0.25}));
    if (!tapped->endRoutePoint() || !keep(scene.write(out / "tap-route.png")))
        return fail("cannot build a route by taps");

    const std::filesystem::path text = out / "route.txt";
    // The stream tests false if the file could not be opened or written.
    if (!(std::ofstream(text) << words))
        return fail("cannot write " + text.string());
    written.push_back(text.string());

    std::cout << words << "\nwritten:\n";
    for (const auto& file : written)
        std::cout << "  " << file << "\n";
    return kExitOk;
}

} // namespace plexa::tool
