/*
 * Turns the pin callbacks that RenderProducts leaves to it into the product's checked state. Check
 * box ticks and unticks both go through setBought, and each change and each chevron is told
 * through the report function given at construction.
 */
#include "ViewerProducts.h"

#include "Overlays/ProductOverlayItem.h"

namespace plexa::viewer {

ViewerProducts::ViewerProducts(std::function<void(const std::string&)> report)
    : report_(std::move(report))
{
}

void ViewerProducts::setBought(size_t index, const std::shared_ptr<OverlayItem>& item, bool bought)
{
    // Items that are not product pins, and indices past the pin's products, are ignored without
    // any report.
    const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
    if (!pin || index >= pin->products().size())
        return;
    const auto& product = pin->products()[index];
    product->setChecked(bought);
    report_((bought ? "bought " : "not bought ") + product->name());
}

void ViewerProducts::checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    setBought(index, item, true);
}

void ViewerProducts::uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    setBought(index, item, false);
}

void ViewerProducts::chevronClickedForItem(const std::shared_ptr<OverlayItem>& item)
{
    const auto title = titleForItem(item);
    // A pin with no title, or an empty one, is reported as "a pin".
    report_("details of " + (title && !title->empty() ? *title : std::string("a pin")));
}

} // namespace plexa::viewer
