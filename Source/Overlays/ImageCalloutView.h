#pragma once

#include "MapController/GraphProcessor/FMProduct.h"
#include "Overlays/CalloutView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The callout of a sponsored pin: a 300-point-wide bubble with the sponsor's image on the
// left, the title and up to three product lines beside it (two names and a line naming
// how many more, when there are more than three), a "Sponsored Pin" tag in its lower
// right corner and, if asked for, the chevron. It keeps CalloutView's geometry: the view's
// centre is the anchor, the arrow hangs under the bubble with its tip 35.4 points above
// it; the arrow may stand 25 points left or right of the anchor, over the head of a left
// or right sponsored pin.
//
// Vertically: the title's top 7 points down; each product line 7 points below the line
// above it; the bubble 21 + 13 points higher than that block of text (20 more without a
// title), so the tag has its row at the bottom; at least as high as the image with its
// 1.75-point margins, and the image centred in it.

namespace plexa {

class ImageCalloutView : public CalloutView {
public:
    static constexpr double kWidth = 300;
    static constexpr const char* kSponsoredText = "Sponsored Pin";

    // `arrowShift`: 0 the arrow over the anchor, 1 over a left pin, 2 over a right pin.
    // A null image shows none; null products show as empty lines.
    static std::shared_ptr<ImageCalloutView> calloutViewWithImage(std::shared_ptr<Image> image,
        const std::string& title, const std::vector<std::shared_ptr<FMProduct>>& products, int32_t arrowShift,
        bool chevron, const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable);

    const std::vector<std::shared_ptr<FMProduct>>& products() const { return products_; }
    const std::shared_ptr<Image>& calloutImage() const { return calloutImage_; }
    // Null without an image.
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<Label>& sponsoredLabel() const { return sponsoredLabel_; }

    // The arrow for `shift` (0, 1 or 2; anything else counts as 0).
    void addArrowWithShift(int32_t shift);

protected:
    ImageCalloutView() = default;

private:
    void build(const std::string& title, int32_t arrowShift, bool chevron);

    std::shared_ptr<Image> calloutImage_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> sponsoredLabel_;
    std::vector<std::shared_ptr<FMProduct>> products_;
};

} // namespace plexa
