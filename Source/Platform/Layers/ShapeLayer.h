#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/Layer.h"

#include <optional>
#include <utility>

// A layer that shows a path, filled and stroked. As another layer's mask it lets that
// layer show inside its filled path: a button masked by a rect with only its top corners
// rounded, say.

namespace plexa {

class ShapeLayer : public Layer {
public:
    // In bounds coordinates. The layer draws it wherever it lies, also outside the bounds.
    const Path& path() const { return path_; }
    void setPath(Path path) { path_ = std::move(path); }
    // Opaque black unless set; none leaves the inside unpainted.
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color) { fillColor_ = color; }
    // None unless set.
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color) { strokeColor_ = color; }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width) { lineWidth_ = width; }

    void drawInContext(Context& context) override;
    // The path: as a mask, an empty path shows nothing.
    Path outline() const override;

private:
    Path path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
};

} // namespace plexa
