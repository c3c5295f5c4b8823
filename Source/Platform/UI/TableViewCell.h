#pragma once

#include "Platform/UI/ImageView.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/View.h"

#include <memory>
#include <string>

// A row of a table view: an image on the left, a title and an optional detail text (to
// the right of the title, or below it), and an accessory view at the right edge; or
// whatever the host puts in the content view. Selected and highlighted rows show the
// selected background behind the content. Cells with a reuse identifier go back to
// their table's pool when their row scrolls out or the table reloads, and come out
// again through dequeueReusableCellWithIdentifier.
//
// The cell lays its views out when its table places it; a host that changes their
// text afterwards calls setNeedsLayout.

namespace plexa {

class TableViewCell : public View {
public:
    enum class Style {
        Default,  // no detail text shown
        Value1,   // the detail text right-aligned on the same line
        Subtitle, // the detail text below the title
    };
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // The views of the cell, for the host to fill in. Subviews the host adds go in the
    // content view.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    // Shown at its own size at the right edge, centred vertically.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // While a finger is down on the row.
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    // Light grey unless the host changes it.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }

    // Called as the table hands the cell out again: it is no longer selected or
    // highlighted. Subclasses reset their own state and call this.
    virtual void prepareForReuse();

    void layoutSubviews() override;

private:
    void updateSelectionBackground();
    // Puts the cell's own views in the tree, once the cell is owned by a shared pointer
    // (its subviews need one as their superview).
    void attachViews();

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<View> accessoryView_;
    bool selected_ = false;
    bool highlighted_ = false;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
};

} // namespace plexa
