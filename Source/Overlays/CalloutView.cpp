/*
 * Builds the dark, rounded callout bubble and its contents: a title and either a message or a list
 * of option lines, with optional check boxes, a chevron button and an arrow. The factories create
 * the view under a `shared_ptr` first and then build it, because the buttons hold the view through
 * a weak pointer taken with `shared_from_this`. Building lays out the labels top-down, sizes the
 * bubble from the widest label and the last label's bottom, then places the chevron, the layers
 * and the arrow. Button taps turn into index or chevron calls on the delegate.
 */
#include "Overlays/CalloutView.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Font.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace plexa {

namespace {

constexpr const char* kResourcePrefix = "PlexaResources.bundle/Resources/";
constexpr const char* kCheckmarkOff = "checkmark-off.png";
constexpr const char* kCheckmarkOn = "checkmark-on.png";
constexpr const char* kChevron = "chevron.png";
constexpr const char* kArrow = "callout-arrow.png";
constexpr const char* kOthersFormat = "...and %d others";

constexpr double kCornerRadius = 5;
constexpr double kLineBoxHeight = 12;
constexpr double kTitleFontSize = 14;
// Each check box is this many points on a side, so option text starts 36 points in.
constexpr double kCheckboxSide = 30;
// Options beyond this many are summed up in one line.
constexpr size_t kShownOptions = 3;

std::shared_ptr<Layer> bubbleLayer(const Color& color, double opacity, const Rect& frame)
{
    auto layer = std::make_shared<Layer>();
    layer->setBackgroundColor(color);
    layer->setOpacity(opacity);
    layer->setCornerRadius(kCornerRadius);
    layer->setMasksToBounds(true);
    layer->setFrame(frame);
    return layer;
}

} // namespace

CalloutView::CalloutView()
    : View(Rect {})
{
}

// ---- Factories ----

std::shared_ptr<CalloutView> CalloutView::calloutViewWithTitle(const std::string& title, bool chevronHidden,
    const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable)
{
    // An empty message makes `buildWithMessage` skip the message label.
    return calloutViewWithTitleMessage(title, chevronHidden, {}, delegate, fullyClickable);
}

std::shared_ptr<CalloutView> CalloutView::calloutViewWithTitleMessage(const std::string& title, bool chevronHidden,
    const std::string& message, const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable)
{
    // Built once owned: the buttons' actions hold the view weakly.
    std::shared_ptr<CalloutView> view(new CalloutView());
    view->setDelegate(delegate);
    view->setFullyClickable(fullyClickable);
    view->buildWithMessage(title, chevronHidden, message);
    return view;
}

std::shared_ptr<CalloutView> CalloutView::calloutViewWithTitleOptions(const std::string& title, bool chevronHidden,
    const std::vector<std::string>& options, const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable)
{
    std::shared_ptr<CalloutView> view(new CalloutView());
    view->setDelegate(delegate);
    view->setFullyClickable(fullyClickable);
    // Passing `true` for `checkersHidden` hides the check boxes, so the checked list is not used.
    view->buildWithOptions(title, chevronHidden, true, options, {});
    return view;
}

std::shared_ptr<CalloutView> CalloutView::calloutViewWithTitleOptionsCheckedIndexes(const std::string& title,
    bool chevronHidden, const std::vector<std::string>& options, const std::vector<size_t>& checkedIndexes,
    const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable)
{
    std::shared_ptr<CalloutView> view(new CalloutView());
    view->setDelegate(delegate);
    view->setFullyClickable(fullyClickable);
    // Passing `false` shows a check box in front of every listed option.
    view->buildWithOptions(title, chevronHidden, false, options, checkedIndexes);
    return view;
}

// ---- Layout ----

double CalloutView::availableWidth(bool chevronHidden)
{
    // Without a chevron, labels may use the full content width.
    if (chevronHidden)
        return kMaxContentWidth;
    addChevron();
    // The chevron button has to exist before its width can be subtracted. Text then leaves room
    // for the button plus a 4-point gap.
    return kMaxContentWidth - (disclosureButton_->bounds().width() + 4);
}

