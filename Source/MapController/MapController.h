/*
 * Declares the host-facing delegate interface and the controller that fronts a MapView. Only
 * mapControllerDidFinishLoading must be written by a host; the other delegate methods default to
 * doing nothing. The controller takes MapView's delegate calls and re-sends them through the
 * weakly held MapControllerDelegate. Most other members are one-line forwards to the map view, so
 * their rules are MapView's.
 */
#pragma once

#include "MapController/MapView.h"
#include "Platform/UI/ViewController.h"

#include <memory>

// What a host puts on screen: a view controller whose view holds one map view filling
// it. It passes nearly everything on to the map view and its events on to the host's
// delegate. Made with create(); main thread only.
//
//     auto map = MapController::create();
//     map->setMapControllerDelegate(host);
//     map->view()->setFrame(window->bounds());
//     window->addSubview(map->view());
//     map->setMapBundle(bundle);
//     map->setFloor(bundle->firstValidFloorLevel());

namespace plexa {

class MapController;
class Overlay;

// Every call here comes from MapView through MapController's overrides, on whatever thread MapView
// runs them.
class MapControllerDelegate {
public:
    virtual ~MapControllerDelegate() = default;
    // Once, after the first map tile was drawn.
    virtual void mapControllerDidFinishLoading(MapController& controller) = 0;
    // A single tap no overlay took, in the content view's coordinates.
    virtual void mapTappedAtPoint(Point /*point*/) {}
    // Sent when a drag begins, and when a zoom begins that the map view did not start itself.
    virtual void userInteractedWithScrollView() {}
    // Sent after every zoom change, including zooms the map view makes on its own.
    virtual void mapDidZoom() {}
    // The user picked a floor; it is already set and fitted.
    virtual void didFloorSelected(int32_t /*level*/) {}
};

// Serves both as a screen controller and as the map view's delegate; its overrides of
// MapViewDelegate only pass events on.
class MapController : public ViewController, public MapViewDelegate {
    // Private, so only the class's own members can name it: outside code must go through create(),
    // even though make_shared needs a public constructor.
    struct Passkey {};

public:
    // Wires the map view's delegate back to the new controller; a controller made any other way
    // would get no map events.
    static std::shared_ptr<MapController> create();
    explicit MapController(Passkey);

    const std::shared_ptr<MapView>& mapView() const { return mapView_; }
    // Locks the weak pointer, so this is null once the host has released its delegate.
    std::shared_ptr<MapControllerDelegate> mapControllerDelegate() const { return delegate_.lock(); }
    // Held weakly: the controller never keeps the host alive, and a host that keeps the controller
    // creates no ownership cycle through this link.
    void setMapControllerDelegate(const std::shared_ptr<MapControllerDelegate>& delegate) { delegate_ = delegate; }

    // Adds the map view to the controller's view, so it appears only once the view has loaded.
    void viewDidLoad() override;

