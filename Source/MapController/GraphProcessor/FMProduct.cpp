/*
 * Constructs a product from its id, moving in the name and section list.
 */
#include "MapController/GraphProcessor/FMProduct.h"

namespace plexa {

FMProduct::FMProduct(int64_t idn, std::string name, Sections sections)
    : idn_(idn), name_(std::move(name)), sections_(std::move(sections))
{
}

} // namespace plexa