void CalloutView::buildWithMessage(const std::string& title, bool chevronHidden, const std::string& message)
{
    const double w = availableWidth(chevronHidden);
    titleLabel_ = calloutLabelWithOrigin({5, 5}, {w, kLineBoxHeight}, title, kTitleFontSize);
    addSubview(titleLabel_);
    double maxWidth = titleLabel_->frame().width();
    if (!message.empty()) {
        // The message sits on a second line at y 27, in 12-point type.
        messageLabel_ = calloutLabelWithOrigin({5, 27}, {w, kLineBoxHeight}, message, 12);
        addSubview(messageLabel_);
        maxWidth = std::max(maxWidth, messageLabel_->frame().width());
    }
    adjustCalloutForMaxLabelWidth(maxWidth);
    addArrow();
    setRotatable(true);
    setUserInteractionEnabled(true);
}

void CalloutView::buildWithOptions(const std::string& title, bool chevronHidden, bool checkersHidden,
    const std::vector<std::string>& options, const std::vector<size_t>& checkedIndexes)
{
    const double w = availableWidth(chevronHidden);
    titleLabel_ = calloutLabelWithOrigin({5, 5}, {w, kLineBoxHeight}, title, kTitleFontSize);
    addSubview(titleLabel_);
    double maxWidth = titleLabel_->frame().width();

    std::weak_ptr<CalloutView> weakSelf = std::static_pointer_cast<CalloutView>(shared_from_this());
    // The first option's text lands at y 31, the second at 57 and the third at 83, each line
    // advancing 26 points in total.
    double y = 22;
    for (size_t i = 0; i < options.size(); ++i) {
        double boxWidth = 0;
        if (!checkersHidden) {
            auto box = calloutCheckbuttonWithOrigin({5, y});
            // The tag carries the option's index back to `onCheckbutton`.
            box->setTag(static_cast<int>(i));
            box->setSelected(std::find(checkedIndexes.begin(), checkedIndexes.end(), i) != checkedIndexes.end());
            // The capture is weak because the view owns the button. A strong capture would keep
            // the view alive through its own button.
            box->addTouchUpInsideAction([weakSelf](Button& button) {
                if (const auto self = weakSelf.lock())
                    self->onCheckbutton(button);
            });
            addSubview(box);
            checkboxes_.push_back(box);
            boxWidth = box->bounds().width();
        }
        y += 9;
        // The label starts just right of the box, at x 36 with a box and at x 6 without one.
        auto line = calloutLabelWithOrigin({boxWidth + 1 + 5, y}, {w, kLineBoxHeight}, options[i]);
        addSubview(line);
        labels_.push_back(line);
        maxWidth = std::max(maxWidth, boxWidth + line->frame().width());
        y += 17;
        // The summary appears only after the third option, and only when more remain. With five
        // options it reads "...and 2 others" at y 109, and the loop stops.
        if (i + 1 >= kShownOptions && i + 1 < options.size()) {
            y += 9;
            auto others = calloutLabelWithOrigin({6, y}, {w, kLineBoxHeight}, othersText(options.size() - i - 1));
            addSubview(others);
            labels_.push_back(others);
            maxWidth = std::max(maxWidth, others->frame().width());
            break;
        }
    }
    adjustCalloutForMaxLabelWidth(maxWidth);
    addArrow();
    setRotatable(true);
    setUserInteractionEnabled(true);
}

void CalloutView::adjustCalloutForMaxLabelWidth(double width)
{
    // The bubble's bottom follows the lowest label. That is the message if there is one, otherwise
    // the last option or summary line, otherwise the title.
    std::shared_ptr<Label> last = messageLabel_;
    if (!last && !labels_.empty())
        last = labels_.back();
    if (!last)
        last = titleLabel_;
    const double bottom = (last ? last->frame().maxY() : 0) + 10;
    double bubbleWidth = width + 10;
    if (disclosureButton_) {
        // Room for the chevron 9 points right of the text and 5 from the edge; the
        // button itself then moves to its band (placeChevron).
        const auto chevron = resourceImage(kChevron);
        // Width runs left margin (5) + text + gap (4) + chevron + right margin (5). Without a
        // chevron it is text plus 5 on each side.
        bubbleWidth = width + 5 + 4 + (chevron ? chevron->size().width : 0) + 5;
    }
    layOutBubble({bubbleWidth, bottom});
}

