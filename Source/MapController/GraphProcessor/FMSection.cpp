/*
 * Constructs a section from its two ids; the other fields keep their defaults.
 */
#include "MapController/GraphProcessor/FMSection.h"

namespace plexa {

FMSection::FMSection(int64_t sublocation, int64_t location) : sublocation_(sublocation), location_(location)
{
}

} // namespace plexa
