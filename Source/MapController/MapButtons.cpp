/*
 * Builds and lays out the map's control layer: two zoom buttons made once in the constructor, and
 * a floor selector whose buttons sit in a scroller held inside a mask view. setFloorCount and
 * customFloorNumbers tear down and rebuild the floor buttons, and each rebuild reapplies the held
 * state colours through updateFloorSelector. layoutSubviews places the column and then rebuilds
 * the mask's fading gradient, which scrolling also refreshes through the scroller delegate. Tap
 * recognisers take their actions from actions_ and pass them to the weakly held delegate when the
 * tapped control is enabled or not yet selected. pointInside accepts only points on visible
 * controls, so touches elsewhere reach the map below.
 */
#include "MapController/MapButtons.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageCache.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Layers/GradientLayer.h"
#include "Platform/Layers/ShapeLayer.h"
#include "Platform/UI/AlertPresenter.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plexa {

namespace {

// Bundle paths of the default zoom images, loaded at the screen's scale when a Normal or Disabled
// image is set to none.
constexpr const char* kZoomInImage = "PlexaResources.bundle/Resources/Plus-Icon.png";
constexpr const char* kZoomInDisabledImage = "PlexaResources.bundle/Resources/Plus-Icon-disabled.png";
constexpr const char* kZoomOutImage = "PlexaResources.bundle/Resources/Minus-Icon.png";
constexpr const char* kZoomOutDisabledImage = "PlexaResources.bundle/Resources/Minus-Icon-disabled.png";

constexpr double kFloorButtonSpacing = 34.0; // one point less than a button: borders overlap
// The two zoom buttons stacked, 70 points in all.
constexpr double kZoomButtonsHeight = 2 * MapButtons::kButtonHeight;
constexpr double kGapHeight = 32.0;
// A control area taller than this gets the 32-point gap between selector and zoom buttons; at or
// below it, the gap is zero.
constexpr double kGapMinimumAreaHeight = 172.0;
constexpr double kFloorButtonBorderWidth = 2.0;
constexpr double kFloorButtonCornerRadius = 2.0;
constexpr unsigned kTopCorners = 0x3;    // top left, top right
constexpr unsigned kBottomCorners = 0xc; // bottom right, bottom left

const Color kDefaultFloorColor = Color::rgba(140 / 255.0, 200 / 255.0, 64 / 255.0);

// Shown through the shared alert presenter when custom labels do not match the floor count.
const char* const kFloorArrayErrorTitle = "Error";
const char* const kFloorArrayErrorMessage = "Please check your floorArray, floorArray.count must be consistent with "
                                            "the actual floor levels, and must be in ascending order.";

// Guards setInsets: a NaN or infinite value on any side rejects the whole set.
bool isFinite(const EdgeInsets& insets)
{
    return std::isfinite(insets.top) && std::isfinite(insets.left) && std::isfinite(insets.bottom)
        && std::isfinite(insets.right);
}

// How far one end of the selector fades: nothing at an end that is reached, growing
// with the fourth root of the hidden length up to a tenth of the selector.
float fadeLength(double hidden)
{
    // Worked values: 0 hidden gives 0; 1 point gives 1/15 ≈ 0.067; the cap of 0.1 is reached from
    // 1.5⁴ ≈ 5.06 points, so a single hidden button of 35 points already fades a full tenth.
    return float(std::min(0.1, std::sqrt(std::sqrt(hidden)) / 15.0));
}

// Clips a floor button to its bounds with the given corners rounded.
void roundCorners(Button& button, unsigned corners)
{
    // The mask is cut to the bounds the button has when this runs; the caller creates each button
    // at its final size just before.
    auto mask = std::make_shared<ShapeLayer>();
    mask->setFrame(button.bounds());
    Path path;
    path.addRoundedRect(button.bounds(), kFloorButtonCornerRadius, corners);
    mask->setPath(std::move(path));
    button.layer()->setMask(std::move(mask));
}

} // namespace

// ---- StateColors ----

