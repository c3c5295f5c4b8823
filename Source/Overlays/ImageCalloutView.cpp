/*
 * Builds the sponsored pin's callout bubble: an optional image at the left, a bold title, product
 * name lines, a sponsored tag at the bottom right and an optional chevron. The bubble is kWidth
 * wide, and its height follows the text and the image. The factory sets the delegate,
 * clickability, image and products before build runs. build lays everything out top to bottom,
 * then hands the bubble size to the base class's layOutBubble and arrow placement.
 */
#include "Overlays/ImageCalloutView.h"

#include "Platform/Graphics/Color.h"
#include "Platform/UI/Font.h"

#include <algorithm>

namespace plexa {

namespace {

constexpr double kImageLeft = 5;
constexpr double kImageMargin = 1.75;
constexpr Size kImageSize {40, 70};
constexpr double kTextTop = 7;
constexpr double kLineGap = 7;
constexpr double kTextWidth = 150;
constexpr double kTitleHeight = 15;
// The bubble's height beyond its text: margins, and the row of the tag.
constexpr double kBubbleMargins = 21;
constexpr double kTagRow = 13;
constexpr double kUntitledExtra = 20;
constexpr Size kTagSize {80, 13};
constexpr double kTagAboveBottom = 16;
// Product names listed before one line sums up the rest (when two or more are left).
constexpr size_t kShownNames = 2;
// How far addArrowWithShift moves the arrow off the anchor, to either side.
constexpr double kArrowShift = 25;

// Every text line is white on clear and cut with an ellipsis at its end when it outgrows its
// frame.
std::shared_ptr<Label> whiteLabel(const std::string& text, const Font& font)
{
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setText(text);
    label->setTextColor(Color::white());
    label->setBackgroundColor(Color::clear());
    label->setLineBreakMode(Label::LineBreakMode::TruncateTail);
    return label;
}

} // namespace

std::shared_ptr<ImageCalloutView> ImageCalloutView::calloutViewWithImage(std::shared_ptr<Image> image,
    const std::string& title, const std::vector<std::shared_ptr<FMProduct>>& products, int32_t arrowShift,
    bool chevron, const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable)
{
    // Built once owned: the chevron's action holds the view weakly.
    std::shared_ptr<ImageCalloutView> view(new ImageCalloutView());
    view->setDelegate(delegate);
    view->setFullyClickable(fullyClickable);
    view->calloutImage_ = std::move(image);
    // Only the pointers are copied. build reads products_ and calloutImage_, so both must be set
    // before it runs.
    view->products_ = products;
    view->build(title, arrowShift, chevron);
    return view;
}

void ImageCalloutView::build(const std::string& title, int32_t arrowShift, bool chevron)
{
    setFrame({{0, 0}, {kWidth, 0}});
    // Without an image the text starts where the image would have.
    double imageRight = kImageLeft;
    double imageWidth = 0;
    if (calloutImage_) {
        imageView_ = std::make_shared<ImageView>(calloutImage_);
        imageView_->setFrame({{kImageLeft, kImageMargin}, kImageSize});
        imageView_->setContentMode(ImageView::ContentMode::ScaleAspectFit);
        addSubview(imageView_);
        imageRight = kImageLeft + kImageSize.width;
        imageWidth = kImageSize.width;
    }

    titleLabel_ = whiteLabel(title, Font::boldSystemFontOfSize(14));
    // An empty title keeps this 0-wide label, and the product lines then start at kTextTop.
    titleLabel_->setFrame({{imageRight + 10, kTextTop}, {0, kTitleHeight}});
    addSubview(titleLabel_);
    double nextTop = kTextTop;
    if (!title.empty()) {
        const Size fit = titleLabel_->sizeThatFits({});
        // The title is capped at 150 × 15, and the next line starts 7 below it.
        titleLabel_->setFrame({{imageRight + 10, kTextTop}, {std::min(fit.width, kTextWidth), std::min(fit.height, kTitleHeight)}});
        nextTop = titleLabel_->frame().maxY() + kLineGap;
    }

    const Font productFont = Font::systemFontOfSize(13);
    for (size_t i = 0; i < products_.size(); ++i) {
        const bool summary = i == kShownNames && products_.size() > kShownNames + 1;
        const std::string text = summary ? othersText(products_.size() - kShownNames)
                                         : (products_[i] ? products_[i]->name() : std::string());
        auto line = whiteLabel(text, productFont);
        const Size fit = line->sizeThatFits({});
        // Product lines start at imageWidth + 15, which lands at the same x as the title: 55 with
        // an image, 15 without.
        line->setFrame({{imageWidth + 15, nextTop}, {std::min(fit.width, kTextWidth), fit.height}});
        addSubview(line);
        labels_.push_back(line);
        nextTop = line->frame().maxY() + kLineGap;
        if (summary)
            break;
    }

    // Example: a 15-high title ends at 22, so one 16-high product runs from 29 to 45 and nextTop
    // is 52. The text height is then 52 − 7 − 7 = 38, the bubble 38 + 21 + 13 = 72, raised to 73.5
    // with an image (70 + 2 × 1.75).
    const double textHeight = nextTop - kLineGap - kTextTop;
    // Untitled callouts get 20 more. With no title and no products the text height is 7 − 7 − 7 =
    // −7, clamped to 0.
    double bubbleHeight = std::max(textHeight, 0.0) + kBubbleMargins + kTagRow + (title.empty() ? kUntitledExtra : 0);
    if (imageView_) {
        bubbleHeight = std::max(bubbleHeight, kImageSize.height + 2 * kImageMargin);
        // The image is re-centred vertically in the final bubble height.
        imageView_->setFrame({{kImageLeft, (bubbleHeight - kImageSize.height) / 2}, kImageSize});
    }

    if (chevron)
        addChevron();

    sponsoredLabel_ = whiteLabel(kSponsoredText, Font::systemFontOfSize(12));
    // The tag is 80 × 13, flush with the right edge, its top 16 above the bubble's bottom.
    sponsoredLabel_->setFrame({{kWidth - kTagSize.width, bubbleHeight - kTagAboveBottom}, kTagSize});
    addSubview(sponsoredLabel_);

    layOutBubble({kWidth, bubbleHeight});
    addArrowWithShift(arrowShift);
    setRotatable(true);
    setUserInteractionEnabled(true);
}

void ImageCalloutView::addArrowWithShift(int32_t shift)
{
    // Shift 1 moves the arrow 25 toward negative x, shift 2 moves it 25 toward positive x, and any
    // other value leaves it on the anchor.
    placeArrow(shift == 1 ? -kArrowShift : shift == 2 ? kArrowShift : 0);
}

} // namespace plexa
