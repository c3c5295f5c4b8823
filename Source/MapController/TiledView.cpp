/*
 * Serves one floor's map tile by tile. The tiled layer calls drawLayer on worker threads. For each
 * tile it works out the column and row from the clip and the zoom factor read off the context,
 * fetches that tile from the bundle, and draws the tile with the route layers over it. Two locks
 * split the state: bundleLock_ guards the bundle, and obLock_ guards the route layers that the
 * main thread replaces while tiles read them. Main-thread work is posted through a weak reference,
 * so a view released meanwhile is skipped.
 */
#include "MapController/TiledView.h"

#include "MapController/ContentMapView.h"
#include "MapController/ICalloutView.h"
#include "MapController/RouteDrawer.h"

#include <cmath>
#include <limits>

namespace plexa {

namespace {

// A tile column or row from a clip origin and a tile side; 0 for what no tile has.
int32_t tileIndex(double origin, double side)
{
    // Truncates toward zero: an origin of 384 with a side of 128 gives column 3, and so does
    // 383.9. A side of 0 makes the quotient infinite or NaN, and the check below turns that into
    // 0.
    const double index = std::trunc(origin / side);
    if (!std::isfinite(index) || index < std::numeric_limits<int32_t>::min()
        || index > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(index);
}

} // namespace

TiledView::TiledView(const Rect& frame)
    : View(frame, std::make_shared<TiledLayer>())
{
    // New tiles show at the window's next redraw. The layer never calls this after it
    // is gone, and it goes with this view.
    tiledLayer().onTilesDrawn = [this] { setNeedsDisplay(); };
}

TiledView::~TiledView()
{
    // Before anything of this view goes: no tile may be drawing into it any more.
    prepareForDealloc();
    clearReferences();
    cancelPerformSelector();
}

std::shared_ptr<MapBundle> TiledView::mapBundle() const
{
    // The bundle has its own lock because drawing threads read it. The caller gets a shared
    // reference, so a bundle replaced meanwhile stays alive for the tile still using it.
    std::lock_guard lock(bundleLock_);
    return mapBundle_;
}

void TiledView::setMapBundle(std::shared_ptr<MapBundle> bundle)
{
    std::lock_guard lock(bundleLock_);
    mapBundle_ = std::move(bundle);
}

Size TiledView::sizeForScale(float scale) const
{
    // Scales the floor's map size by scale / maxScale: a 4000 × 3000 map with maxScale 4 is 1000 ×
    // 750 at scale 1 and 2000 × 1500 at scale 2.
    return {mapSize_.width * double(scale) / double(maxScale_), mapSize_.height * double(scale) / double(maxScale_)};
}

Size TiledView::sizeForCurrentScale() const
{
    return sizeForScale(static_cast<float>(zoomScale()));
}

double TiledView::zoomScale() const
{
    const auto scroll = scrollView();
    return scroll ? scroll->zoomScale() : 1.0;
}

double TiledView::scrollAngle() const
{
    const auto scroll = scrollView();
    return scroll ? scroll->angle() : 0.0;
}

// ---- Route layers ----

TiledView::Points TiledView::routePoints() const
{
    std::lock_guard lock(obLock_);
    return routePoints_;
}

void TiledView::setRoutePoints(const Points& points)
{
    // The copies are made before the lock is taken, so drawing threads wait only for the swap. A
    // null entry stays null, and drawing skips it.
    Points copies;
    copies.reserve(points.size());
    for (const auto& point : points)
        copies.push_back(point ? std::static_pointer_cast<CMControlPoint>(point->copy()) : nullptr);
    std::lock_guard lock(obLock_);
    routePoints_ = std::move(copies);
}

// Each getter returns a copy taken under obLock_ (a shared pointer or a whole vector), so the
// caller keeps a consistent value after the lock is released. Each setter moves the new value in
// under the same lock.
#define PLEXA_TILED_VIEW_LAYER(Type, getter, setter, member)                                                        \
    Type TiledView::getter() const                                                                                  \
    {                                                                                                               \
        std::lock_guard lock(obLock_);                                                                              \
        return member;                                                                                              \
    }                                                                                                               \
    void TiledView::setter(Type value)                                                                              \
    {                                                                                                               \
        std::lock_guard lock(obLock_);                                                                              \
        member = std::move(value);                                                                                  \
    }

PLEXA_TILED_VIEW_LAYER(std::shared_ptr<const Path>, slAheadRoutePath, setSlAheadRoutePath, slAheadRoutePath_)
PLEXA_TILED_VIEW_LAYER(std::shared_ptr<const Path>, slRouteArrow, setSlRouteArrow, slRouteArrow_)
PLEXA_TILED_VIEW_LAYER(TiledView::Markers, slControlPoints, setSlControlPoints, slControlPoints_)
PLEXA_TILED_VIEW_LAYER(std::shared_ptr<const Path>, userRoutePath, setUserRoutePath, userRoutePath_)
PLEXA_TILED_VIEW_LAYER(std::shared_ptr<const Path>, userRouteArrow, setUserRouteArrow, userRouteArrow_)
PLEXA_TILED_VIEW_LAYER(TiledView::Markers, userControlPoints, setUserControlPoints, userControlPoints_)
PLEXA_TILED_VIEW_LAYER(TiledView::Objects, staticObjects, setStaticObjects, staticObjects_)
PLEXA_TILED_VIEW_LAYER(std::shared_ptr<const Path>, selectedPolygon, setSelectedPolygon, selectedPolygon_)

#undef PLEXA_TILED_VIEW_LAYER

void TiledView::clearReferences()
{
    std::lock_guard lock(obLock_);
    userRoutePath_.reset();
    userRouteArrow_.reset();
    slAheadRoutePath_.reset();
    slRouteArrow_.reset();
    selectedPolygon_.reset();
    slControlPoints_.clear();
    userControlPoints_.clear();
    staticObjects_.clear();
}

// ---- Drawing ----

void TiledView::drawLayer(Layer& layer, Context& context)
{
    if (!dynamic_cast<TiledLayer*>(&layer))
        return;
    // Posted rather than called, because this runs on a drawing thread. Every tile that starts
    // drawing therefore drops a delayed loading-complete call that is still waiting, and the call
    // posted at the end tells the delegate once per tile.
    postToMain(&TiledView::cancelPerformSelector);
    const AffineTransform ctm = context.ctm();
    const float factor = static_cast<float>(ctm.a);
    currentFactor_.store(factor);
    const Size size = sizeForScale(factor);
    const Rect clip = context.clipBoundingBox();
    // The layer's tile size is taken through the inverted transform to get one tile's side in user
    // space. A tile size of 256 under a transform scaling by 2 gives 128, so a clip starting at x
    // 384 is column 3.
    const Rect tileRect = ctm.inverted().apply(Rect {{0, 0}, tiledLayer().tileSize()});
    const int32_t xPos = tileIndex(clip.minX(), tileRect.width());
    const int32_t yPos = tileIndex(clip.minY(), tileRect.height());
    const auto bundle = mapBundle();
    // With no bundle, or no tile for this spot, only the background is filled, and no route layer
    // is drawn.
    const auto image = bundle ? bundle->imageForFloor(floor_, factor, xPos, yPos) : nullptr;
    if (const auto background = backgroundColor()) {
        context.setFillColor(*background);
        context.fillRect(clip);
    }
    if (image) {
        // At its own size: tiles at the map's right and bottom edges are narrower than
        // the tile grid's, and stretching them would misplace the map under the route.
        context.drawImage(*image, {clip.origin, {image->pixelWidth() / double(factor), image->pixelHeight() / double(factor)}});
        // Held across all the route drawing, so a setter on the main thread waits until this tile
        // is done and a tile never sees half of one update. The members are read directly, without
        // the getters' copies.
        std::lock_guard lock(obLock_);
        RouteDrawer::drawShoppingListRouteWithPoints(routePoints_, floor_, slRouteArrow_.get(), slControlPoints_,
            context, size, factor);
        RouteDrawer::drawUserRouteWithPath(userRoutePath_.get(), userRouteArrow_.get(), userControlPoints_, context,
            size, factor);
        if (!userControlPoints_.empty() && !userRoutePath_)
            RouteDrawer::drawOnlyControlPoints(userControlPoints_, context, size, factor);
        RouteDrawer::drawObjects(staticObjects_, context, size, ctm, factor, maxScale_);
    }
    postToMain(&TiledView::startPerformSelector);
}

void TiledView::postToMain(void (TiledView::*call)())
{
    // The view may be gone by the time the main thread gets to it.
    std::weak_ptr<View> weak = weak_from_this();
    MainLoop::main().post([weak, call] {
        if (const auto self = std::static_pointer_cast<TiledView>(weak.lock()))
            (self.get()->*call)();
    });
}

void TiledView::startPerformSelector()
{
    if (const auto listener = delegate())
        listener->didMapFinishedDrawings();
}

void TiledView::didMapLoadingComplete()
{
    startPerformSelector();
}

void TiledView::performDidMapLoadingComplete(double delay)
{
    cancelPerformSelector();
    std::weak_ptr<View> weak = weak_from_this();
    pendingLoadingComplete_ = MainLoop::main().postDelayed(delay, [weak] {
        if (const auto self = std::static_pointer_cast<TiledView>(weak.lock())) {
            // Cleared before the callback, so a later cancel does not try to remove a call that
            // has already run.
            self->pendingLoadingComplete_.reset();
            self->didMapLoadingComplete();
        }
    });
}

void TiledView::cancelPerformSelector()
{
    if (pendingLoadingComplete_)
        MainLoop::main().cancel(*pendingLoadingComplete_);
    pendingLoadingComplete_.reset();
}

void TiledView::prepareForDealloc()
{
    tiledLayer().setDelegate(nullptr);
    layer()->removeFromSuperlayer();
}

// ---- Touches ----

std::shared_ptr<View> TiledView::hitTest(Point point, const Event* event)
{
    if (auto hit = View::hitTest(point, event))
        return hit;
    if (!scrollView())
        return nullptr;
    const double theta = scrollAngle();
    const double z = zoomScale();
    const double cs = std::cos(theta);
    const double sn = std::sin(theta);
    for (const auto& subview : std::vector(subviews())) {
        if (!dynamic_cast<const ICalloutView*>(subview.get()))
            continue;
        // Undo the counter-transform (1/z, then -theta, about the centre).
        const Point c = subview->center();
        const Size size = subview->bounds().size;
        // Rotates the point by theta about the callout's centre, then scales its offset by z into
        // the callout's own coordinates. With theta 0, z 2, centre (100, 100) and a 40 × 20
        // callout, the point (105, 100) becomes (30, 10).
        const Point q {c.x + (point.x - c.x) * cs - (point.y - c.y) * sn,
            c.y + (point.x - c.x) * sn + (point.y - c.y) * cs};
        const Point local {(q.x - c.x) * z + size.width * 0.5, (q.y - c.y) * z + size.height * 0.5};
        if (auto hit = subview->hitTest(local, event))
            return hit;
    }
    return nullptr;
}

} // namespace plexa