std::optional<Color>* MapButtons::StateColors::forState(unsigned state)
{
    // Shares the const lookup; the object is non-const on this path, so writing through the
    // returned pointer is well defined.
    return const_cast<std::optional<Color>*>(std::as_const(*this).forState(state));
}

const std::optional<Color>* MapButtons::StateColors::forState(unsigned state) const
{
    // Only the three single states have a slot; any other state value, such as Disabled, gets
    // null, which the setters ignore and the getters answer as none.
    switch (state) {
    case Button::Normal:
        return &normal;
    case Button::Highlighted:
        return &highlighted;
    case Button::Selected:
        return &selected;
    default:
        return nullptr;
    }
}

// ---- Construction ----

MapButtons::MapButtons(const Rect& frame)
    : View(frame)
{
    zoomInButton_ = makeZoomButton();
    zoomInButton_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(actions_.action(&MapButtons::zoomInTap)));
    // Passing no image makes setZoomImage load the bundled default for Normal and for Disabled.
    setZoomInButtonImage(nullptr, Button::Normal);
    setZoomInButtonImage(nullptr, Button::Disabled);
    addSubview(zoomInButton_);

    zoomOutButton_ = makeZoomButton();
    zoomOutButton_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(actions_.action(&MapButtons::zoomOutTap)));
    setZoomOutButtonImage(nullptr, Button::Normal);
    setZoomOutButtonImage(nullptr, Button::Disabled);
    addSubview(zoomOutButton_);

    // floorCount_ is still 0 here, so no floor buttons are built and the selector starts hidden.
    initFloorScroller();
}

MapButtons::~MapButtons()
{
    // floorScroller() hands out shared ownership, so the scroller can outlive this view; clearing
    // its delegate stops scroll callbacks from reaching a destroyed object.
    floorScroller_->setDelegate(nullptr);
}

std::shared_ptr<Button> MapButtons::makeZoomButton()
{
    // Only the size matters here; layoutButtonsRight sets the position later.
    auto button = std::make_shared<Button>(Rect {{0, 0}, {kButtonWidth, kButtonHeight}});
    button->imageView()->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    button->setBackgroundColor(Color::clear());
    button->setUserInteractionEnabled(true);
    return button;
}

void MapButtons::initFloorScroller()
{
    // initButtons adds its buttons to floorScroller_, so the scroller must exist first.
    floorScroller_ = std::make_shared<ScrollView>();
    floorScrollerMask_ = std::make_shared<View>();
    initButtons();
    floorScroller_->setDelegate(this);
    floorScroller_->setShowsHorizontalScrollIndicator(false);
    floorScroller_->setShowsVerticalScrollIndicator(false);
    floorScrollerMask_->addSubview(floorScroller_);
    addSubview(floorScrollerMask_);
    updateSelectorVisibility();
}

// ---- Delegate and floors ----

std::shared_ptr<MapButtonsDelegate> MapButtons::delegate() const
{
    // Null once whoever owns the delegate has released it.
    return delegate_.lock();
}

void MapButtons::setDelegate(const std::shared_ptr<MapButtonsDelegate>& delegate)
{
    delegate_ = delegate;
}

int32_t MapButtons::floorCount() const
{
    return floorCount_;
}

void MapButtons::setFloorCount(int32_t count)
{
    // Clamped only from above, so 5000 is stored as 1000; a negative count stays negative and
    // builds no buttons, because the loop starts below 1.
    floorCount_ = std::min(count, kMaxFloorCount);
    // Rebuild first, because the new buttons need the new count; the mask is then hidden for fewer
    // than two floors.
    resetButtons();
    setNeedsLayout();
    updateSelectorVisibility();
}

void MapButtons::customFloorNumbers(const std::vector<std::string>& labels)
{
    // Iterates over a copy, since removeFromSuperview changes the scroller's own subview list
    // during the loop.
    for (const auto& subview : std::vector(floorScroller_->subviews()))
        subview->removeFromSuperview();
    // The count does not change, so no new layout or visibility update is needed.
    initButtonsWithFloorArray(&labels);
}

