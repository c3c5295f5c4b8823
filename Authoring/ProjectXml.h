#pragma once

#include "BundlePlan.h"

#include <string>

namespace plexa::authoring {

// project.xml (format version 2.0): store id, geographic corners, and per floor the
// background, north orientation, outline, section outlines and control points.
// Positions are written as fractions of the floor size.
class ProjectXml {
public:
    static std::string xml(const BundlePlan& plan);
};

} // namespace plexa::authoring
