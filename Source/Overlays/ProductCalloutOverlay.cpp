/*
 * Builds product and sponsored pins from the map bundle's metadata and answers callout questions
 * through the product delegate. On each draw the items are cleared and every section entrance on
 * every floor is walked. A product whose sections share an id with the entrance joins that
 * entrance's pin. On maps of version 2.0 and later, ads add up to three sponsored pins per
 * entrance. A PinTable collects the pins by key; they are then titled, added and given images. A
 * tap selects through CalloutOptionOverlay, then refreshes the information bar or shows a callout.
 */
#include "Overlays/ProductCalloutOverlay.h"

#include "MapController/MapView.h"
#include "MapData/CMapMetaData.h"
#include "Overlays/OverlaySponsoredItem.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <map>
#include <typeinfo>

namespace plexa {

namespace {

std::shared_ptr<Image> resource(const char* name)
{
    return ImageCache::shared().imageNamed(std::string("PlexaResources.bundle/Resources/") + name, Screen::mainScale());
}

bool allChecked(const std::vector<std::shared_ptr<FMProduct>>& products)
{
    // all_of gives true for an empty list, and null products count as checked.
    return std::ranges::all_of(products, [](const auto& product) { return !product || product->checked(); });
}

// The products behind a pin of either kind.
const std::vector<std::shared_ptr<FMProduct>>* productsOf(const OverlayItem& item)
{
    if (const auto* pin = dynamic_cast<const ProductOverlayItem*>(&item))
        return &pin->products();
    if (const auto* sponsored = dynamic_cast<const OverlaySponsoredItem*>(&item))
        return &sponsored->products();
    // Any other kind of item gets null, which callers treat as having no products.
    return nullptr;
}

} // namespace

class ProductCalloutOverlay::PinTable {
public:
    std::shared_ptr<OverlayItem> find(const std::string& key) const
    {
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : pins_[found->second];
    }
    void store(const std::string& key, std::shared_ptr<OverlayItem> pin)
    {
        // emplace keeps a key's first index, so storing under a used key replaces the pin in
        // place; a new key appends it.
        const auto [found, added] = index_.emplace(key, pins_.size());
        if (added)
            pins_.push_back(std::move(pin));
        else
            pins_[found->second] = std::move(pin);
    }
    const std::vector<std::shared_ptr<OverlayItem>>& pins() const { return pins_; }

private:
    std::map<std::string, size_t> index_;
    std::vector<std::shared_ptr<OverlayItem>> pins_;
};

std::shared_ptr<ProductCalloutOverlay> ProductCalloutOverlay::create()
{
    // Passkey is protected, so outside code can only get overlays that are already shared.
    return std::make_shared<ProductCalloutOverlay>(Passkey {});
}

std::shared_ptr<ProductCalloutOverlay> ProductCalloutOverlay::createWithInformationBarSupport()
{
    auto overlay = create();
    // The bar is made after create returns, because makeInformationBar calls shared_from_this,
    // which needs an owning shared_ptr.
    overlay->makeInformationBar();
    return overlay;
}

void ProductCalloutOverlay::makeInformationBar()
{
    informationBar_ = std::make_shared<InformationBar>();
    informationBar_->setOnTapInformatinoBarItem(
        [weak = std::weak_ptr(std::static_pointer_cast<ProductCalloutOverlay>(shared_from_this()))] {
            if (const auto self = weak.lock(); self && self->hidePinsForBoughtProducts_)
                self->updatePinsVisibility();
        });
}

ProductCalloutOverlay::ProductCalloutOverlay(Passkey)
{
    setOptionsCheckable(false);
    // Red for plain pins and the checked image for highlighted ones; grey is for pins whose
    // products are all checked.
    setImage(resource("redPin.png"));
    setSelectedImage(resource("checkedPin.png"));
    checkedPinImage_ = resource("grayPin.png");
}

void ProductCalloutOverlay::addAd(const std::shared_ptr<FMSponsoredPin>& ad)
{
    // Null ads are dropped, so later loops can dereference every ad.
    if (ad)
        ads_.push_back(ad);
}

// ---- Tying products to places ----

int64_t ProductCalloutOverlay::idForSection(const FMSection& section, float version)
{
    // Exact float tests: 1.0 uses sublocation, 1.5 uses location, 2.0 or 3.1 uses maplocation.
    // idsForControlPoint makes the same choice, or nothing would match.
    if (version == 1.0f)
        return section.sublocation();
    if (version < 2.0f)
        return section.location();
    return section.maplocation();
}

std::vector<int64_t> ProductCalloutOverlay::idsForControlPoint(const CMControlPoint& point, float version)
{
    const std::vector<int32_t>& ids = version == 1.0f ? point.subLocIDs()
        : version < 2.0f                              ? point.locIDs()
                                                      : point.mapLocIDs();
    return {ids.begin(), ids.end()};
}

bool ProductCalloutOverlay::isPOISSelectedWithPointIds(const std::vector<int64_t>& ids, float version) const
{
    // With no section selection this is false, and pins fall back to the product selection.
    if (!selectedSections_)
        return false;
    return std::ranges::any_of(*selectedSections_, [&](const auto& section) {
        return section && std::ranges::find(ids, idForSection(*section, version)) != ids.end();
    });
}

bool ProductCalloutOverlay::isPOISSelectedWithProduct(const std::shared_ptr<FMProduct>& product) const
{
    // Products are matched by pointer, not by content.
    return selectedProducts_ && std::ranges::find(*selectedProducts_, product) != selectedProducts_->end();
}

void ProductCalloutOverlay::calculateControlPointsForMapBundle(const MapBundle& bundle)
{
    const auto metadata = bundle.mapMetadata();
    // Clearing comes first, so a bundle without metadata leaves the overlay empty.
    clearItems();
    if (!metadata)
        return;
    const float version = metadata->version();
    PinTable pins;
    for (const auto& floor : metadata->floors()) {
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() != MPointTypeSubLocEntrance)
                continue;
            const std::vector<int64_t> ids = idsForControlPoint(*point, version);
            // The key is the entrance's ident, so every product stocked there gathers on one pin.
            const std::string key = std::to_string(point->ident());
            for (const auto& product : products_) {
                // While hidePinsForBoughtProducts is on, checked products make no pin at all.
                if (!product || (hidePinsForBoughtProducts_ && product->checked()))
                    continue;
                // The new pin copies its location ids from the first section of the product that
                // matches the entrance.
                const auto matching = std::ranges::find_if(product->sections(), [&](const auto& section) {
                    return section && std::ranges::find(ids, idForSection(*section, version)) != ids.end();
                });
                if (matching == product->sections().end())
                    continue;
                // Only product pins are in the table at this stage, so a found pin is this
                // entrance's earlier pin.
                auto pin = std::dynamic_pointer_cast<ProductOverlayItem>(pins.find(key));
                int32_t state = 0;
                if (!pin) {
                    pin = std::make_shared<ProductOverlayItem>();
                    pin->setPoint(point);
                    pin->setLocation((*matching)->location());
                    pin->setSublocation((*matching)->sublocation());
                    pin->setMaplocation((*matching)->maplocation());
                    pin->setImage(image());
                    state = pin->state();
                    pins.store(key, pin);
                }
                const bool selected = selectedSections_ ? isPOISSelectedWithPointIds(ids, version)
                                                        : isPOISSelectedWithProduct(product);
                // A selected match gives the selected image and state 1; updatePinImages later
                // picks the image again from that state.
                if (selected) {
                    pin->setImage(selectedImage());
                    state = 1;
                }
                pin->setState(state);
                // A product listed twice in products_ still joins a pin only once.
                if (std::ranges::find(pin->products(), product) == pin->products().end())
                    pin->products().push_back(product);
            }
        }
    }
    // Ads match by maplocation, which maps below 2.0 do not use. Their pins join after the product
    // pins, so they take later positions.
    if (version >= 2.0f)
        fillDictionaryWithSponsoredPins(pins, bundle);
    // This is an exact type test: sponsored pins keep the ad's name, and every other pin asks the
    // delegate.
    for (const auto& pin : pins.pins())
        if (typeid(*pin) != typeid(OverlaySponsoredItem))
            pin->setTitle(titleForCallout(pin));
    for (const auto& pin : pins.pins())
        addItem(pin);
    // Product pins get their images again from state and checks, so an entrance whose products are
    // all checked shows grey even when selected.
    updatePinImages();
}

