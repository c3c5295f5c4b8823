/*
 * Keeps each kind of content in a map from state flags to value and resolves the current state
 * through lookUp, falling back to Normal. Every setter ends in updateContent, which pushes the
 * resolved image, background, title and colour into the three child views and asks for layout and
 * display. Touch handling follows one touch through a weak pointer and sets highlighted from
 * whether that touch is inside. It reports through sendActionsForControlEvent. The child views are
 * inserted lazily from layoutSubviews.
 */
#include "Platform/UI/Button.h"

#include <algorithm>
#include <cmath>

namespace plexa {

namespace {

template <class Value>
const Value* lookUp(const std::map<unsigned, Value>& values, unsigned state)
{
    // Only an exact key matches: Highlighted|Selected (5) does not find an entry stored for
    // Highlighted (1) and goes straight to Normal (0).
    auto found = values.find(state);
    if (found == values.end())
        found = values.find(Button::Normal);
    // Null only when neither the state nor Normal has an entry.
    return found == values.end() ? nullptr : &found->second;
}

template <class Value>
void store(std::map<unsigned, Value>& values, unsigned state, Value value, bool remove)
{
    // Erasing only this state's key lets the Normal value, if any, show through lookUp.
    if (remove)
        values.erase(state);
    else
        values[state] = std::move(value);
}

} // namespace

Button::Button(const Rect& frame)
    : View(frame)
    , backgroundView_(std::make_shared<ImageView>())
    , imageView_(std::make_shared<ImageView>())
    , titleLabel_(std::make_shared<Label>())
{
    titleLabel_->setFont(Font::systemFontOfSize(15));
    titleLabel_->setTextAlignment(Label::TextAlignment::Center);
    updateContent();
}

unsigned Button::state() const
{
    // Normal is 0, so each false branch adds no bit; highlighted, enabled and selected gives 1 | 0
    // | 4 = 5.
    return (highlighted_ ? Highlighted : Normal) | (enabled_ ? Normal : Disabled) | (selected_ ? Selected : Normal);
}

void Button::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        // With the touch forgotten, later touchesMoved and touchesEnded find nothing to track, so
        // that touch never produces a TouchUpInside.
        tracking_.reset();
        highlighted_ = false;
    }
    updateContent();
}

void Button::setSelected(bool selected)
{
    selected_ = selected;
    updateContent();
}

void Button::setHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    updateContent();
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state)
{
    const bool remove = !image;
    store(images_, state, std::move(image), remove);
    updateContent();
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state)
{
    const bool remove = !image;
    store(backgroundImages_, state, std::move(image), remove);
    updateContent();
}

