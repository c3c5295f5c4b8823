#pragma once

#include "Overlays/OverlayItem.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The panel docked at the bottom of a map that stands in for callouts: a header of
// InformationBarHeaderHeight points with the selected item's location, a keyword and an
// instruction line, over a table of rows for the item that the user reveals by dragging
// the header up (or tapping it) and hides by dragging or tapping it down again.
//
// The bar is as large as the view it is shown in. Closed, only its header shows, at the
// bottom of that view; opened, it covers the view. Slides and show/hide are view
// animations on the main loop's clock: the frame takes its target at once, the opened
// state and the delegate's "did" events follow when the duration has passed. A slide
// that a later slide, show or hide overtakes before its end counts as not finished: it
// changes no state and sends no "did" event, so the state always matches the last move.
//
// The content comes from the data source, the events go to the delegate; neither is
// owned. Main thread only. Make bars with std::make_shared: animations find the bar
// again through a weak reference, so a bar that goes first ends them quietly.

namespace plexa {

inline constexpr double InformationBarHeaderHeight = 85.0;

class InformationBar;

// Optional operations answer nullopt by default ("not implemented"): the bar then uses
// false for fixed and no text.
class InformationBarDataSource {
public:
    virtual ~InformationBarDataSource() = default;
    // While true the bar ignores drags and taps.
    virtual std::optional<bool> fixedForItem(InformationBar&, OverlayItem&) { return std::nullopt; }
    virtual std::optional<std::string> keywordForItem(InformationBar&, OverlayItem&) { return std::nullopt; }
    // The instruction line of the closed bar; "Slide up for items in this section" when none.
    virtual std::optional<std::string> collapsedInstructionsForItem(InformationBar&, OverlayItem&) { return std::nullopt; }
    // The instruction line of the open bar; "Slide down to close" when none.
    virtual std::optional<std::string> expandedInstructionsForItem(InformationBar&, OverlayItem&) { return std::nullopt; }
    virtual std::optional<std::string> locationForItem(InformationBar&, OverlayItem&) { return std::nullopt; }
    // The rows of the table for the item shown. Negative counts give no rows.
    virtual int numberOfRowsForItem(InformationBar&, OverlayItem&) = 0;
    // The cell of a row (from 0); a null cell leaves the row empty.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndex(InformationBar&, int index, OverlayItem&) = 0;
};

// Every operation is optional.
class InformationBarDelegate {
public:
    virtual ~InformationBarDelegate() = default;
    // A touch began on the closed bar.
    virtual void informationBarWillShowTable(InformationBar&) {}
    // A slide up that started from the closed bar finished.
    virtual void informationBarDidShowTable(InformationBar&) {}
    // A touch began on the open bar, or hide() was called on it.
    virtual void informationBarWillHideTable(InformationBar&) {}
    // A slide down or a hide that started from the open bar finished.
    virtual void informationBarDidHideTable(InformationBar&) {}
    // The height of a row; 44 when nullopt.
    virtual std::optional<double> heightForRowAtIndex(InformationBar&, int /*index*/, OverlayItem&) { return std::nullopt; }
    // A row was tapped; the bar's onTapInformatinoBarItem handler runs after this.
    virtual void didSelectRowAtIndex(InformationBar&, int /*index*/, OverlayItem&) {}
};

class InformationBar : public View, private TableViewDataSource, private TableViewDelegate {
public:
    explicit InformationBar(const Rect& frame = {});
    ~InformationBar() override;

    // Both held weakly: a data source or delegate that goes is simply no longer asked.
    std::shared_ptr<InformationBarDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<InformationBarDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<InformationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<InformationBarDelegate>& delegate) { delegate_ = delegate; }
    // Runs after a row was selected and the delegate heard of it.
    void setOnTapInformatinoBarItem(std::function<void()> handler) { onTapInformatinoBarItem_ = std::move(handler); }

    // The item shown; null when none.
    const std::shared_ptr<OverlayItem>& currentItem() const { return currentItem_; }
    bool fixed() const { return fixed_; }
    // True from the end of a slide up until the end of the next slide down or hide.
    bool isOpened() const { return opened_; }

