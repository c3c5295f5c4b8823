#pragma once

#include "MapController/ContentMapView.h"
#include "MapController/IMapViewHitDelegate.h"
#include "MapController/MapButtons.h"
#include "MapController/TiledView.h"
#include "MapData/CMCoordinate.h"
#include "MapData/CMFloor.h"
#include "MapData/CMPoint.h"
#include "MapData/MapBundle.h"
#include "Overlays/IFloorItemsOverlay.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/ScrollView.h"

#include <memory>
#include <optional>
#include <vector>

// The map widget a host shows. Given a bundle and a floor it sets the floor's tile
// pyramid up in a scroll content whose zoom runs from the whole map fitting the view to
// one map pixel per point, with the floor selector and zoom buttons over it and the
// logo in a bottom corner. It keeps the host's overlays in order and calls them at
// fixed moments (see Overlay), and tells its delegate of map events. Main thread only;
// made with create(), since its parts hold it weakly as their delegate.

namespace plexa {

class MapView;
class Overlay;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // Once per map view, after its first tile was drawn.
    virtual void mapViewDidFinishLoading(MapView& mapView) = 0;
    // A single tap no overlay took; `point` in the content view's coordinates.
    virtual void mapTappedAtPoint(Point /*point*/) {}
    // The user started dragging, or a pinch the map view did not start itself.
    virtual void userInteractedWithScrollView() {}
    virtual void mapDidZoom() {}
    // The user picked a floor in the selector; the floor is already shown.
    virtual void didFloorSelected(int32_t /*level*/) {}
};

