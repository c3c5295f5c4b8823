#pragma once

#include "SampleStoreLayout.h"

#include <cstdint>
#include <string>

namespace plexa::authoring {

// products.json for a sample store: every product of the catalogue, numbered from 1,
// with the sections that stock it (one, some two). A product is stocked in a section of
// its own category where the store has one, else in one of its department, else
// anywhere. Each section is named by the ids of its sub-location entrance:
//
//   {"products": [{"id": 1, "name": "Whole Milk", "checked": false, "sections":
//       [{"sublocation": 10007, "location": 7, "maplocation": 20007, "title": "Dairy"}]}]}
class SampleStoreProducts {
public:
    static std::string json(const SampleStoreLayout& layout, uint64_t seed);
};

} // namespace plexa::authoring