void MapButtons::resetButtons()
{
    for (const auto& subview : std::vector(floorScroller_->subviews()))
        subview->removeFromSuperview();
    initButtons();
}

void MapButtons::initButtons()
{
    initButtonsWithFloorArray(nullptr);
}

void MapButtons::initButtonsWithFloorArray(const std::vector<std::string>* labels)
{
    floorButtonArray_.clear();
    // A negative count compares as 0, so only an empty list matches it. On a mismatch,
    // floorButtonArray_ has just been cleared and the caller has emptied the scroller, so no
    // buttons remain.
    if (labels && labels->size() != size_t(std::max(floorCount_, 0))) {
        AlertPresenter::shared().show(Alert {kFloorArrayErrorTitle, kFloorArrayErrorMessage, {"OK"}, {}});
        return;
    }
    // Built from the highest level down, so index 0 of floorButtonArray_ is the top floor. With 3
    // floors, level 3 sits at y 0, level 2 at y 34 and level 1 at y 68.
    for (int32_t k = floorCount_; k >= 1; --k) {
        auto button = std::make_shared<Button>(
            Rect {{0, (floorCount_ - k) * kFloorButtonSpacing}, {kButtonWidth, kButtonHeight}});
        button->setTag(k);
        // Level k takes labels[k - 1], so the labels run from the bottom up.
        button->setTitle(labels ? (*labels)[size_t(k - 1)] : std::to_string(k), Button::Normal);
        button->setBackgroundColor(Color::clear());
        // With a single floor its one button is the top one, and stays unselected.
        if (k == floorCount_) {
            roundCorners(*button, kTopCorners);
        } else if (k == 1) {
            // Level 1 is the floor selected at first; with one floor the first branch takes the
            // only button, so none is selected.
            roundCorners(*button, kBottomCorners);
            button->setSelected(true);
        }
        button->layer()->setBorderWidth(kFloorButtonBorderWidth);
        button->setUserInteractionEnabled(true);
        // Every floor button shares this action; floorSelectionTap tells them apart by the
        // recogniser's view.
        button->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(actions_.action(&MapButtons::floorSelectionTap)));
        floorButtonArray_.push_back(button);
        floorScroller_->addSubview(std::move(button));
    }
    // Colours go on after the buttons are in the scroller, since updateFloorSelector walks the
    // scroller's subviews.
    updateFloorSelector();
    // Buttons are spaced 34 points apart but the content counts 35 per floor. With 3 floors, the
    // buttons end at 68 + 35 = 103 while the content is 105 high.
    floorScroller_->setContentSize({kButtonWidth, floorCount_ * kButtonHeight});
}

const std::vector<std::shared_ptr<Button>>& MapButtons::floorButtonArray() const
{
    return floorButtonArray_;
}

const std::shared_ptr<Button>& MapButtons::zoomInButton() const
{
    return zoomInButton_;
}

const std::shared_ptr<Button>& MapButtons::zoomOutButton() const
{
    return zoomOutButton_;
}

const std::shared_ptr<ScrollView>& MapButtons::floorScroller() const
{
    return floorScroller_;
}

const std::shared_ptr<View>& MapButtons::floorScrollerMask() const
{
    return floorScrollerMask_;
}

// ---- Insets, enabled and hidden states ----

EdgeInsets MapButtons::insets() const
{
    return insets_;
}

void MapButtons::setInsets(const EdgeInsets& insets)
{
    // A rejected inset keeps the previous values and triggers no relayout.
    if (!isFinite(insets))
        return;
    insets_ = insets;
    setNeedsLayout();
}

bool MapButtons::zoomInButtonEnabled() const
{
    return zoomInButton_->isEnabled();
}

void MapButtons::setZoomInButtonEnabled(bool enabled)
{
    zoomInButton_->setEnabled(enabled);
}

bool MapButtons::zoomOutButtonEnabled() const
{
    return zoomOutButton_->isEnabled();
}

