/*
 * Tests tool::readProductFile, which parses a JSON file of products and reports failure through
 * its string out-parameter. A file of the expected shape yields products with their sections,
 * titles and checked flags. Any other shape, a wrong field type or an unreadable path yields an
 * empty result and a non-empty message.
 */
#include "ProductFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

TEST(ProductFile, ReadsProductsWithTheirSectionsAndFlags)
{
    test::TempDir dir;
    const std::string file = dir.write("products.json", R"({"products": [
        {"id": 1, "name": "Whole Milk", "checked": true,
         "sections": [{"sublocation": 10007, "location": 7, "maplocation": 20007, "title": "Dairy"},
                      {"maplocation": 5}]},
        {"id": 9000000000}]})");
    std::string error;
    const auto products = tool::readProductFile(file, error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0]->name(), "Whole Milk");
    EXPECT_TRUE(products[0]->checked());
    ASSERT_EQ(products[0]->sections().size(), 2u);
    EXPECT_EQ(products[0]->sections()[0]->sublocation(), 10007);
    EXPECT_EQ(products[0]->sections()[0]->location(), 7);
    EXPECT_EQ(products[0]->sections()[0]->maplocation(), 20007);
    EXPECT_EQ(products[0]->sections()[0]->title(), "Dairy");
    EXPECT_EQ(products[0]->sections()[1]->maplocation(), 5);
    // 9000000000 is above the 32-bit int range, so the id must read back unchanged through a wider
    // type.
    EXPECT_EQ(products[1]->idn(), 9000000000);
    // A product without checked reads as unchecked, and without sections as having none.
    EXPECT_FALSE(products[1]->checked());
    EXPECT_TRUE(products[1]->sections().empty());
}

// Fields of the wrong type make the file unusable, with a message, never an exception.
TEST(ProductFile, RefusesFilesOfAnotherShape)
{
    test::TempDir dir;
    const char* const cases[] = {
        "not json",
        "[1, 2]",
        R"({"products": {}})",
        R"({"products": [{"name": "no id"}]})",
        R"({"products": [{"id": "7"}]})",
        R"({"products": [{"id": 7, "name": 3}]})",
        R"({"products": [{"id": 7, "checked": "yes"}]})",
        R"({"products": [{"id": 7, "sections": {"sublocation": 1}}]})",
        R"({"products": [{"id": 7, "sections": [{"sublocation": "10"}]}]})",
        R"({"products": [{"id": 7, "sections": [{"title": 4}]}]})",
        R"({"products": [{"id": 7, "sections": [3]}]})",
    };
    for (const char* text : cases) {
        std::string error;
        // Every case is written to the same bad.json, replacing the previous text before it is
        // read.
        EXPECT_TRUE(tool::readProductFile(dir.write("bad.json", text), error).empty()) << text;
        EXPECT_NE(error, "") << text;
    }
    std::string error;
    EXPECT_TRUE(tool::readProductFile(dir / "missing.json", error).empty());
    // A path that cannot be opened gives exactly "cannot read " followed by the path.
    EXPECT_EQ(error, "cannot read " + (dir / "missing.json"));
}

} // namespace
} // namespace plexa
