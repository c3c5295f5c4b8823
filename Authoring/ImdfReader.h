#pragma once

#include "ImdfVenue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads an IMDF archive (a zip file, or a folder holding manifest.json and the .geojson
// files) into an ImdfVenue, taking what it can use and saying what it left.
//
// Refused, with a one-line reason: a path that is neither a zip archive nor a folder, no
// manifest.json, level.geojson or unit.geojson, a file that is not JSON or not a
// FeatureCollection, a position that is not a finite longitude and latitude, a venue
// wider than kMaxVenueMetres, no unit on any level. Skipped or mended, each with a
// Problem naming the feature: a feature whose level_id names no level, geometry of the
// wrong type or without area, an unknown unit category (read as "unspecified"), a ring
// not closed or wound the wrong way (mended), an invalid outline (spikes and overlapping
// parts repaired; a ring crossing itself skipped), a later feature with an id already
// read (the first wins).
//
// Archives are extracted with ZipArchive, so nothing is written outside a temporary
// folder of the reader's own, removed afterwards. Files larger than kMaxFileBytes are
// refused rather than read.

namespace plexa::authoring {

class ImdfReader {
public:
    static constexpr double kMaxVenueMetres = 5000;
    static constexpr uint64_t kMaxFileBytes = uint64_t(512) << 20;

    struct Problem {
        std::string featureId; // empty for the archive as a whole
        std::string message;
    };
    struct Result {
        std::optional<ImdfVenue> venue; // none when the archive was refused
        std::string error;              // why it was refused
        std::vector<Problem> problems;  // what was skipped or mended, in reading order
    };

    // `language`: the tag whose names to pick; empty for the manifest's. A LABELS object
    // gives the text in that language, else in English, else its first entry.
    static Result read(const std::string& path, const std::string& language = "");
};

} // namespace plexa::authoring
