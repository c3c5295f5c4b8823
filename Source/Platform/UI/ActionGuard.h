#pragma once

#include "Platform/UI/GestureRecognizer.h"

#include <memory>

// Gesture recogniser actions can outlive the object that made them: a single tap is held
// back on the main loop until the double-tap interval ends, and the host may release the
// view meanwhile. An object keeps an ActionGuard as a member and makes its actions
// through it; once the object is gone they do nothing. Main thread only.

namespace plexa {

template <typename Owner>
class ActionGuard {
public:
    explicit ActionGuard(Owner* owner) : owner_(std::make_shared<Owner*>(owner)) {}
    ~ActionGuard() { *owner_ = nullptr; }
    ActionGuard(const ActionGuard&) = delete;
    ActionGuard& operator=(const ActionGuard&) = delete;

    // An action that calls `handler` on the owner while it lives.
    GestureRecognizer::Action action(void (Owner::*handler)(GestureRecognizer&)) const
    {
        return [weak = std::weak_ptr<Owner*>(owner_), handler](GestureRecognizer& recognizer) {
            if (const auto owner = weak.lock(); owner && *owner)
                ((*owner)->*handler)(recognizer);
        };
    }

private:
    std::shared_ptr<Owner*> owner_;
};

} // namespace plexa
