/*
 * Builds a pin's callout as a title plus one line per option, with check boxes when
 * `optionsCheckable_` is set. `calloutViewForItem` asks the virtual count, text and checked hooks
 * for each index in turn and hands the results to the matching `CalloutView` factory. The base
 * count is zero, so until a subclass overrides it the callout shows the title alone. Ticks come
 * back from the callout carrying only an index; they are forwarded with the currently selected
 * item.
 */
#include "Overlays/CalloutOptionOverlay.h"

#include "Overlays/ProductOverlayItem.h"

#include <algorithm>
#include <cctype>

namespace plexa {

size_t CalloutOptionOverlay::optionCountForItem(const std::shared_ptr<OverlayItem>&)
{
    return 0;
}

std::string CalloutOptionOverlay::optionTextAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    // Only `ProductOverlayItem`s have option text. An index past the end, or a null product slot,
    // gives an empty line rather than failing.
    const auto* pin = dynamic_cast<const ProductOverlayItem*>(item.get());
    if (!pin || index >= pin->products().size() || !pin->products()[index])
        return {};
    return capitalized(pin->products()[index]->name());
}

bool CalloutOptionOverlay::isOptionCheckedAtIndex(size_t, const std::shared_ptr<OverlayItem>&)
{
    return false;
}

void CalloutOptionOverlay::checkedOptionAtIndex(size_t, const std::shared_ptr<OverlayItem>&) {}

void CalloutOptionOverlay::uncheckedOptionAtIndex(size_t, const std::shared_ptr<OverlayItem>&) {}

void CalloutOptionOverlay::checkedOptionAtIndex(size_t index)
{
    // The callout reports an index alone, so the item is taken to be the one currently selected.
    checkedOptionAtIndex(index, selectedItem());
}

void CalloutOptionOverlay::uncheckedOptionAtIndex(size_t index)
{
    uncheckedOptionAtIndex(index, selectedItem());
}

std::shared_ptr<CalloutView> CalloutOptionOverlay::calloutViewForItem(const std::shared_ptr<OverlayItem>& item)
{
    const size_t count = optionCountForItem(item);
    std::vector<std::string> texts;
    std::vector<size_t> marks;
    for (size_t i = 0; i < count; ++i) {
        texts.push_back(optionTextAtIndex(i, item));
        // `marks` collects only the checked indexes, for example {0, 2} out of three options. It
        // stays empty when the options are not checkable.
        if (optionsCheckable_ && isOptionCheckedAtIndex(i, item))
            marks.push_back(i);
    }
    // "Cafe Near Exit 2" becomes the title "Cafe ". A null item gives an empty title.
    const std::string title = titleBeforeNear(item ? item->title() : std::string());
    if (optionsCheckable_)
        return CalloutView::calloutViewWithTitleOptionsCheckedIndexes(
            title, !showChevronInCallout(), texts, marks, selfAsCalloutDelegate(), isCalloutFullyClickable());
    return CalloutView::calloutViewWithTitleOptions(
        title, !showChevronInCallout(), texts, selfAsCalloutDelegate(), isCalloutFullyClickable());
}

std::string CalloutOptionOverlay::capitalized(const std::string& text)
{
    std::string result = text;
    bool wordStart = true;
    // Each byte is cast to unsigned char before the `<cctype>` calls, which keeps bytes above 127
    // in range. A run of blanks is kept as it is, and the letter after each blank starts a word,
    // so "dark  ROAST" becomes "Dark  Roast".
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isspace(byte)) {
            wordStart = true;
            continue;
        }
        c = char(wordStart ? std::toupper(byte) : std::tolower(byte));
        wordStart = false;
    }
    return result;
}

std::string CalloutOptionOverlay::titleBeforeNear(const std::string& title)
{
    std::string lower = title;
    // The search runs on a lowered copy, so that "Near" and "NEAR" match too. The cut is then
    // taken from the original so the title keeps its case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    const size_t near = lower.find("near");
    return near == std::string::npos ? title : title.substr(0, near);
}

} // namespace plexa
