#pragma once

#include "Overlays/ProductCalloutOverlay.h"

#include <memory>
#include <string>
#include <vector>

namespace plexa::tool {

// The host side of product pins in a rendered picture: titles the pins by their
// section, says which products show ticked, and fills the information bar (the section
// as location, the product count as keyword, one row per product).
class RenderProducts : public ProductCalloutOverlayDelegate, public InformationBarDataSource {
public:
    std::optional<std::string> titleForItem(const std::shared_ptr<OverlayItem>& item) override;
    std::optional<bool> optionCheckedStateAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    std::optional<std::string> keywordForItem(InformationBar&, OverlayItem& item) override;
    std::optional<std::string> locationForItem(InformationBar&, OverlayItem& item) override;
    int numberOfRowsForItem(InformationBar&, OverlayItem& item) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndex(InformationBar&, int index, OverlayItem& item) override;
};

// Sponsored pins from an ads file, images relative to its folder:
//
//   {"ads": [{"maplocation": 20007, "name": "Fresh Dairy Week", "url": "https://...",
//             "coupon": false, "image": "dairy.png", "circle": "logo.png",
//             "products": [{"id": 7, "name": "Whole Milk", "brand": "Meadow"}]}]}
//
// Empty, with `error` saying why, when the file cannot be read or is of another shape.
std::vector<std::shared_ptr<FMSponsoredPin>> readAdsFile(const std::string& file, std::string& error);

} // namespace plexa::tool