void MapButtons::setZoomOutButtonEnabled(bool enabled)
{
    zoomOutButton_->setEnabled(enabled);
}

bool MapButtons::zoomButtonsAreHidden() const
{
    return zoomButtonsAreHidden_;
}

void MapButtons::setZoomButtonsHidden(bool hidden)
{
    zoomButtonsAreHidden_ = hidden;
    // The flag is kept separately; the getter reads it, not the buttons.
    zoomInButton_->setHidden(hidden);
    zoomOutButton_->setHidden(hidden);
}

bool MapButtons::floorButtonsHidden() const
{
    return floorButtonsHidden_;
}

void MapButtons::setFloorButtonsHidden(bool hidden)
{
    floorButtonsHidden_ = hidden;
    updateSelectorVisibility();
}

void MapButtons::updateSelectorVisibility()
{
    // With two floors the selector shows unless it is hidden; with one floor or none it is always
    // hidden.
    floorScrollerMask_->setHidden(floorButtonsHidden_ || floorCount_ < 2);
}

// ---- Styling ----

std::optional<Color> MapButtons::floorSelectorBackgroundColorForState(unsigned state) const
{
    // An unsupported state answers none, like an unset colour.
    const auto* color = backgroundColors_.forState(state);
    return color ? *color : std::nullopt;
}

void MapButtons::setFloorSelectorBackgroundColor(std::optional<Color> color, unsigned state)
{
    auto* held = backgroundColors_.forState(state);
    // Other states are ignored and the buttons stay untouched.
    if (!held)
        return;
    *held = color;
    updateFloorSelector();
}

std::optional<Color> MapButtons::floorSelectorTextColorForState(unsigned state) const
{
    const auto* color = textColors_.forState(state);
    return color ? *color : std::nullopt;
}

void MapButtons::setFloorSelectorTextColor(std::optional<Color> color, unsigned state)
{
    auto* held = textColors_.forState(state);
    if (!held)
        return;
    *held = color;
    updateFloorSelector();
}

void MapButtons::updateFloorSelector()
{
    // The selected default is derived from the effective normal colour, so setting only Normal
    // also changes Selected: an opaque red normal gives a selected of red at alpha 0.5.
    const Color normal = backgroundColors_.normal.value_or(kDefaultFloorColor);
    const Color selected = backgroundColors_.selected.value_or(normal.withAlpha(0.5));
    // Images never change once made, so every button shares the same few.
    const auto normalImage = imageWithColor(normal);
    const auto selectedImage = imageWithColor(selected);
    // Null when no highlighted colour is set.
    const auto highlightedImage
        = backgroundColors_.highlighted ? imageWithColor(*backgroundColors_.highlighted) : nullptr;
    for (const auto& subview : floorScroller_->subviews()) {
        // Walks the scroller's subviews, not floorButtonArray_; the cast skips anything that is
        // not a Button.
        auto* button = dynamic_cast<Button*>(subview.get());
        if (!button)
            continue;
        button->layer()->setBorderColor(normal);
        button->setBackgroundImage(normalImage, Button::Normal);
        button->setBackgroundImage(selectedImage, Button::Selected);
        // Without a colour of its own, a highlighted button shows its normal background.
        button->setBackgroundImage(highlightedImage, Button::Highlighted);
        // Only the normal title colour has a default; unset selected and highlighted colours are
        // passed on as none.
        button->setTitleColor(textColors_.normal.value_or(Color::white()), Button::Normal);
        button->setTitleColor(textColors_.selected, Button::Selected);
        button->setTitleColor(textColors_.highlighted, Button::Highlighted);
    }
}

std::shared_ptr<Image> MapButtons::imageWithColor(const Color& color)
{
    // A context that cannot be made yields null, which leaves that state without a background
    // image.
    const auto context = Context::imageContext({kButtonWidth, kButtonHeight}, 1.0);
    if (!context)
        return nullptr;
    context->setFillColor(color);
    context->fillRect({{0, 0}, {kButtonWidth, kButtonHeight}});
    return context->takeImage();
}