    const std::shared_ptr<TableView>& table() const { return table_; }
    const std::shared_ptr<Label>& locationLabel() const { return locationLabel_; }
    const std::shared_ptr<Label>& keywordLabel() const { return keywordLabel_; }
    const std::shared_ptr<Label>& instructionsLabel() const { return instructionsLabel_; }
    const std::shared_ptr<View>& line() const { return line_; }

    // Slides the bar in from below `view` (W × H) to its header position over 0.2 s and
    // puts it into `view`, in front, when that ends. The bar counts as closed at once.
    void showInView(const std::shared_ptr<View>& view);
    // Drops the current item and slides the bar out of view over 0.2 s.
    void hide();
    // Shows `item`, with what the data source says about it; without a data source or
    // an item the bar is cleared. The table reloads either way.
    void reloadDataForItem(const std::shared_ptr<OverlayItem>& item);
    // No longer fixed; keyword, location and instruction texts dropped; table reloaded.
    // The current item stays.
    void clear();
    // Opens the bar fully (ease-out, no delay). A duration that is negative or not
    // finite counts as 0.
    void slideUp(double duration);
    // Closes the bar to its header (ease-out, no delay). Durations as for slideUp.
    void slideDown(double duration);
    // A bar without a background colour becomes white.
    void setupColor();

    // A recycled cell from the table's pool; null when none waits.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // ---- Appearance ----
    // The keyword's text colour.
    Color textColor() const { return keywordLabel_->textColor(); }
    void setTextColor(const Color& color) { keywordLabel_->setTextColor(color); }
    void setLocationColor(const Color& color) { locationLabel_->setTextColor(color); }
    void setLocationLabelBackgroundColor(std::optional<Color> color) { locationLabel_->setBackgroundColor(color); }
    void setInstructionLabelColor(const Color& color) { instructionsLabel_->setTextColor(color); }
    // Shown until the next slide, show or reload puts an instruction text there.
    void setInstructionLabelText(std::string text) { instructionsLabel_->setText(std::move(text)); }
    void setKeyWordLabelText(std::string text) { keywordLabel_->setText(std::move(text)); }
    void hideInstructionLabel(bool hide) { instructionsLabel_->setHidden(hide); }
    void hideInstructionLine(bool hide) { line_->setHidden(hide); }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    // Where the bar is, or is heading: the layout keeps it there.
    enum class Placement { OutOfView, Closed, Opened };

    // The bar serves its own table.
    int numberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

    // The instruction text for the open or the closed bar.
    std::string instructionsText(bool open) const;
    // The height of the view the bar is in (its own height outside one).
    double containerHeight() const;
    // Runs `changes` as an animation over `duration`; `done` gets whether it finished,
    // that is, whether no later animation overtook it.
    void animate(double duration, const std::function<void()>& changes, std::function<void(InformationBar&, bool)> done);
    void slide(bool up, double duration);
    // The touch the bar follows, when `touches` hold it.
    std::shared_ptr<Touch> trackedTouch(const TouchSet& touches) const;

    std::shared_ptr<Label> locationLabel_;
    std::shared_ptr<Label> keywordLabel_;
    std::shared_ptr<Label> instructionsLabel_;
    std::shared_ptr<View> line_;
    std::shared_ptr<TableView> table_;

    std::shared_ptr<OverlayItem> currentItem_;
    bool fixed_ = false;
    std::string collapsedInstructions_;
    std::string expandedInstructions_;
    std::weak_ptr<InformationBarDataSource> dataSource_;
    std::weak_ptr<InformationBarDelegate> delegate_;
    std::function<void()> onTapInformatinoBarItem_;

    bool opened_ = false;
    Placement placement_ = Placement::OutOfView;
    uint64_t animation_ = 0; // the latest animation's number
    // One finger drags the bar at a time, as on a view without multiple touch.
    std::weak_ptr<Touch> touch_;
    bool slided_ = false;
    double startY_ = 0;
    double velocity_ = 0;
};

} // namespace plexa
