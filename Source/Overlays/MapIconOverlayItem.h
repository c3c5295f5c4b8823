#pragma once

#include "MapData/ZOOM.h"
#include "Overlays/OverlayItem.h"

#include <memory>
#include <vector>

// An icon at a control point (a facility's symbol, say) that shows only within ranges
// of map zoom levels. It is invisible (alpha 0) from setImage until a zoom evaluation
// of its overlay finds it visible; then it fades in over a second on the main loop's
// clock, and it goes at once when a later evaluation finds it out of range. An
// invisible icon can still be tapped unless it is disabled. Main thread only.

namespace plexa {

class MapIconOverlayItem : public OverlayItem {
public:
    // How long a fade-in lasts, in seconds.
    static constexpr double kFadeInDuration = 1.0;
    // The key of the fade-in's record on the image view's layer.
    static constexpr const char* kFadeAnimationKey = "mapIconFade";

    // The ranges of map zoom levels in which the icon shows; empty means always.
    const std::vector<ZOOM>& zoomLevels() const { return zoomLevels_; }
    void setZoomLevels(std::vector<ZOOM> levels) { zoomLevels_ = std::move(levels); }

    // The item's image, and the icon turns invisible until the next zoom evaluation.
    // (The overlay's own default image reaches items through OverlayItem::setImage,
    // which leaves the alpha alone; the add and redraw evaluations settle it before
    // the icon is placed.)
    void setImage(std::shared_ptr<Image> image);

    // True when no range is given, or when `level` lies in a range, both ends included.
    bool visibleAtZoomLevel(double level) const;

    // The model alpha becomes 1 at once; the screen shows it rising from what it shows
    // now to 1 over kFadeInDuration. A fade already under way is left to finish, and
    // an icon already shown fully is left alone. Nothing without an image view.
    void fadeIn();
    // Alpha 0 at once, ending any fade-in. Nothing without an image view.
    void fadeOut();

private:
    std::vector<ZOOM> zoomLevels_;
};

} // namespace plexa