void CalloutView::layOutBubble(Size bubble)
{
    placeChevron(bubble);
    // The frame is twice the bubble, arrow and anchor gap together. The lower half stays empty, so
    // the view's centre falls on the point the arrow aims at, and centring the view on a pin
    // anchors it there.
    const double height = 2 * (arrowHeight() + bubble.height + kAnchorDistance);
    setFrame({frame().origin, {bubble.width, height}});
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
    layer()->setCornerRadius(kCornerRadius);

    // Old layers are removed first, so laying out again replaces them rather than stacking.
    if (bubbleLayer_)
        bubbleLayer_->removeFromSuperlayer();
    if (shineLayer_)
        shineLayer_->removeFromSuperlayer();
    // A dark body with a lighter upper half: the platform's glossy look, without images.
    bubbleLayer_ = bubbleLayer(Color::black(), 0.8, {{0, 0}, bubble});
    shineLayer_ = bubbleLayer(Color::rgba(2 / 3.0, 2 / 3.0, 2 / 3.0), 0.6,
        {{0, 0}, {bubble.width, std::max(bubble.height / 2 - 1, 0.0)}});
    // Inserting at indexes 0 and 1 puts both layers beneath the sublayers of the labels and
    // buttons.
    layer()->insertSublayer(bubbleLayer_, 0);
    layer()->insertSublayer(shineLayer_, 1);
}

void CalloutView::placeChevron(Size bubble)
{
    if (!disclosureButton_)
        return;
    const auto image = resourceImage(kChevron);
    const Size imageSize = image ? image->size() : Size {};
    const double height = imageSize.height + 15;
    // The chevron's band is centred vertically on the bubble, using the bubble's height less 19,
    // and then offset 10 points down.
    const double y = ((bubble.height - 19) / 2 - height / 2) + 10;
    // When fully clickable, the button spans the whole bubble width so a tap anywhere in the band
    // counts. Its image is drawn by a child image view at the right edge instead, and that view is
    // created only once per button.
    if (fullyClickable_) {
        disclosureButton_->setFrame({{0, y}, {bubble.width, height}});
        disclosureButton_->setImage(nullptr);
        if (!chevronImageView_) {
            chevronImageView_ = std::make_shared<ImageView>(image);
            disclosureButton_->addSubview(chevronImageView_);
        }
        chevronImageView_->setFrame({{bubble.width - imageSize.width, (height - imageSize.height) / 2}, imageSize});
    } else {
        // Otherwise only a 15-point strip at the bubble's right edge takes taps.
        disclosureButton_->setFrame({{bubble.width - 15, y}, {15, height}});
        // The strip is narrower than the chevron; shrink it whole rather than squash it.
        disclosureButton_->imageView()->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    }
}

void CalloutView::addArrow()
{
    placeArrow(0);
}

void CalloutView::placeArrow(double dx)
{
    // Any earlier arrow is removed, so each call leaves exactly one.
    if (arrowView_)
        arrowView_->removeFromSuperview();
    arrowView_ = std::make_shared<ImageView>(resourceImage(kArrow));
    const Rect b = bounds();
    // The arrow sits just above the view's centre, lifted by half its own height, the anchor
    // distance and 0.4 points.
    arrowView_->setCenter({b.midX() + dx, b.midY() - (arrowHeight() / 2 + 0.4 + kAnchorDistance)});
    arrowView_->setAlpha(0.8);
    addSubview(arrowView_);
}

// ---- Building blocks ----

std::shared_ptr<Image> CalloutView::resourceImage(const std::string& fileName)
{
    // Images are looked up in the resource bundle at the main screen's scale. A missing file gives
    // null, and callers then use zero sizes.
    return ImageCache::shared().imageNamed(kResourcePrefix + fileName, Screen::mainScale());
}

