#pragma once

// A shopping list from a generated store's products.json, for the benchmarks.

#include "MapController/GraphProcessor/FMShoppingList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace plexa::bench {

// Up to `most` products, taken evenly across the catalogue; every product by default.
// Empty when the file cannot be read.
inline std::shared_ptr<FMShoppingList> catalogueList(const std::string& file,
    size_t most = std::numeric_limits<size_t>::max())
{
    std::ifstream in(file);
    const auto catalogue = nlohmann::json::parse(in, nullptr, false);
    const auto products = catalogue.is_object() ? catalogue.value("products", nlohmann::json::array())
                                                : nlohmann::json::array();
    auto list = std::make_shared<FMShoppingList>();
    const size_t step = std::max<size_t>(1, products.size() / most);
    for (size_t i = 0; i < products.size() && list->items().size() < most; i += step) {
        FMProduct::Sections sections;
        for (const auto& section : products[i]["sections"])
            sections.push_back(std::make_shared<FMSection>(section["sublocation"], section["location"]));
        list->addProduct(std::make_shared<FMProduct>(products[i]["id"].get<int64_t>(), "", sections));
    }
    return list;
}

} // namespace plexa::bench
