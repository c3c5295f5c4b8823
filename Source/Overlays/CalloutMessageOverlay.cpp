/*
 * Gives CalloutMessageOverlay its default of no message. It builds each callout from the item's
 * title and messageForItem, so a subclass only needs to override messageForItem.
 */
#include "Overlays/CalloutMessageOverlay.h"

namespace plexa {

std::optional<std::string> CalloutMessageOverlay::messageForItem(const std::shared_ptr<OverlayItem>&)
{
    return std::nullopt;
}

std::shared_ptr<CalloutView> CalloutMessageOverlay::calloutViewForItem(const std::shared_ptr<OverlayItem>& item)
{
    // A null item gives an empty title, and no message becomes an empty string. The chevron flag
    // is passed inverted.
    return CalloutView::calloutViewWithTitleMessage(item ? item->title() : std::string(), !showChevronInCallout(),
        messageForItem(item).value_or(std::string()), selfAsCalloutDelegate(), isCalloutFullyClickable());
}

} // namespace plexa
