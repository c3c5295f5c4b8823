/*
 * Reads a products JSON file into product objects and builds a shopping list from them.
 * readProductFile parses without exceptions and checks the top-level shape. It then converts every
 * product and its sections, using member to apply defaults for missing fields and to refuse fields
 * of the wrong JSON type. The first bad entry empties the result and sets error. shoppingListOf
 * then feeds the products into a new list, marking checked ones bought.
 */
#include "ProductFile.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace plexa::tool {

namespace {

// The member as a T when it is missing (the fallback) or of that type; nothing otherwise.
template <typename T>
bool member(const nlohmann::json& object, const char* name, T fallback, T& value)
{
    const auto found = object.find(name);
    // A missing member is accepted and takes the fallback.
    if (found == object.end()) {
        value = fallback;
        return true;
    }
    if constexpr (std::is_same_v<T, int64_t>) {
        if (!found->is_number_integer())
            return false;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!found->is_boolean())
            return false;
    } else {
        if (!found->is_string())
            return false;
    }
    value = found->get<T>();
    return true;
}

} // namespace

std::vector<std::shared_ptr<FMProduct>> readProductFile(const std::string& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return {};
    }
    // With exceptions off, bad JSON gives a discarded value instead of throwing.
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("products") || !json["products"].is_array()) {
        error = file + " is not a product list ({\"products\": [...]})";
        // error is written only on failure, so an empty result with an empty error means the
        // file's products list was empty.
        return {};
    }
    std::vector<std::shared_ptr<FMProduct>> products;
    for (const auto& item : json["products"]) {
        int64_t id = 0;
        std::string name;
        bool checked = false;
        const auto sections = item.is_object() ? item.find("sections") : item.end();
        // id is required through contains, because member alone would accept a missing id as 0.
        if (!item.is_object() || !item.contains("id") || !member(item, "id", int64_t(0), id)
            || !member(item, "name", std::string(), name) || !member(item, "checked", false, checked)
            || (sections != item.end() && !sections->is_array())) {
            error = file + ": every product needs an integer \"id\", and \"name\", \"checked\" and \"sections\" "
                           "of their types";
            return {};
        }
        FMProduct::Sections stocked;
        if (sections != item.end())
            for (const auto& entry : *sections) {
                // Missing section fields default to 0 and an empty title.
                int64_t sublocation = 0, location = 0, maplocation = 0;
                std::string title;
                if (!entry.is_object() || !member(entry, "sublocation", int64_t(0), sublocation)
                    || !member(entry, "location", int64_t(0), location)
                    || !member(entry, "maplocation", int64_t(0), maplocation)
                    || !member(entry, "title", std::string(), title)) {
                    error = file + ": product " + std::to_string(id) + " has a section that is not "
                                   "{\"sublocation\", \"location\", \"maplocation\": integers, \"title\": text}";
                    // One bad section fails the whole file, products already read included.
                    return {};
                }
                auto section = std::make_shared<FMSection>(sublocation, location);
                section->setMaplocation(maplocation);
                section->setTitle(title);
                stocked.push_back(std::move(section));
            }
        auto product = std::make_shared<FMProduct>(id, name, std::move(stocked));
        product->setChecked(checked);
        products.push_back(std::move(product));
    }
    return products;
}

std::shared_ptr<FMShoppingList> shoppingListOf(const std::vector<std::shared_ptr<FMProduct>>& products)
{
    auto list = std::make_shared<FMShoppingList>();
    for (const auto& product : products) {
        list->addProduct(product);
        // Each product is added first, then bought when checked, in file order.
        if (product->checked())
            list->buyProduct(product);
    }
    return list;
}

} // namespace plexa::tool
