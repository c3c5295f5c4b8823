#pragma once

#include "BundlePlan.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plexa::authoring {

// Writes a bundle from its plan: project.xml, the plan's files, and per floor level_L.png
// and the tile pyramid below level_L/, in a folder or, with `zip`, a zip archive of the
// same files. The same plan always gives the same files, byte for byte (an archive
// differs only in its entries' dates).
class BundleWriter {
public:
    struct Progress {
        int floor = 0;           // 1 … floors, the floor whose tiles are being written
        int floors = 0;
        size_t tilesWritten = 0; // of the whole bundle
        size_t tilesTotal = 0;
    };

    // Why `out` cannot be written, in one line; empty when it can. `out` must not exist
    // yet, except as an empty folder when a folder is written; its parent folder must.
    static std::string targetProblem(const std::string& out, bool zip);

    // The bundle is made in a new folder next to `out` and moved into place when
    // complete, so a failure leaves nothing behind and never touches anything but those
    // two names. `progress` (may be empty) is called on the calling thread as tiles are
    // written. Returns false with a one-line reason in `error` (may be null). Never
    // throws.
    static bool write(const std::string& out, const BundlePlan& plan, bool zip,
        const std::function<void(const Progress&)>& progress, std::string* error);

    // Plain files at the root of a folder or an archive, no bundle: the IMDF archives
    // the tools write are put in place with the same care.
    static bool writeFiles(const std::string& out, const std::vector<std::pair<std::string, std::string>>& files,
        bool zip, std::string* error);
};

} // namespace plexa::authoring
