#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa sample-products SYNONYMS.json STORE_ID: the made-up products a product search
// would answer for the synonyms (a JSON list of {"synonym_id", "item_sub_location_id",
// "fake_synonym_name", "fake_section_name"}), one per line.
int sampleProductsCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
