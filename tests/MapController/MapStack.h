#pragma once

#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Window.h"
#include "ProductFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

// A map controller in a window, as a host puts it on screen, showing one floor of a
// bundle, laid out and fitted. Without a bundle it shows a tile-less floor of 2048 x 2048
// map pixels, whose largest zoom is 4.
namespace plexa::test {

// A bundle of one floor made in code, with no tile files.
inline std::shared_ptr<MapBundle> bundleWithFloor(Size mapSize, int32_t level = 1)
{
    auto metadata = std::make_shared<CMapMetaData>();
    auto floor = std::make_shared<CMFloor>();
    floor->setLevel(level);
    floor->setMapSize(mapSize);
    metadata->addFloor(floor);
    return std::make_shared<MapBundle>(metadata, "/nonexistent/plexa-bundle", false);
}

class MapStack {
public:
    explicit MapStack(std::shared_ptr<MapBundle> bundle, int32_t level = 1, Size windowSize = {320, 480})
        : window(std::make_shared<Window>(Rect {{0, 0}, windowSize}))
        , controller(MapController::create())
        , mapView(controller->mapView())
        , content(mapView->contentMapView())
    {
        controller->view()->setFrame(window->bounds());
        window->addSubview(controller->view());
        controller->setMapBundle(bundle ? std::move(bundle) : bundleWithFloor({2048, 2048}));
        controller->setFloor(level);
        window->layoutIfNeeded();
        tiled = mapView->tiledView();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<MapController> controller;
    std::shared_ptr<MapView> mapView;
    std::shared_ptr<ContentMapView> content;
    std::shared_ptr<TiledView> tiled;
};

// A generated two-floor store of 1024 x 768 map pixels (largest zoom 2: a 512 x 512
// scroll content of 2 x 2 tiles), made once per suite, shown in a 320 x 480 window on the
// main loop's virtual clock.
class StoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempDir;
        if (writeSampleStore(storeFolder(), 2, 1024, 768))
            bundle = MapBundleParser::initWithPath(storeFolder())->parse();
    }
    static void TearDownTestSuite()
    {
        bundle.reset();
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(bundle);
        MainLoop::main().useVirtualClock();
        MainLoop::main().runUntilIdle();
        stack = std::make_unique<MapStack>(bundle);
    }
    void TearDown() override
    {
        stack.reset();
        MainLoop::main().advance(5);
    }
    static std::string storeFolder() { return *folder / "store"; }
    // Every `step`th product of the store's catalogue, at most `count` of them.
    static std::shared_ptr<FMShoppingList> listOfEvery(size_t step, size_t count = SIZE_MAX)
    {
        std::string error;
        const auto products = tool::readProductFile(storeFolder() + "/products.json", error);
        EXPECT_EQ(error, "");
        auto list = std::make_shared<FMShoppingList>();
        for (size_t i = 0; i < products.size() && i / step < count; i += step)
            list->addProduct(products[i]);
        return list;
    }
    // A finger's tap, and time for the map to tell a single tap from a double one.
    void tap(Point at, double wait = 1.0)
    {
        stack->window->touchDown(0, at);
        stack->window->touchUp(0);
        MainLoop::main().advance(wait);
    }

    inline static TempDir* folder = nullptr;
    inline static std::shared_ptr<MapBundle> bundle;
    std::unique_ptr<MapStack> stack;
};

} // namespace plexa::test
