/*
 * Builds a fake product search answer from JSON synonym records and turns it into FakeProductInfo
 * objects. productsInfoFor calls, in order, searchProductsForSynonyms, which wraps generated items
 * with the store, then parseLocatedSynonymsWithProducts, then addCouponsToProducts. Malformed
 * input degrades: missing or mistyped fields read as "" or 0, and records without a products array
 * are skipped.
 */
#include "Services/FakeUPCsAndCouponsProvider.h"

#include <cmath>
#include <cstdint>

namespace plexa {

namespace {

// Gives "" when the record is not an object, lacks the key, or holds a non-string there.
std::string text(const nlohmann::json& record, const char* key)
{
    const auto found = record.is_object() ? record.find(key) : record.end();
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int64_t number(const nlohmann::json& record, const char* key)
{
    const auto found = record.is_object() ? record.find(key) : record.end();
    if (found == record.end())
        return 0;
    // A present value that is not a whole number in range also reads as 0.
    return FakeUPCsAndCouponsProvider::wholeNumber(*found).value_or(0);
}

} // namespace

std::optional<int64_t> FakeUPCsAndCouponsProvider::wholeNumber(const nlohmann::json& value)
{
    if (value.is_number_integer()) {
        // Unsigned values beyond the signed range would wrap.
        if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(INT64_MAX))
            return std::nullopt;
        return value.get<int64_t>();
    }
    if (!value.is_number_float())
        return std::nullopt;
    // Writers that keep every number as a double send 5 as 5.0.
    const double d = value.get<double>();
    // 0x1p63 is 2^63: a double at or above it does not fit int64_t, while -2^63 is exactly
    // INT64_MIN and passes. NaN fails trunc(d) == d, and so does 5.5; 5.0 gives 5.
    if (!(std::trunc(d) == d) || d < -0x1p63 || d >= 0x1p63)
        return std::nullopt;
    return static_cast<int64_t>(d);
}

FakeUPCsAndCouponsProvider::Products FakeUPCsAndCouponsProvider::productsInfoFor(
    const nlohmann::json& synonyms, const nlohmann::json& store)
{
    const auto answer = searchProductsForSynonyms(synonyms, store);
    auto products = parseLocatedSynonymsWithProducts(answer["items"]);
    addCouponsToProducts(products);
    return products;
}

nlohmann::json FakeUPCsAndCouponsProvider::searchProductsForSynonyms(
    const nlohmann::json& synonyms, const nlohmann::json& store)
{
    return {{"retailer_store_id", store}, {"items", generateFakeItemsForSynonyms(synonyms)}};
}

nlohmann::json FakeUPCsAndCouponsProvider::generateFakeItemsForSynonyms(const nlohmann::json& synonyms)
{
    auto items = nlohmann::json::array();
    if (!synonyms.is_array())
        return items;
    for (const auto& synonym : synonyms) {
        // A non-object synonym becomes an empty record, so its products are named like " 1 in ".
        nlohmann::json item = synonym.is_object() ? synonym : nlohmann::json::object();
        item["products"]
            = generateFakeProductsByName(text(synonym, "fake_synonym_name"), text(synonym, "fake_section_name"));
        items.push_back(std::move(item));
    }
    return items;
}

nlohmann::json FakeUPCsAndCouponsProvider::generateFakeProductsByName(const std::string& name, const std::string& section)
{
    auto products = nlohmann::json::array();
    for (int i = 0; i < 3; ++i)
        products.push_back({{"upc", kUPCs[i]}, {"item_nm", name + " " + std::to_string(i + 1) + " in " + section}});
    return products;
}

FakeUPCsAndCouponsProvider::Products FakeUPCsAndCouponsProvider::parseLocatedSynonymsWithProducts(
    const nlohmann::json& items)
{
    Products products;
    if (!items.is_array())
        return products;
    for (const auto& item : items) {
        const auto found = item.is_object() ? item.find("products") : item.end();
        // Items without a "products" array add nothing.
        if (found == item.end() || !found->is_array())
            continue;
        for (const auto& product : *found) {
            auto info = std::make_shared<FakeProductInfo>();
            info->setName(text(product, "item_nm"));
            info->setUpc(text(product, "upc"));
            // The ids come from the enclosing synonym record, so all products of one synonym share
            // them.
            info->setSynonymId(number(item, "synonym_id"));
            info->setSubLocationId(number(item, "item_sub_location_id"));
            products.push_back(std::move(info));
        }
    }
    return products;
}

void FakeUPCsAndCouponsProvider::addCouponsToProducts(const Products& products)
{
    size_t next = 0;
    // Odd indices are counted across the whole list, not per synonym: with three products per
    // synonym, indices 1, 3 and 5 get kCoupons 0, 1 and 2, which is the second product of the
    // first synonym and the first and third of the second. A null entry is skipped without using
    // up a coupon.
    for (size_t i = 1; i < products.size(); i += 2)
        if (products[i])
            products[i]->setCouponInfo(kCoupons[next++ % 3]);
}

} // namespace plexa