// ---- Zoom images ----

void MapButtons::setZoomImage(Button& button, std::shared_ptr<Image> image, unsigned state, const char* normalName,
    const char* disabledName)
{
    if (!image) {
        // Only Normal and Disabled have defaults; for any other state, a null image clears that
        // state's image.
        const char* name = state == Button::Normal ? normalName : state == Button::Disabled ? disabledName : nullptr;
        if (name)
            image = ImageCache::shared().imageNamed(name, Screen::mainScale());
    }
    button.setImage(std::move(image), state);
}

std::shared_ptr<Image> MapButtons::zoomInButtonImageForState(unsigned state) const
{
    return zoomInButton_->imageForState(state);
}

void MapButtons::setZoomInButtonImage(std::shared_ptr<Image> image, unsigned state)
{
    setZoomImage(*zoomInButton_, std::move(image), state, kZoomInImage, kZoomInDisabledImage);
}

std::shared_ptr<Image> MapButtons::zoomOutButtonImageForState(unsigned state) const
{
    return zoomOutButton_->imageForState(state);
}

void MapButtons::setZoomOutButtonImage(std::shared_ptr<Image> image, unsigned state)
{
    setZoomImage(*zoomOutButton_, std::move(image), state, kZoomOutImage, kZoomOutDisabledImage);
}

// ---- Touches ----

bool MapButtons::pointInside(Point point, const Event* event) const
{
    // The view spans the whole map, so a touch counts only inside a visible control; the point is
    // converted into each control's own coordinates first.
    const View* const controls[] {floorScrollerMask_.get(), zoomInButton_.get(), zoomOutButton_.get()};
    for (const View* control : controls)
        if (!control->isHidden() && control->pointInside(convertPointToView(point, control), event))
            return true;
    return false;
}

void MapButtons::floorSelectionTap(GestureRecognizer& recognizer)
{
    auto* tapped = dynamic_cast<Button*>(recognizer.view());
    // Tapping the floor already selected changes nothing and tells the delegate nothing.
    if (!tapped || tapped->isSelected())
        return;
    const auto delegate = delegate_.lock();
    // Without a delegate that opts in, the selection stays as it was, so the highlighted floor
    // always matches the last pick the delegate received.
    if (!delegate || !delegate->respondsToDidFloorSelected())
        return;
    // Clears every floor button, then selects the tapped one, so exactly one floor is selected
    // after a pick.
    for (const auto& subview : floorScroller_->subviews())
        if (auto* button = dynamic_cast<Button*>(subview.get()))
            button->setSelected(false);
    tapped->setSelected(true);
    // The tag is the level, 1 being the bottom button.
    delegate->didFloorSelected(tapped->tag());
}

void MapButtons::zoomInTap(GestureRecognizer&)
{
    // The enabled check keeps a tap on a disabled button from reaching the delegate.
    if (!zoomInButton_->isEnabled())
        return;
    if (const auto delegate = delegate_.lock())
        delegate->didZoomIn();
}

void MapButtons::zoomOutTap(GestureRecognizer&)
{
    if (!zoomOutButton_->isEnabled())
        return;
    if (const auto delegate = delegate_.lock())
        delegate->didZoomOut();
}

// ---- Layout ----

void MapButtons::layoutSubviews()
{
    layoutButtonsRight();
    updateGradient();
}

void MapButtons::scrollViewDidScroll(ScrollView&)
{
    updateGradient();
}

