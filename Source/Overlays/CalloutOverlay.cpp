/*
 * Manages the overlay's pins. It files the pins by floor, draws the shown floor's pins into the
 * tiled view and hit-tests taps against where each pin's head is drawn. It holds one selected item
 * and reports select, reselect and deselect to a weakly held delegate. It owns at most one callout
 * view, which is scaled against the zoom and scrolled into view. `draw` must run
 * `calculateForMapBundle` before `drawOnFloor`, because drawing reads only the per-floor lists it
 * fills. A tap goes `processActionAtPoint` → `findNearestItemForPoint` → the selection calls.
 */
#include "Overlays/CalloutOverlay.h"

#include "MapController/MapProjection.h"
#include "MapController/MapView.h"
#include "MapData/CMapMetaData.h"
#include "Overlays/ImageCalloutView.h"
#include "Overlays/OverlaySponsoredItem.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

namespace plexa {

namespace {

// Sponsored pins stand in slots beside each other; only their exact class has them.
const OverlaySponsoredItem* exactlySponsored(const OverlayItem& item)
{
    // `typeid` matches only the exact dynamic type. Subclasses of `OverlaySponsoredItem` are
    // therefore drawn, hit-tested and given callouts as ordinary pins.
    return typeid(item) == typeid(OverlaySponsoredItem) ? static_cast<const OverlaySponsoredItem*>(&item) : nullptr;
}

} // namespace

std::shared_ptr<CalloutViewDelegate> CalloutOverlay::selfAsCalloutDelegate()
{
    // Requires the overlay to be owned by a `shared_ptr`, since `shared_from_this` needs an owner.
    // The cast yields the same object seen through its `CalloutViewDelegate` base.
    return std::dynamic_pointer_cast<CalloutViewDelegate>(shared_from_this());
}

// ---- Items ----

void CalloutOverlay::setItems(Items items)
{
    // Vector equality compares the pointers element by element. The same items in the same order
    // count as no change, even when they come in a new vector.
    if (items == items_)
        return;
    items_ = std::move(items);
    // Re-applies the current image so that new items without a pin view get one. With no image set
    // this changes nothing.
    setImage(image_);
}

void CalloutOverlay::addItem(const std::shared_ptr<OverlayItem>& item)
{
    if (!item)
        return;
    items_.push_back(item);
    // An item that already has its own pin view keeps it.
    if (!item->imageView() && image_)
        item->setImage(image_);
}

void CalloutOverlay::removeItem(const std::shared_ptr<OverlayItem>& item)
{
    // Removes every occurrence of the pointer, and does nothing if it is absent.
    std::erase(items_, item);
}

void CalloutOverlay::clearItems()
{
    items_.clear();
}

std::shared_ptr<OverlayItem> CalloutOverlay::itemAtIndex(size_t index) const
{
    return index < items_.size() ? items_[index] : nullptr;
}

void CalloutOverlay::setImage(std::shared_ptr<Image> image)
{
    image_ = std::move(image);
    if (!image_)
        return;
    for (const auto& item : items_)
        if (item && !item->imageView())
            item->setImage(image_);
}

// ---- Placement and hit testing ----

void CalloutOverlay::calculateForMapBundle(const MapBundle& bundle)
{
    // Both tables are rebuilt from scratch, so items removed since the last pass drop out. Without
    // metadata both stay empty.
    itemsPerFloor_.clear();
    floorItemCounts_.clear();
    const auto metadata = bundle.mapMetadata();
    if (!metadata)
        return;
    for (const auto& floor : metadata->floors()) {
        Items onFloor;
        // An item is filed on each floor whose control points include its point's ident. Items
        // with no point are never drawn.
        for (const auto& item : items_)
            if (item && item->point() && floor->controlPointWithId(item->point()->ident()))
                onFloor.push_back(item);
        // Every floor gets an entry in `itemsPerFloor_`, even an empty one. `floorItemCounts_`
        // lists only floors with items, in the order the metadata gives the floors.
        if (!onFloor.empty())
            floorItemCounts_.push_back({floor->level(), onFloor.size()});
        itemsPerFloor_[floor->level()] = std::move(onFloor);
    }
}

void CalloutOverlay::drawOnFloor(int32_t level, const std::shared_ptr<MapView>& mapView)
{
    if (!mapView || !mapView->tiledView())
        return;
    const auto& tiled = mapView->tiledView();
    if (const auto found = itemsPerFloor_.find(level); found != itemsPerFloor_.end()) {
        for (const auto& item : found->second) {
            const auto& view = item->imageView();
            if (!view)
                continue;
            // Detaching first means a repeated draw re-adds the view once instead of stacking it.
            // Views belonging to other floors are not removed here.
            if (view->superview() == tiled)
                view->removeFromSuperview();
            // A pin with no position keeps its previous centre.
            if (const auto centre = item->tiledViewPosition(*mapView))
                view->setCenter(*centre);
            tiled->addSubview(view);
            mapView->contentMapView()->updateRotatable();
        }
    }
    // Pins were just added on top, so the callout is raised again to stay above them.
    if (callout_)
        tiled->bringSubviewToFront(callout_.get());
}

std::shared_ptr<OverlayItem> CalloutOverlay::findNearestItemForPoint(Point point) const
{
    const auto map = mapView();
    if (!map)
        return nullptr;
    const int32_t level = map->getFloorLevel();
    // Starting at infinity means the first item within reach always wins. The strict `<` keeps the
    // earlier of two equally near items.
    float best = INFINITY;
    std::shared_ptr<OverlayItem> nearest;
    for (const auto& item : items_) {
        if (!item || !item->point() || item->point()->floorLevel() != level)
            continue;
        // For example, a head at (100, 100) and a tap at (130, 140) give dx 30, dy 40 and a
        // distance of 50, which is under the 60-point reach, so it is a hit.
        const Point centre = exactlySponsored(*item) ? centerOfSponsoredItem(*item) : centerOfItem(*item);
        const float dx = float(centre.x - point.x);
        const float dy = float(centre.y - point.y);
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best && distance < kHitReach) {
            best = distance;
            nearest = item;
        }
    }
    return nearest;
}

