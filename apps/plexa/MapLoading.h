#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/MapBundle.h"

#include <memory>
#include <optional>
#include <string>

namespace plexa::tool {

// Exit codes shared by the commands.
enum ExitCode : int {
    kExitOk = 0,
    kExitInvalid = 1,
    kExitUnreadable = 2,
    kExitNotWellFormed = 3,
    kExitUsage = 64,
    kExitUnavailable = 69, // no answer from a server
};

struct LoadedMap {
    std::shared_ptr<CMapMetaData> metaData; // null when nothing could be read
    std::shared_ptr<MapBundle> bundle;      // the metadata with its bundle folder, when read
    std::string file;                       // the project.xml that was read
    bool wellFormed = false;
    std::string error;                      // why it could not be read, or where it is not well-formed
    std::shared_ptr<void> extraction;       // removes an archive's extracted folder when the last copy goes
};

// Reads PATH: a bundle folder (its project.xml, or that of its "default" sub-folder),
// a project.xml file, or a bundle zip archive (extracted into a new folder of its own in
// the caches folder for as long as the result lives).
LoadedMap loadMap(const std::string& path);

// Prints the one-line message for a map that could not be read or is not
// well-formed, and returns the exit code it calls for (kExitOk when well-formed).
int reportLoadProblem(const LoadedMap& map);

// Readies a read bundle to be shown, as a host's bundle parser would (validated, so that
// routes can be drawn), and picks the floor: `requested`, else the first valid one.
// Nullopt, after "PROGRAM: PATH has no floor N (floors: ...)", when there is no such floor.
std::optional<int32_t> floorToShow(const MapBundle& bundle, std::optional<int32_t> requested, const std::string& path,
    const std::string& program);

} // namespace plexa::tool
