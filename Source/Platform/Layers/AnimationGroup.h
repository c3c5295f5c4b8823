#pragma once

#include "Platform/Layers/MediaTiming.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Animations that run together on the group's own timeline: each child's begin time
// counts from the start of the group's pass, and a child is cut off where the pass
// ends. A group longer than its children leaves a pause before it repeats, in which
// the children show what their fill modes say (the model values by default).
//
// For a key path the group shows the last child that animates it at the time.

namespace plexa {

class AnimationGroup : public MediaTiming {
public:
    static std::shared_ptr<AnimationGroup> animation();

    const std::vector<std::shared_ptr<MediaTiming>>& animations() const { return animations_; }
    // Null entries are dropped, and so are this group and groups that hold it.
    void setAnimations(std::vector<std::shared_ptr<MediaTiming>> animations);

protected:
    std::optional<double> valueAtLocalTime(const std::string& keyPath, double localTime) const override;

private:
    // Whether `animation` is among the children or theirs, at any depth.
    bool reaches(const MediaTiming* animation) const;

    std::vector<std::shared_ptr<MediaTiming>> animations_;
};

} // namespace plexa
