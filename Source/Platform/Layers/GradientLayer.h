#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Layers/Layer.h"

#include <optional>
#include <utility>
#include <vector>

// A layer that shows a linear gradient over its bounds, from the start point to the end
// point (in unit coordinates of the bounds: (0, 0) top left, (1, 1) bottom right), the
// first and last colours held beyond them.

namespace plexa {

class GradientLayer : public Layer {
public:
    const std::vector<Color>& colors() const { return colors_; }
    void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
    // Where each colour lies along the line, 0...1; none spreads them evenly. A list
    // whose count differs from the colours' draws nothing.
    const std::optional<std::vector<double>>& locations() const { return locations_; }
    void setLocations(std::optional<std::vector<double>> locations) { locations_ = std::move(locations); }
    // Top centre and bottom centre unless set.
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point point) { startPoint_ = point; }
    Point endPoint() const { return endPoint_; }
    void setEndPoint(Point point) { endPoint_ = point; }

    void drawInContext(Context& context) override;

private:
    std::vector<Color> colors_;
    std::optional<std::vector<double>> locations_;
    Point startPoint_ {0.5, 0};
    Point endPoint_ {0.5, 1};
};

} // namespace plexa