Point CalloutOverlay::centerOfItem(const OverlayItem& item) const
{
    const auto map = mapView();
    if (!map || !item.point())
        return {};
    // `foot` is the item's map point projected into tiled-view coordinates.
    const Point foot = MapProjection::projectionWithTiledView(map->tiledView())->unscaledPoint(*item.point());
    // The head lies straight up the screen from the foot. With the map unrotated, `up` is −π/2, so
    // cos is 0 and sin is −1, putting the head at (foot.x, foot.y − 37). Subtracting the map's
    // angle keeps "up" on screen as the map turns.
    const double up = -std::numbers::pi / 2 - map->contentMapView()->angle();
    return {foot.x + kPinHeadHeight * std::cos(up), foot.y + kPinHeadHeight * std::sin(up)};
}

Point CalloutOverlay::centerOfSponsoredItem(const OverlayItem& item) const
{
    const Point head = centerOfItem(item);
    const auto* sponsored = dynamic_cast<const OverlaySponsoredItem*>(&item);
    const auto map = mapView();
    if (!sponsored || !map)
        return head;
    // Position 1 is the left slot (−26 points), position 2 the right slot (+26), and any other
    // value the centre slot.
    const double side = sponsored->drawingPosition() == 1 ? -kSponsoredPinShift
        : sponsored->drawingPosition() == 2              ? kSponsoredPinShift
                                                         : 0;
    // The sideways shift is turned by the map's rotation, so the three heads stay side by side on
    // screen.
    const Point shift = AffineTransform::rotation(-map->contentMapView()->angle()).apply(Point {side, 0});
    return {head.x + shift.x, head.y + shift.y};
}

