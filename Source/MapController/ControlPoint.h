#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <cstdint>
#include <memory>

// A styled point of a user route, drawn as a round marker with a light border.

namespace plexa {

class ControlPoint {
public:
    enum Style : int32_t { StylePassed = 1, StyleCurrent = 2 };

    ControlPoint() = default;
    // `origin` in fractions of the floor's width and height; `style` 1 (passed, grey
    // fill) or 2 (current, route colour fill); any other style draws only the border.
    ControlPoint(Point origin, int32_t style);
    static std::shared_ptr<ControlPoint> controlPointWithOrigin(Point origin, int32_t style);

    Point origin() const { return origin_; }
    void setOrigin(Point origin) { origin_ = origin; }
    int32_t style() const { return style_; }
    void setStyle(int32_t style) { style_ = style; }
    // Carried with the marker for its owner; drawing does not use it.
    std::shared_ptr<Image> pointImage() const { return pointImage_; }
    void setPointImage(std::shared_ptr<Image> image) { pointImage_ = std::move(image); }

private:
    Point origin_;
    int32_t style_ = 0;
    std::shared_ptr<Image> pointImage_;
};

} // namespace plexa