void MapButtons::layoutButtonsRight()
{
    const Rect area = bounds();
    // w and h are the size of the inset area.
    const double w = area.width() - insets_.left - insets_.right;
    const double h = area.height() - insets_.top - insets_.bottom;
    const double gap = h > kGapMinimumAreaHeight ? kGapHeight : 0.0;
    // Never below zero: a view too low for the zoom buttons shows no selector at all.
    const double selectorHeight = std::max(0.0, std::min(floorCount_ * kButtonHeight, h - gap - kZoomButtonsHeight));
    // The right inset is taken off twice, so the column stands that much further in.
    const double x = w - insets_.right - kButtonWidth;
    // Example: bounds 320 x 480 with zero insets and 5 floors give a gap of 32 and a selector of
    // min(175, 378) = 175, so x = 287 and y = 240 − 277/2 = 101.5. Zoom-in then sits at 308.5 and
    // zoom-out ends at 378.5, which centres the column on 240.
    const double y = h * 0.5 + insets_.top - (gap + selectorHeight + kZoomButtonsHeight) * 0.5;

    floorScrollerMask_->setFrame({{x, y}, {kButtonWidth, selectorHeight}});
    floorScroller_->setFrame(floorScrollerMask_->bounds());
    // Scrolls only when the available height changes, so relayouts for other reasons keep the
    // user's scroll position. With content 175 high and a mask 140 high, the offset becomes 35.
    if (h != previousHeight_) {
        // The lowest floors are the ones shown after the space changed.
        floorScroller_->setContentOffset(
            {0, floorScroller_->contentSize().height - floorScrollerMask_->bounds().height()});
        previousHeight_ = h;
    }
    const Rect mask = floorScrollerMask_->frame();
    // Zoom-in sits one gap below the selector and zoom-out directly below it.
    zoomInButton_->setFrame({{x, mask.maxY() + gap}, {kButtonWidth, kButtonHeight}});
    zoomOutButton_->setFrame({{x, zoomInButton_->frame().maxY()}, {kButtonWidth, kButtonHeight}});
}

void MapButtons::layoutButtonsLeftAndRight()
{
    const Rect area = bounds();
    const double w = area.width() - insets_.left - insets_.right;
    const double h = area.height() - insets_.top - insets_.bottom;
    const double selectorHeight = std::max(0.0, std::min(floorCount_ * kButtonHeight, h));
    floorScrollerMask_->setFrame(
        {{insets_.left, insets_.top + (h - selectorHeight) * 0.5}, {kButtonWidth, selectorHeight}});
    floorScroller_->setFrame(floorScrollerMask_->bounds());
    // Unlike layoutButtonsRight, this uses no gap and leaves the scroll offset alone.
    const double x = w - insets_.right - kButtonWidth;
    // The zoom buttons meet at the vertical centre: zoom-in just above it, zoom-out just below.
    zoomInButton_->setFrame({{x, insets_.top + h * 0.5 - kButtonHeight}, {kButtonWidth, kButtonHeight}});
    zoomOutButton_->setFrame({{x, insets_.top + h * 0.5}, {kButtonWidth, kButtonHeight}});
}

void MapButtons::updateGradient()
{
    // Each call replaces the mask with a fresh gradient sized to the mask view; its stops run
    // clear, black, black, clear, so opacity ramps up over the top fade and down over the bottom
    // one.
    auto gradient = std::make_shared<GradientLayer>();
    gradient->setFrame(floorScrollerMask_->bounds());
    gradient->setColors({Color::clear(), Color::black(), Color::black(), Color::clear()});

    const ScrollView& scroller = *floorScroller_;
    const double offset = scroller.contentOffset().y;
    // Both lengths count content insets and are zero exactly at the scroll limits. Example:
    // content 175, bounds 140, offset 35 and no insets give 35 above and 0 below.
    const double above = std::max(offset + scroller.contentInset().top, 0.0);
    const double below = std::max(
        scroller.contentSize().height - scroller.bounds().height() - offset + scroller.contentInset().bottom, 0.0);
    const float top = fadeLength(above);
    const float bottom = fadeLength(below);
    // Stops are fractions of the mask height; the example above gives 0, 0.1, 1, 1, so only the
    // top fades.
    gradient->setLocations(std::vector<double> {0.0, top, float(1.0 - bottom), 1.0});
    floorScrollerMask_->layer()->setMask(std::move(gradient));
}

} // namespace plexa
