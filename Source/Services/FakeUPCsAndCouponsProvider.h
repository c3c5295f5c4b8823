#pragma once

#include "Services/FakeProductInfo.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Stands in for a product search service in demonstration hosts: for each search term
// (synonym) it answers three made-up products with fixed UPCs, and a coupon on every
// second product. Records are JSON objects, as the service exchanges them:
//
//   synonym  {"synonym_id": 4, "item_sub_location_id": 10007, "fake_synonym_name": "milk",
//             "fake_section_name": "Dairy", ...other keys carried along}
//   answer   {"retailer_store_id": STORE, "items": [synonym records, each with "products"]}
//   product  {"upc": "015000007751", "item_nm": "milk 1 in Dairy"}
//
// Fields of a synonym that are missing or not of their type count as 0 or "". The ids
// are any JSON numbers with a whole value (5 and 5.0 alike).

namespace plexa {

class FakeUPCsAndCouponsProvider {
public:
    using Products = std::vector<std::shared_ptr<FakeProductInfo>>;
    static constexpr const char* kUPCs[3] = {"015000007751", "049000045840", "049000045841"};
    static constexpr const char* kCoupons[3] = {"Save $1", " Save 55c", "Save $2"};

    // The whole answer for the synonyms, as products with coupons.
    static Products productsInfoFor(const nlohmann::json& synonyms, const nlohmann::json& store);
    static nlohmann::json searchProductsForSynonyms(const nlohmann::json& synonyms, const nlohmann::json& store);
    // Copies of the synonym records, each with its "products".
    static nlohmann::json generateFakeItemsForSynonyms(const nlohmann::json& synonyms);
    static nlohmann::json generateFakeProductsByName(const std::string& name, const std::string& section);
    static Products parseLocatedSynonymsWithProducts(const nlohmann::json& items);
    // Every second product, in turn, gets the next coupon text.
    static void addCouponsToProducts(const Products& products);
    // A JSON number with a whole value in the 64-bit range; nullopt for anything else.
    static std::optional<int64_t> wholeNumber(const nlohmann::json& value);
};

} // namespace plexa