    // ---- Passed on to the map view ----
    void setMapBundle(std::shared_ptr<MapBundle> bundle) { mapView_->setMapBundle(std::move(bundle)); }
    const std::shared_ptr<MapBundle>& mapBundle() const { return mapView_->mapBundle(); }
    void setFloor(int32_t level) { mapView_->setFloor(level); }
    // The map view reports level 1 while no floor is shown.
    int32_t getFloorLevel() const { return mapView_->getFloorLevel(); }
    // Rebuilds the tiled view for the current floor, or shows the bundle's placeholder image if
    // the bundle is a dummy.
    void setupMapView() { mapView_->setupMapView(); }
    void customFloorLevels(const std::vector<std::string>& labels) { mapView_->customFloorLevels(labels); }
    // Only changes which floor button is marked; the map keeps its floor.
    void changeSelectedFloor(int32_t level) { mapView_->changeSelectedFloor(level); }
    void addOverlay(const std::shared_ptr<Overlay>& overlay) { mapView_->addOverlay(overlay); }
    void removeOverlay(const std::shared_ptr<Overlay>& overlay) { mapView_->removeOverlay(overlay); }
    void redraw() { mapView_->redraw(); }
    void redrawOverlay(const std::shared_ptr<Overlay>& overlay) { mapView_->redrawOverlay(overlay); }
    void deselectAll() { mapView_->deselectAll(); }
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return mapView_->overlays(); }
    void zoomIn() { mapView_->zoomIn(); }
    void zoomOut() { mapView_->zoomOut(); }
    // Compares strictly, so this is false once the zoom equals the maximum; canZoomOut does the
    // same at the minimum.
    bool canZoomIn() const { return mapView_->canZoomIn(); }
    bool canZoomOut() const { return mapView_->canZoomOut(); }
    void scaleToRect(const Rect& rect, bool animated) { mapView_->scaleToRect(rect, animated); }
    // The flag does not change what happens: the map is shown and refitted at its least zoom.
    void scaleToInitialRectAnimated(bool animated) { mapView_->scaleToInitialRectAnimated(animated); }
    // Both arguments are unused by the map view, which behaves as in scaleToInitialRectAnimated.
    void fadeInWithZoom(double zoom, bool relative) { mapView_->fadeInWithZoom(zoom, relative); }
    double returnScaleLevel() const { return mapView_->returnZoomScale(); }
    Size getMapSize() const { return mapView_->getMapSize(); }
    void reloadTiles() { mapView_->reloadTiles(); }
    // The coordinates are not used; every tile is redrawn.
    void reloadTilesOnXPos(int32_t x, int32_t y) { mapView_->reloadTilesOnXPos(x, y); }
    void enableMapRotation(bool enabled) { mapView_->enableMapRotation(enabled); }
    void resetMapRotation() { mapView_->resetMapRotation(); }
    void setRotation(double radians) { mapView_->setRotation(radians); }
    double mapRotation() const { return mapView_->mapRotation(); }
    void setMapRotation(double radians) { mapView_->setMapRotation(radians); }
    double mapAzimuth() const { return mapView_->mapAzimuth(); }
    // Degrees, unlike the rotation setters above, which take radians.
    void setMapAzimuth(double degrees) { mapView_->setMapAzimuth(degrees); }
    // Turns the compass on if it was off, and off if it was on, then sets the rotation back to
    // zero.
    void compassAction() { mapView_->compassAction(); }
    void setCompassEnabled(bool enabled) { mapView_->setCompassEnabled(enabled); }
    // Position 0 puts the logo in the bottom right corner; any other value puts it in the bottom
    // left.
    int32_t logoPosition() const { return mapView_->logoPosition(); }
    void setLogoPosition(int32_t position) { mapView_->setLogoPosition(position); }
    void setLogoBottomOffset(double offset) { mapView_->setLogoBottomOffset(offset); }
    const std::shared_ptr<ImageView>& logoView() const { return mapView_->logoView(); }
    // Moves the content view down by the shift while keeping its size.
    void setYShift(float shift) { mapView_->setYShift(shift); }
    std::optional<Color> floorSelectorTextColorForState(unsigned state) const
    {
        return mapView_->floorSelectorTextColorForState(state);
    }
    void setFloorSelectorTextColor(std::optional<Color> color, unsigned state)
    {
        mapView_->setFloorSelectorTextColor(color, state);
    }
    std::optional<Color> floorSelectorBackgroundColorForState(unsigned state) const
    {
        return mapView_->floorSelectorBackgroundColorForState(state);
    }
    void setFloorSelectorBackgroundColor(std::optional<Color> color, unsigned state)
    {
        mapView_->setFloorSelectorBackgroundColor(color, state);
    }
    std::shared_ptr<Image> zoomInButtonImageForState(unsigned state) const
    {
        return mapView_->zoomInButtonImageForState(state);
    }
    void setZoomInButtonImage(std::shared_ptr<Image> image, unsigned state)
    {
        mapView_->setZoomInButtonImage(std::move(image), state);
    }
    std::shared_ptr<Image> zoomOutButtonImageForState(unsigned state) const
    {
        return mapView_->zoomOutButtonImageForState(state);
    }
    void setZoomOutButtonImage(std::shared_ptr<Image> image, unsigned state)
    {
        mapView_->setZoomOutButtonImage(std::move(image), state);
    }
    void setZoomButtonsHidden(bool hidden) { mapView_->setZoomButtonsHidden(hidden); }
    // Colours the map view itself; the content view has no background of its own, so this shows
    // around the map.
    void setMapBackgroundColor(std::optional<Color> color) { mapView_->setBackgroundColor(color); }
    // Null until a real floor has been set up, and replaced on each setup.
    const std::shared_ptr<TiledView>& tiledView() const { return mapView_->tiledView(); }
    // True only when the bundle's metadata lists at least one corner coordinate.
    bool mapCoordinatesDefined() const { return mapView_->mapCoordinatesDefined(); }

    // The map view lays itself out; these are kept for hosts that call them.
    void clear() {}
    // Like clear(), this and the three below do nothing.
    void setScrollViewTransformIdentity() {}
    void resetScrollViewTransform() {}
    void recalculateInsets() {}
    void recalculateMinScale() {}

    // Moves the point to the middle of the view; always animated.
    void setPosition(const CMPoint& point, bool animated);

    // ---- The map view's events ----
    void mapViewDidFinishLoading(MapView& mapView) override;
    void mapTappedAtPoint(Point point) override;
    void userInteractedWithScrollView() override;
    void mapDidZoom() override;
    void didFloorSelected(int32_t level) override;

private:
    // Set at construction and never replaced, which the forwarders rely on.
    std::shared_ptr<MapView> mapView_;
    std::weak_ptr<MapControllerDelegate> delegate_;
};

} // namespace plexa