std::string CalloutView::othersText(size_t count)
{
    char text[64];
    // The count is clamped to `INT_MAX` because `%d` takes an `int`. `snprintf` cuts the text to
    // 63 characters.
    std::snprintf(text, sizeof text, kOthersFormat, static_cast<int>(std::min<size_t>(count, INT_MAX)));
    return text;
}

double CalloutView::arrowHeight()
{
    const auto arrow = resourceImage(kArrow);
    return arrow ? arrow->size().height : 0;
}

std::shared_ptr<Label> CalloutView::calloutLabelWithOrigin(Point origin, Size maxSize, const std::string& title,
    double fontSize)
{
    // A side that is negative or not a number sets no limit, as 0 does.
    if (!(maxSize.width >= 0))
        maxSize.width = 0;
    if (!(maxSize.height >= 0))
        maxSize.height = 0;
    // If the named font is not available, the bold system font of the same size is used.
    const Font font = Font::fontWithName(kFontName, fontSize).value_or(Font::boldSystemFontOfSize(fontSize));
    const Size measured = Label::measure(title, font, maxSize, Label::LineBreakMode::TruncateTail);
    // The label is only as wide as its measured text, which is what callers use as the text width.
    // Its height stays the full line box.
    auto label = std::make_shared<Label>(Rect {origin, {measured.width, maxSize.height}});
    label->setFont(font);
    label->setText(title);
    label->setTextColor(Color::white());
    label->setBackgroundColor(Color::clear());
    label->setLineBreakMode(Label::LineBreakMode::TruncateTail);
    return label;
}

std::shared_ptr<Button> CalloutView::calloutCheckbuttonWithOrigin(Point origin)
{
    auto button = std::make_shared<Button>(Rect {origin, {kCheckboxSide, kCheckboxSide}});
    button->setBackgroundImage(resourceImage(kCheckmarkOff), Button::Normal);
    button->setBackgroundImage(resourceImage(kCheckmarkOn), Button::Selected);
    // A ticked box being pressed still shows its tick.
    button->setBackgroundImage(resourceImage(kCheckmarkOn), Button::Selected | Button::Highlighted);
    button->setBackgroundColor(Color::clear());
    return button;
}

void CalloutView::addChevron()
{
    if (disclosureButton_)
        disclosureButton_->removeFromSuperview();
    // Clearing the image view makes `placeChevron` build a new one inside the new button.
    chevronImageView_.reset();
    const auto image = resourceImage(kChevron);
    disclosureButton_ = std::make_shared<Button>(Rect {{0, 0}, image ? image->size() : Size {}});
    disclosureButton_->setImage(image);
    disclosureButton_->setBackgroundColor(Color::clear());
    std::weak_ptr<CalloutView> weakSelf = std::static_pointer_cast<CalloutView>(shared_from_this());
    disclosureButton_->addTouchUpInsideAction([weakSelf](Button& button) {
        if (const auto self = weakSelf.lock())
            self->chevronClicked(button);
    });
    addSubview(disclosureButton_);
}

// ---- Actions ----

void CalloutView::onCheckbutton(Button& button)
{
    // The box is flipped before the report, so the delegate hears the box's new state.
    button.setSelected(!button.isSelected());
    // A negative tag becomes 0 rather than wrapping around to a huge index.
    const auto index = static_cast<size_t>(std::max(button.tag(), 0));
    if (const auto target = delegate()) {
        if (button.isSelected())
            target->checkedOptionAtIndex(index);
        else
            target->uncheckedOptionAtIndex(index);
    }
}

void CalloutView::chevronClicked(Button&)
{
    if (const auto target = delegate())
        target->chevronClicked();
}

bool CalloutView::pointInside(Point point, const Event*) const
{
    // Only the chevron button and the check boxes count as inside. Everywhere else the view
    // reports false, so it claims touches only on its controls.
    if (disclosureButton_ && disclosureButton_->frame().contains(point))
        return true;
    return std::any_of(checkboxes_.begin(), checkboxes_.end(),
        [point](const auto& box) { return box->frame().contains(point); });
}

} // namespace plexa
