#pragma once

#include "MapController/ICalloutView.h"
#include "Platform/Geometry.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Layers/Layer.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The dark, rounded speech bubble a callout overlay shows above a selected pin: a title,
// then a message line or up to three option lines (with check boxes if asked for) and a
// line naming how many more there are, and a chevron button unless it is hidden.
//
// The view's centre is the anchor: the overlay sets it to the pin's position. The bubble
// fills the top b points of the view (b: the content's bottom plus 10), the arrow hangs
// right below it, centred, its tip 35.4 points above the centre, where a pin's head is
// drawn; the view is 2 × (arrow height + b + 35) high so that the centre falls there.
//
// Only the chevron button and the check boxes take touches; every other touch on the
// callout goes to the views below it (the map). Built once by the static factories;
// afterwards only the check boxes' selected states change. Main thread only.

namespace plexa {

// What the callout reports; every call is optional. The callout holds its delegate
// weakly and says nothing once the delegate is gone.
class CalloutViewDelegate {
public:
    virtual ~CalloutViewDelegate() = default;
    virtual void chevronClicked() {}
    virtual void checkedOptionAtIndex(size_t /*index*/) {}
    virtual void uncheckedOptionAtIndex(size_t /*index*/) {}
};

class CalloutView : public View, public ICalloutView {
public:
    static constexpr const char* kFontName = "Arial-BoldMT";
    // Lines of text never get wider than this (less the chevron, when there is one).
    static constexpr double kMaxContentWidth = 290;
    // From the bubble's bottom edge (the arrow's top) down to the anchor, less the arrow.
    static constexpr double kAnchorDistance = 35;

    // Title only.
    static std::shared_ptr<CalloutView> calloutViewWithTitle(const std::string& title, bool chevronHidden,
        const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable);
    // Title and a message line (an empty message: none).
    static std::shared_ptr<CalloutView> calloutViewWithTitleMessage(const std::string& title, bool chevronHidden,
        const std::string& message, const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable);
    // Title and option lines without check boxes.
    static std::shared_ptr<CalloutView> calloutViewWithTitleOptions(const std::string& title, bool chevronHidden,
        const std::vector<std::string>& options, const std::shared_ptr<CalloutViewDelegate>& delegate,
        bool fullyClickable);
    // Title and option lines with check boxes, those in checkedIndexes ticked (indexes of
    // options not shown are ignored).
    static std::shared_ptr<CalloutView> calloutViewWithTitleOptionsCheckedIndexes(const std::string& title,
        bool chevronHidden, const std::vector<std::string>& options, const std::vector<size_t>& checkedIndexes,
        const std::shared_ptr<CalloutViewDelegate>& delegate, bool fullyClickable);

    // Never null; an empty title gives a label of width 0.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    // Null without a message.
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
    // The option lines, then the "...and %d others" line when options were left out.
    const std::vector<std::shared_ptr<Label>>& labels() const { return labels_; }
    // One per option line when check boxes are shown, tagged with the option's index.
    const std::vector<std::shared_ptr<Button>>& checkboxes() const { return checkboxes_; }
    // Null when the chevron is hidden.
    const std::shared_ptr<Button>& disclosureButton() const { return disclosureButton_; }
    // The arrow under the bubble; null until addArrow.
    const std::shared_ptr<ImageView>& arrowView() const { return arrowView_; }
    bool fullyClickable() const { return fullyClickable_; }
    bool rotatable() const override { return rotatable_; }
    bool scalable() const override { return true; }
    std::shared_ptr<CalloutViewDelegate> delegate() const { return delegate_.lock(); }
    Point centerShiftPoint() const { return {}; }

    // ---- Building blocks ----
    // A white, one-line label in kFontName at `fontSize`, at `origin`, as wide as the
    // text measures within maxSize (cut with "…" at the end when longer) and as high as
    // maxSize.
    static std::shared_ptr<Label> calloutLabelWithOrigin(Point origin, Size maxSize, const std::string& title,
        double fontSize = 12);
    // A 30 × 30 check box at `origin`, ticked while selected.
    static std::shared_ptr<Button> calloutCheckbuttonWithOrigin(Point origin);
    // Makes the chevron button, of the chevron image's size, calling chevronClicked on a
    // tap. Replaces any earlier one.
    void addChevron();
    // Sizes the view and places the bubble and the chevron around content at most
    // `width` wide (the widest line, check box included).
    void adjustCalloutForMaxLabelWidth(double width);
    // Hangs the arrow under the bubble, centred on the anchor. Replaces any earlier one.
    void addArrow();
    // Flips the box and tells the delegate which option (the box's tag) it now ticks or
    // clears.
    void onCheckbutton(Button& button);
    void chevronClicked(Button& button);
    // True on the chevron button and the check boxes only.
    bool pointInside(Point point, const Event* event) const override;

protected:
    CalloutView();

    // Resource images by file name, at the screen's scale; null when missing.
    static std::shared_ptr<Image> resourceImage(const std::string& fileName);
    // "...and %d others" for `count` left-out entries.
    static std::string othersText(size_t count);
    // The arrow image's height, 0 without the image.
    static double arrowHeight();

    void setDelegate(const std::shared_ptr<CalloutViewDelegate>& delegate) { delegate_ = delegate; }
    void setFullyClickable(bool fullyClickable) { fullyClickable_ = fullyClickable; }
    void setRotatable(bool rotatable) { rotatable_ = rotatable; }
    // Frames the view around a bubble of `bubble` size (width W, height b), places the
    // chevron in it and puts the bubble's layers below all content.
    void layOutBubble(Size bubble);
    // The arrow, moved `dx` to the side of the anchor.
    void placeArrow(double dx);

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Label>> labels_;

private:
    void buildWithMessage(const std::string& title, bool chevronHidden, const std::string& message);
    void buildWithOptions(const std::string& title, bool chevronHidden, bool checkersHidden,
        const std::vector<std::string>& options, const std::vector<size_t>& checkedIndexes);
    // The width lines may take: kMaxContentWidth, less the chevron when shown (which it
    // adds first).
    double availableWidth(bool chevronHidden);
    void placeChevron(Size bubble);

    std::vector<std::shared_ptr<Button>> checkboxes_;
    std::shared_ptr<Button> disclosureButton_;
    // The chevron of a fully clickable button: the platform's button centres its image,
    // while this one keeps it at the right end of the band.
    std::shared_ptr<ImageView> chevronImageView_;
    std::shared_ptr<ImageView> arrowView_;
    std::shared_ptr<Layer> bubbleLayer_;
    std::shared_ptr<Layer> shineLayer_;
    bool fullyClickable_ = false;
    bool rotatable_ = false;
    std::weak_ptr<CalloutViewDelegate> delegate_;
};

} // namespace plexa