void Button::setTitle(std::string title, unsigned state)
{
    const bool remove = title.empty();
    store(titles_, state, std::move(title), remove);
    updateContent();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state)
{
    // For nullopt the placeholder Color {} is passed only to fill the argument; remove is true, so
    // it is never stored.
    store(titleColors_, state, color.value_or(Color {}), !color);
    updateContent();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const
{
    const auto* image = lookUp(images_, state);
    return image ? *image : nullptr;
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const
{
    const auto* image = lookUp(backgroundImages_, state);
    return image ? *image : nullptr;
}

std::string Button::titleForState(unsigned state) const
{
    const auto* title = lookUp(titles_, state);
    return title ? *title : std::string();
}

Color Button::titleColorForState(unsigned state) const
{
    const auto* color = lookUp(titleColors_, state);
    return color ? *color : Color::white();
}

void Button::updateContent()
{
    backgroundView_->setImage(currentBackgroundImage());
    imageView_->setImage(currentImage());
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    // A new title or image can change the sizes layoutSubviews computes, so layout is redone as
    // well as drawing.
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::addTarget(Action action, ControlEvent event)
{
    // Empty functions are dropped, so sendActionsForControlEvent never calls one.
    if (action)
        actions_.emplace_back(event, std::move(action));
}

void Button::addTouchUpInsideAction(Action action)
{
    addTarget(std::move(action), ControlEvent::TouchUpInside);
}

void Button::sendActionsForControlEvent(ControlEvent event)
{
    // An action may drop the last reference to the button or add more actions.
    const auto self = weak_from_this().lock();
    // Iterating a copy keeps the loop valid when an action calls addTarget; actions added
    // meanwhile first run on a later event.
    const auto actions = actions_;
    for (const auto& [on, action] : actions)
        if (on == event)
            action(*this);
}

Size Button::sizeThatFits(Size) const
{
    Size content;
    if (const auto image = currentImage())
        content = image->size();
    if (!titleLabel_->text().empty()) {
        const Size title = titleLabel_->sizeThatFits({});
        // Image and title sit side by side: widths add, heights take the larger. A 20×20 image
        // with a 60×18 title gives 80×20.
        content = {content.width + title.width, std::max(content.height, title.height)};
    }
    if (const auto background = currentBackgroundImage())
        content = {std::max(content.width, background->size().width), std::max(content.height, background->size().height)};
    return content;
}

void Button::attachContentViews()
{
    // weak_from_this is expired while no shared pointer owns the button, as during construction.
    // Insertion is then tried again on the next layout, and the flag makes it happen at most once.
    if (contentViewsAttached_ || weak_from_this().expired())
        return;
    contentViewsAttached_ = true;
    // Indices 0 to 2 put the background lowest, then the image, then the title, all under subviews
    // added earlier.
    insertSubview(backgroundView_, 0);
    insertSubview(imageView_, 1);
    insertSubview(titleLabel_, 2);
}

void Button::layoutSubviews()
{
    attachContentViews();
    const Rect b = bounds();
    backgroundView_->setFrame(b);
    // The image shrinks to the bounds if it must; the title takes what width is left.
    Size imageSize;
    if (const auto image = currentImage())
        imageSize = {std::min(image->size().width, b.width()), std::min(image->size().height, b.height())};
    Size titleSize;
    if (!titleLabel_->text().empty()) {
        titleSize = titleLabel_->sizeThatFits({});
        // The title gets the width left after the image, never below 0. In bounds 100 wide, a
        // 30-wide image and a title wanting 90 leave the title 70.
        titleSize = {std::clamp(b.width() - imageSize.width, 0.0, titleSize.width), std::min(titleSize.height, b.height())};
    }
    // On whole points, so that images and text stay sharp.
    const double left = std::round(b.midX() - (imageSize.width + titleSize.width) / 2);
    imageView_->setFrame({{left, std::round(b.midY() - imageSize.height / 2)}, imageSize});
    titleLabel_->setFrame({{left + imageSize.width, std::round(b.midY() - titleSize.height / 2)}, titleSize});
}

std::shared_ptr<View> Button::hitTest(Point point, const Event* event)
{
    return enabled_ ? View::hitTest(point, event) : nullptr;
}

std::shared_ptr<Touch> Button::trackedTouch(const TouchSet& touches) const
{
    const auto tracked = tracking_.lock();
    // The touch must still exist and also be among this event's touches.
    const bool found = tracked && std::find(touches.begin(), touches.end(), tracked) != touches.end();
    return found ? tracked : nullptr;
}

bool Button::isInside(const Touch& touch) const
{
    return pointInside(touch.locationInView(this), nullptr);
}

// The button keeps the touches it tracks: they are not passed on to the superview.
void Button::touchesBegan(const TouchSet& touches, const Event&)
{
    // Only one touch is tracked at a time: further fingers are ignored while the first is down,
    // and of several beginning together only the first in the set is taken.
    if (!enabled_ || touches.empty() || tracking_.lock())
        return;
    tracking_ = touches.front();
    setHighlighted(true);
    sendActionsForControlEvent(ControlEvent::TouchDown);
}

void Button::touchesMoved(const TouchSet& touches, const Event&)
{
    if (const auto touch = trackedTouch(touches))
        setHighlighted(isInside(*touch));
}

void Button::touchesEnded(const TouchSet& touches, const Event&)
{
    const auto touch = trackedTouch(touches);
    if (!touch)
        return;
    // Cleared before the actions run, so an action that re-enters touch handling finds no touch to
    // handle a second time.
    tracking_.reset();
    // Read before any action runs, from where the finger lifted.
    const bool inside = isInside(*touch);
    setHighlighted(false);
    sendActionsForControlEvent(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Button::touchesCancelled(const TouchSet& touches, const Event&)
{
    if (!trackedTouch(touches))
        return;
    tracking_.reset();
    setHighlighted(false);
    sendActionsForControlEvent(ControlEvent::TouchCancel);
}

} // namespace plexa
