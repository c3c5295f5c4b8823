/*
 * Draws the gradient clipped to the bounds, after mapping the unit start and end points into bound
 * coordinates.
 */
#include "Platform/Layers/GradientLayer.h"

namespace plexa {

void GradientLayer::drawInContext(Context& context)
{
    const Rect box = bounds();
    if (colors_.empty() || box.isEmpty())
        return;
    const auto inBounds = [&](Point unit) {
        // For example, (0.5, 1) in bounds at (0, 0) sized 200 × 100 maps to (100, 100).
        return Point {box.origin.x + unit.x * box.size.width, box.origin.y + unit.y * box.size.height};
    };
    context.saveGState();
    context.clipToRect(box);
    context.drawLinearGradient(colors_, locations_.value_or(std::vector<double> {}), inBounds(startPoint_),
                               inBounds(endPoint_));
    context.restoreGState();
}

} // namespace plexa
