#pragma once

#include "FloorPicture.h"
#include "SampleStoreLayout.h"

namespace plexa::authoring {

// Draws one floor of a sample store as a store plan: the ground around the building,
// walls and doors, sections in their department colours with their shelves and names,
// checkouts, stairs and the cart bay.
class SampleStoreDrawing : public FloorPicture {
public:
    // Keeps a reference: the floor must outlive the drawing.
    explicit SampleStoreDrawing(const SampleStoreLayout::Floor& floor)
        : floor_(floor)
    {
    }

    void draw(Context& context, const Rect& area) const override;

private:
    void drawSection(Context& context, const SampleStoreLayout::Section& section) const;
    void drawLabel(Context& context, const std::string& text, const Rect& rect, double fontSize) const;

    const SampleStoreLayout::Floor& floor_;
};

} // namespace plexa::authoring
