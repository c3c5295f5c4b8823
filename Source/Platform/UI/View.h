#pragma once

#include "Platform/Geometry.h"

#include <memory>

// A rectangle of the screen that shows something, placed by its frame in its
// superview's coordinates.

namespace plexa {

class View : public std::enable_shared_from_this<View> {
public:
    View() = default;
    explicit View(const Rect& frame);
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame) { frame_ = frame; }

private:
    Rect frame_;
};

} // namespace plexa
