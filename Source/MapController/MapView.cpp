/*
 * Builds and drives the map's view tree, which is a content scroll view holding a tiled view of
 * the current floor, plus a logo, the buttons and an optional placeholder image. setMapBundle and
 * setFloor pick what to show; setupMapView then rebuilds the tiled view and refits the zoom
 * limits, and the attached overlays are removed and added again around it. Scroll, zoom, rotation
 * and tap events from the content view are passed to each overlay and then to the delegate. The
 * flag kept by MovingScope marks zooms that the view starts itself, so that they are not reported
 * as user interaction.
 */
#include "MapController/MapView.h"

#include "MapData/CMapMetaData.h"
#include "Overlays/InformationBar.h"
#include "Overlays/MapIconsOverlay.h"
#include "Overlays/Overlay.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plexa {

namespace {

// Set while the map view moves or zooms the content itself, so that a zoom it starts is
// not reported as the user's.
bool moving = false;

// Sets the flag for one block. The flag is a single file-wide value shared by every MapView.
class MovingScope {
public:
    MovingScope() { moving = true; }
    ~MovingScope() { moving = false; }
    MovingScope(const MovingScope&) = delete;
    MovingScope& operator=(const MovingScope&) = delete;
};

// Gap in points between the button controls and the map view's edges.
constexpr double kButtonsInset = 6;

} // namespace

// Tells the zoom callbacks whether the current zoom was started inside a MovingScope.
bool MapView::doNotCallDelegates()
{
    return moving;
}

// The init steps call self(), which needs shared ownership, so they run after make_shared and
// cannot run in the constructor. Their order stacks the content view first, then the logo, then
// the buttons on top.
std::shared_ptr<MapView> MapView::create(const Rect& frame)
{
    auto view = std::make_shared<MapView>(Passkey {}, frame);
    view->initContentView();
    view->initLogo();
    view->initButtons();
    return view;
}