void ProductCalloutOverlay::fillDictionaryWithSponsoredPins(PinTable& pins, const MapBundle& bundle)
{
    for (const auto& floor : bundle.mapMetadata()->floors()) {
        for (const auto& point : floor->controlPoints()) {
            if (point->pointType() != MPointTypeSubLocEntrance)
                continue;
            for (const auto& ad : ads_) {
                // An ad without a section is skipped; otherwise it joins every entrance whose
                // maplocation ids include its section's.
                if (!ad->section() || std::ranges::find(point->mapLocIDs(), ad->section()->maplocation()) == point->mapLocIDs().end())
                    continue;
                auto pin = std::make_shared<OverlaySponsoredItem>();
                pin->setCoupon(ad->isCoupon());
                pin->setPoint(point);
                pin->setCalloutImage(ad->calloutImage());
                pin->setTitle(ad->name());
                pin->setProducts({ad->products().begin(), ad->products().end()});
                pin->setUrl(ad->url());
                pin->setPinCircleImage(ad->pinCircleImage());
                pin->setWebViewTitle(ad->webViewTitle());
                pin->setFloor(floor->level());
                pin->setLocation(ad->section()->location());
                pin->setSublocation(ad->section()->sublocation());
                pin->setMaplocation(ad->section()->maplocation());
                const std::string id = std::to_string(point->ident());
                std::string key = id;
                int32_t slot = OverlaySponsoredItem::Centre;
                // At entrance 7 with a product pin, the first ad takes adl7 (left) and the second
                // adr7 (right). A third also gets adr7, and store replaces the second there.
                if (pins.find(id)) {
                    key = "adl" + id;
                    slot = OverlaySponsoredItem::Left;
                    if (pins.find(key)) {
                        key = "adr" + id;
                        slot = OverlaySponsoredItem::Right;
                    }
                }
                // The constructor already set the centre image, so setPinCircleImage above had a
                // pin view to work on. This swaps in the slot's image and places the circle again.
                pin->setDrawingPosition(slot);
                pins.store(key, pin);
            }
        }
    }
}

