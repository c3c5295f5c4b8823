// Feeds arbitrary bytes to the bundle opening path as a host's archive: extraction into
// the caches folder, then parsing and a first look at the bundle. Afterwards nothing
// may exist in the work folder but the archive and the caches folder, so an entry that
// escapes the extraction folder stops the run.

#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "Platform/Foundation/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace plexa;

namespace {

std::filesystem::path workFolder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "plexa-archive-fuzz-XXXXXX").string();
    workFolder = mkdtemp(pattern.data());
    setenv("PLEXA_CACHE_DIR", (workFolder / "caches").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = (workFolder / "store.zip").string();
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    const auto parser = MapBundleParser::initWithPathToArchive(archive);
    if (const auto bundle = parser->parse()) {
        for (const auto& name : bundle->getFloorNames())
            (void)name;
        const int32_t level = bundle->firstValidFloorLevel();
        (void)bundle->imageForFloor(level, 1.0f, 0, 0);
        (void)bundle->imageForFloor(level);
    }
    // With the extraction folder gone, anything left was written outside it.
    FileSystem::removeTree(MapBundleParser::decompressedBundlePathForArchive(archive));
    for (const auto& entry : std::filesystem::directory_iterator(workFolder)) {
        const auto name = entry.path().filename();
        if (name != "store.zip" && name != "caches")
            __builtin_trap();
    }
    if (!std::filesystem::is_empty(workFolder / "caches"))
        __builtin_trap();
    return 0;
}
