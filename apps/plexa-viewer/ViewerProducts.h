#pragma once

#include "RenderProducts.h"

#include <functional>
#include <string>

// The shopper's side of the product pins: titles and the information bar as the
// rendered pictures have them, and a ticked check box buys the product (so that a pin
// with nothing left to buy goes), which the viewer reports, as it does a chevron.

namespace plexa::viewer {

class ViewerProducts : public tool::RenderProducts {
public:
    // Where the viewer's messages go.
    explicit ViewerProducts(std::function<void(const std::string&)> report);

    void checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    void uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item) override;
    void chevronClickedForItem(const std::shared_ptr<OverlayItem>& item) override;

private:
    void setBought(size_t index, const std::shared_ptr<OverlayItem>& item, bool bought);

    std::function<void(const std::string&)> report_;
};

} // namespace plexa::viewer