MapView::MapView(Passkey, const Rect& frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

// The content view holds a raw pointer to this object as its delegate, so that pointer is cleared
// before this object is gone. shared_from_this is already unusable at this point.
MapView::~MapView()
{
    contentMapView_->setDelegate(nullptr);
    if (tiledView_) {
        tiledView_->prepareForDealloc();
        tiledView_->clearReferences();
    }
}

std::shared_ptr<MapView> MapView::self()
{
    return std::static_pointer_cast<MapView>(shared_from_this());
}

void MapView::initContentView()
{
    contentMapView_ = std::make_shared<ContentMapView>(bounds());
    // The scroll delegate is a raw this, while the hit delegate is a shared pointer to this
    // object.
    contentMapView_->setDelegate(this);
    contentMapView_->setHitDelegate(self());
    contentMapView_->setBackgroundColor(std::nullopt);
    contentMapView_->setClipsToBounds(false);
    contentMapView_->setShowsHorizontalScrollIndicator(false);
    contentMapView_->setShowsVerticalScrollIndicator(false);
    contentMapView_->setUserInteractionEnabled(true);
    addSubview(contentMapView_);
}

void MapView::initLogo()
{
    // The logo image is loaded at the main screen's scale.
    logo_ = std::make_shared<ImageView>(ImageCache::shared().imageNamed(kLogoImageName, Screen::mainScale()));
    logo_->setTag(kLogoTag);
    logo_->setAlpha(0.5);
    addSubview(logo_);
    // Places the logo right away, using the default position and offset.
    layoutLogo();
}

void MapView::initButtons()
{
    buttons_ = std::make_shared<MapButtons>(bounds());
    buttons_->setDelegate(self());
    // The bottom inset keeps the controls clear of the information bar's header.
    buttons_->setInsets(
        {kButtonsInset, kButtonsInset, InformationBarHeaderHeight + kButtonsInset, kButtonsInset});
    buttons_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(buttons_);
}

void MapView::initTiledView()
{
    // Starts with an empty frame; setupMapView gives it the padded content rect.
    tiledView_ = std::make_shared<TiledView>(Rect {});
    tiledView_->setBackgroundColor(std::nullopt);
    tiledView_->setDelegate(self());
    tiledView_->setScrollView(contentMapView_);
    // The tiled view takes no touches itself, so taps land on the content view, which hit-tests
    // the overlays.
    tiledView_->setUserInteractionEnabled(false);
    contentMapView_->addSubview(tiledView_);
    // Sent behind everything else in the content view, so overlay views added there draw above the
    // tiles.
    contentMapView_->sendSubviewToBack(tiledView_.get());
}

void MapView::resetTiledView()
{
    if (tiledView_) {
        // The old tiled view is detached and its delegate cleared before it is released, so it
        // cannot call back into this view once a new one is in place.
        tiledView_->removeFromSuperview();
        tiledView_->prepareForDealloc();
        tiledView_->clearReferences();
        tiledView_->setDelegate(nullptr);
        tiledView_.reset();
    }
    initTiledView();
}

// ---- Bundle and floor ----

void MapView::setMapBundle(std::shared_ptr<MapBundle> bundle)
{
    // Setting the same bundle again changes nothing, and the floor buttons keep their state. A
    // null bundle is stored, but the floor count stays as it was.
    if (bundle == mapBundle_)
        return;
    mapBundle_ = std::move(bundle);
    if (mapBundle_)
        buttons_->setFloorCount(int32_t(mapBundle_->getFloorCount()));
}

void MapView::setFloor(int32_t level)
{
    // With no bundle, setupMapView returns at once; with a dummy bundle it shows the placeholder.
    // Either way no floor is current afterwards.
    if (!mapBundle_ || mapBundle_->dummy()) {
        setupMapView();
        currentFloor_.reset();
        return;
    }
    auto floor = mapBundle_->getFloor(level);
    // For an unknown level the floor is cleared, but the old tiled view and the overlays stay as
    // they are.
    if (!floor) {
        currentFloor_.reset();
        return;
    }
    // A copy, because removeOverlay erases from overlays_ while this loop walks it. Re-adding the
    // overlays after setup lets them process zoom and draw against the new floor.
    const auto attached = overlays_;
    for (const auto& overlay : attached)
        removeOverlay(overlay);
    currentFloor_ = std::move(floor);
    // The selector shows the floor the map shows, however it was chosen.
    changeSelectedFloor(level);
    setupMapView();
    for (const auto& overlay : attached)
        addOverlay(overlay);
}

int32_t MapView::getFloorLevel() const
{
    // Returns 1 when no floor is set, so callers never see an empty level.
    return currentFloor_ ? currentFloor_->level() : 1;
}

int32_t MapView::shownFloorLevel() const
{
    // Returns the current level only if the bundle's metadata lists a floor with that level;
    // otherwise it returns 0.
    const auto metadata = mapBundle_ ? mapBundle_->mapMetadata() : nullptr;
    int32_t level = 0;
    if (metadata)
        for (const auto& floor : metadata->floors())
            if (floor && floor->level() == getFloorLevel())
                level = floor->level();
    return level;
}

void MapView::setupMapView()
{
    if (!mapBundle_)
        return;
    if (mapBundle_->dummy()) {
        showPlaceholder();
        return;
    }
    if (!currentFloor_)
        return;
    // A placeholder shown before would hide the map.
    if (placeholder_) {
        placeholder_->removeFromSuperview();
        placeholder_.reset();
    }
    const CMFloor& floor = *currentFloor_;
    // The floor's largest zoom level becomes the scroll view's maximum zoom scale, and the map
    // size given to the content view is divided by it.
    const float z = floor.maxZoomLevel();
    const int32_t levels = floor.zoomLevelsCount();
    mapRect_ = {{0, 0}, floor.mapSize()};
    // Example: with z = 4 and a 3000×2000 map, this gives a 768×512 content rect. In 384×512
    // bounds the least zoom is then min(0.5, 1.0) = 0.5.
    const Rect content = rectForScrollContent();

    contentMapView_->setFrame(bounds());
    contentMapView_->setMaximumZoomScale(z);
    contentMapView_->setMinimumZoomScale(calcMinScrollViewScale(content));
    contentMapView_->setMapSize({mapRect_.width() / z, mapRect_.height() / z});
    contentMapView_->setAzimuth(floor.northOrientation());

    resetTiledView();
    tiledView_->setFrame(content);
    tiledView_->setFloor(floor.level());
    tiledView_->setMaxScale(z);
    tiledView_->setTransform({});
    tiledView_->setMapBundle(mapBundle_);
    tiledView_->setMapSize(floor.mapSize());
    TiledLayer& layer = tiledView_->tiledLayer();
    // One level of detail for each zoom level of the floor, with the bias at the top level, so the
    // sharpest tiles are drawn.
    layer.setLevelsOfDetail(levels);
    layer.setLevelsOfDetailBias(levels - 1);
    layer.setTileSize({256, 256});

    {
        // The scope marks any zoom set off by re-stacking as the view's own, so
        // scrollViewWillBeginZooming does not report it.
        const MovingScope scope;
        sendSubviewToBack(contentMapView_.get());
    }
    recalculateInsets();
    recalculateMinScale();
    // This runs after the insets and the least zoom are in place, so the fit uses the new floor's
    // limits.
    scaleToInitialRectAnimated(true);
}

void MapView::showPlaceholder()
{
    // Replaces any earlier placeholder. The new one is added last, so it lies above the map and
    // the buttons.
    if (placeholder_)
        placeholder_->removeFromSuperview();
    placeholder_ = std::make_shared<ImageView>(mapBundle_->dummyImage());
    placeholder_->setFrame(bounds());
    placeholder_->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    placeholder_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(placeholder_);
}

// Called when a floor is picked, and by showFloorWithItems. The floor is set and fitted before the
// delegate hears of it.
void MapView::didFloorSelected(int32_t level)
{
    setFloor(level);
    scaleToInitialRectAnimated(true);
    if (const auto listener = delegate())
        listener->didFloorSelected(level);
}

void MapView::changeSelectedFloor(int32_t level)
{
    // Floor buttons are tagged with their levels. A level with no button leaves every button
    // unselected.
    for (const auto& button : buttons_->floorButtonArray())
        button->setSelected(button->tag() == level);
}

void MapView::customFloorLevels(const std::vector<std::string>& labels)
{
    buttons_->customFloorNumbers(labels);
}

bool MapView::mapCoordinatesDefined() const
{
    return mapBundle_ && mapBundle_->mapMetadata() && !mapBundle_->mapMetadata()->coordinates().empty();
}

// ---- Zoom ----

void MapView::zoomIn()
{
    contentMapView_->zoomIn();
    updateZoomButtons();
}

void MapView::zoomOut()
{
    contentMapView_->zoomOut();
    updateZoomButtons();
}

bool MapView::canZoomIn() const
{
    // Both checks use strict comparisons, so they are false exactly at the limit.
    return contentMapView_->maximumZoomScale() > contentMapView_->zoomScale();
}

bool MapView::canZoomOut() const
{
    return contentMapView_->zoomScale() > contentMapView_->minimumZoomScale();
}

// Keeps the buttons' enabled state in line with the zoom limits; it is called after every zoom
// change and every refit of the least zoom.
void MapView::updateZoomButtons()
{
    buttons_->setZoomInButtonEnabled(canZoomIn());
    buttons_->setZoomOutButtonEnabled(canZoomOut());
}

double MapView::returnZoomScale() const
{
    return contentMapView_->zoomScale();
}

// The flag is not used; the zoom is always animated.
void MapView::scaleToRect(const Rect& rect, bool)
{
    contentMapView_->zoomToRect(rect, true);
}

// Both the flag and the arguments passed to fadeInWithZoom are unused. The scope stops the zoom
// this causes from being reported as the user's.
void MapView::scaleToInitialRectAnimated(bool)
{
    {
        const MovingScope scope;
        fadeInWithZoom(1.0, true);
    }
    // Cleared so that layoutContentMapView does not fit again on its next size change.
    needScaleToInitialRect_ = false;
}

void MapView::fadeInWithZoom(double, bool)
{
    // The minimum is lowered first so showMap can show the map below the fitted zoom.
    // recalculateMinScale then restores the real minimum and raises the zoom to it if needed.
    contentMapView_->setMinimumZoomScale(0.01);
    contentMapView_->setAlpha(1.0);
    contentMapView_->showMap();
    recalculateMinScale();
}

// Example with relativeToScreen: a 4000×2000 map with z = 4 unzooms to 1000×500. The point (0.5,
// 0.5) centres at (500, 250). At zoom 2, with equal frames, the rect is 500×250 at (250, 125).
Rect MapView::getZoomRectForPoint(const CMPoint& point, double zoom, bool relativeToScreen) const
{
    const float z = currentFloor_ ? currentFloor_->maxZoomLevel() : 1.0f;
    const Size unzoomed {mapRect_.width() / z, mapRect_.height() / z};
    const Point centre {point.x() * unzoomed.width, point.y() * unzoomed.height};
    Size size;
    if (relativeToScreen) {
        const float rx = float(contentMapView_->frame().width() / frame().width());
        const float ry = float(contentMapView_->frame().height() / frame().height());
        size = {rx * unzoomed.width / zoom, ry * unzoomed.height / zoom};
    } else {
        // Otherwise the size is the content view's bounds divided by the bundle's map scale for
        // this zoom on the shown floor.
        const int32_t level = tiledView_ ? tiledView_->floor() : getFloorLevel();
        const float s = mapBundle_ ? mapBundle_->mapScaleForZoom(float(zoom), level) : 1.0f;
        size = {contentMapView_->bounds().width() / s, contentMapView_->bounds().height() / s};
    }
    return {{centre.x - size.width * 0.5, centre.y - size.height * 0.5}, size};
}

void MapView::moveAnimatedToLatitude(double latitude, double longitude, double zoom, bool relativeToScreen)
{
    const auto metadata = mapBundle_ ? mapBundle_->mapMetadata() : nullptr;
    // Without corner coordinates, a latitude and longitude cannot be placed on the map, so the
    // view only fades in.
    if (!metadata || metadata->coordinates().empty()) {
        fadeInWithZoom(zoom, relativeToScreen);
        return;
    }
    const auto point = pointWithLatitude(latitude, longitude, metadata->coordinates());
    contentMapView_->setMinimumZoomScale(0.01);
    contentMapView_->setAlpha(1.0);
    // The zoom is not animated, even though the method's name speaks of animation.
    contentMapView_->zoomToRect(getZoomRectForPoint(*point, zoom, relativeToScreen), false);
    recalculateMinScale();
}

Rect MapView::rectForScrollContent() const
{
    const float z = currentFloor_ ? currentFloor_->maxZoomLevel() : 0.0f;
    // Without a floor, or with z at most 0.5, a 1×1 rect is used, so the division in
    // calcMinScrollViewScale stays finite. The negated test also catches NaN.
    if (!(z > 0.5f))
        return {{0, 0}, {1, 1}};
    // Map pixels one 256-point tile covers at the largest zoom.
    const double tile = std::floor(double(z) * 256);
    const auto tiles = [tile](double side) { return std::ceil(side / tile); };
    // Each side is rounded up to whole tiles and then measured as 256 points per tile.
    return {{0, 0}, {tiles(mapRect_.width()) * 256, tiles(mapRect_.height()) * 256}};
}

double MapView::calcMinScrollViewScale(const Rect& rect) const
{
    // Uses the smaller ratio, so the whole content rect fits inside the bounds.
    return std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
}

void MapView::recalculateMinScale()
{
    const double m = calcMinScrollViewScale(rectForScrollContent());
    // The zoom is raised before the minimum changes, so the current zoom is never below the new
    // least zoom.
    if (m > contentMapView_->zoomScale())
        contentMapView_->setZoomScale(m, false);
    contentMapView_->setMinimumZoomScale(m);
    // A fit at the new least zoom leaves no zoom change behind to update the buttons.
    updateZoomButtons();
}

void MapView::recalculateInsets()
{
    const Size half {contentMapView_->bounds().width() * 0.5, contentMapView_->bounds().height() * 0.5};
    // Insets of half the view's height above and below and half its width at the sides let any
    // edge of the map be scrolled to the centre.
    contentMapView_->setContentInset({half.height, half.width, half.height, half.width});
}

// ---- Overlays ----

void MapView::addOverlay(const std::shared_ptr<Overlay>& overlay)
{
    // Null overlays are ignored, and no overlays are kept while the bundle is a dummy. Nothing
    // stops the same overlay being added twice; std::erase in removeOverlay then drops every copy.
    if (!overlay || (mapBundle_ && mapBundle_->dummy()))
        return;
    overlays_.push_back(overlay);
    overlay->didAddToMapView(self());
    overlay->processZoom();
    overlay->draw();
}

void MapView::removeOverlay(const std::shared_ptr<Overlay>& overlay)
{
    if (!overlay || (mapBundle_ && mapBundle_->dummy()))
        return;
    // The overlay is told it was removed even if it was never in the list.
    overlay->didRemoveFromMapView(self());
    std::erase(overlays_, overlay);
}

void MapView::redrawOverlay(const std::shared_ptr<Overlay>& overlay)
{
    if (!overlay)
        return;
    overlay->processZoom();
    overlay->draw();
    // Icons lie beneath every pin and callout.
    if (auto* icons = dynamic_cast<MapIconsOverlay*>(overlay.get()))
        icons->sendIconsToBack();
    // Can change the floor, which removes and re-adds every overlay.
    if (const auto* items = dynamic_cast<const IFloorItemsOverlay*>(overlay.get()))
        showFloorWithItems(items->itemCountAndCurrentFloorNumber());
}

void MapView::showFloorWithItems(const std::vector<FloorItemCount>& floors)
{
    // One move, to the nearest floor that has items (the lower one of two as near), so
    // that the shopper climbs the fewest stairs and the host hears of one floor pick.
    const int32_t current = getFloorLevel();
    // Example: on floor 2, with items on floors 1 and 3 and none on floor 2, both are one floor
    // away, so floor 1 is chosen.
    const auto distance = [current](int32_t level) { return std::llabs(int64_t(level) - current); };
    const FloorItemCount* nearest = nullptr;
    for (const auto& floor : floors) {
        if (floor.count == 0)
            continue;
        // Items on the current floor keep it, but only while a floor is shown. Without one, the
        // level 1 reported by getFloorLevel is treated like any other level, at distance zero.
        if (floor.level == current && currentFloor_)
            return;
        if (!nearest || distance(floor.level) < distance(nearest->level)
            || (distance(floor.level) == distance(nearest->level) && floor.level < nearest->level))
            nearest = &floor;
    }
    if (!nearest)
        return;
    changeSelectedFloor(nearest->level);
    didFloorSelected(nearest->level);
}

void MapView::redraw()
{
    // A copy, because a redraw can switch floors, and switching floors rebuilds overlays_.
    for (const auto& overlay : std::vector(overlays_))
        redrawOverlay(overlay);
}

// ---- Rotation and compass ----

void MapView::enableMapRotation(bool enabled)
{
    contentMapView_->enableMapRotation(enabled);
}

void MapView::resetMapRotation()
{
    contentMapView_->resetMapRotation();
}

void MapView::setRotation(double radians)
{
    contentMapView_->setRotation(radians);
}

double MapView::mapRotation() const
{
    return contentMapView_->rotation();
}

double MapView::mapAzimuth() const
{
    return contentMapView_->azimuth();
}

void MapView::setMapAzimuth(double degrees)
{
    contentMapView_->setAzimuth(degrees);
}

bool MapView::isCompassEnabled() const
{
    return contentMapView_->isCompassEnabled();
}

void MapView::setCompassEnabled(bool enabled)
{
    contentMapView_->setCompassEnabled(enabled);
}

void MapView::compassAction()
{
    // Toggles the compass and always sets the rotation back to zero.
    contentMapView_->setCompassEnabled(!contentMapView_->isCompassEnabled());
    contentMapView_->setRotation(0.0);
}

void MapView::setScrollViewTransformIdentity()
{
    contentMapView_->setIdentityTransform();
}

void MapView::resetScrollViewTransform()
{
    contentMapView_->resetTransform();
}

// ---- Buttons ----

std::optional<Color> MapView::floorSelectorTextColorForState(unsigned state) const
{
    return buttons_->floorSelectorTextColorForState(state);
}

void MapView::setFloorSelectorTextColor(std::optional<Color> color, unsigned state)
{
    buttons_->setFloorSelectorTextColor(color, state);
}

std::optional<Color> MapView::floorSelectorBackgroundColorForState(unsigned state) const
{
    return buttons_->floorSelectorBackgroundColorForState(state);
}

void MapView::setFloorSelectorBackgroundColor(std::optional<Color> color, unsigned state)
{
    buttons_->setFloorSelectorBackgroundColor(color, state);
}

std::shared_ptr<Image> MapView::zoomInButtonImageForState(unsigned state) const
{
    return buttons_->zoomInButtonImageForState(state);
}

void MapView::setZoomInButtonImage(std::shared_ptr<Image> image, unsigned state)
{
    buttons_->setZoomInButtonImage(std::move(image), state);
}

std::shared_ptr<Image> MapView::zoomOutButtonImageForState(unsigned state) const
{
    return buttons_->zoomOutButtonImageForState(state);
}

void MapView::setZoomOutButtonImage(std::shared_ptr<Image> image, unsigned state)
{
    buttons_->setZoomOutButtonImage(std::move(image), state);
}

void MapView::setZoomButtonsHidden(bool hidden)
{
    zoomButtonsAreHidden_ = hidden;
    buttons_->setZoomButtonsHidden(hidden);
}

// ---- Logo and placement ----

void MapView::setLogoPosition(int32_t position)
{
    if (position == logoPosition_)
        return;
    logoPosition_ = position;
    layoutLogo();
}

void MapView::setLogoBottomOffset(double offset)
{
    logoBottomOffset_ = offset;
    layoutLogo();
}

void MapView::layoutLogo()
{
    const Size image = logo_->image() ? logo_->image()->size() : Size {};
    // Example: in 320×480 bounds, a 60×20 logo with no offset goes to y = 458, and to x = 258 in
    // the right corner.
    const double y = bounds().height() - image.height - 2.0 - logoBottomOffset_;
    double x = 2.0;
    if (logoPosition_ == 0) {
        x = bounds().width() - image.width - 2.0;
        // The flexible margins keep the logo pinned to its bottom corner when the view is resized.
        logo_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    } else {
        logo_->setAutoresizingMask(FlexibleRightMargin | FlexibleTopMargin);
    }
    logo_->setFrame({{x, y}, image});
}

void MapView::setYShift(float shift)
{
    yShift_ = shift;
    const Rect b = bounds();
    contentMapView_->setFrame({{b.minX(), b.minY() + shift}, b.size});
}

// ---- Tiles and coordinates ----

void MapView::reloadTiles()
{
    if (tiledView_)
        tiledView_->tiledLayer().setNeedsDisplay();
}

// The coordinates are not used; every tile is redrawn.
void MapView::reloadTilesOnXPos(int32_t, int32_t)
{
    reloadTiles();
}

// Turns a rect given as fractions of the map into points at the current zoom.
Rect MapView::unscaledCGRect(const Rect& relative) const
{
    const Size s = tiledView_ ? tiledView_->sizeForCurrentScale() : Size {};
    return {{relative.minX() * s.width, relative.minY() * s.height},
        {relative.width() * s.width, relative.height() * s.height}};
}

std::shared_ptr<CMPoint> MapView::scaledPoint(Point point) const
{
    const Size s = tiledView_ ? tiledView_->sizeForCurrentScale() : Size {};
    // The inverse of unscaledCGRect for a point.
    return CMPoint::pointWithX(float(point.x / s.width), float(point.y / s.height));
}

// ---- Geographic positions ----

std::shared_ptr<CMCoordinate> MapView::preparedCoordinateFromLatitude(double latitude, double longitude,
    const std::vector<std::shared_ptr<CMCoordinate>>& coordinates)
{
    // Clamps the input into the bounding box of the corners. The box starts from the last corner,
    // and null corners are skipped. Example: corners at latitudes 10 to 11 and an input of 12 give
    // 11. The returned coordinate carries position -1.
    double minLat = 0, maxLat = 0, minLng = 0, maxLng = 0;
    if (!coordinates.empty() && coordinates.back()) {
        minLat = maxLat = coordinates.back()->latitude();
        minLng = maxLng = coordinates.back()->longitude();
    }
    for (const auto& corner : coordinates) {
        if (!corner)
            continue;
        minLat = std::min(minLat, corner->latitude());
        maxLat = std::max(maxLat, corner->latitude());
        minLng = std::min(minLng, corner->longitude());
        maxLng = std::max(maxLng, corner->longitude());
    }
    return std::make_shared<CMCoordinate>(-1, std::min(maxLat, std::max(minLat, latitude)),
        std::min(maxLng, std::max(minLng, longitude)));
}

std::shared_ptr<CMPoint> MapView::pointWithLatitude(double latitude, double longitude,
    const std::vector<std::shared_ptr<CMCoordinate>>& coordinates)
{
    struct Vector {
        double lng = 0;
        double lat = 0;
        Vector operator-(const Vector& o) const { return {lng - o.lng, lat - o.lat}; }
        double dot(const Vector& o) const { return lng * o.lng + lat * o.lat; }
    };
    const auto p = preparedCoordinateFromLatitude(latitude, longitude, coordinates);
    // Corners are indexed by their position, 0 to 2; any position that is missing stays at (0, 0).
    Vector corners[3];
    for (const auto& corner : coordinates)
        if (corner && corner->position() >= 0 && corner->position() < 3)
            corners[corner->position()] = {corner->longitude(), corner->latitude()};
    const Vector& topLeft = corners[0];
    const Vector a = corners[1] - topLeft;
    const Vector b = corners[2] - topLeft;
    const Vector q = Vector {p->longitude(), p->latitude()} - topLeft;
    const double lengthA = std::sqrt(a.dot(a));
    const double lengthB = std::sqrt(b.dot(b));
    // Measures q along each edge from corner 0, as a·q / |a|². Example: a = (2, 0), b = (0, 1) and
    // q = (1, 0.5) give (0.5, 0.5).
    return CMPoint::pointWithX(float(a.dot(q) / lengthA / lengthA), float(b.dot(q) / lengthB / lengthB));
}

// ---- View ----

void MapView::layoutSubviews()
{
    layoutContentMapView();
}

void MapView::layoutContentMapView()
{
    const Size size = bounds().size;
    // Only a change of size relays out, so repeated layout passes leave the position and zoom
    // alone.
    if (size == lastSize_)
        return;
    const Point middle = contentMapView_->position();
    // The transform is cleared so the new frame applies to the untransformed view, and
    // resetTransform is called once the frame and limits are set.
    contentMapView_->setTransform({});
    contentMapView_->setFrame({{0, 0}, size});
    recalculateInsets();
    recalculateMinScale();
    contentMapView_->resetTransform();
    if (needScaleToInitialRect_)
        scaleToInitialRectAnimated(true);
    lastSize_ = size;
    // The position saved before the relayout is put back, so the same part of the map stays in the
    // middle.
    contentMapView_->setPosition(middle);
}

void MapView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Centres the map and asks for the initial fit at the next layout with a new size.
    contentMapView_->setPosition({0.5, 0.5});
    needScaleToInitialRect_ = true;
}

