#pragma once

#include "MapData/MapBundle.h"
#include "Overlays/CalloutView.h"
#include "Overlays/IFloorItemsOverlay.h"
#include "Overlays/Overlay.h"
#include "Overlays/OverlayItem.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The overlay of tappable pins. It shows the pins of the floor on the map, finds the pin
// nearest a tap (within 60 points of where its head is drawn), keeps one selected, tells
// its delegate of selection changes, and shows at most one callout, anchored at a pin.
// The base class never shows a callout by itself: its delegate or a subclass does on
// selection. Main thread only.

namespace plexa {

class CalloutOverlay;
class MapView;
class TiledView;

// Every call is optional.
class CalloutOverlayDelegate {
public:
    virtual ~CalloutOverlayDelegate() = default;
    // An item became selected while none was.
    virtual void calloutOverlayDidItemSelected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& /*item*/) {}
    // An item was tapped while one was selected (also the same one again).
    virtual void calloutOverlayDidItemReselected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& /*previous*/,
        const std::shared_ptr<OverlayItem>& /*item*/)
    {
    }
    virtual void calloutOverlayDidItemDeselected(CalloutOverlay&, const std::shared_ptr<OverlayItem>& /*previous*/) {}
    // Whether the map zooms in on a selected item (true) or only moves to it (false);
    // nullopt, the default, leaves the map where it is.
    virtual std::optional<bool> calloutOverlayShouldZoom(CalloutOverlay&, const std::shared_ptr<OverlayItem>&)
    {
        return std::nullopt;
    }
};

class CalloutOverlay : public Overlay, public CalloutViewDelegate, public IFloorItemsOverlay {
public:
    using Items = std::vector<std::shared_ptr<OverlayItem>>;
    // Taps further than this from a pin's head miss it.
    static constexpr float kHitReach = 60;
    // From a pin's foot (its map point) up to its head, in screen points.
    static constexpr double kPinHeadHeight = 37;
    // A left or right sponsored pin's head beside the centre one's.
    static constexpr double kSponsoredPinShift = 26;

    // ---- Items ----
    // Replaces the list (unless it is the same) and gives items without a pin the image.
    void setItems(Items items);
    // Gives the item the overlay's image when it has no pin yet.
    void addItem(const std::shared_ptr<OverlayItem>& item);
    void removeItem(const std::shared_ptr<OverlayItem>& item);
    void clearItems();
    // Null past the end.
    std::shared_ptr<OverlayItem> itemAtIndex(size_t index) const;
    const Items& items() const { return items_; }
    const std::shared_ptr<Image>& image() const { return image_; }
    // Items that have no pin yet get it; a null image changes no item.
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<Image> image) { selectedImage_ = std::move(image); }
    bool showChevronInCallout() const { return showChevronInCallout_; }
    void setShowChevronInCallout(bool shows) { showChevronInCallout_ = shows; }
    bool isCalloutFullyClickable() const { return isCalloutFullyClickable_; }
    void setCalloutFullyClickable(bool clickable) { isCalloutFullyClickable_ = clickable; }
    std::shared_ptr<CalloutOverlayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CalloutOverlayDelegate>& delegate) { delegate_ = delegate; }
    // Kept for the host; the overlay does not read it.
    const Items& oldItems() const { return oldItems_; }
    void setOldItems(Items items) { oldItems_ = std::move(items); }

    // ---- Placement and hit testing ----
    // Files the items by the floors whose control points they stand on.
    void calculateForMapBundle(const MapBundle& bundle);
    void drawOnFloor(int32_t level, const std::shared_ptr<MapView>& mapView);
    // One entry per floor with items, in floor order.
    std::vector<FloorItemCount> itemCountAndCurrentFloorNumber() const override { return floorItemCounts_; }
    // The item on the shown floor whose head is nearest `point` (content view
    // coordinates) within reach; the earlier one of two as near. Null without one.
    std::shared_ptr<OverlayItem> findNearestItemForPoint(Point point) const;
    Point centerOfItem(const OverlayItem& item) const;
    Point centerOfSponsoredItem(const OverlayItem& item) const;

    // ---- Selection ----
    const std::shared_ptr<OverlayItem>& selectedItem() const { return selectedItem_; }
    virtual void selectItem(const std::shared_ptr<OverlayItem>& item);
    virtual void reselectItem(const std::shared_ptr<OverlayItem>& item);
    virtual void deselectItem();

    // ---- Callout ----
    const std::shared_ptr<CalloutView>& callout() const { return callout_; }
    virtual std::shared_ptr<CalloutView> calloutViewForItem(const std::shared_ptr<OverlayItem>& item);
    // Shows the item's callout at its pin; with `focusCallout` the map moves as little as
    // it needs to show the whole callout.
    virtual void showCalloutForItem(const std::shared_ptr<OverlayItem>& item, const std::shared_ptr<MapView>& mapView,
        const std::shared_ptr<TiledView>& tiledView, bool focusCallout = true);
    void hideCalloutForMapView(const std::shared_ptr<MapView>& mapView, const std::shared_ptr<TiledView>& tiledView);
    // Moves the map so that the callout is in the middle of the map view.
    void focusCallout(const CalloutView& callout, const std::shared_ptr<MapView>& mapView,
        const std::shared_ptr<TiledView>& tiledView);
    // Scrolls the map as little as needed for the whole callout to be inside the map
    // view; nothing when it already is.
    void makeVisibleCallout(const CalloutView& callout, const std::shared_ptr<MapView>& mapView,
        const std::shared_ptr<TiledView>& tiledView);
    void chevronClicked() override {}

    // ---- Overlay ----
    void didAddToMapView(const std::shared_ptr<MapView>& mapView) override;
    // Takes the pins and the callout off the map and forgets the map view.
    void didRemoveFromMapView(const std::shared_ptr<MapView>& mapView) override;
    void draw() override;
    bool processActionAtPoint(Point point) override;

protected:
    std::shared_ptr<CalloutViewDelegate> selfAsCalloutDelegate();

private:
    Items items_;
    std::map<int32_t, Items> itemsPerFloor_;
    std::vector<FloorItemCount> floorItemCounts_;
    std::shared_ptr<CalloutView> callout_;
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> selectedImage_;
    bool showChevronInCallout_ = true;
    bool isCalloutFullyClickable_ = true;
    std::weak_ptr<CalloutOverlayDelegate> delegate_;
    std::shared_ptr<OverlayItem> selectedItem_;
    Items oldItems_;
};

} // namespace plexa