// ---- Selection ----

void CalloutOverlay::selectItem(const std::shared_ptr<OverlayItem>& item)
{
    selectedItem_ = item;
    if (const auto listener = delegate())
        listener->calloutOverlayDidItemSelected(*this, item);
}

void CalloutOverlay::reselectItem(const std::shared_ptr<OverlayItem>& item)
{
    // The delegate gets both the old and the new item; they may be the same when the same pin is
    // tapped again.
    const auto previous = selectedItem_;
    selectedItem_ = item;
    if (const auto listener = delegate())
        listener->calloutOverlayDidItemReselected(*this, previous, item);
}

void CalloutOverlay::deselectItem()
{
    if (!selectedItem_)
        return;
    // The delegate hears of a deselection only when something was selected. By the time it is
    // told, `selectedItem_` is already null.
    const auto previous = std::move(selectedItem_);
    selectedItem_.reset();
    if (const auto listener = delegate())
        listener->calloutOverlayDidItemDeselected(*this, previous);
}

// ---- Callout ----

std::shared_ptr<CalloutView> CalloutOverlay::calloutViewForItem(const std::shared_ptr<OverlayItem>& item)
{
    // A null item still gets a callout, with an empty title. `showChevronInCallout_` is inverted
    // because the factory takes a "hidden" flag.
    return CalloutView::calloutViewWithTitle(item ? item->title() : std::string(), !showChevronInCallout_,
        selfAsCalloutDelegate(), isCalloutFullyClickable_);
}

void CalloutOverlay::showCalloutForItem(const std::shared_ptr<OverlayItem>& item,
    const std::shared_ptr<MapView>& mapView, const std::shared_ptr<TiledView>& tiledView, bool focus)
{
    // Removing any earlier callout first keeps at most one on the map, even when the new item
    // turns out to be null.
    hideCalloutForMapView(mapView, tiledView);
    if (!item || !mapView || !tiledView)
        return;
    // Exactly-sponsored pins get an image callout. The flag passed is true when the sponsor has a
    // URL or any products.
    if (const auto* sponsored = exactlySponsored(*item)) {
        callout_ = ImageCalloutView::calloutViewWithImage(sponsored->calloutImage(), sponsored->title(),
            sponsored->products(), sponsored->drawingPosition(), !sponsored->url().empty() || !sponsored->products().empty(),
            selfAsCalloutDelegate(), isCalloutFullyClickable_);
    } else {
        callout_ = calloutViewForItem(item);
    }
    if (!callout_)
        return;
    const double zoom = mapView->contentMapView()->zoomScale();
    if (const auto centre = item->tiledViewPosition(*mapView))
        callout_->setCenter(*centre);
    // The tiled view is scaled by the zoom, so scaling the callout by 1/zoom keeps it the same
    // size on screen. At zoom 2 it is drawn at half scale.
    callout_->setTransform(AffineTransform::scale(1 / zoom, 1 / zoom));
    tiledView->addSubview(callout_);
    mapView->contentMapView()->updateRotatable();
    // Only the scrolling done by `makeVisibleCallout` is used here; `focusCallout` is not called
    // on this path.
    if (focus)
        makeVisibleCallout(*callout_, mapView, tiledView);
}

void CalloutOverlay::hideCalloutForMapView(const std::shared_ptr<MapView>&, const std::shared_ptr<TiledView>&)
{
    if (!callout_)
        return;
    callout_->removeFromSuperview();
    callout_.reset();
}

void CalloutOverlay::focusCallout(const CalloutView& callout, const std::shared_ptr<MapView>& mapView,
    const std::shared_ptr<TiledView>& tiledView)
{
    if (!mapView || !tiledView)
        return;
    // Converts the map view's bounds into tiled-view coordinates. The zoom rectangle is then that
    // visible size, centred on the callout.
    const Rect visible = tiledView->convertRectFromView(mapView->bounds(), mapView.get());
    const Point centre = callout.center();
    mapView->contentMapView()->zoomToRect(
        {{centre.x - visible.width() / 2, centre.y - visible.height() / 2}, visible.size}, true);
}