// ---- What the parts tell the map view ----

View* MapView::viewForZoomingInScrollView(ScrollView&)
{
    // The tiled view is what the scroll view zooms; this is null until a floor has been set up.
    return tiledView_.get();
}

void MapView::scrollViewDidScroll(ScrollView&)
{
    contentMapView_->updateRotatable();
    // Overlays are called over a copy, so one that adds or removes overlays cannot break the loop.
    for (const auto& overlay : std::vector(overlays_))
        overlay->processScroll();
}

void MapView::contentMapViewDidRotate(ContentMapView&)
{
    // A turn moves what is in sight as a scroll does.
    for (const auto& overlay : std::vector(overlays_))
        overlay->processScroll();
}

void MapView::scrollViewDidZoom(ScrollView&)
{
    // Only a screen of exactly 2x counts as 2; any other scale counts as 1. Example: zoom 0.5 on a
    // 2x screen asks the bundle about scale 1.0.
    const double device = Screen::mainScale() == 2.0 ? 2.0 : 1.0;
    const float scale = float(contentMapView_->zoomScale() * device);
    if (mapBundle_ && tiledView_ && mapBundle_->needRedrawForScale(scale, tiledView_->floor()))
        reloadTiles();
    contentMapView_->updateRotatable();
    for (const auto& overlay : std::vector(overlays_))
        overlay->processZoom();
    if (const auto listener = delegate())
        listener->mapDidZoom();
    // Resumes the gesture recognition that scrollViewWillBeginZooming stopped.
    contentMapView_->continueRecognize();
    updateZoomButtons();
}

