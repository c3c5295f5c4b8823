/*
 * Builds a cell's views and lays them out: a selected background that fills the cell, a content
 * view holding the image and the two labels, and an accessory view at the right edge. The
 * constructor only fills the content view. The background, content and accessory views join the
 * cell in attachViews on each layout, which needs the cell to be owned by a shared pointer. The
 * selection, the highlight and the selection style together decide, in updateSelectionBackground,
 * whether the grey background shows.
 */
#include "Platform/UI/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

constexpr double kMargin = 15; // from the cell's edges, and between the image and the text
constexpr double kDetailGap = 8; // between a title and a detail on the same line

} // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : style_(style)
    , reuseIdentifier_(std::move(reuseIdentifier))
    , selectedBackgroundView_(std::make_shared<View>())
    , contentView_(std::make_shared<View>())
    , imageView_(std::make_shared<ImageView>())
    , textLabel_(std::make_shared<Label>())
    , detailTextLabel_(std::make_shared<Label>())
{
    setBackgroundColor(Color::white());
    selectedBackgroundView_->setBackgroundColor(Color::rgba(0.85, 0.85, 0.85));
    selectedBackgroundView_->setHidden(true);
    // Subtitle makes the detail text smaller and every other style makes it grey; Value1 also
    // aligns it right.
    if (style_ == Style::Subtitle)
        detailTextLabel_->setFont(Font::systemFontOfSize(12));
    else
        detailTextLabel_->setTextColor(Color::rgba(0.56, 0.56, 0.58));
    if (style_ == Style::Value1)
        detailTextLabel_->setTextAlignment(Label::TextAlignment::Right);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    contentView_->addSubview(detailTextLabel_);
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    // The old view is detached only while it is still this cell's subview; the new one is added at
    // the next layout.
    if (accessoryView_ && accessoryView_->superview().get() == this)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    setNeedsLayout();
}

void TableViewCell::setSelected(bool selected)
{
    selected_ = selected;
    updateSelectionBackground();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    updateSelectionBackground();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    selectionStyle_ = style;
    updateSelectionBackground();
}

void TableViewCell::updateSelectionBackground()
{
    // Shown while the cell is selected or highlighted, unless the style is None.
    selectedBackgroundView_->setHidden(selectionStyle_ == SelectionStyle::None || !(selected_ || highlighted_));
}

void TableViewCell::prepareForReuse()
{
    selected_ = false;
    highlighted_ = false;
    updateSelectionBackground();
}

void TableViewCell::attachViews()
{
    // A cell not yet owned by a shared pointer gets no subviews, though layout still sets the
    // frames.
    if (weak_from_this().expired())
        return;
    // Each view is added only when it isn't the cell's already, so this can run on every layout
    // and puts back any view the host moved away: the background at the bottom, the content above
    // it, the accessory on top.
    if (selectedBackgroundView_->superview().get() != this)
        insertSubview(selectedBackgroundView_, 0);
    if (contentView_->superview().get() != this)
        insertSubviewAbove(contentView_, selectedBackgroundView_.get());
    if (accessoryView_ && accessoryView_->superview().get() != this)
        addSubview(accessoryView_);
}

void TableViewCell::layoutSubviews()
{
    attachViews();
    const Rect b = bounds();
    const double height = b.height();
    selectedBackgroundView_->setFrame(b);

    double contentWidth = b.width();
    if (accessoryView_) {
        const Size size = accessoryView_->bounds().size;
        // A 320 wide cell with a 24 wide accessory puts it at x 281, and the content view ends
        // there; an accessory too wide to fit sits at 0.
        const double x = std::max(0.0, b.width() - kMargin - size.width);
        accessoryView_->setFrame({{x, std::round((height - size.height) / 2)}, size});
        contentWidth = x;
    }
    contentView_->setFrame({{0, 0}, {contentWidth, height}});

    double left = kMargin;
    if (const auto image = imageView_->image()) {
        // Each side is capped at the row height separately, and the text starts one margin past
        // the image.
        const Size size {std::min(image->size().width, height), std::min(image->size().height, height)};
        imageView_->setFrame({{left, std::round((height - size.height) / 2)}, size});
        left += size.width + kMargin;
    } else {
        imageView_->setFrame({});
    }
    // Never left of left, so label widths can't go negative.
    const double right = std::max(left, contentWidth - kMargin);
    // Default cells never show detail, and neither does an empty detail text; then the title fills
    // the line.
    const bool showsDetail = style_ != Style::Default && !detailTextLabel_->text().empty();
    if (!showsDetail) {
        textLabel_->setFrame({{left, 0}, {right - left, height}});
        detailTextLabel_->setFrame({});
    } else if (style_ == Style::Value1) {
        // With left 15, right 305 and a detail 60 wide, the detail runs from 245 to 305 and the
        // title is 222 wide, leaving the 8 gap.
        const double detailWidth = std::min(detailTextLabel_->sizeThatFits({}).width, right - left);
        detailTextLabel_->setFrame({{right - detailWidth, 0}, {detailWidth, height}});
        textLabel_->setFrame({{left, 0}, {std::max(0.0, right - detailWidth - kDetailGap - left), height}});
    } else {
        // Title and detail are stacked and centred as a pair. In a 44 high cell with line heights
        // 20.3 and 14.3, top is round(4.7) = 5, the title is 21 high, and the detail starts at 26
        // and is 15 high.
        const double titleHeight = textLabel_->font().lineHeight();
        const double detailHeight = detailTextLabel_->font().lineHeight();
        const double top = std::round((height - titleHeight - detailHeight) / 2);
        textLabel_->setFrame({{left, top}, {right - left, std::ceil(titleHeight)}});
        detailTextLabel_->setFrame({{left, top + std::ceil(titleHeight)}, {right - left, std::ceil(detailHeight)}});
    }
}

} // namespace plexa
