#pragma once

#include <cstdint>

// Settings a demonstration host keeps for its map screen; the library reads none of them.

namespace plexa {

struct SampleSettings {
    bool toolbarHidden = true;
    bool customZoomButtons = false;
    // Colour codes as the host stores them; 0 for the default colours.
    int32_t floorSelectorTextColor = 0;
    int32_t floorSelectorBackgroundColor = 0;
};

} // namespace plexa