void MapView::scrollViewWillBeginDragging(ScrollView&)
{
    if (const auto listener = delegate())
        listener->userInteractedWithScrollView();
}

void MapView::scrollViewWillBeginZooming(ScrollView&, View*)
{
    contentMapView_->stopRecognize();
    if (doNotCallDelegates())
        return;
    if (const auto listener = delegate())
        listener->userInteractedWithScrollView();
}

bool MapView::contentMapViewActionAtPoint(ContentMapView&, Point point, bool sendTapEvent)
{
    // The content view offers a tap no overlay took once more, with the event for the
    // host: the overlays have seen that tap already, and an overlay that acts on every
    // tap (the tap-built route) must not take one tap for two.
    const bool seen = sendTapEvent && offeredTap_ == point;
    offeredTap_.reset();
    bool handled = false;
    if (!seen)
        for (const auto& overlay : std::vector(overlays_))
            handled = overlay->processActionAtPoint(point) || handled;
    if (!handled && !sendTapEvent)
        offeredTap_ = point;
    if (!handled && sendTapEvent)
        if (const auto listener = delegate())
            listener->mapTappedAtPoint(point);
    return handled;
}

void MapView::didMapFinishedDrawings()
{
    // Only the first call reaches the delegate; later calls return at the flag.
    if (didCallFinishDelegate_)
        return;
    didCallFinishDelegate_ = true;
    if (const auto listener = delegate())
        listener->mapViewDidFinishLoading(*this);
}

} // namespace plexa
