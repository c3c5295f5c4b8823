#include "MapLoading.h"

#include "MapData/CMapMetadataParser.h"
#include "Platform/Foundation/FileSystem.h"

#include <cerrno>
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
    map.file = FileSystem::isDirectory(path) ? projectFileInFolder(path) : path;
    const int fd = open(map.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        map.error = map.file + ": " + std::strerror(errno);
        return map;
    }
    close(fd);
    if (!FileSystem::isRegularFile(map.file)) {
        map.error = map.file + ": not a file";
        return map;
    }

    const auto parser = CMapMetadataParser::create();
    map.wellFormed = parser->parseFile(map.file);
    map.metaData = parser->mapMetaData();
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

} // namespace plexa::tool
