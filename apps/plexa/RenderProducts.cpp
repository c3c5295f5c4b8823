/*
 * Answers the callout and information-bar questions for product pins, and reads sponsored pins
 * from an ads JSON file. Every answer starts from productsOf, which yields a pin's product list
 * only when the overlay item is a ProductOverlayItem. Any other item gets an empty or zero answer,
 * or its own title when a title is asked for. The section title comes from matching the item's map
 * location against each product's sections. readAdsFile turns each ad entry into a sponsored pin
 * placed by a section of its own, with image paths resolved against the ads file's folder.
 */
#include "RenderProducts.h"

#include "Platform/Graphics/Image.h"
#include "Platform/UI/TableViewCell.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace plexa::tool {

namespace {

const ProductOverlayItem::Products* productsOf(const OverlayItem& item)
{
    // dynamic_cast gives null for any other overlay kind. The returned pointer points into the
    // pin, so it stays usable only while the item lives.
    const auto* pin = dynamic_cast<const ProductOverlayItem*>(&item);
    return pin ? &pin->products() : nullptr;
}

// The title of the product's section that the pin stands at.
std::string sectionTitle(const OverlayItem& item)
{
    const auto* products = productsOf(item);
    // Items that carry no products keep their own title.
    if (!products)
        return item.title();
    // The first match wins. Products are searched in order, and within each its sections, for one
    // at the item's map location with a non-empty title. If none is found the result is an empty
    // string, not the item's title.
    for (const auto& product : *products)
        for (const auto& section : product->sections())
            if (section->maplocation() == item.maplocation() && !section->title().empty())
                return section->title();
    return {};
}

} // namespace

std::optional<std::string> RenderProducts::titleForItem(const std::shared_ptr<OverlayItem>& item)
{
    // A null item gives no answer at all, which is distinct from an empty title.
    return item ? std::optional(sectionTitle(*item)) : std::nullopt;
}

std::optional<bool> RenderProducts::optionCheckedStateAtIndex(size_t index, const std::shared_ptr<OverlayItem>& item)
{
    const auto* products = item ? productsOf(*item) : nullptr;
    // Out-of-range indexes and non-product items give false rather than no answer; e.g. index 3 on
    // a pin with 2 products reads as unchecked.
    return products && index < products->size() && (*products)[index]->checked();
}

std::optional<std::string> RenderProducts::keywordForItem(InformationBar&, OverlayItem& item)
{
    const auto* products = productsOf(item);
    // A non-product item reads "0 products", and exactly one product reads "1 product".
    const size_t count = products ? products->size() : 0;
    return std::to_string(count) + (count == 1 ? " product" : " products");
}

std::optional<std::string> RenderProducts::locationForItem(InformationBar&, OverlayItem& item)
{
    return sectionTitle(item);
}

int RenderProducts::numberOfRowsForItem(InformationBar&, OverlayItem& item)
{
    const auto* products = productsOf(item);
    return products ? int(products->size()) : 0;
}

std::shared_ptr<TableViewCell> RenderProducts::cellForRowAtIndex(InformationBar&, int index, OverlayItem& item)
{
    auto cell = std::make_shared<TableViewCell>();
    const auto* products = productsOf(item);
    // A bad row index still gets a cell, just with no text, so the bar is never handed null.
    if (products && index >= 0 && size_t(index) < products->size())
        cell->textLabel()->setText((*products)[size_t(index)]->name());
    return cell;
}

std::vector<std::shared_ptr<FMSponsoredPin>> readAdsFile(const std::string& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return {};
    }
    // Parsing runs without exceptions: malformed JSON comes back as a discarded value and is
    // reported through error instead of being thrown.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("ads") || !json["ads"].is_array()) {
        error = file + " is not an ads file ({\"ads\": [...]})";
        return {};
    }
    // Image names in the file are relative to this folder. For a bare file name the parent path is
    // empty, so images resolve against the working directory.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A missing or non-string field reads as an empty string.
    const auto text = [](const nlohmann::json& object, const char* name) {
        const auto found = object.find(name);
        return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    const auto image = [&](const nlohmann::json& object, const char* name) -> std::shared_ptr<Image> {
        const std::string path = text(object, name);
        // An absent image field gives no image, instead of trying to load the folder itself.
        return path.empty() ? nullptr : Image::imageWithContentsOfFile((folder / path).string());
    };
    std::vector<std::shared_ptr<FMSponsoredPin>> ads;
    for (const auto& entry : json["ads"]) {
        // One bad entry rejects the whole file: ads already built are dropped and an empty list is
        // returned.
        if (!entry.is_object() || !entry.contains("maplocation") || !entry["maplocation"].is_number_integer()) {
            error = file + ": every ad needs an integer \"maplocation\"";
            return {};
        }
        auto ad = std::make_shared<FMSponsoredPin>();
        // Each ad gets a fresh section of its own that carries only its map location.
        auto section = std::make_shared<FMSection>(0, 0);
        section->setMaplocation(entry["maplocation"].get<int64_t>());
        ad->setSection(section);
        ad->setName(text(entry, "name"));
        ad->setUrl(text(entry, "url"));
        const auto coupon = entry.find("coupon");
        // Coupon is true only for a literal JSON true; a string or a number reads as false.
        ad->setCoupon(coupon != entry.end() && coupon->is_boolean() && coupon->get<bool>());
        ad->setCalloutImage(image(entry, "image"));
        ad->setPinCircleImage(image(entry, "circle"));
        FMSponsoredPin::Products featured;
        if (const auto products = entry.find("products"); products != entry.end() && products->is_array())
            for (const auto& product : *products) {
                // Malformed product entries are skipped, unlike malformed ads, which fail the
                // file.
                if (!product.is_object())
                    continue;
                const auto id = product.find("id");
                auto item = std::make_shared<FMFeaturedProduct>(
                    id != product.end() && id->is_number_integer() ? id->get<int64_t>() : 0, text(product, "name"));
                item->setBrandName(text(product, "brand"));
                featured.push_back(std::move(item));
            }
        ad->setProducts(std::move(featured));
        ads.push_back(std::move(ad));
    }
    return ads;
}

} // namespace plexa::tool
