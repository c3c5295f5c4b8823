#pragma once

#include "SampleStoreLayout.h"

#include <string>

namespace plexa::authoring {

// project.xml for a sample store (format version 2.0): store id, geographic corners,
// and per floor the background, north orientation, section outlines and control points.
// Positions are written as fractions of the floor size.
class SampleStoreProjectXml {
public:
    static std::string xml(const SampleStoreLayout& layout);
};

} // namespace plexa::authoring
