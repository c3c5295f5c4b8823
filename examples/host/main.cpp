// A host application's use of Plexa, start to finish: open a store's bundle, supply the
// tiles it lacks, show a floor in a window, pin a shopping list with the route that
// collects it, hear the shopper's taps, and draw what the screen shows.
//
// Usage: host STORE_FOLDER [OUT.png]   (the folder is written to: tiles are added to it)

#include <Plexa.h>

#include <cstdio>

namespace {

// Where the host fetches tiles the bundle lacks (from its server, say). Here they are
// drawn: a light tile with a darker frame. Called on whichever thread asked.
class HostTiles : public plexa::MapBundleTilesProvider {
public:
    std::weak_ptr<plexa::MapBundle> bundle;
    int supplied = 0;

    void loadTileForStoreMap(int32_t, int32_t level, float zoom, int32_t x, int32_t y, bool) override
    {
        const auto target = bundle.lock();
        if (!target)
            return;
        auto context = plexa::Context::imageContext({256, 256});
        context->setFillColor(plexa::Color::rgba(0.55, 0.6, 0.65));
        context->fillRect({{0, 0}, {256, 256}});
        context->setFillColor(plexa::Color::rgba(0.93, 0.94, 0.95));
        context->fillRect({{2, 2}, {252, 252}});
        if (target->addTile(context->image()->pngData(), level, zoom, x, y))
            ++supplied;
    }
};

// What the map tells the host.
class Host : public plexa::MapControllerDelegate {
public:
    bool loaded = false;
    int taps = 0;

    void mapControllerDidFinishLoading(plexa::MapController&) override { loaded = true; }
    void mapTappedAtPoint(plexa::Point point) override
    {
        ++taps;
        std::printf("tap at map point %.2f, %.2f\n", point.x, point.y);
    }
    void didFloorSelected(int32_t level) override { std::printf("floor %d chosen\n", level); }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: host STORE_FOLDER [OUT.png]\n");
        return 64;
    }
    auto& loop = plexa::MainLoop::main();

    // 1. Open the bundle (a folder; MapBundleParser::initWithPathToArchive for a zip).
    const auto bundle = plexa::MapBundleParser::initWithPath(argv[1])->parse();
    if (!bundle) {
        std::fprintf(stderr, "host: no store map in %s\n", argv[1]);
        return 2;
    }
    std::printf("store %d, %zu floors, %s\n", bundle->getStoreID(), bundle->getFloorCount(),
        bundle->validated() ? "validated" : "not validated");

    // 2. Supply the tiles it lacks: allow the whole grid and fetch what is missing.
    const auto tiles = std::make_shared<HostTiles>();
    tiles->bundle = bundle;
    bundle->setTilesProvider(tiles);
    bundle->requestAllMissingTiles();
    std::printf("tiles supplied: %d\n", tiles->supplied);

    // 3. Show the first floor in a window the size of a phone's screen.
    const auto window = std::make_shared<plexa::Window>(plexa::Rect {{0, 0}, {390, 844}});
    const auto host = std::make_shared<Host>();
    const auto map = plexa::MapController::create();
    map->setMapControllerDelegate(host);
    map->view()->setFrame(window->bounds());
    window->addSubview(map->view());
    map->setMapBundle(bundle);
    map->setFloor(bundle->firstValidFloorLevel());

    // 4. A shopping list: pins where its products are stocked and the route that
    //    collects them, entrance to exit. A section names the map's ids for it: the
    //    sub-location and location it routes to, the map location its pin stands at.
    const auto product = [](int64_t id, const char* name, int64_t sublocation, int64_t location, int64_t mapLocation) {
        auto section = std::make_shared<plexa::FMSection>(sublocation, location);
        section->setMaplocation(mapLocation);
        return std::make_shared<plexa::FMProduct>(id, name, plexa::FMProduct::Sections {section});
    };
    auto list = std::make_shared<plexa::FMShoppingList>();
    list->addProduct(product(1, "Whole Milk", 7, 3, 21));
    list->addProduct(product(2, "Rye Bread", 8, 4, 22));
    list->addProduct(product(3, "Coffee", 9, 5, 23));
    const auto shopping = plexa::ShoppingListRouteOverlay::create();
    shopping->setShoppingList(list);
    map->addOverlay(shopping);
    if (const auto& path = shopping->pathOverlay())
        std::printf("route: %zu control points, %zu sections, %zu pins\n", path->route().size(),
            shopping->routedSublocations().size(), shopping->items().size());

    // 5. The host's main loop runs the map's calls; a finger taps the middle of the map.
    loop.runUntilIdle();
    window->touchDown(0, {195, 500});
    window->touchUp(0);
    loop.postDelayed(1, [&] { loop.quit(); }); // a second tap of a double tap would come by then
    loop.run();

    // 6. Draw what the screen shows.
    const auto picture = window->snapshot(2);
    loop.runUntilIdle();
    std::printf("loaded: %s, taps heard: %d, picture %dx%d\n", host->loaded ? "yes" : "no", host->taps,
        picture ? picture->pixelWidth() : 0, picture ? picture->pixelHeight() : 0);
    if (argc == 3 && !(picture && picture->writePNG(argv[2]))) {
        std::fprintf(stderr, "host: cannot write %s\n", argv[2]);
        return 2;
    }
    return 0;
}
