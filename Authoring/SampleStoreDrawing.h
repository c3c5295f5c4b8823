#pragma once

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "SampleStoreLayout.h"

#include <memory>

namespace plexa::authoring {

// Draws one floor of a sample store as a store plan: the ground around the building,
// walls and doors, sections in their department colours with their shelves and names,
// checkouts, stairs and the cart bay. Drawing goes straight from the layout's shapes,
// so any piece of the floor at any zoom comes out without a full-size bitmap in
// between. Const and free of shared state: several threads may draw at once.
class SampleStoreDrawing {
public:
    // Keeps a reference: the floor must outlive the drawing.
    explicit SampleStoreDrawing(const SampleStoreLayout::Floor& floor)
        : floor_(floor)
    {
    }

    // Draws what lies in `area` (floor pixels at zoom 1) into `context`, whose CTM maps
    // floor pixels to its target; what lies outside `area` may be left out.
    void draw(Context& context, const Rect& area) const;

    // The floor scaled to 1/zoom, cut to `pixels` (whole pixels of the scaled floor), as
    // an opaque image; null when `pixels` is empty or larger than an image can be.
    std::shared_ptr<Image> render(double zoom, const Rect& pixels) const;

private:
    void drawSection(Context& context, const SampleStoreLayout::Section& section) const;
    void drawLabel(Context& context, const std::string& text, const Rect& rect, double fontSize) const;

    const SampleStoreLayout::Floor& floor_;
};

} // namespace plexa::authoring
