/*
 * Pins down how FMShoppingList tells products apart and tracks what is bought. List lines are
 * matched by the product object they hold, not by product id, while FMProduct and FMSection
 * equality each compare a single id. One test runs add, buy and return on a list holding the same
 * object twice. Another fills items() directly with null and empty lines to show that they are
 * skipped and that the first matching line decides isProductBought.
 */
#include "MapController/GraphProcessor/FMShoppingList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;

TEST(FMShoppingList, TellsProductsApartByObjectNotById)
{
    const auto milk = std::make_shared<FMProduct>(1, "milk");
    const auto sameIdMilk = std::make_shared<FMProduct>(1, "milk");
    const auto bread = std::make_shared<FMProduct>(2, "bread");
    // Equal by id, yet the list must still treat these two objects as different products.
    ASSERT_TRUE(milk->isEqual(*sameIdMilk));

    FMShoppingList list;
    list.addProduct(milk);
    list.addProduct(bread);
    list.addProduct(milk);
    list.addProduct(nullptr); // ignored
    EXPECT_THAT(list.products(), ElementsAre(milk, bread, milk));

    // Buying an equal but distinct object marks nothing, so milk stays unbought.
    list.buyProduct(sameIdMilk);
    EXPECT_FALSE(list.isProductBought(milk));
    EXPECT_THAT(list.getProductsToBuy(), ElementsAre(milk, bread, milk));

    list.buyProduct(milk); // every line holding this object
    EXPECT_TRUE(list.isProductBought(milk));
    EXPECT_FALSE(list.isProductBought(sameIdMilk));
    EXPECT_FALSE(list.isProductBought(nullptr));
    EXPECT_THAT(list.getProductsToBuy(), ElementsAre(bread));

    list.returnProduct(milk);
    EXPECT_THAT(list.getProductsToBuy(), ElementsAre(milk, bread, milk));
}

TEST(FMShoppingList, AnswersFromTheFirstLineAndSkipsEmptyOnes)
{
    const auto milk = std::make_shared<FMProduct>(1, "milk");
    FMShoppingList list;
    list.items().push_back(nullptr);
    list.items().push_back(FMShoppingListItem::itemWithProduct(nullptr, false));
    list.items().push_back(FMShoppingListItem::itemWithProduct(milk, true));
    list.items().push_back(FMShoppingListItem::itemWithProduct(milk, false));

    // The first milk line is bought, so the answer is true even though a later line holding milk
    // is not.
    EXPECT_TRUE(list.isProductBought(milk));
    EXPECT_THAT(list.products(), ElementsAre(milk, milk));
    EXPECT_THAT(list.getProductsToBuy(), ElementsAre(milk));

    // products() is a new vector each time: changing it leaves the list alone.
    auto products = list.products();
    products.clear();
    EXPECT_EQ(list.products().size(), 2u);
}

TEST(FMShoppingModel, EqualityUsesOneIdOnly)
{
    FMProduct a(7, "a", {std::make_shared<FMSection>(1, 2)});
    FMProduct b(7, "b");
    b.setChecked(true);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == FMProduct(8, "a"));

    FMSection s(5, 1);
    FMSection t(5, 2);
    // t also differs from s in its second argument, map location and title, and the two must still
    // compare equal.
    t.setMaplocation(3);
    t.setTitle("Dairy");
    EXPECT_TRUE(s == t);
    // Only the first constructor argument decides section equality.
    EXPECT_FALSE(s == FMSection(6, 1)); // same location, other sublocation
}

} // namespace
} // namespace plexa
