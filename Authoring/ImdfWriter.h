#pragma once

#include "SampleStoreLayout.h"

#include <string>
#include <utility>
#include <vector>

namespace plexa::authoring {

// A sample store as an IMDF archive, as a venue's map author would draw it: a level per
// floor, each section a room with a door where its entrance is, the aisles one walkway
// around them, the stairs a stair unit on every floor joined by relationships, the
// store's own doors as principal openings and the checkouts as fixtures. Positions are
// the plan's pixels taken onto the globe through the store's geographic corners, so an
// import of the archive can be held against the store's own bundle.
class ImdfWriter {
public:
    // manifest.json and the .geojson files, name and bytes.
    static std::vector<std::pair<std::string, std::string>> sampleStore(const SampleStoreLayout& layout);
};

} // namespace plexa::authoring
