/*
 * Holds the fixed catalogue behind every sample store: categories in a set order, each with a
 * department, a flag for goods kept along the walls, and a list of product names. It also gives
 * each department a fill colour. The layout's category dealer works with indices into this list
 * and shuffles them with the seed. Reordering, adding or removing entries therefore changes the
 * stores that any given seed produces, even when the options stay the same.
 */
#include "SampleStoreCatalog.h"

namespace plexa::authoring {

const std::vector<SampleStoreCatalog::Category>& SampleStoreCatalog::categories()
{
    // Built once, on the first call, and kept for the rest of the program; callers may hold the
    // returned reference for as long as they like. Only the Fresh and Chilled categories set
    // alongWalls, so those are the ones the dealer offers first for wall sections. The General
    // categories carry no products. The dealer deals them only in its first pass through the list,
    // because its refill skips every category whose product list is empty. A large store therefore
    // repeats stocked categories rather than empty ones.
    static const std::vector<Category> list = {
        {"Fruit", Fresh, true, {"Bananas", "Gala Apples", "Navel Oranges", "Seedless Grapes", "Strawberries",
            "Blueberries", "Lemons", "Avocados"}},
        {"Vegetables", Fresh, true, {"Carrots", "Broccoli", "Baby Spinach", "Iceberg Lettuce", "Cherry Tomatoes",
            "Yellow Onions", "Russet Potatoes", "Garlic", "Cucumbers", "Red Bell Peppers"}},
        {"Bakery", Fresh, true, {"Sourdough Bread", "Whole Wheat Bread", "Croissants", "Plain Bagels",
            "Blueberry Muffins", "French Baguette"}},
        {"Meat", Fresh, true, {"Ground Beef", "Chicken Breast", "Pork Chops", "Smoked Bacon", "Ribeye Steak",
            "Chicken Thighs"}},
        {"Seafood", Fresh, true, {"Salmon Fillet", "Raw Shrimp", "Cod Fillet", "Tuna Steak"}},
        {"Deli", Fresh, true, {"Sliced Turkey", "Black Forest Ham", "Rotisserie Chicken", "Hummus",
            "Potato Salad"}},
        {"Flowers", Fresh, true, {"Tulip Bouquet", "Red Roses", "Potted Basil"}},
        {"Dairy", Chilled, true, {"Whole Milk", "Skim Milk", "Salted Butter", "Greek Yogurt", "Sour Cream",
            "Heavy Cream"}},
        {"Cheese", Chilled, true, {"Cheddar Cheese", "Fresh Mozzarella", "Parmesan", "Swiss Cheese",
            "Cream Cheese", "Brie"}},
        {"Eggs", Chilled, true, {"Large Brown Eggs", "Free Range Eggs"}},
        {"Frozen Foods", Chilled, true, {"Frozen Peas", "Frozen Pizza", "Fish Sticks", "Frozen Berries",
            "Frozen Lasagna", "Frozen Waffles"}},
        {"Ice Cream", Chilled, true, {"Vanilla Ice Cream", "Chocolate Ice Cream", "Fruit Ice Pops"}},
        {"Cereal", Pantry, false, {"Corn Flakes", "Rolled Oats", "Granola", "Muesli", "Honey Nut Cereal"}},
        {"Pasta & Rice", Pantry, false, {"Spaghetti", "Penne", "Basmati Rice", "Jasmine Rice", "Egg Noodles"}},
        {"Canned Goods", Pantry, false, {"Canned Tomatoes", "Black Beans", "Chickpeas", "Tuna in Water",
            "Sweet Corn", "Chicken Noodle Soup"}},
        {"Baking", Pantry, false, {"All-Purpose Flour", "Granulated Sugar", "Brown Sugar", "Baking Soda",
            "Baking Powder", "Chocolate Chips", "Vanilla Extract"}},
        {"Spices", Pantry, false, {"Black Pepper", "Sea Salt", "Ground Cinnamon", "Smoked Paprika",
            "Dried Oregano", "Ground Cumin"}},
        {"Condiments", Pantry, false, {"Tomato Ketchup", "Yellow Mustard", "Mayonnaise", "Soy Sauce",
            "Hot Sauce", "Barbecue Sauce"}},
        {"Oils & Vinegar", Pantry, false, {"Extra Virgin Olive Oil", "Canola Oil", "Balsamic Vinegar",
            "Apple Cider Vinegar"}},
        {"Pasta Sauces", Pantry, false, {"Marinara Sauce", "Basil Pesto", "Alfredo Sauce", "Chunky Salsa"}},
        {"Spreads", Pantry, false, {"Peanut Butter", "Strawberry Jam", "Clover Honey", "Hazelnut Spread"}},
        {"Breakfast", Pantry, false, {"Pancake Mix", "Maple Syrup", "Instant Oatmeal", "Breakfast Bars"}},
        {"Snacks", Pantry, false, {"Potato Chips", "Tortilla Chips", "Pretzels", "Microwave Popcorn",
            "Trail Mix", "Rice Cakes"}},
        {"Cookies & Crackers", Pantry, false, {"Chocolate Chip Cookies", "Saltine Crackers", "Graham Crackers",
            "Oatmeal Cookies"}},
        {"Candy", Pantry, false, {"Dark Chocolate Bar", "Gummy Bears", "Chewing Gum", "Licorice"}},
        {"Nuts & Dried Fruit", Pantry, false, {"Roasted Almonds", "Cashews", "Raisins", "Walnuts",
            "Dried Apricots"}},
        {"International", Pantry, false, {"Coconut Milk", "Flour Tortillas", "Red Curry Paste", "Rice Noodles",
            "Miso Paste"}},
        {"Coffee & Tea", Drinks, false, {"Ground Coffee", "Whole Bean Coffee", "Instant Coffee", "Green Tea",
            "Black Tea", "Chamomile Tea"}},
        {"Soft Drinks", Drinks, false, {"Cola", "Lemon-Lime Soda", "Ginger Ale", "Root Beer"}},
        {"Water", Drinks, false, {"Sparkling Water", "Spring Water"}},
        {"Juice", Drinks, false, {"Orange Juice", "Apple Juice", "Cranberry Juice", "Lemonade"}},
        {"Wine", Drinks, false, {"Red Wine", "White Wine", "Rosé Wine", "Prosecco"}},
        {"Beer", Drinks, false, {"Lager", "India Pale Ale", "Wheat Beer"}},
        {"Cleaning", Household, false, {"Dish Soap", "All-Purpose Cleaner", "Bleach", "Kitchen Sponges",
            "Glass Cleaner"}},
        {"Laundry", Household, false, {"Laundry Detergent", "Fabric Softener", "Stain Remover", "Dryer Sheets"}},
        {"Paper Goods", Household, false, {"Paper Towels", "Toilet Paper", "Facial Tissues", "Paper Napkins"}},
        {"Kitchen Supplies", Household, false, {"Aluminum Foil", "Plastic Wrap", "Trash Bags", "Freezer Bags"}},
        {"Pet Supplies", Household, false, {"Dry Dog Food", "Wet Cat Food", "Cat Litter", "Dog Treats"}},
        {"Baby", Household, false, {"Diapers", "Baby Wipes", "Baby Food", "Infant Formula"}},
        {"Batteries & Bulbs", Household, false, {"AA Batteries", "LED Light Bulbs"}},
        {"Personal Care", HealthBeauty, false, {"Shampoo", "Conditioner", "Body Wash", "Bar Soap",
            "Deodorant"}},
        {"Oral Care", HealthBeauty, false, {"Toothpaste", "Toothbrush", "Mouthwash", "Dental Floss"}},
        {"Health", HealthBeauty, false, {"Pain Reliever", "Multivitamins", "Adhesive Bandages", "Cough Drops",
            "Allergy Relief"}},
        {"Skin Care", HealthBeauty, false, {"Lip Balm", "Hand Cream", "Sunscreen"}},
        {"Seasonal", General, false, {}},
        {"Greeting Cards", General, false, {}},
        {"Magazines", General, false, {}},
        {"Toys", General, false, {}},
        {"Kitchenware", General, false, {}},
        {"Stationery", General, false, {}},
        {"Garden", General, false, {}},
        {"Party Supplies", General, false, {}},
    };
    // Returns the same static list on every call, by reference, so no copy of the catalogue is
    // ever made.
    return list;
}

// The colour is packed as 0xRRGGBB. The layout shades it a little per section so that neighbouring
// sections of one department differ. The drawing then splits it into its three channels.
unsigned SampleStoreCatalog::departmentColor(Department department)
{
    switch (department) {
    case Fresh: return 0xb7e4a7;
    case Chilled: return 0xa9d3f2;
    case Pantry: return 0xf6dc9b;
    case Drinks: return 0xd5bdf0;
    case Household: return 0x9fdcd2;
    case HealthBeauty: return 0xf5bfd5;
    case General: return 0xd9d4cc;
    // DepartmentCount only counts the real departments and has no colour of its own, so it breaks
    // out to the default below.
    case DepartmentCount: break;
    }
    // Reached for DepartmentCount or for any value cast from outside the enum, so the function
    // returns a colour for every input.
    return 0xdddddd;
}

} // namespace plexa::authoring
