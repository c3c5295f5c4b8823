#pragma once

#include "Overlays/CalloutOverlay.h"

#include <string>

// Pins whose callout lists options (a pin's products, say), with check boxes when the
// options are checkable. A subclass says what the options are and hears the ticks.

namespace plexa {

class CalloutOptionOverlay : public CalloutOverlay {
public:
    bool optionsCheckable() const { return optionsCheckable_; }
    void setOptionsCheckable(bool checkable) { optionsCheckable_ = checkable; }

    virtual size_t optionCountForItem(const std::shared_ptr<OverlayItem>& item);
    // The name of the item's product at `index`, each word capitalised.
    virtual std::string optionTextAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item);
    virtual bool isOptionCheckedAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item);
    virtual void checkedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item);
    virtual void uncheckedOptionAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item);

    // From the callout: passed on with the selected item.
    void checkedOptionAtIndex(size_t index) override;
    void uncheckedOptionAtIndex(size_t index) override;
    std::shared_ptr<CalloutView> calloutViewForItem(const std::shared_ptr<OverlayItem>& item) override;

    // Every word with its first letter upper case and the rest lower case (ASCII).
    static std::string capitalized(const std::string& text);
    // The title up to the first "near" in any case, the blank before it kept.
    static std::string titleBeforeNear(const std::string& title);

private:
    bool optionsCheckable_ = true;
};

} // namespace plexa
