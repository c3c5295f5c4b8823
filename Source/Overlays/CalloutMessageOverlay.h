#pragma once

#include "Overlays/CalloutOverlay.h"

#include <optional>
#include <string>

// Pins whose callout shows the item's title and a line of message.

namespace plexa {

class CalloutMessageOverlay : public CalloutOverlay {
public:
    // The message for the item's callout; none by default.
    virtual std::optional<std::string> messageForItem(const std::shared_ptr<OverlayItem>& item);
    std::shared_ptr<CalloutView> calloutViewForItem(const std::shared_ptr<OverlayItem>& item) override;
};

} // namespace plexa
