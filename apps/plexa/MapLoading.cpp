/*
 * Finds and parses a map's project.xml for the commands, and turns load outcomes into exit codes.
 * loadMap accepts a bundle folder, the file itself, or a zip archive; an archive is extracted into
 * a temporary folder under the user caches, which the result removes when its last copy goes. It
 * checks that the file can be opened and is a regular file, then parses it; metadata read from a
 * malformed file is kept with wellFormed false. reportLoadProblem maps that result to 2, 3 or 0,
 * and floorToShow validates the model and picks the floor to show.
 */
#include "MapLoading.h"

#include "MapData/CMapMetadataParser.h"
#include "MapData/MapBundleParser.h"
#include "MapData/MapValidator.h"
#include "MapData/ZipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace plexa::tool {
namespace {

constexpr const char* kProjectFile = "project.xml";

// The bundle root rule: the folder itself when it holds project.xml, else its
// "default" sub-folder when there is one.
std::string projectFileInFolder(const std::string& folder)
{
    const std::string top = folder + "/" + kProjectFile;
    if (FileSystem::exists(top))
        return top;
    if (FileSystem::isDirectory(folder + "/default"))
        return folder + "/default/" + kProjectFile;
    // With neither present, the top path is returned anyway, so the open in loadMap reports it as
    // missing.
    return top;
}

} // namespace

LoadedMap loadMap(const std::string& path)
{
    LoadedMap map;
    if (!FileSystem::exists(path)) {
        map.error = path + ": " + std::strerror(ENOENT);
        return map;
    }
    std::string root;
    if (FileSystem::isDirectory(path)) {
        map.file = projectFileInFolder(path);
        // root is the folder holding the chosen project.xml, the default sub-folder included.
        root = map.file.substr(0, map.file.rfind('/'));
    } else if (ZipArchive::isZipArchive(path)) {
        // A folder of the tool's own: a host on this machine may be showing an archive of
        // the same name from the caches, and the tool removes what it extracted.
        std::string folder = Paths::userCachesDirectory() + "/.plexa-tool-XXXXXX";
        // mkdtemp replaces the XXXXXX in the string's own buffer and creates the folder.
        if (!mkdtemp(folder.data())) {
            map.error = folder + ": " + std::strerror(errno);
            return map;
        }
        // A null pointer with a deleter: shared_ptr still runs the deleter when the last copy
        // goes, so the folder is removed even on the error returns below.
        map.extraction = std::shared_ptr<void>(nullptr, [folder](void*) { FileSystem::removeTree(folder); });
        MapBundleParser::uncompressArchiveAtPath(path, folder);
        root = MapBundleParser::initWithPath(folder)->bundlePath();
        map.file = root + "/" + kProjectFile;
        if (!FileSystem::exists(map.file)) {
            map.error = path + ": the archive holds no " + kProjectFile;
            return map;
        }
    } else {
        map.file = path;
        const size_t slash = path.rfind('/');
        // A bare file name has the current folder as its root.
        root = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    // Opening first gives the errno reason, such as a missing permission, as the message.
    const int fd = open(map.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        map.error = map.file + ": " + std::strerror(errno);
        return map;
    }
    close(fd);
    // A directory can be opened read-only, so this catches a folder standing where the file should
    // be.
    if (!FileSystem::isRegularFile(map.file)) {
        map.error = map.file + ": not a file";
        return map;
    }

    const auto parser = CMapMetadataParser::create();
    map.wellFormed = parser->parseFile(map.file);
    map.metaData = parser->mapMetaData();
    // The bundle is made only when something was read, so bundle is null exactly when metaData is.
    if (map.metaData)
        map.bundle = std::make_shared<MapBundle>(map.metaData, root, false);
    if (!map.metaData)
        map.error = map.file + ": cannot be read";
    else if (!map.wellFormed)
        map.error = map.file + ": not well-formed XML (" + parser->errorDescription() + ")";
    return map;
}

int reportLoadProblem(const LoadedMap& map)
{
    if (!map.metaData) {
        std::cerr << "plexa: cannot read " << map.error << "\n";
        return kExitUnreadable;
    }
    if (!map.wellFormed) {
        std::cerr << "plexa: warning: " << map.error << "; what was read before the error is used\n";
        return kExitNotWellFormed;
    }
    return kExitOk;
}

std::optional<int32_t> floorToShow(const MapBundle& bundle, std::optional<int32_t> requested, const std::string& path,
    const std::string& program)
{
    // Validation writes into the metadata the bundle shares, even though the bundle is passed as
    // const.
    bundle.mapMetadata()->setValidated(MapValidator(bundle.mapMetadata()).validate());
    const int32_t level = requested.value_or(bundle.firstValidFloorLevel());
    if (bundle.getFloor(level))
        return level;
    std::string levels;
    for (const auto& floor : bundle.mapMetadata()->floors())
        levels += (levels.empty() ? "" : ", ") + std::to_string(floor->level());
    std::cerr << program << ": " << path << " has no floor " << level << " (floors: " << levels << ")\n";
    return std::nullopt;
}

} // namespace plexa::tool