class MapView : public View,
                public ScrollViewDelegate,
                public IMapViewHitDelegate,
                public TiledViewDelegate,
                public MapButtonsDelegate {
    struct Passkey {};

public:
    static constexpr int kLogoTag = 0x6C6F676F; // "logo"
    static constexpr const char* kLogoImageName = "PlexaResources.bundle/Resources/VelmoraMapLogo.png";
    static std::shared_ptr<MapView> create(const Rect& frame = {});
    MapView(Passkey, const Rect& frame);
    ~MapView() override;

    std::shared_ptr<MapViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MapViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<ContentMapView>& contentMapView() const { return contentMapView_; }
    // Null until the first floor set-up; a new one for every floor.
    const std::shared_ptr<TiledView>& tiledView() const { return tiledView_; }
    const std::shared_ptr<MapButtons>& buttons() const { return buttons_; }

    // ---- Bundle and floor ----
    const std::shared_ptr<MapBundle>& mapBundle() const { return mapBundle_; }
    // The map shows only once a floor is set.
    void setMapBundle(std::shared_ptr<MapBundle> bundle);
    const std::shared_ptr<CMFloor>& currentFloor() const { return currentFloor_; }
    // A level the bundle lacks leaves the map as it was, with no current floor.
    void setFloor(int32_t level);
    // The current floor's level; 1 without one.
    int32_t getFloorLevel() const;
    // The level of the floor shown as the bundle lists it; 0 when it lists none such.
    int32_t shownFloorLevel() const;
    void setupMapView();
    // Marks the floor button of `level` selected without changing the floor shown.
    void changeSelectedFloor(int32_t level);
    void customFloorLevels(const std::vector<std::string>& labels);
    Rect mapRect() const { return mapRect_; }
    Size getMapSize() const { return mapRect_.size; }
    bool mapCoordinatesDefined() const;

    // ---- Zoom ----
    void zoomIn();
    void zoomOut();
    bool canZoomIn() const;
    bool canZoomOut() const;
    void updateZoomButtons();
    double returnZoomScale() const;
    // Always animated.
    void scaleToRect(const Rect& rect, bool animated);
    // Shows the whole map.
    void scaleToInitialRectAnimated(bool animated);
    void fadeInWithZoom(double zoom, bool relativeToScreen);
    Rect getZoomRectForPoint(const CMPoint& point, double zoom, bool relativeToScreen) const;
    // Without geographic corners in the bundle, shows the whole map.
    void moveAnimatedToLatitude(double latitude, double longitude, double zoom, bool relativeToScreen);
    Rect rectForScrollContent() const;
    double calcMinScrollViewScale(const Rect& rect) const;
    void recalculateMinScale();
    void recalculateInsets();

    // ---- Overlays ----
    // Both ignored for null and while the bundle is a placeholder.
    void addOverlay(const std::shared_ptr<Overlay>& overlay);
    void removeOverlay(const std::shared_ptr<Overlay>& overlay);
    void redrawOverlay(const std::shared_ptr<Overlay>& overlay);
    void redraw();
    void deselectAll() {}
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }

    // ---- Rotation and compass ----
    void enableMapRotation(bool enabled);
    void resetMapRotation();
    void setRotation(double radians);
    void setMapRotation(double radians) { setRotation(radians); }
    double mapRotation() const;
    // The compass adds it to the heading; a floor set-up gives the floor's own north.
    double mapAzimuth() const;
    void setMapAzimuth(double degrees);
    bool isCompassEnabled() const;
    void setCompassEnabled(bool enabled);
    void compassAction();
    void setScrollViewTransformIdentity();
    void resetScrollViewTransform();

    // ---- Buttons ----
    std::optional<Color> floorSelectorTextColorForState(unsigned state) const;
    void setFloorSelectorTextColor(std::optional<Color> color, unsigned state);
    std::optional<Color> floorSelectorBackgroundColorForState(unsigned state) const;
    void setFloorSelectorBackgroundColor(std::optional<Color> color, unsigned state);
    std::shared_ptr<Image> zoomInButtonImageForState(unsigned state) const;
    void setZoomInButtonImage(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> zoomOutButtonImageForState(unsigned state) const;
    void setZoomOutButtonImage(std::shared_ptr<Image> image, unsigned state);
    bool zoomButtonsAreHidden() const { return zoomButtonsAreHidden_; }
    void setZoomButtonsHidden(bool hidden);

    // ---- Logo and placement ----
    const std::shared_ptr<ImageView>& logoView() const { return logo_; }
    // 0: bottom right; 1 (the default): bottom left.
    int32_t logoPosition() const { return logoPosition_; }
    void setLogoPosition(int32_t position);
    double logoBottomOffset() const { return logoBottomOffset_; }
    void setLogoBottomOffset(double offset);
    float yShift() const { return yShift_; }
    void setYShift(float shift);

    // ---- Tiles and coordinates ----
    void reloadTiles();
    void reloadTilesOnXPos(int32_t x, int32_t y);
    // A map-relative rectangle in the content view's coordinates.
    Rect unscaledCGRect(const Rect& relative) const;
    // A point of the content view's coordinates as a map-relative point.
    std::shared_ptr<CMPoint> scaledPoint(Point point) const;

    // ---- Geographic positions ----
    // The input clamped into the corners' bounding box, with position -1.
    static std::shared_ptr<CMCoordinate> preparedCoordinateFromLatitude(double latitude, double longitude,
        const std::vector<std::shared_ptr<CMCoordinate>>& coordinates);
    // The map-relative position of the clamped input: its projections onto the map's
    // top and left edges.
    static std::shared_ptr<CMPoint> pointWithLatitude(double latitude, double longitude,
        const std::vector<std::shared_ptr<CMCoordinate>>& coordinates);

    // True while the map view itself moves or zooms the content.
    static bool doNotCallDelegates();

    // ---- View ----
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void layoutContentMapView();
    void layoutLogo();

    // ---- What the parts tell the map view ----
    View* viewForZoomingInScrollView(ScrollView&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidZoom(ScrollView&) override;
    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewWillBeginZooming(ScrollView&, View* view) override;
    void contentMapViewDidHitAtPoint(ContentMapView&, Point) override {}
    void contentMapViewTouchesBeganAtPoint(ContentMapView&, Point) override {}
    void contentMapViewTouchesEndedAtPoint(ContentMapView&, Point) override {}
    bool contentMapViewActionAtPoint(ContentMapView& contentView, Point point, bool sendTapEvent) override;
    void contentMapViewDidRotate(ContentMapView& contentView) override;
    void didMapFinishedDrawings() override;
    bool respondsToDidFloorSelected() const override { return true; }
    void didFloorSelected(int32_t level) override;
    void didZoomIn() override { zoomIn(); }
    void didZoomOut() override { zoomOut(); }

private:
    std::shared_ptr<MapView> self();
    void initContentView();
    void initLogo();
    void initButtons();
    void initTiledView();
    void resetTiledView();
    void showPlaceholder();
    // Moves to a floor that has items of a redrawn overlay when the shown floor has none.
    void showFloorWithItems(const std::vector<FloorItemCount>& floors);

    std::weak_ptr<MapViewDelegate> delegate_;
    std::shared_ptr<ContentMapView> contentMapView_;
    std::shared_ptr<TiledView> tiledView_;
    std::shared_ptr<MapBundle> mapBundle_;
    std::shared_ptr<CMFloor> currentFloor_;
    std::vector<std::shared_ptr<Overlay>> overlays_;
    std::shared_ptr<MapButtons> buttons_;
    std::shared_ptr<ImageView> logo_;
    std::shared_ptr<ImageView> placeholder_;
    int32_t logoPosition_ = 1;
    double logoBottomOffset_ = 0;
    Rect mapRect_;
    float yShift_ = 0;
    Size lastSize_;
    bool needScaleToInitialRect_ = false;
    bool didCallFinishDelegate_ = false;
    bool zoomButtonsAreHidden_ = false;
    // A tap the overlays were offered and did not take, until it comes back for the host.
    std::optional<Point> offeredTap_;
};

} // namespace plexa
