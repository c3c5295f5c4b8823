/*
 * Tests FakeUPCsAndCouponsProvider and the tool's sample-products command that prints its output.
 * The provider turns synonym records (JSON objects with an id, a sub-location id, a name and a
 * section name) into made-up products. productsInfoFor gives three products per synonym, each with
 * a UPC taken in turn from kUPCs and some with a coupon. searchProductsForSynonyms puts the same
 * products into an answer that also carries the store id. The tests fix the names, the coupon
 * pattern, the description format, how ids of each JSON number kind are read, and the command's
 * output, exit codes and refusal messages.
 */
#include "Services/FakeUPCsAndCouponsProvider.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

// Builds one synonym record in the shape the provider reads. The extra "aisle" key is there to
// check that the synonym's own keys are carried into the answer.
nlohmann::json synonym(int64_t id, int64_t section, const std::string& name, const std::string& sectionName)
{
    return {{"synonym_id", id}, {"item_sub_location_id", section}, {"fake_synonym_name", name},
        {"fake_section_name", sectionName}, {"aisle", "7"}};
}

TEST(FakeUPCsAndCouponsProvider, ThreeProductsPerSynonymWithCouponsOnEverySecond)
{
    const nlohmann::json synonyms = {synonym(4, 10007, "milk", "Dairy"), synonym(9, 10020, "bread", "Bakery")};
    // The store id 12 does not appear in the products themselves; it is checked in the answer
    // built below.
    const auto products = FakeUPCsAndCouponsProvider::productsInfoFor(synonyms, 12);
    ASSERT_EQ(products.size(), 6u);
    const char* const names[] = {"milk 1 in Dairy", "milk 2 in Dairy", "milk 3 in Dairy", "bread 1 in Bakery",
        "bread 2 in Bakery", "bread 3 in Bakery"};
    // Coupons fall on every second product counted across the whole list, not within each synonym.
    // They land at indexes 1, 3 and 5, so milk gets one coupon and bread gets two. The leading
    // space in " Save 55c" is part of the expected text.
    const std::optional<std::string> coupons[] = {std::nullopt, "Save $1", std::nullopt, " Save 55c", std::nullopt,
        "Save $2"};
    for (size_t i = 0; i < products.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(products[i]->name(), names[i]);
        // Within each synonym, the three products take the first three UPCs of kUPCs by position.
        EXPECT_EQ(products[i]->upc(), FakeUPCsAndCouponsProvider::kUPCs[i % 3]);
        EXPECT_EQ(products[i]->couponInfo(), coupons[i]);
        EXPECT_EQ(products[i]->synonymId(), i < 3 ? 4 : 9);
        EXPECT_EQ(products[i]->subLocationId(), i < 3 ? 10007 : 10020);
    }
    EXPECT_EQ(products[1]->description(), "milk 2 in Dairy 049000045840 Save $1 10007 4");
    // A description is the name, UPC, coupon, sub-location id and synonym id joined by spaces.
    // When there is no coupon, "(null)" stands in its place.
    EXPECT_EQ(products[0]->description(), "milk 1 in Dairy 015000007751 (null) 10007 4");

    // The answer carries the store and the synonyms' own keys; the input is left as it was.
    const auto answer = FakeUPCsAndCouponsProvider::searchProductsForSynonyms(synonyms, 12);
    EXPECT_EQ(answer["retailer_store_id"], 12);
    EXPECT_EQ(answer["items"][1]["aisle"], "7");
    EXPECT_EQ(answer["items"][1]["products"].size(), 3u);
    EXPECT_FALSE(synonyms[1].contains("products"));

    // Nothing in, nothing out; records of another shape give empty fields, not errors.
    EXPECT_TRUE(FakeUPCsAndCouponsProvider::productsInfoFor(nlohmann::json::array(), 12).empty());
    EXPECT_EQ(FakeUPCsAndCouponsProvider::searchProductsForSynonyms(nlohmann::json::array(), 12)["items"],
        nlohmann::json::array());
    // One record has a string id and the other is a bare number, not an object. Each still gives
    // three products. Fields that are missing or unreadable come out as empty text and id 0, so
    // the first name is the bare pattern " 1 in ".
    const auto odd = FakeUPCsAndCouponsProvider::productsInfoFor(nlohmann::json::array({{{"synonym_id", "x"}}, 5}), 1);
    ASSERT_EQ(odd.size(), 6u);
    EXPECT_EQ(odd[0]->name(), " 1 in ");
    EXPECT_EQ(odd[0]->synonymId(), 0);
}

