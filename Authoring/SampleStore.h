#pragma once

#include "BundleWriter.h"

#include <cstdint>
#include <functional>
#include <string>

// `plexa make-sample`: a made-up but realistic store bundle, for demonstrations, tests
// and benchmarks. The same options always give the same files, byte for byte (a zip
// archive differs only in its entries' dates).

namespace plexa::authoring {

struct SampleStoreOptions {
    static constexpr int kMaxFloors = 20;
    static constexpr int kMinSide = 256;
    // The largest image the drawing layer makes; the overview image of a floor of this
    // width with a height of 512 pixels or less is drawn whole.
    static constexpr int kMaxSide = 16384;

    int floors = 2;     // 1 … kMaxFloors
    uint64_t seed = 1;
    int width = 4096;   // floor size in pixels at zoom level 1, kMinSide … kMaxSide
    int height = 3072;
    bool zip = false;   // one zip archive rather than a folder
};

using SampleStoreProgress = BundleWriter::Progress;

// Why the options cannot make a store, in one line; empty when they can.
std::string sampleStoreOptionsProblem(const SampleStoreOptions& options);

// Writes the bundle to `out`: a folder holding project.xml, products.json and per floor
// level_L.png and the tile pyramid below level_L/, or, with options.zip, a zip archive
// of the same files. `out` must not exist yet, except as an empty folder when a folder
// is written; its parent folder must exist. The bundle is made in a new folder next to
// `out` and moved into place when complete, so a failure leaves nothing behind and
// never touches anything but those two names.
//
// `progress` (may be empty) is called on the calling thread as tiles are written.
// Returns false with a one-line reason in `error` (may be null) when the options are
// bad or the files cannot be written. Never throws.
bool writeSampleStore(const std::string& out, const SampleStoreOptions& options,
    const std::function<void(const SampleStoreProgress&)>& progress, std::string* error);

} // namespace plexa::authoring