// ---- Pins ----

void ProductCalloutOverlay::updatePinImages()
{
    for (const auto& item : items()) {
        // Sponsored pins keep the images their slots gave them.
        if (dynamic_cast<const OverlaySponsoredItem*>(item.get()))
            continue;
        const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
        // Grey when nothing is left to buy (no products, or all checked). Otherwise state 1 gives
        // the selected image and any other state the plain one.
        if (!pin || pin->products().empty() || allChecked(pin->products()))
            item->setImage(checkedPinImage_);
        else
            item->setImage(pin->state() == 1 ? selectedImage() : image());
    }
}

bool ProductCalloutOverlay::updatePinsVisibility()
{
    bool changed = false;
    for (const auto& item : items()) {
        const auto* products = productsOf(*item);
        // Items of another kind, and pins with nothing left unchecked, are hidden.
        const bool hide = !products || products->empty() || allChecked(*products);
        if (item->imageView()) {
            // Only items with a view count toward the result; disabling also keeps hidden pins
            // from being picked by a tap.
            changed = changed || item->imageView()->isHidden() != hide;
            item->imageView()->setHidden(hide);
        }
        item->setDisabled(hide);
    }
    return changed;
}

std::string ProductCalloutOverlay::titleForCallout(const std::shared_ptr<OverlayItem>& item)
{
    const auto delegate = productCalloutDelegate();
    // With no delegate, or when it gives nullopt, the title is empty.
    return delegate ? delegate->titleForItem(item).value_or(std::string()) : std::string();
}

