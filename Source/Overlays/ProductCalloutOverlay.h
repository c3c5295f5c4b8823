#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "MapController/GraphProcessor/FMSection.h"
#include "Overlays/CalloutOptionOverlay.h"
#include "Overlays/FMSponsoredPin.h"
#include "Overlays/InformationBar.h"
#include "Overlays/ProductOverlayItem.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Products as pins: one pin at each section entrance that stocks at least one of them,
// its callout listing them. Which of the three store location ids ties a product's
// section to an entrance depends on the map's version. On maps of version 2.0 and later,
// the host's sponsored pins stand at the same entrances, up to three side by side.
// Instead of callouts the overlay can drive an information bar. Pins are rebuilt on every
// draw; the host changes the products, the selection or the ads and redraws the overlay.

namespace plexa {

class ProductCalloutOverlay;

// Every call is optional.
class ProductCalloutOverlayDelegate {
public:
    virtual ~ProductCalloutOverlayDelegate() = default;
    // The title of a product pin; nullopt, the default, gives "".
    virtual std::optional<std::string> titleForItem(const std::shared_ptr<OverlayItem>&) { return std::nullopt; }
    virtual void checkedOptionAtIndex(size_t /*index*/, const std::shared_ptr<OverlayItem>&) {}
    virtual void uncheckedOptionAtIndex(size_t /*index*/, const std::shared_ptr<OverlayItem>&) {}
    // Whether the pin's product at `index` shows ticked; nullopt, the default: not.
    virtual std::optional<bool> optionCheckedStateAtIndex(size_t /*index*/, const std::shared_ptr<OverlayItem>&)
    {
        return std::nullopt;
    }
    virtual void chevronClickedForItem(const std::shared_ptr<OverlayItem>&) {}
};

class ProductCalloutOverlay : public CalloutOptionOverlay {
protected:
    struct Passkey {};

public:
    using Products = std::vector<std::shared_ptr<FMProduct>>;
    using Sections = std::vector<std::shared_ptr<FMSection>>;

    static std::shared_ptr<ProductCalloutOverlay> create();
    // Pins open an information bar instead of callouts.
    static std::shared_ptr<ProductCalloutOverlay> createWithInformationBarSupport();
    explicit ProductCalloutOverlay(Passkey);

    const Products& products() const { return products_; }
    void setProducts(Products products) { products_ = std::move(products); }
    void addAd(const std::shared_ptr<FMSponsoredPin>& ad);
    const std::vector<std::shared_ptr<FMSponsoredPin>>& ads() const { return ads_; }
    // Highlighted pins: those of the selected sections when set, else those serving a
    // selected product.
    const std::optional<Products>& selectedProducts() const { return selectedProducts_; }
    void setSelectedProducts(std::optional<Products> products) { selectedProducts_ = std::move(products); }
    const std::optional<Sections>& selectedSections() const { return selectedSections_; }
    void setSelectedSections(std::optional<Sections> sections) { selectedSections_ = std::move(sections); }
    const std::shared_ptr<Image>& checkedPinImage() const { return checkedPinImage_; }
    void setCheckedPinImage(std::shared_ptr<Image> image) { checkedPinImage_ = std::move(image); }
    std::shared_ptr<ProductCalloutOverlayDelegate> productCalloutDelegate() const { return productDelegate_.lock(); }
    void setProductCalloutDelegate(const std::shared_ptr<ProductCalloutOverlayDelegate>& delegate)
    {
        productDelegate_ = delegate;
    }
    // Null unless made with information bar support.
    const std::shared_ptr<InformationBar>& informationBar() const { return informationBar_; }
    bool hidePinsForBoughtProducts() const { return hidePinsForBoughtProducts_; }
    void setHidePinsForBoughtProducts(bool hide) { hidePinsForBoughtProducts_ = hide; }
    // Kept for the host; the overlay does not act on it.
    double sponsoredCalloutDisplayTime() const { return sponsoredCalloutDisplayTime_; }
    void setSponsoredCalloutDisplayTime(double seconds) { sponsoredCalloutDisplayTime_ = seconds; }

    // ---- Tying products to places ----
    // Version 1.0: sublocation ids; below 2.0: location ids; else maplocation ids.
    static int64_t idForSection(const FMSection& section, float version);
    static std::vector<int64_t> idsForControlPoint(const CMControlPoint& point, float version);
    bool isPOISSelectedWithPointIds(const std::vector<int64_t>& ids, float version) const;
    bool isPOISSelectedWithProduct(const std::shared_ptr<FMProduct>& product) const;
    virtual void calculateControlPointsForMapBundle(const MapBundle& bundle);

    // ---- Pins ----
    void updatePinImages();
    // Hides (and disables) pins with nothing left to buy; true when one changed.
    bool updatePinsVisibility();
    std::string titleForCallout(const std::shared_ptr<OverlayItem>& item);
    void focusForItem(const std::shared_ptr<OverlayItem>& item);
    void showInformationBar(const std::shared_ptr<OverlayItem>& item);
    void hideInformationBar();
    void setZoomButtonsHidden(bool hidden);

    // ---- Callout options ----
    using CalloutOptionOverlay::checkedOptionAtIndex;
    using CalloutOptionOverlay::uncheckedOptionAtIndex;
    size_t optionCountForItem(const std::shared_ptr<OverlayItem>& item) override;
    bool isOptionCheckedAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    void checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    void uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    void chevronClicked() override;
    void chevronClickedForItem(const std::shared_ptr<OverlayItem>& item);

    // ---- Overlay ----
    void draw() override;
    void selectItem(const std::shared_ptr<OverlayItem>& item) override;
    void reselectItem(const std::shared_ptr<OverlayItem>& item) override;
    void deselectItem() override;

protected:
    // Makes the information bar; its tap handler holds the overlay weakly.
    void makeInformationBar();

private:
    // An entrance's pins, by key: the entrance's id for its product pin or centre
    // sponsored pin, "adl<id>" and "adr<id>" for the left and right sponsored pins; in
    // the order the keys were first used.
    class PinTable;
    void fillDictionaryWithSponsoredPins(PinTable& pins, const MapBundle& bundle);

    Products products_;
    std::vector<std::shared_ptr<FMSponsoredPin>> ads_;
    std::optional<Products> selectedProducts_;
    std::optional<Sections> selectedSections_;
    std::shared_ptr<Image> checkedPinImage_;
    std::weak_ptr<ProductCalloutOverlayDelegate> productDelegate_;
    std::shared_ptr<InformationBar> informationBar_;
    bool hidePinsForBoughtProducts_ = true;
    double sponsoredCalloutDisplayTime_ = 2.0;
};

} // namespace plexa
