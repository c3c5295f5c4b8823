#pragma once

#include "Overlays/CalloutMessageOverlay.h"

// A message overlay for trying callouts out: every callout says "TEST!!!".

namespace plexa {

class CalloutMessageOverlayTest : public CalloutMessageOverlay {
public:
    std::optional<std::string> messageForItem(const std::shared_ptr<OverlayItem>&) override { return "TEST!!!"; }
};

} // namespace plexa
