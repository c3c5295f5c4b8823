#pragma once

#include "MapController/ControlPoint.h"
#include "MapController/ImageItem.h"
#include "MapData/CMControlPoint.h"
#include "MapData/MapBundle.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/TiledLayer.h"
#include "Platform/UI/View.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The map image of one floor: a view backed by a tiled layer, which asks it for each
// visible tile of the level that suits the zoom, on worker threads, several at once.
// For each tile it takes the tile image from the bundle, draws it, and draws over it
// the route layers overlays have handed it (the shopping-list route, a user's route with
// its arrow and markers, the start and target marks) through the route drawer, under
// its lock. Overlays place pins and callouts in it as subviews. It takes no touches
// itself; its hit test only routes touches to callouts, through the counter-transform
// that keeps them upright.

namespace plexa {

class ContentMapView;

class TiledViewDelegate {
public:
    virtual ~TiledViewDelegate() = default;
    // After each tile, on the main thread.
    virtual void didMapFinishedDrawings() = 0;
};

class TiledView : public View {
public:
    using Points = std::vector<std::shared_ptr<CMControlPoint>>;
    using Markers = std::vector<std::shared_ptr<ControlPoint>>;
    using Objects = std::vector<std::shared_ptr<ImageItem>>;

    explicit TiledView(const Rect& frame);
    ~TiledView() override;

    // ---- The floor (main thread; the bundle from any thread) ----
    std::shared_ptr<MapBundle> mapBundle() const;
    void setMapBundle(std::shared_ptr<MapBundle> bundle);
    int32_t floor() const { return floor_; }
    void setFloor(int32_t floor) { floor_ = floor; }
    // The floor's map size in map pixels.
    Size mapSize() const { return mapSize_; }
    void setMapSize(Size size) { mapSize_ = size; }
    // The zoom factor at which one map pixel is one point.
    float maxScale() const { return maxScale_; }
    void setMaxScale(float scale) { maxScale_ = scale; }
    // The zoom factor of the tile drawn last.
    float currentFactor() const { return currentFactor_.load(); }
    void setCurrentFactor(float) {}
    // The scroll view that zooms this view, while it lives.
    std::shared_ptr<ContentMapView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(const std::shared_ptr<ContentMapView>& scrollView) { scrollView_ = scrollView; }
    std::shared_ptr<TiledViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TiledViewDelegate>& delegate) { delegate_ = delegate; }
    // The tiled layer draws each level at its own factor: the view's scale stays 1.
    double contentScaleFactor() const { return 1.0; }
    void setContentScaleFactor(double) {}

    // The whole floor's size at zoom factor `scale`, in the scroll view's content
    // coordinates; and at the scroll view's current zoom scale.
    Size sizeForScale(float scale) const;
    Size sizeForCurrentScale() const;

    // ---- Route layers (main thread; each replaced whole, under the lock) ----
    Points routePoints() const;
    // Keeps a copy of each point.
    void setRoutePoints(const Points& points);
    std::shared_ptr<const Path> slAheadRoutePath() const;
    void setSlAheadRoutePath(std::shared_ptr<const Path> path);
    std::shared_ptr<const Path> slRouteArrow() const;
    void setSlRouteArrow(std::shared_ptr<const Path> path);
    Markers slControlPoints() const;
    void setSlControlPoints(Markers markers);
    std::shared_ptr<const Path> userRoutePath() const;
    void setUserRoutePath(std::shared_ptr<const Path> path);
    std::shared_ptr<const Path> userRouteArrow() const;
    void setUserRouteArrow(std::shared_ptr<const Path> path);
    Markers userControlPoints() const;
    void setUserControlPoints(Markers markers);
    Objects staticObjects() const;
    void setStaticObjects(Objects objects);
    std::shared_ptr<const Path> selectedPolygon() const;
    void setSelectedPolygon(std::shared_ptr<const Path> path);
    // Releases every route layer but the route points.
    void clearReferences();

    // ---- Drawing and its hand-overs ----
    // One tile, on a drawing thread.
    void drawLayer(Layer& layer, Context& context) override;
    // Both tell the delegate that drawing finished.
    void startPerformSelector();
    void didMapLoadingComplete();
    // Runs didMapLoadingComplete after `delay` seconds on the main loop, unless cancelled.
    void performDidMapLoadingComplete(double delay);
    void cancelPerformSelector();
    // Detaches the layer: no tile drawing reaches the view afterwards.
    void prepareForDealloc();
    TiledLayer& tiledLayer() const { return static_cast<TiledLayer&>(*layer()); }

    // ---- Touches ----
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const TouchSet&, const Event&) override {}

private:
    // The scroll view's zoom scale and rotation, 1 and 0 without one.
    double zoomScale() const;
    double scrollAngle() const;
    void postToMain(void (TiledView::*call)());

    mutable std::mutex bundleLock_;
    std::shared_ptr<MapBundle> mapBundle_;
    int32_t floor_ = 1;
    Size mapSize_;
    float maxScale_ = 4.0f;
    std::atomic<float> currentFactor_ {1.0f};
    std::weak_ptr<ContentMapView> scrollView_;
    std::weak_ptr<TiledViewDelegate> delegate_;
    std::optional<MainLoop::CallId> pendingLoadingComplete_;

    mutable std::mutex obLock_; // every route layer below
    Points routePoints_;
    std::shared_ptr<const Path> slAheadRoutePath_;
    std::shared_ptr<const Path> slRouteArrow_;
    Markers slControlPoints_;
    std::shared_ptr<const Path> userRoutePath_;
    std::shared_ptr<const Path> userRouteArrow_;
    Markers userControlPoints_;
    Objects staticObjects_;
    std::shared_ptr<const Path> selectedPolygon_;
};

} // namespace plexa
