#pragma once

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"

#include <memory>

namespace plexa::authoring {

// The picture of one floor of a bundle, drawn straight from its shapes, so any piece of
// the floor at any zoom comes out without a full-size bitmap in between. Drawing is
// const and free of shared state: several threads may draw one picture at once.
class FloorPicture {
public:
    virtual ~FloorPicture() = default;

    // Draws what lies in `area` (floor pixels at zoom 1) into `context`, whose CTM maps
    // floor pixels to its target; what lies outside `area` may be left out.
    virtual void draw(Context& context, const Rect& area) const = 0;

    // The floor scaled to 1/zoom, cut to `pixels` (whole pixels of the scaled floor), as
    // an opaque image; null when `pixels` is empty or larger than an image can be.
    std::shared_ptr<Image> render(double zoom, const Rect& pixels) const;
};

} // namespace plexa::authoring