TEST(FakeUPCsAndCouponsProvider, IdsAreAnyNumberWithAWholeValue)
{
    struct Case {
        nlohmann::json id;
        int64_t expected;
    };
    // A whole value of any JSON number kind is read as a signed 64-bit id, so 5.0, -3.0 and 1e15
    // all count. 5.5 is not whole. 1e30 and the unsigned 2^63 are beyond the largest signed 64-bit
    // value. "5" and null are not numbers. Each of these last four gives 0.
    const Case cases[] = {
        {5, 5},
        {5.0, 5},
        {-3.0, -3},
        {uint64_t(7), 7},
        {1e15, 1000000000000000},
        // Not whole, out of range, or not a number: 0, as a missing id.
        {5.5, 0},
        {1e30, 0},
        {uint64_t(1) << 63, 0},
        {"5", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.dump());
        // Both ids take the same value, so each case checks both fields at once.
        const nlohmann::json synonyms = {{{"synonym_id", c.id}, {"item_sub_location_id", c.id}}};
        const auto products = FakeUPCsAndCouponsProvider::productsInfoFor(synonyms, 1);
        ASSERT_EQ(products.size(), 3u);
        EXPECT_EQ(products[0]->synonymId(), c.expected);
        EXPECT_EQ(products[0]->subLocationId(), c.expected);
    }
}

TEST(PlexaSampleProducts, PrintsOneProductPerLine)
{
    test::TempDir dir;
    const std::string file = dir.write("synonyms.json", nlohmann::json::array({synonym(4, 10007, "milk", "Dairy")}).dump());
    // The tool's stderr is folded into its output, so a failing run shows its message in run.out.
    const auto run = test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + file + " 12 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, "milk 1 in Dairy 015000007751 (null) 10007 4\n"
                       "milk 2 in Dairy 049000045840 Save $1 10007 4\n"
                       "milk 3 in Dairy 049000045841 (null) 10007 4\n");
    // Leaving out the store id exits with 64. A missing file, or JSON that is not an array of
    // synonyms, exits with 2.
    EXPECT_EQ(test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + file + " 2>&1").exitCode, 64);
    EXPECT_EQ(test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + (dir / "none.json") + " 1 2>&1").exitCode, 2);
    EXPECT_EQ(test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + dir.write("bad.json", "{}") + " 1 2>&1").exitCode, 2);

    // Ids written as 4.0 are the same ids; others are refused with the reason.
    const std::string floats = dir.write("floats.json",
        R"([{"synonym_id": 4.0, "item_sub_location_id": 10007.0, "fake_synonym_name": "milk", "fake_section_name": "Dairy"}])");
    // Ids written as floats with whole values must give exactly the same lines as the integer file
    // above.
    EXPECT_EQ(test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + floats + " 12 2>&1").out, run.out);
    const std::pair<const char*, const char*> refused[] = {
        {R"([{"synonym_id": 4}, {"synonym_id": 4.5}])", "synonym 2 has \"synonym_id\": 4.5, not a whole number"},
        {R"([{"item_sub_location_id": "10007"}])", "synonym 1 has \"item_sub_location_id\": \"10007\", not a whole number"},
        {R"([7])", "synonym 1 is 7, not an object"},
    };
    // Unlike productsInfoFor, which reads odd records as empty fields, the command refuses them.
    // Its messages number synonyms from 1 and quote the offending value as JSON.
    for (const auto& [json, message] : refused) {
        SCOPED_TRACE(json);
        const auto bad = test::runCommand(std::string(PLEXA_TOOL_PATH) + " sample-products " + dir.write("odd.json", json) + " 1 2>&1");
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_NE(bad.out.find(message), std::string::npos) << bad.out;
    }
}

} // namespace
} // namespace plexa