void CalloutOverlay::makeVisibleCallout(const CalloutView& callout, const std::shared_ptr<MapView>& mapView,
    const std::shared_ptr<TiledView>& tiledView)
{
    if (!mapView || !tiledView)
        return;
    // Only the bubble counts: the lower half of the callout's frame mirrors it so that
    // its centre is the anchor.
    const Rect frame = callout.bounds();
    // For a frame 200 tall the bubble is the top 100, and the callout's centre sits at y 100, the
    // anchor.
    const Rect bubble {frame.origin, {frame.width(), frame.height() / 2}};
    const Rect shown = callout.convertRectToView(bubble, mapView.get());
    const Rect view = mapView->bounds();
    // Returns how far a span must move along one axis to fit. For example, a bubble spanning x
    // 280–380 in a view spanning 0–320 gives 60. A span wider than the view gives the gap between
    // the two midpoints.
    const auto overflow = [](double low, double high, double viewLow, double viewHigh) {
        if (high - low > viewHigh - viewLow)
            return (low + high) / 2 - (viewLow + viewHigh) / 2; // too big: centre it
        if (low < viewLow)
            return low - viewLow;
        if (high > viewHigh)
            return high - viewHigh;
        return 0.0;
    };
    // For example, a bubble at x 280–380 in a 0–320 view yields move.x = 60, and the map scrolls
    // 60 points so the bubble's right edge meets the view's edge.
    const Point move {overflow(shown.minX(), shown.maxX(), view.minX(), view.maxX()),
        overflow(shown.minY(), shown.maxY(), view.minY(), view.maxY())};
    if (move.x == 0 && move.y == 0)
        return;
    // Moving the content offset by d moves the content on screen by -d turned by the
    // map's rotation; so the offset moves by the screen move turned back.
    ContentMapView& content = *mapView->contentMapView();
    // With the map unrotated, the offset moves by `move` unchanged.
    const Point offset = AffineTransform::rotation(-content.angle()).apply(move);
    const Point now = content.contentOffset();
    content.setContentOffset({now.x + offset.x, now.y + offset.y}, true);
}

// ---- Overlay ----

void CalloutOverlay::didAddToMapView(const std::shared_ptr<MapView>& mapView)
{
    Overlay::didAddToMapView(mapView);
    // Any selection left from an earlier map is dropped, and the delegate is told.
    deselectItem();
}

void CalloutOverlay::didRemoveFromMapView(const std::shared_ptr<MapView>& mapView)
{
    // Every item's pin view is detached, whatever floor it was drawn on.
    for (const auto& item : items_)
        if (item && item->imageView())
            item->imageView()->removeFromSuperview();
    // The tiled view is not used by the hide, so a null map view is passed through harmlessly.
    hideCalloutForMapView(mapView, mapView ? mapView->tiledView() : nullptr);
    Overlay::didRemoveFromMapView(mapView);
}

void CalloutOverlay::draw()
{
    // Each redraw clears the selection and notifies the delegate, if something was selected.
    deselectItem();
    const auto map = mapView();
    if (!map || !map->mapBundle())
        return;
    // This fills the per-floor tables that `drawOnFloor` reads, so it must come first.
    calculateForMapBundle(*map->mapBundle());
    drawOnFloor(map->getFloorLevel(), map);
}

bool CalloutOverlay::processActionAtPoint(Point point)
{
    const auto item = findNearestItemForPoint(point);
    // A disabled item is treated like a miss, so the selection is cleared. `true` tells the caller
    // the tap was consumed.
    if (item && !item->disabled()) {
        if (selectedItem_)
            reselectItem(item);
        else
            selectItem(item);
        return true;
    }
    deselectItem();
    return false;
}

} // namespace plexa
