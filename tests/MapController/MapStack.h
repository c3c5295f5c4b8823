#pragma once

#include "MapController/MapController.h"
#include "MapData/CMapMetaData.h"
#include "MapData/MapBundle.h"
#include "Platform/UI/Window.h"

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

} // namespace plexa::test
