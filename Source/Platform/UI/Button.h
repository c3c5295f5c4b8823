#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A control that runs actions when tapped. What it shows (an image, a background image
// stretched over the bounds, a title and its colour) is set per state; a state without
// a value of its own shows the normal state's, as on the platform. The image and the
// title are centred together, the image on the left. A finger that goes down on the
// button highlights it while it stays inside; lifting it inside is a tap. A disabled
// button takes no touches: they go to the views behind it.

namespace plexa {

class Button : public View {
public:
    // Bit flags, numbered as the platform numbers its control states.
    enum State : unsigned {
        Normal = 0,
        Highlighted = 1 << 0,
        Disabled = 1 << 1,
        Selected = 1 << 2,
    };
    enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel };
    using Action = std::function<void(Button&)>;

    explicit Button(const Rect& frame = {});

    // The flags that hold now.
    unsigned state() const;
    bool isEnabled() const { return enabled_; }
    // Disabling a button also ends a touch it is tracking, without a tap.
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Null, an empty title or nullopt removes the state's own value.
    void setImage(std::shared_ptr<Image> image, unsigned state = Normal);
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = Normal);
    void setTitle(std::string title, unsigned state = Normal);
    void setTitleColor(std::optional<Color> color, unsigned state = Normal);
    // The state's value, else the normal state's: null, "" or white (the platform's
    // title colour for plain buttons) when neither has one.
    std::shared_ptr<Image> imageForState(unsigned state) const;
    std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
    std::string titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
    std::string currentTitle() const { return titleForState(state()); }
    Color currentTitleColor() const { return titleColorForState(state()); }

    // The views that show the image and the title, to set their content mode, font and
    // the like; the button sets their image, text and colour.
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

    // Runs `action` on every `event` from now on, in the order added.
    void addTarget(Action action, ControlEvent event);
    void addTouchUpInsideAction(Action action);
    // Runs the actions for `event` as a touch would.
    void sendActionsForControlEvent(ControlEvent event);

    // Fits the image and the title side by side, and at least the background image.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(Point point, const Event* event) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    std::shared_ptr<Touch> trackedTouch(const TouchSet& touches) const;
    bool isInside(const Touch& touch) const;
    // Shows the current state's image, background and title.
    void updateContent();
    // Puts the image and title views in the tree, below any the host added. Only once
    // the button is owned by a shared pointer, which its subviews need as superview.
    void attachContentViews();

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    std::map<unsigned, std::shared_ptr<Image>> images_;
    std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::shared_ptr<ImageView> backgroundView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::pair<ControlEvent, Action>> actions_;
    std::weak_ptr<Touch> tracking_;
    bool contentViewsAttached_ = false;
};

} // namespace plexa
