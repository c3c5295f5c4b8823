#pragma once

#include <optional>
#include <string>

// An animation as the platform keeps it: a record on a layer that the renderer samples
// at a time. The layer's model value changes at once; while an animation runs, what is
// shown is the animation's value for its key path.

namespace plexa {

class Animation {
public:
    virtual ~Animation() = default;

    // The value shown for `keyPath` at `time` (seconds on the main loop's clock), or
    // none when this animation does not animate that key path at that time (not begun,
    // over without a fill, or another key path).
    virtual std::optional<double> valueForKeyPath(const std::string& keyPath, double time) const = 0;
};

} // namespace plexa
