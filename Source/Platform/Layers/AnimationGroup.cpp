/*
 * Keeps a group's children free of nulls and of cycles, and answers a key path by asking the
 * children from last to first at the group's local time. A child that answers nothing lets an
 * earlier one show through.
 */
#include "Platform/Layers/AnimationGroup.h"

#include <utility>

namespace plexa {

std::shared_ptr<AnimationGroup> AnimationGroup::animation()
{
    return std::make_shared<AnimationGroup>();
}

bool AnimationGroup::reaches(const MediaTiming* animation) const
{
    for (const auto& child : animations_) {
        if (child.get() == animation)
            return true;
        const auto* group = dynamic_cast<const AnimationGroup*>(child.get());
        if (group && group->reaches(animation))
            return true;
    }
    return false;
}

void AnimationGroup::setAnimations(std::vector<std::shared_ptr<MediaTiming>> animations)
{
    // A group inside itself would ask itself for its value for ever.
    std::erase_if(animations, [this](const auto& child) {
        const auto* group = dynamic_cast<const AnimationGroup*>(child.get());
        // For example, if group A already holds B, giving B the list [A] drops A, because A
        // reaches B.
        return !child || child.get() == this || (group && group->reaches(this));
    });
    animations_ = std::move(animations);
}

std::optional<double> AnimationGroup::valueAtLocalTime(const std::string& keyPath, double localTime) const
{
    // Each child is given the group's local time as its parent time.
    for (auto it = animations_.rbegin(); it != animations_.rend(); ++it)
        if (const auto value = (*it)->valueAtParentTime(keyPath, localTime))
            return value;
    return std::nullopt;
}

} // namespace plexa
