#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An overlay whose items lie on several floors. When the host redraws it and the floor
// shown has none of its items, the map view moves to a floor that has some.

namespace plexa {

struct FloorItemCount {
    int32_t level = 0;
    size_t count = 0;
};

class IFloorItemsOverlay {
public:
    virtual ~IFloorItemsOverlay() = default;
    // One entry per floor that has items, in floor order.
    virtual std::vector<FloorItemCount> itemCountAndCurrentFloorNumber() const = 0;
};

} // namespace plexa
