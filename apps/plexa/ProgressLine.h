#pragma once

#include "BundleWriter.h"

#include <cstddef>

namespace plexa::tool {

// The tiles a bundle writer has drawn, on one line of stderr rewritten in place, at
// most a few hundred times a run.
class ProgressLine {
public:
    void operator()(const authoring::BundleWriter::Progress& progress);
    // Ends the line, when one was shown.
    void finish() const;

private:
    int lastFloor_ = 0;
    size_t lastShown_ = 0;
    bool shown_ = false;
};

} // namespace plexa::tool
