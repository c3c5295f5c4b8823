#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ActionGuard.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The transparent control layer the map view lays over the whole map: a vertical floor
// selector (one button per floor, highest level on top, in a small scroller whose ends
// fade out) and the zoom-in and zoom-out buttons below it, the column centred vertically
// near the right edge of the inset area. Only touches on a shown control are taken;
// every other touch passes to the views below. Floor picks and zoom taps go to the
// delegate. Main thread only.

namespace plexa {

// Every call is optional.
class MapButtonsDelegate {
public:
    virtual ~MapButtonsDelegate() = default;
    // A floor tap changes nothing unless the delegate says it handles floor picks.
    virtual bool respondsToDidFloorSelected() const { return false; }
    virtual void didFloorSelected(int32_t /*level*/) {}
    virtual void didZoomIn() {}
    virtual void didZoomOut() {}
};

class MapButtons : public View, public ScrollViewDelegate {
public:
    static constexpr double kButtonWidth = 33.0, kButtonHeight = 35.0;

    // Zoom buttons with their default images, and an empty floor selector (no floors,
    // hidden) until setFloorCount. Insets all zero until set.
    explicit MapButtons(const Rect& frame = {});
    ~MapButtons() override; // clears the scroller's delegate

    // Not owned; never called once gone.
    std::shared_ptr<MapButtonsDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<MapButtonsDelegate>& delegate);

    // Rebuilds the floor buttons for levels 1...count, level 1 selected, and lays out
    // again; the selector shows only for two floors or more. A negative count builds
    // none; counts above kMaxFloorCount are cut to it, so that a wrong count cannot make
    // the view allocate without bound.
    int32_t floorCount() const;
    void setFloorCount(int32_t count);
    // Relabels the floor buttons: labels[0] for level 1 (the bottom button), upwards.
    // A list whose size is not floorCount shows an "Error" alert and leaves the selector
    // without buttons until the next setFloorCount or a matching list.
    void customFloorNumbers(const std::vector<std::string>& labels);

    // Margins of the control area within the bounds; a value that is not finite is
    // refused.
    EdgeInsets insets() const;
    void setInsets(const EdgeInsets& insets);

    // Highest level first; tag and level agree.
    const std::vector<std::shared_ptr<Button>>& floorButtonArray() const;
    const std::shared_ptr<Button>& zoomInButton() const;
    const std::shared_ptr<Button>& zoomOutButton() const;
    const std::shared_ptr<ScrollView>& floorScroller() const;
    // Holds the scroller and carries the fading mask; hidden with fewer than two floors
    // or while floorButtonsHidden.
    const std::shared_ptr<View>& floorScrollerMask() const;

    bool zoomInButtonEnabled() const;
    void setZoomInButtonEnabled(bool enabled);
    bool zoomOutButtonEnabled() const;
    void setZoomOutButtonEnabled(bool enabled);
    bool zoomButtonsAreHidden() const;
    void setZoomButtonsHidden(bool hidden);
    bool floorButtonsHidden() const;
    void setFloorButtonsHidden(bool hidden);

    // Colours of the floor buttons for the states Normal, Highlighted and Selected;
    // other states are ignored when set and answer none. None restores the default:
    // green (140, 200, 64) for the normal background, the normal background at half
    // alpha for the selected one, white for the normal title, and for the others the
    // normal state's.
    std::optional<Color> floorSelectorBackgroundColorForState(unsigned state) const;
    void setFloorSelectorBackgroundColor(std::optional<Color> color, unsigned state);
    std::optional<Color> floorSelectorTextColorForState(unsigned state) const;
    void setFloorSelectorTextColor(std::optional<Color> color, unsigned state);

    // The zoom buttons' image for a state (the normal one where the state has none).
    // Setting none brings back the default image for Normal and Disabled and removes the
    // image of any other state.
    std::shared_ptr<Image> zoomInButtonImageForState(unsigned state) const;
    void setZoomInButtonImage(std::shared_ptr<Image> image, unsigned state);
    std::shared_ptr<Image> zoomOutButtonImageForState(unsigned state) const;
    void setZoomOutButtonImage(std::shared_ptr<Image> image, unsigned state);

    // A kButtonWidth x kButtonHeight image of one colour, at scale 1.
    static std::shared_ptr<Image> imageWithColor(const Color& color);

    // True only inside a control that is shown: the selector or a zoom button.
    bool pointInside(Point point, const Event* event) const override;
    void layoutSubviews() override; // layoutButtonsRight, then updateGradient
    void scrollViewDidScroll(ScrollView&) override; // updateGradient

    // The selector, a 32-point gap (none when the control area is 172 points high or
    // less) and the two zoom buttons, stacked and centred vertically in the control area,
    // right-aligned twice the right inset from the right edge. The selector is clipped to
    // the height the rest leaves and scrolled to its bottom whenever that height changes.
    void layoutButtonsRight();
    // The selector at the left inset and the zoom buttons at the right, all centred
    // vertically. Nothing calls it; kept for hosts that want that arrangement.
    void layoutButtonsLeftAndRight();
    // Fades the selector out over up to a tenth of its height at each end beyond which
    // more floors lie.
    void updateGradient();
    // Applies the held colours to every floor button.
    void updateFloorSelector();

    void floorSelectionTap(GestureRecognizer& recognizer);
    void zoomInTap(GestureRecognizer& recognizer);
    void zoomOutTap(GestureRecognizer& recognizer);

private:
    // Far more floors than any building has.
    static constexpr int32_t kMaxFloorCount = 1000;

    struct StateColors {
        std::optional<Color> normal;
        std::optional<Color> highlighted;
        std::optional<Color> selected;
        std::optional<Color>* forState(unsigned state);
        const std::optional<Color>* forState(unsigned state) const;
    };

    std::shared_ptr<Button> makeZoomButton();
    void initFloorScroller();
    void resetButtons();
    void initButtons();
    // Without labels, each button shows its level.
    void initButtonsWithFloorArray(const std::vector<std::string>* labels);
    void updateSelectorVisibility();
    static void setZoomImage(Button& button, std::shared_ptr<Image> image, unsigned state, const char* normalName,
        const char* disabledName);

    // The buttons that hold the recognisers may outlive this view.
    ActionGuard<MapButtons> actions_ {this};
    std::weak_ptr<MapButtonsDelegate> delegate_;
    int32_t floorCount_ = 0;
    EdgeInsets insets_;
    std::vector<std::shared_ptr<Button>> floorButtonArray_;
    std::shared_ptr<Button> zoomInButton_;
    std::shared_ptr<Button> zoomOutButton_;
    std::shared_ptr<ScrollView> floorScroller_;
    std::shared_ptr<View> floorScrollerMask_;
    double previousHeight_ = 0;
    StateColors backgroundColors_;
    StateColors textColors_;
    bool zoomButtonsAreHidden_ = false;
    bool floorButtonsHidden_ = false;
};

} // namespace plexa
