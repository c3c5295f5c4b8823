/*
 * Draws the layer's path, filled first and then stroked, inside a saved graphics state, and
 * returns that path as the layer's outline.
 */
#include "Platform/Layers/ShapeLayer.h"

namespace plexa {

void ShapeLayer::drawInContext(Context& context)
{
    if (path_.isEmpty())
        return;
    context.saveGState();
    if (fillColor_) {
        context.setFillColor(*fillColor_);
        context.fillPath(path_);
    }
    // A line width of zero or less skips the stroke even when a stroke colour is set.
    if (strokeColor_ && lineWidth_ > 0) {
        context.setStrokeColor(*strokeColor_);
        context.setLineWidth(lineWidth_);
        context.strokePath(path_);
    }
    context.restoreGState();
}

Path ShapeLayer::outline() const
{
    return path_;
}

} // namespace plexa
