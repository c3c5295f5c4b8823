#pragma once

#include "BundleWriter.h"
#include "VenuePlan.h"
#include "VenueProjection.h"

#include <functional>
#include <string>

namespace plexa::authoring {

// `plexa import`: an IMDF archive (a zip file or a folder) read, laid out and written as
// a bundle. Nothing is written unless the archive can be read; the bundle appears at
// `out` only when complete, as BundleWriter puts it there.
class VenueImport {
public:
    // The largest side a plan may have: the largest image the drawing layer makes. A
    // scale given may not make the longer side shorter than kMinSide either.
    static constexpr int kMaxSide = 16384;
    static constexpr int kMinSide = 256;

    struct Options {
        bool zip = false;
        std::string language;      // empty: the manifest's
        double pixelsPerMetre = 0; // 0: as fine as fits maxSide
        int maxSide = VenueProjection::kDefaultMaxSide;
        VenuePlan::Options layout; // what is walkable, and the entrances
    };

    enum class Stage { Reading, Writing };
    struct Progress {
        Stage stage = Stage::Reading;
        BundleWriter::Progress tiles; // while writing
    };

    enum class Outcome { Imported, BadOptions, BadInput, CannotWrite };
    struct Result {
        Outcome outcome = Outcome::BadInput;
        std::string error; // one line, unless imported
        VenuePlan::Summary summary;
        double pixelsPerMetre = 0;
        Size size; // of every floor's plan
    };

    // Why the options cannot be used, in one line; empty when they can.
    static std::string optionsProblem(const Options& options);

    // `progress` (may be empty) is called on the calling thread. Never throws.
    static Result run(const std::string& imdf, const std::string& out, const Options& options,
        const std::function<void(const Progress&)>& progress);
};

} // namespace plexa::authoring