void ProductCalloutOverlay::focusForItem(const std::shared_ptr<OverlayItem>& item)
{
    const auto listener = delegate();
    const auto map = mapView();
    if (!listener || !map || !item || !item->point())
        return;
    // The delegate decides: no answer leaves the map still, true zooms to the point, false only
    // pans to it.
    const auto zoom = listener->calloutOverlayShouldZoom(*this, item);
    if (!zoom)
        return;
    const Point point {item->point()->x(), item->point()->y()};
    if (*zoom)
        map->contentMapView()->showPoint(point, true);
    else
        map->contentMapView()->setPosition(point, true);
}

void ProductCalloutOverlay::showInformationBar(const std::shared_ptr<OverlayItem>&)
{
    const auto map = mapView();
    if (!informationBar_ || !map)
        return;
    // The item is not used here; the bar's contents come from reloadDataForItem, which runs before
    // this.
    informationBar_->showInView(map);
    map->contentMapView()->updateRotatable();
}

void ProductCalloutOverlay::hideInformationBar()
{
    if (informationBar_)
        informationBar_->hide();
}

void ProductCalloutOverlay::setZoomButtonsHidden(bool hidden)
{
    if (const auto map = mapView())
        map->setZoomButtonsHidden(hidden);
}

// ---- Callout options ----

size_t ProductCalloutOverlay::optionCountForItem(const std::shared_ptr<OverlayItem>& item)
{
    const auto* products = item ? productsOf(*item) : nullptr;
    // One option per product on the pin; zero for null or other items.
    return products ? products->size() : 0;
}

bool ProductCalloutOverlay::isOptionCheckedAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    const auto delegate = productCalloutDelegate();
    return delegate && delegate->optionCheckedStateAtIndex(index, item).value_or(false);
}

void ProductCalloutOverlay::checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    if (const auto delegate = productCalloutDelegate())
        delegate->checkedOptionAtIndex(index, item);
    // Images are redone at once, so checking a pin's last product turns it grey.
    updatePinImages();
}

void ProductCalloutOverlay::uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    if (const auto delegate = productCalloutDelegate())
        delegate->uncheckedOptionAtIndex(index, item);
    // Unchecking can turn a grey pin back to red or to the highlighted image.
    updatePinImages();
}

void ProductCalloutOverlay::chevronClicked()
{
    // The selected item may be null; it is passed on unchanged.
    chevronClickedForItem(selectedItem());
}

void ProductCalloutOverlay::chevronClickedForItem(const std::shared_ptr<OverlayItem>& item)
{
    if (const auto delegate = productCalloutDelegate())
        delegate->chevronClickedForItem(item);
}

// ---- Overlay ----

void ProductCalloutOverlay::draw()
{
    // Pins are rebuilt before the base draws, so the base places the fresh items. Without a bundle
    // the previous pins stay.
    if (const auto map = mapView(); map && map->mapBundle())
        calculateControlPointsForMapBundle(*map->mapBundle());
    CalloutOptionOverlay::draw();
}

void ProductCalloutOverlay::selectItem(const std::shared_ptr<OverlayItem>& item)
{
    CalloutOptionOverlay::selectItem(item);
    // The base selection always runs; only pins with products go on to the bar or a callout.
    if (!item || !productsOf(*item))
        return;
    const auto map = mapView();
    if (informationBar_) {
        informationBar_->reloadDataForItem(item);
        showInformationBar(item);
        focusForItem(item);
    } else if (map) {
        showCalloutForItem(item, map, map->tiledView());
    }
}

void ProductCalloutOverlay::reselectItem(const std::shared_ptr<OverlayItem>& item)
{
    // Unlike selectItem this has no product check, so any reselected item refreshes the bar or its
    // callout.
    CalloutOptionOverlay::reselectItem(item);
    const auto map = mapView();
    if (informationBar_) {
        informationBar_->reloadDataForItem(item);
        focusForItem(item);
        if (map)
            map->contentMapView()->updateRotatable();
    } else if (map) {
        showCalloutForItem(item, map, map->tiledView());
    }
}

void ProductCalloutOverlay::deselectItem()
{
    CalloutOptionOverlay::deselectItem();
    // This closes whichever of the bar or the callout selection opens.
    if (informationBar_) {
        hideInformationBar();
    } else {
        const auto map = mapView();
        hideCalloutForMapView(map, map ? map->tiledView() : nullptr);
    }
}

} // namespace plexa
