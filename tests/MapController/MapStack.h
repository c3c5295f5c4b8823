#pragma once

#include "MapController/ContentMapView.h"
#include "MapController/TiledView.h"
#include "MapData/MapBundle.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"

#include <cmath>
#include <memory>

// A window showing one floor the way the map view sets a floor up: the content view
// fills the window, its zoomed view is a tiled view over a whole number of 256-point
// tiles, zoom limits from fitting the tiles to one map pixel per point, half the view
// of inset all round so every map point can reach the middle.
namespace plexa::test {

class MapStack : public ScrollViewDelegate {
public:
    MapStack(std::shared_ptr<MapBundle> bundle, int32_t level, Size windowSize = {320, 480})
        : window(std::make_shared<Window>(Rect {{0, 0}, windowSize}))
        , content(std::make_shared<ContentMapView>(Rect {{0, 0}, windowSize}))
    {
        const auto floor = bundle ? bundle->getFloor(level) : nullptr;
        const Size mapRect = floor ? Size {floor->mapSize().width, floor->mapSize().height} : Size {1024, 1024};
        const float z = floor ? floor->maxZoomLevel() : 4.0f;
        const double t = std::floor(double(z) * 256);
        const Rect tiles {{0, 0}, {std::ceil(mapRect.width / t) * 256, std::ceil(mapRect.height / t) * 256}};
        tiled = std::make_shared<TiledView>(tiles);
        tiled->setMapBundle(bundle);
        tiled->setFloor(level);
        tiled->setMapSize(mapRect);
        tiled->setMaxScale(z);
        tiled->setUserInteractionEnabled(false);
        tiled->tiledLayer().setLevelsOfDetail(floor ? int(floor->zoomLevelsCount()) : 3);
        tiled->tiledLayer().setLevelsOfDetailBias(tiled->tiledLayer().levelsOfDetail() - 1);
        tiled->setScrollView(content);
        content->setDelegate(this);
        content->addSubview(tiled);
        content->setMaximumZoomScale(z);
        content->setMinimumZoomScale(std::min(windowSize.width / tiles.width(), windowSize.height / tiles.height()));
        content->setMapSize({mapRect.width / z, mapRect.height / z});
        content->setContentInset({windowSize.height / 2, windowSize.width / 2, windowSize.height / 2, windowSize.width / 2});
        window->addSubview(content);
    }
    ~MapStack() override { content->setDelegate(nullptr); }

    View* viewForZoomingInScrollView(ScrollView&) override { return tiled.get(); }
    void scrollViewDidZoom(ScrollView&) override { content->updateRotatable(); }
    void scrollViewDidScroll(ScrollView&) override { content->updateRotatable(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<ContentMapView> content;
    std::shared_ptr<TiledView> tiled;
};

} // namespace plexa::test
